// Help hints: press timing, replacement, removal by any touch, and the arrows.
#include <gtest/gtest.h>

#include "frame_fixture.h"

namespace {

using test::FrameFixture;

struct HelpTest : FrameFixture {
    C_Help* h() { return f.help; }
    bool pressing() { return h()->ms_spriteRen->picture == h()->ms_sprite[1]; }
    eng::Vec2 finger() { return h()->mt_finger->position().xy(); }
};

TEST_F(HelpTest, TapHintPressesFirstAfterOneSecondThenEveryTwo) {
    dt = 1.0f / 50;
    h()->f_ActivHelp(eng::Vec2{0.4f, -0.2f});
    EXPECT_STREQ(h()->hintKind(), "tap");
    EXPECT_TRUE(h()->mt_finger->activeSelf());
    EXPECT_NEAR(finger().x, 0.4f, 1e-5);
    EXPECT_NEAR(finger().y, -0.2f, 1e-5);
    // Record the frames on which the finger goes down.
    std::vector<int> presses;
    bool was = pressing();
    for (int i = 1; i <= 300; ++i) {
        Step();
        bool now = pressing();
        if (now && !was) presses.push_back(i);
        was = now;
    }
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_NEAR(presses[0] * dt, 1.0f, 0.03f);
    EXPECT_NEAR((presses[1] - presses[0]) * dt, 2.0f, 0.03f);
    EXPECT_NEAR((presses[2] - presses[1]) * dt, 2.0f, 0.03f);
    EXPECT_TRUE(h()->mg_particle->activeSelf());
}

TEST_F(HelpTest, DragHintMovesToTheEndThenFadesAndStartsOver) {
    h()->f_ActivHelp(eng::Vec2{-1, 0}, eng::Vec2{1, 0.5f});
    EXPECT_STREQ(h()->hintKind(), "drag");
    Seconds(1.9f);  // one press, one second held: not moved yet
    EXPECT_NEAR(finger().x, -1, 0.02f);
    EXPECT_TRUE(pressing());
    Seconds(1.2f);
    EXPECT_NEAR(finger().x, 1, 0.02f);
    EXPECT_NEAR(finger().y, 0.5f, 0.02f);
    Seconds(0.4f);
    EXPECT_NEAR(h()->ms_spriteRen->tint.a, 0.5f, 0.05f);
    Seconds(0.6f);  // the cycle of 4 s starts over at the start point, opaque and raised
    EXPECT_NEAR(finger().x, -1, 0.02f);
    EXPECT_FLOAT_EQ(h()->ms_spriteRen->tint.a, 1);
    EXPECT_FALSE(pressing());
}

TEST_F(HelpTest, ANewHintReplacesTheOldOneAtOnce) {
    h()->f_ActivHelp(eng::Vec2{-1, 0}, eng::Vec2{1, 0});
    Seconds(2.5f);  // half way through the drag
    h()->f_ActivHelp(eng::Vec2{0.3f, 0.3f});
    EXPECT_STREQ(h()->hintKind(), "tap");
    EXPECT_NEAR(finger().x, 0.3f, 1e-5);
    Seconds(0.5f);
    EXPECT_NEAR(finger().x, 0.3f, 1e-5);  // the drag no longer moves it
    EXPECT_FALSE(pressing());             // the tap's own timing: first press at 1 s
    Seconds(0.6f);
    EXPECT_TRUE(pressing());
}

TEST_F(HelpTest, AnyTouchGoingDownRemovesTheHintEvenWithTouchOff) {
    for (bool gate : {true, false}) {
        h()->f_ActivHelp(eng::Vec2{0, 0});
        Step();
        tc->f_DoneTouch(gate);
        Tap({1.5f, -0.9f});  // empty background
        EXPECT_STREQ(h()->hintKind(), "none") << gate;
        EXPECT_FALSE(h()->mt_finger->activeSelf()) << gate;
        Seconds(2.5f);
        EXPECT_FALSE(h()->mt_finger->activeSelf()) << gate;
    }
}

TEST_F(HelpTest, AHintAskedForByTheTouchItselfStays) {
    // A touchable that answers a touch with a hint, as a level does for a wrong tap.
    struct Asker : C_Touch {
        void f_Down(eng::Vec2) override { C_Help::mc_this->f_ActivHelp(eng::Vec2{-1, 0.5f}); }
    };
    h()->f_ActivHelp(eng::Vec2{1, 1});
    Step();
    auto* o = eng::object(s.scene->root(), {.name = "Asker", .tag = "Input"});
    eng::box(o, {.size = {0.5f, 0.5f}});
    o->Add<Asker>()->Bind();
    Tap({0, 0});
    EXPECT_STREQ(h()->hintKind(), "tap");
    EXPECT_NEAR(finger().x, -1, 1e-5);
}

TEST_F(HelpTest, ArrowHintUsesTheFirstArrowsBobsOnceAndEnds) {
    ASSERT_GE(h()->mt_arrow.size(), 3u);
    h()->f_ActivHelp(std::vector<eng::Vec2>{{-0.5f, 0.2f}, {0.7f, -0.3f}});
    EXPECT_STREQ(h()->hintKind(), "arrows");
    EXPECT_TRUE(h()->mt_arrow[0]->activeSelf());
    EXPECT_TRUE(h()->mt_arrow[1]->activeSelf());
    for (size_t i = 2; i < h()->mt_arrow.size(); ++i) EXPECT_FALSE(h()->mt_arrow[i]->activeSelf()) << i;
    Seconds(0.3f);
    EXPECT_NEAR(h()->mt_arrow[1]->localScale.x, 1, 0.02f);
    Seconds(0.5f);  // top of the bob
    EXPECT_NEAR(h()->mt_arrow[1]->position().y, -0.2f, 0.02f);
    EXPECT_NEAR(h()->mt_arrow[1]->position().x, 0.7f, 1e-5);
    Seconds(0.8f);
    EXPECT_STREQ(h()->hintKind(), "none");
    EXPECT_FALSE(h()->mt_arrow[0]->activeSelf());
}

TEST_F(HelpTest, StopHelpHidesEverything) {
    h()->f_ActivHelp(eng::Vec2{0, 0});
    Seconds(1.1f);
    h()->f_StopHelp();
    EXPECT_FALSE(h()->mt_finger->activeSelf());
    EXPECT_FALSE(h()->mg_particle->activeSelf());
    Seconds(3);
    EXPECT_FALSE(h()->mt_finger->activeSelf());
}

}  // namespace
