// Tools, faults, tool levels and tool buttons: pop-in, drag, fly-back, work on the fault under the
// tool, the button press; touchable characters.
#include "frame/instrument.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/harness.h"

namespace {

// A fault that counts the frames it is worked.
struct Smudge : A_Problem {
    int worked = 0;
    void f_Activ(bool a) override { object()->SetActive(a); }
    bool f_Work() override {
        ++worked;
        return true;
    }
};

// A tool that works smudges under its tip and is finished once told so.
struct Sponge : A_Instrument {
    bool finished = false;
    int returns = 0;
    void f_Drag(eng::Vec2 p) override {
        // The base call moves the tool first, so the ray goes out from where the tip is now and
        // not from where it was a frame ago.
        A_Instrument::f_Drag(p);
        f_Ray();
    }
    bool f_Ray() override {
        // With no smudge under the tip the pointer is null and f_Ray answers false without working
        // anything.
        Smudge* s = f_RayProblemOf<Smudge>();
        return s && s->f_Work();
    }
    // The answer decides what follows the fly-back: false makes the tool touchable again, true
    // leaves it untouchable at its rest place.
    bool f_Return() override {
        ++returns;
        return finished;
    }
};

struct ToolLevel : A_LevelInstrument {
    std::vector<E_Instrument> clicks;
    A_Level* f_Activ() override { return this; }
    void f_Clik(E_Instrument e) override { clicks.push_back(e); }
    eng::Seq IEActiv() override { co_return; }
    eng::Seq IEDiactiv() override { co_return; }
};

struct Tools : ::testing::Test {
    test::MiniScene s;
    C_TouchController* tc = nullptr;
    ToolLevel* level = nullptr;
    Sponge* sponge = nullptr;
    Smudge* smudge = nullptr;
    C_ButtonInstrument* button = nullptr;
    // The depth matters as well: a held tool sits at z -2, and landing has to bring back -1.5.
    const eng::Vec3 rest{-1.2f, -0.6f, -1.5f};

    void SetUp() override {
        tc = s.scene->Create("Touch")->Add<C_TouchController>();
        auto* lv = eng::object(nullptr, {.name = "Level"});
        level = lv->Add<ToolLevel>();
        A_LevelInstrument::mc_this = level;

        auto* tool = eng::object(lv, {.name = "Sponge", .tag = "Player"});
        eng::box(tool, {.size = {0.4f, 0.4f}});
        sponge = tool->Add<Sponge>();
        sponge->Bind();
        // The tip hangs 0.1 below the tool's centre, so a fault is worked when the finger is 0.1
        // above it.
        sponge->mt_ray = eng::object(tool, {.name = "Tip", .pos = {0, -0.1f, 0}});
        sponge->m_startPos = rest;
        level->a_instrument = {sponge};

        auto* fault = eng::object(lv, {.name = "Smudge", .pos = {0.8f, 0.3f, 0}, .tag = "Problem"});
        eng::box(fault, {.size = {0.5f, 0.5f}})->owner = nullptr;
        smudge = fault->Add<Smudge>();

        auto* b = eng::object(lv, {.name = "Button", .pos = {1.2f, -0.7f, -5}, .tag = "Input"});
        eng::box(b, {.size = {0.4f, 0.4f}});
        button = b->Add<C_ButtonInstrument>();
        button->Bind();
        button->e_enum = E_Instrument::instrument_1;
        button->mt_icon = eng::object(b, {.name = "Icon"});
        button->ms_sr = eng::sprite(eng::object(b, {.name = "Check"}), {.picture = ""});
        // The first picture is the unchecked state, the second the checked one.
        button->ms_sprite = {"a.svg", "b.svg"};
        level->c_buttonInstruments = {button};

        // Runs after both lists are filled, since it prepares the tools and buttons found in them.
        level->f_InitInstrument();
        tc->f_DoneTouch(true);
    }
    // Only queues a touch, converted from world to screen coordinates; nothing reacts until the
    // next frame().
    void touch(eng::TouchPhase ph, eng::Vec2 w) {
        s.scene->touches.push_back({0, ph, s.scene->camera.WorldToScreen({w.x, w.y, 0})});
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            s.Step();
            // Touches last one step, so a finger that stays down must be queued again as Moved or
            // Stationary for each frame.
            s.scene->touches.clear();
        }
    }
    // A finger picks the tool up at its rest place, drags it to `to` in `frames` frames, rests there
    // for `rest` frames and lets go.
    void dragTo(eng::Vec2 to, int frames = 10, int restFrames = 0) {
        eng::Vec2 from = rest.xy();
        touch(eng::TouchPhase::Began, from);
        frame();
        for (int i = 1; i <= frames; ++i) {
            // Even steps that end exactly on the target: from x -1.2 to 1.7 in 10 frames is 0.29 a
            // frame, and i = 10 gives 1.7.
            touch(eng::TouchPhase::Moved, from + (to - from) * (float(i) / frames));
            frame();
        }
        for (int i = 0; i < restFrames; ++i) {
            touch(eng::TouchPhase::Stationary, to);
            frame();
        }
        touch(eng::TouchPhase::Ended, to);
        frame();
    }
    // 0.4 s outlasts the pop-in, so the tool can be picked up as soon as this returns.
    void bringIn() {
        sponge->f_Activ(true);
        s.Seconds(0.4f);
    }
};

