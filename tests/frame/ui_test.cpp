// Screen buttons: anchors, pop-in, shrink, press timing and the actions that reach the frame.
#include <gtest/gtest.h>

#include "frame/curve.h"
#include "frame_fixture.h"

namespace {

using test::FrameFixture;

// Runs the screen buttons inside the whole frame fixture, from their layout to the actions they
// trigger. Showing a button pops it in and switches its collider on at the end; hiding one shrinks
// it and then deactivates it. A press turns touch off, squashes the button and acts afterwards,
// and the action decides whether touch comes back on. Some tests tap through the touch path, while
// others call f_Clik directly to check the action alone.
struct UiTest : FrameFixture {};

// A button that records when it acted.
struct Probe : C_ActivButton {
    int acted = 0;
    void f_DoneClik() override { ++acted; }
};

TEST_F(UiTest, AnchorsSitOnTheScreenEdges) {
    float aspect = s.scene->camera.aspect();
    // The visible world is 2 units high, so its half width equals the aspect: a 16:9 window has
    // its edges at about -1.78 and 1.78.
    EXPECT_NEAR(f.ui->mt_leftAnchor->position().x, -aspect, 1e-4);
    EXPECT_NEAR(f.ui->mt_rightAnchor->position().x, aspect, 1e-4);
    EXPECT_FLOAT_EQ(f.ui->mt_leftAnchor->position().y, 0);
    EXPECT_FLOAT_EQ(f.ui->mt_rightAnchor->position().z, f.ui->mt_leftAnchor->position().z);
}

TEST_F(UiTest, AnchorsFollowAResizedWindow) {
    s.scene->camera.width = 1440;  // 4:3
    s.scene->camera.height = 1080;
    // Only the camera's size was changed, so the anchors have to pick up the new edges by
    // themselves within one frame.
    Step();
    EXPECT_NEAR(f.ui->mt_leftAnchor->position().x, -4.0f / 3, 1e-4);
    EXPECT_NEAR(f.ui->mt_rightAnchor->position().x, 4.0f / 3, 1e-4);
}

TEST_F(UiTest, EverySlotStartsHiddenAndPopsInWithinTheScreen) {
    float aspect = s.scene->camera.aspect();
    // Number 3 is left out because that slot is empty, as checked below.
    for (int n : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        ASSERT_NE(slot(n), nullptr) << n;
        EXPECT_FALSE(slot(n)->object()->activeSelf()) << n;
        f.ui->f_ActivButton(n, true);
    }
    EXPECT_EQ(slot(3), nullptr);
    Seconds(0.3f);
    for (int n : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        C_Button* b = slot(n);
        EXPECT_NEAR(b->object()->localScale.x, 1, 1e-4) << n;
        EXPECT_TRUE(b->mc_collider->enabled) << n;
        // Slot n holds E_Button n, slot 15 backRoad.
        EXPECT_EQ(int(b->e_enum), n == 15 ? int(E_Button::backRoad) : n);
        // Nothing to touch closer than 0.1 to an edge, nothing smaller than 0.3.
        eng::Vec3 p = b->object()->position();
        eng::Vec2 size = b->mc_collider->size;
        EXPECT_GE(size.x, 0.3f) << n;
        EXPECT_LE(std::abs(p.x) + size.x / 2, aspect - 0.05f) << n;
        // The collider's height is divided by 1.1 before it is measured against the limit. A
        // collider 0.44 high counts as 0.2 above its centre, so the centre may sit as high as 0.7.
        EXPECT_LE(std::abs(p.y) + size.y / 2 / 1.1f, 0.9f + 1e-4f) << n;
    }
}

TEST_F(UiTest, PopInOvershootsThenSettles) {
    C_Button* b = slot(4);
    b->f_ActivButton(true);
    EXPECT_FALSE(b->mc_collider->enabled);
    float peak = 0;
    for (int i = 0; i < 20; ++i) {
        Step();
        peak = std::max(peak, b->object()->localScale.x);
        // The collider must stay off for the first 14 frames. The remaining six are left
        // unchecked, so the exact frame on which the pop-in ends is not fixed here.
        if (i < 14) {
            EXPECT_FALSE(b->mc_collider->enabled) << "frame " << i;
        }
    }
    EXPECT_GT(peak, 1.05f);
    EXPECT_FLOAT_EQ(b->object()->localScale.x, 1);
    EXPECT_TRUE(b->mc_collider->enabled);
}

TEST_F(UiTest, HiddenWhilePoppingInShrinksFromTheCurrentScale) {
    C_Button* b = slot(10);
    b->f_ActivButton(true);
    Step(5);
    float now = b->object()->localScale.x;
    // These two guards prove that five frames land in the middle of the pop-in; at either end the
    // comparisons below would show nothing.
    ASSERT_GT(now, 0.1f);
    ASSERT_LT(now, 1.0f);
    b->f_ActivButton(false);
    Step();
    // With the scale at 0.6, for example, the next frame must fall between 0.42 and 0.6.
    float next = b->object()->localScale.x;
    EXPECT_LT(next, now);         // the pop-in stopped: no more growth
    EXPECT_GT(next, now * 0.7f);  // and the shrink started where it was, not from 1
    EXPECT_FALSE(b->mc_collider->enabled);
    Seconds(0.3f);
    EXPECT_FALSE(b->object()->activeSelf());
    EXPECT_FALSE(b->mc_collider->enabled);
}

TEST_F(UiTest, ShownAgainWhileShrinkingStaysShown) {
    C_Button* b = slot(10);
    b->f_ActivButton(true);
    Seconds(0.3f);
    b->f_ActivButton(false);
    // Three frames leave the shrink unfinished. Showing the button must cancel it, or its end
    // would deactivate the button during the half second that follows.
    Step(3);
    b->f_ActivButton(true);
    Seconds(0.5f);
    EXPECT_TRUE(b->object()->activeSelf());
    EXPECT_FLOAT_EQ(b->object()->localScale.x, 1);
    EXPECT_TRUE(b->mc_collider->enabled);
}

TEST_F(UiTest, ShownUnderAHiddenParentItIsReadyWhenTheParentShows) {
    auto* parent = eng::object(s.scene->root(), {.name = "HiddenRoot", .active = false});
    auto* o = eng::object(parent, {.name = "Probe", .tag = "Input"});
    eng::box(o, {.size = {0.5f, 0.5f}});
    auto* p = o->Add<Probe>();
    p->Bind();
    p->f_Init();
    // The request comes while the parent is inactive. One frame after the parent shows is too
    // short for a pop-in, so the button must already be at full size.
    p->f_ActivButton(true);
    parent->SetActive(true);
    Step();
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_FLOAT_EQ(o->localScale.x, 1);
    EXPECT_TRUE(p->mc_collider->enabled);
}

TEST_F(UiTest, HidingAHiddenButtonOnlySwitchesItsColliderOff) {
    C_Button* b = slot(12);
    // Forced on by hand, since a hidden button's collider could already be off and the check would
    // then pass without the call doing anything.
    b->mc_collider->enabled = true;
    b->f_ActivButton(false);
    EXPECT_FALSE(b->mc_collider->enabled);
    EXPECT_FALSE(b->object()->activeSelf());
}

TEST_F(UiTest, PressSquashesToNineTenthsAtAnEighthAndActsAtAQuarterSecond) {
    dt = 1.0f / 40;  // 0.125 s and 0.25 s fall on frames
    auto* o = eng::object(s.scene->root(), {.name = "Probe", .tag = "Input"});
    eng::box(o, {.size = {0.5f, 0.5f}});
    auto* p = o->Add<Probe>();
    p->Bind();
    Tap({0, 0});  // the press begins in the first of these two frames
    EXPECT_FALSE(touchOn());
    EXPECT_FALSE(p->mc_collider->enabled);
    // The tap took two frames of 0.025 s, so three more make 0.125 s. Four and then one more bring
    // the total to ten frames, 0.25 s, and the action falls on the eleventh.
    Step(3);  // 0.125 s after the press
    EXPECT_NEAR(o->localScale.x, 0.9f, 0.002f);
    Step(4);
    EXPECT_EQ(p->acted, 0);
    Step(1);  // 0.25 s: back at full size; acts on the next frame that finds the step at 1
    EXPECT_NEAR(o->localScale.x, 1.0f, 1e-4);
    Step(1);
    EXPECT_EQ(p->acted, 1);
    EXPECT_FALSE(touchOn());  // an action that does not switch touch on leaves it off
}

TEST_F(UiTest, AButtonActsOnlyOnceWhileTouchIsOff) {
    auto* o = eng::object(s.scene->root(), {.name = "Probe", .tag = "Input"});
    eng::box(o, {.size = {0.5f, 0.5f}});
    auto* p = o->Add<Probe>();
    p->Bind();
    // The first press switches off both touch and the button's collider, so the three taps after
    // it find nothing to press.
    for (int i = 0; i < 4; ++i) Tap({0, 0});
    Seconds(0.5f);
    EXPECT_EQ(p->acted, 1);
}

TEST_F(UiTest, ButtonsThatActAtOnceSwitchTouchBackOn) {
    // sound toggles the switch; rate does nothing but must not leave touch off.
    for (E_Button e : {E_Button::sound, E_Button::rate}) {
        // Touch is switched off first, as a real press would have done; otherwise the check could
        // pass without f_Clik doing anything.
        tc->f_DoneTouch(false);
        f.ui->f_Clik(e);
        EXPECT_TRUE(touchOn()) << ButtonName(e);
    }
}

TEST_F(UiTest, PlayAndCloseFrameGoToTheLevelInUse) {
    f.ui->f_Clik(E_Button::play);
    f.ui->f_Clik(E_Button::closeFrame);
    // Both buttons reach the level as the same click number, -1.
    EXPECT_EQ(level->clicks, (std::vector<int>{-1, -1}));
}

TEST_F(UiTest, AButtonStopsTheHintFirst) {
    f.help->f_ActivHelp(eng::Vec2{0.5f, 0.5f});
    Step();
    f.ui->f_Clik(E_Button::play);
    EXPECT_STREQ(f.help->hintKind(), "none");
    EXPECT_FALSE(f.help->mt_finger->activeSelf());
}

TEST_F(UiTest, TappingTheShownPlayButtonReachesTheLevelAfterTheSquash) {
    f.ui->f_ActivButton(4, true);
    Seconds(0.3f);
    Tap(at(slot(4)));
    EXPECT_TRUE(level->clicks.empty());
    Seconds(0.3f);
    EXPECT_EQ(level->clicks, (std::vector<int>{-1}));
    // The press had switched the collider off; once the action is done the button can be pressed
    // again.
    EXPECT_TRUE(slot(4)->mc_collider->enabled);
}

TEST_F(UiTest, RewardedAdvertisementPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        bool finished;
        int coins;
    };
    // A finished advertisement adds 200 to the 10 coins, and a broken-off one adds nothing. Touch
    // must come back on in both cases, or the player would be stuck after closing it early.
    for (Case c : {Case{false, 10}, Case{true, 210}}) {
        C_Prefs::f_SetCoin(10);
        // The stored amount was set directly, so the counter is initialised again to start from
        // the same 10 coins.
        f.coins->f_Init();
        tc->f_DoneTouch(false);
        C_UI::OnRewardedNotifier(c.finished, "", "");
        EXPECT_EQ(C_Prefs::f_GetCoin(), c.coins) << c.finished;
        EXPECT_EQ(f.coins->m_countCoin, c.coins) << c.finished;
        EXPECT_TRUE(touchOn()) << c.finished;
    }
}

TEST_F(UiTest, GarageArrowSlidesAlongItsCurveOnceASecond) {
    auto* arrow = dynamic_cast<C_ButtonArrow*>(slot(6));
    ASSERT_NE(arrow, nullptr);
    arrow->ac_muve = C_Curve::f_GetCurve(0, 1);  // x = step, easy to read
    f.ui->f_ActivButton(6, true);
    Seconds(0.5f);
    EXPECT_NEAR(arrow->mt_arrow->localPosition.x, 0.5f, 0.02f);
    Seconds(0.49f);
    EXPECT_GT(arrow->mt_arrow->localPosition.x, 0.95f);
    // The steps add up to 1.02 s, so the arrow has wrapped round and stands at about 0.02.
    Seconds(0.03f);  // past 1: starts over
    EXPECT_LT(arrow->mt_arrow->localPosition.x, 0.05f);
}

}  // namespace
