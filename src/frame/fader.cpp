// The fader: covering at 3 per second, the callback at full cover, uncovering.
#include "frame/fader.h"

#include "frame/calls.h"
#include "frame/ui.h"
#include "platform/app_services.h"
#include "services_bridge/tarvix.h"

C_Fader* C_Fader::mc_this = nullptr;

C_Fader::~C_Fader() {
    if (mc_this == this) mc_this = nullptr;
}

void C_Fader::f_Init() {
    if (!mc_this) mc_this = this;
    if (m_spRen) m_spRen->tint = {0, 0, 0, 0};
    object()->SetActive(false);
}

void C_Fader::f_Show(f_DoneWorkFader _onFaderHide, bool _reward) {
    mf_doneWorkFader = std::move(_onFaderHide);
    m_reward = _reward;
    m_step = 0;
    m_held = 0;
    m_isOn = true;
    object()->SetActive(true);
}

bool C_Fader::fading() const { return object()->activeInHierarchy(); }

void C_Fader::Update(float dt) {
    auto alpha = [&](float a) {
        if (m_spRen) m_spRen->tint = {0, 0, 0, a};
    };
    if (m_isOn) {
        if (m_step < 1) {
            m_step += 3 * dt;
            alpha(m_step);
            return;
        }
        if (!mf_doneWorkFader) return;
        sound::Stop();
        alpha(1);
        if (m_reward) TarvixSupport::RewardShowIgnore(&C_UI::OnRewardedNotifier, "", "");
        // The callback may start a new fade; only this fade's state is finished here.
        auto cb = mf_doneWorkFader;
        m_isOn = false;
        cb();
        return;
    }
    // At full cover the new level shows only once its pictures are there (a window rasterises them
    // on worker threads), and never waits more than a few seconds for them.
    if (m_step >= 1 && eng::App().picturesMissing > 0 && m_held < kMaxHold) {
        m_held += dt;
        alpha(1);
        return;
    }
    if (m_step > 0) {
        m_step -= 3 * dt;
        alpha(m_step);
        return;
    }
    alpha(0);
    mf_doneWorkFader = nullptr;
    object()->SetActive(false);
}