TEST_F(Tools, PopsInUntouchableThenReadyWithTouchOn) {
    tc->f_DoneTouch(false);  // the tool button's press switched touch off
    sponge->f_Activ(true);
    EXPECT_TRUE(sponge->object()->activeSelf());
    EXPECT_EQ(sponge->object()->localPosition, rest);
    EXPECT_FALSE(sponge->mc_collider->enabled);
    float top = 0;
    // The scale overshoots before it settles, so the peak is gathered over these frames; it
    // reaches about 1.1 while the collider is still off.
    for (int i = 0; i < 15; ++i) {
        frame();
        top = std::max(top, sponge->object()->localScale.x);
    }
    EXPECT_NEAR(top, 1.1f, 0.02f);
    EXPECT_FALSE(sponge->mc_collider->enabled);
    frame(10);
    EXPECT_FLOAT_EQ(sponge->object()->localScale.x, 1);
    EXPECT_TRUE(sponge->mc_collider->enabled);
    // Touch was switched off at the start of the test; the end of the pop-in is what gives it
    // back.
    EXPECT_TRUE(tc->m_clik);
}

TEST_F(Tools, LetGoAnywhereFliesBackInAQuarterSecondToExactlyItsRestPlace) {
    bringIn();
    dragTo({1.7f, 0.95f});
    // Off from the moment of release, so the tool cannot be caught in flight.
    EXPECT_FALSE(sponge->mc_collider->enabled);
    // 0.15 s into a flight of 0.25 s the tool must be between the release point at x 1.7 and its
    // rest at -1.2.
    s.Seconds(0.15f);
    eng::Vec3 mid = sponge->object()->localPosition;
    EXPECT_LT(mid.x, 1.6f);
    EXPECT_GT(mid.x, rest.x);
    EXPECT_FLOAT_EQ(mid.z, -2);  // the depth is left alone while it flies
    // 0.27 s have now passed since the release, just over the flight time, so the tool has landed
    // but its pulse has barely begun.
    s.Seconds(0.12f);
    EXPECT_EQ(sponge->object()->localPosition, rest);  // depth included
    // Then a short pulse, and it can be taken again.
    float top = 0;
    for (int i = 0; i < 14; ++i) {
        frame();
        top = std::max(top, sponge->object()->localScale.x);
    }
    EXPECT_GT(top, 1.05f);
    EXPECT_FLOAT_EQ(sponge->object()->localScale.x, 1);
    // One flight asks f_Return once, not once per frame.
    EXPECT_EQ(sponge->returns, 1);
    EXPECT_TRUE(sponge->mc_collider->enabled);
}

TEST_F(Tools, FinishedToolStaysUntouchableAfterTheFlyBack) {
    bringIn();
    // Set before the release, because the tool asks f_Return about it only when it comes back.
    sponge->finished = true;
    dragTo({0, 0});
    s.Seconds(1);
    EXPECT_EQ(sponge->object()->localPosition, rest);
    EXPECT_FALSE(sponge->mc_collider->enabled);
    // A finger on the rest place picks up nothing, which shows that the disabled collider really
    // keeps the tool from being taken.
    touch(eng::TouchPhase::Began, rest.xy());
    frame();
    EXPECT_EQ(tc->c_touch, nullptr);
}

