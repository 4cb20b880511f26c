// The full-screen fader: covers the screen, runs a callback at full cover, uncovers.
#pragma once

#include <functional>

#include "platform/components.h"

class C_Fader : public eng::Component {
public:
    using f_DoneWorkFader = std::function<void()>;
    f_DoneWorkFader mf_doneWorkFader;
    eng::SpriteRenderer* m_spRen = nullptr;
    static C_Fader* mc_this;
    bool m_isOn = false;
    bool m_reward = false;
    float m_step = 0;
    float m_held = 0;  // seconds kept at full cover while the new pictures were not ready
    // The longest the cover stays on for pictures that are not ready (seconds of frame time).
    static constexpr float kMaxHold = 4.0f;

    ~C_Fader() override;
    void f_Init();
    void f_Show(f_DoneWorkFader _onFaderHide, bool _reward);
    void Update(float dt) override;
    bool fading() const;
    CLASS_NAME(C_Fader);
};
