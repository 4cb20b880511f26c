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
    // Fade rates per second of frame time: the whole logo takes just under a second.
    float m_showRate = 2.8f, m_hideRate = 3.0f, m_backRate = 4.0f;
    bool m_done = false;  // the game scene has been asked for

    ~TarvixPreloader() override;
    void Update(float dt) override;
    const char* className() const override { return "TarvixPreloader"; }
    eng::Seq IEShowLogo(Canvas c);

private:
    void Start();
    bool m_started = false;
};