TEST_F(Tools, HeldToolFollowsTheFingerInFrontAndWorksTheFaultEveryFrameWhileResting) {
    bringIn();
    smudge->f_Activ(true);
    // The smudge is at (0.8, 0.3), so the finger goes to (0.8, 0.4) and the tip lands on the
    // smudge's centre.
    eng::Vec2 over = smudge->object()->position().xy() + eng::Vec2{0, 0.1f};  // the tip is 0.1 lower
    eng::Vec2 from = rest.xy();
    touch(eng::TouchPhase::Began, from);
    frame();
    touch(eng::TouchPhase::Moved, over);
    frame();
    EXPECT_NEAR(sponge->object()->position().x, over.x, 1e-4f);
    EXPECT_FLOAT_EQ(sponge->object()->position().z, -2);
    int before = smudge->worked;
    // Picking the tool up did no work, as the tip was then at (-1.2, -0.7), far from the smudge;
    // the single move did one frame of it.
    EXPECT_EQ(before, 1);
    for (int i = 0; i < 30; ++i) {
        touch(eng::TouchPhase::Stationary, over);
        frame();
    }
    // A resting finger still drives f_Drag, so 30 still frames add exactly 30 to the count.
    EXPECT_EQ(smudge->worked, before + 30);
    // Away from the fault: no work.
    touch(eng::TouchPhase::Moved, {-1.5f, 0.8f});
    frame();
    EXPECT_EQ(smudge->worked, before + 30);
}

TEST_F(Tools, TakenAwayShrinksAndHides) {
    bringIn();
    sponge->f_Activ(false);
    // Touch is refused at once, while the tool is still visible and shrinking.
    EXPECT_FALSE(sponge->mc_collider->enabled);
    s.Seconds(0.2f);
    EXPECT_LT(sponge->object()->localScale.x, 0.6f);
    // The object must stay active during the shrink and is hidden only once the scale has reached
    // 0.
    EXPECT_TRUE(sponge->object()->activeSelf());
    s.Seconds(0.2f);
    EXPECT_FALSE(sponge->object()->activeSelf());
    EXPECT_EQ(sponge->object()->localScale.x, 0);
    // Already away: nothing more happens.
    sponge->f_Activ(false);
    EXPECT_FALSE(sponge->object()->activeSelf());
}

TEST_F(Tools, ButtonSquashesForAQuarterSecondBeforeTheLevelHears) {
    button->f_ActivButton(true);
    s.Seconds(0.5f);
    ASSERT_TRUE(button->mc_collider->enabled);
    touch(eng::TouchPhase::Began, button->object()->position().xy());
    frame();
    // The press itself turns touch off and disables this button, so a second tap cannot land
    // during the squash.
    EXPECT_FALSE(tc->m_clik);
    EXPECT_FALSE(button->mc_collider->enabled);
    s.Seconds(0.11f);
    EXPECT_NEAR(button->object()->localScale.x, 0.9f, 0.02f);
    EXPECT_TRUE(level->clicks.empty());
    // 0.11 + 0.17 = 0.28 s since the press, just past the quarter second, so the level has heard
    // exactly one click.
    s.Seconds(0.17f);
    EXPECT_EQ(level->clicks, (std::vector<E_Instrument>{E_Instrument::instrument_1}));
    EXPECT_TRUE(button->mc_collider->enabled);
}

