// The logo scene's component: starts the services library and shows the logo, then asks for
// the game scene.
#pragma once

#include "platform/components.h"

class TarvixPreloader : public eng::Component {
public:
    struct Canvas {
        eng::SpriteRenderer* back = nullptr;
        eng::SpriteRenderer* logo = nullptr;
    };
    static TarvixPreloader* mc_this;
    Canvas m_portrait, m_landscape;
    eng::SceneObject* mg_portrait = nullptr;
    eng::SceneObject* mg_landscape = nullptr;
    // Fade rates per second of frame time: the logo fades in (1.25 s) and out (1.12 s), then the
    // background (0.83 s), about 3.2 s in all.
    float m_showRate = 0.8f, m_hideRate = 0.89f, m_backRate = 1.2f;
    bool m_done = false;  // the game scene has been asked for

    ~TarvixPreloader() override;
    void Update(float dt) override;
    CLASS_NAME(TarvixPreloader);
    eng::Seq IEShowLogo(Canvas c);

private:
    void Start();
    bool m_started = false;
};
