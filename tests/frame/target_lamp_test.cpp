// The target marker's pulse.
#include "frame/target_lamp.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/harness.h"

namespace {

// Steps a C_TargetLamp through time in a small scene and reads its progress from the alpha of the
// sprite it tints. The object starts inactive, and f_Activ with true shows it and begins a pulse
// from clear. Alpha climbs to the peak given as the second argument, falls back and starts over.
struct Lamp : ::testing::Test {
    test::MiniScene s;
    C_TargetLamp* lamp = nullptr;
    void SetUp() override {
        auto* o = eng::object(nullptr, {.name = "Target", .active = false});
        lamp = o->Add<C_TargetLamp>();
        lamp->ms_spriteRenderer = eng::sprite(o, {.picture = "frame/tools/target.svg", .size = {0.4f, 0.4f}});
    }
    float alpha() const { return lamp->ms_spriteRenderer->tint.a; }
};

TEST_F(Lamp, PulsesUpAndDownAgainWhileShown) {
    lamp->f_Activ(true, 1);
    float top = 0;
    s.Seconds(0.5f);
    EXPECT_NEAR(alpha(), 0.7f, 0.05f);
    for (int i = 0; i < 30; ++i) {
        s.Step();
        top = std::max(top, alpha());
    }
    // Exact equality holds only if the ramp is clamped at its peak; at 1.4 a second it arrives
    // after about 0.71 s, inside these 30 frames.
    EXPECT_FLOAT_EQ(top, 1);
    s.Seconds(0.4f);  // 1.4 s in all: a pulse lasts about 1.43 s
    EXPECT_LT(alpha(), 0.06f);
    s.Seconds(0.7f);
    EXPECT_GT(alpha(), 0.9f);  // the next pulse
    EXPECT_EQ(lamp->ms_spriteRenderer->tint.r, 1);
    EXPECT_EQ(lamp->ms_spriteRenderer->tint.b, 1);
}

TEST_F(Lamp, HidingStopsAtOnceAndShowingStartsFromClear) {
    lamp->f_Activ(true, 1);
    s.Seconds(0.5f);
    lamp->f_Activ(false, 1);
    EXPECT_FALSE(lamp->object()->activeSelf());
    float held = alpha();
    s.Seconds(0.3f);
    EXPECT_EQ(alpha(), held);
    lamp->f_Activ(true, 1);
    s.Step();
    EXPECT_LT(alpha(), 0.05f);
}

TEST_F(Lamp, OtherPeaksPulseAtHalfSpeed) {
    lamp->f_Activ(true, 0.5f);
    s.Seconds(0.5f);
    // Half the peak means half the rate, 0.7 a second, so this pulse takes as long as a full one.
    EXPECT_NEAR(alpha(), 0.35f, 0.03f);
    float top = 0;
    for (int i = 0; i < 60; ++i) {
        s.Step();
        top = std::max(top, alpha());
    }
    EXPECT_FLOAT_EQ(top, 0.5f);
    lamp->f_Activ(true, 0);  // nothing to pulse to: stays clear, and the frame loop goes on
    s.Seconds(0.2f);
    EXPECT_EQ(alpha(), 0);
}

}  // namespace