TEST_F(Tools, ButtonIconWigglesAfterPopInAndCheckMarkSwitchesPicture) {
    button->f_ActivButton(true);
    // Lets the pop-in finish first, so the extremes gathered below belong to the wiggle of the
    // icon.
    s.Seconds(0.3f);
    float turned = 0, smallest = 1;
    for (int i = 0; i < 25; ++i) {
        frame();
        turned = std::max(turned, std::abs(button->mt_icon->localRotation));
        smallest = std::min(smallest, button->mt_icon->localScale.x);
    }
    // The limit is given as the z part of a quaternion, the sine of half the angle: 0.2 is a turn
    // of about 23 degrees, while localRotation is in degrees.
    EXPECT_LE(turned, eng::quatZToDegrees(0.2f) + 0.01f);
    EXPECT_NEAR(smallest, 0.9f, 0.02f);
    EXPECT_NEAR(button->mt_icon->localRotation, 0, 0.01f);
    button->f_SetCheck(true);
    EXPECT_EQ(button->ms_sr->picture, "b.svg");
    // f_Init clears the check mark and also hides the button, so both have to be set again
    // afterwards.
    button->f_Init();
    EXPECT_EQ(button->ms_sr->picture, "a.svg");
    EXPECT_FALSE(button->object()->activeSelf());
}

TEST_F(Tools, BringingOneToolInTakesTheOthersAway) {
    auto* other = eng::object(level->object(), {.name = "Other", .tag = "Player"});
    eng::box(other, {.size = {0.4f, 0.4f}});
    auto* second = other->Add<Sponge>();
    second->Bind();
    second->m_startPos = {1, -0.6f, -1.5f};
    level->a_instrument.push_back(second);
    // The list has grown since SetUp, so it is prepared again to include the second tool.
    level->f_InitInstrument();
    level->f_ActivInstrument(0, true);
    s.Seconds(0.5f);
    level->f_ActivInstrument(1, true);
    s.Seconds(0.5f);
    EXPECT_FALSE(sponge->object()->activeSelf());
    EXPECT_TRUE(second->object()->activeSelf());
    EXPECT_EQ(level->f_GetPosButton(0), button->object()->position().xy());
}

// A level may ask again for the tool it already shows: the shrink started by taking every tool
// away first must not hide the tool that is being brought back in.
TEST_F(Tools, BringingTheShownToolInAgainLeavesItShownAndTouchable) {
    level->f_ActivInstrument(0, true);
    s.Seconds(0.5f);
    ASSERT_TRUE(sponge->object()->activeSelf());
    tc->f_DoneTouch(false);  // the press that asked for it
    level->f_ActivInstrument(0, true);
    // A full second outlasts the shrink, so a hide left over from it would show up here.
    s.Seconds(1);
    EXPECT_TRUE(sponge->object()->activeSelf());
    EXPECT_FLOAT_EQ(sponge->object()->localScale.x, 1);
    EXPECT_TRUE(sponge->mc_collider->enabled);
    EXPECT_TRUE(tc->m_clik);
}

TEST(Character, InitPicksTheAnimationSetAndTheTouchTarget) {
    test::MiniScene s;
    // The two sets differ in content and address, so the checks below can tell which one the
    // animator holds.
    eng::AnimSet off, on;
    on.defaultState = "Idle";
    on.clips["Idle"] = {};
    on.clips["Happy"] = {};
    off.clips["Idle"] = {};
    auto* o = eng::object(nullptr, {.name = "Kid", .tag = "Player"});
    eng::box(o, {.size = {0.4f, 0.8f}});
    struct Kid : A_Animation {};
    auto* kid = o->Add<Kid>();
    kid->Bind();
    kid->ma_anim = o->Add<eng::Animator>();
    // The flag given to f_Init picks the entry: false takes the first set, true the second.
    kid->ma_controller = {&off, &on};
    kid->f_Init(true);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(kid->ma_anim->set, &on);
    EXPECT_TRUE(kid->mc_collider->enabled);
    kid->f_SetAnimation(E_Animation::Happy);
    EXPECT_EQ(kid->ma_anim->state(), "Happy");
    // Switching off does three things together: it hides the object, puts the first set back and
    // disables the collider.
    kid->f_Init(false);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(kid->ma_anim->set, &off);
    EXPECT_FALSE(kid->mc_collider->enabled);
    // The names must match the enumerators letter for letter; the Happy check above shows that a
    // state is found by such a name.
    EXPECT_STREQ(AnimationName(E_Animation::IdleCar), "IdleCar");
    EXPECT_STREQ(InstrumentName(E_Instrument::nakleyka), "nakleyka");
}

}  // namespace
