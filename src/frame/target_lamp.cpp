// The pulsing target marker.
#include "frame/target_lamp.h"

#include <algorithm>

void C_TargetLamp::f_Activ(bool show, float maxStep) {
    STOP_SEQ(IEActiv);
    object()->SetActive(show);
    if (show) START_SEQ(IEActiv(maxStep));
}

void C_TargetLamp::f_SetWork(float v) {
    if (ms_spriteRenderer) ms_spriteRenderer->tint = {1, 1, 1, v};
}

eng::Seq C_TargetLamp::IEActiv(float maxStep) {
    const float speed = maxStep == 1.0f ? 1.4f : 0.7f;
    float v = 0;
    if (maxStep <= 0) {  // nothing to pulse towards: stay clear rather than spin
        f_SetWork(0);
        for (;;) co_await eng::NextFrame{};
    }
    // NOTE: not motions: the pulse runs to `maxStep`, not to 1.
    for (;;) {
        while (v < maxStep) {
            v += speed * eng::Dt();
            f_SetWork(std::min(v, maxStep));
            co_await eng::NextFrame{};
        }
        v = maxStep;
        f_SetWork(v);
        while (v > 0) {
            v -= speed * eng::Dt();
            f_SetWork(std::max(v, 0.0f));
            co_await eng::NextFrame{};
        }
    }
}
