// The four needs (trip wear, service reset, the trip gate, the buttons) and the fault groups.
#include "car_fixture.h"
#include "frame/instrument.h"

namespace test {
namespace {

using Needs = CarFixture;

// Reads the saved level, which lets a test tell what was stored from what the controller merely
// holds in memory.
float stored(E_Problem e) { return C_Prefs::f_GetTimeProgress(e); }

TEST_F(Needs, DueAtExactlyOneAndNotJustBelow) {
    struct Case {
        float level;
        bool tripAllowed;
    };
    for (Case c : {Case{1.0f, false}, Case{0.999f, true}, Case{0, true}}) {
        SCOPED_TRACE(c.level);
        // The hint of the case before has to go first, or "none" would fail after a case that
        // showed a tap.
        f.help->f_StopHelp();
        // One need alone is set, so the answer depends on that level: 1.0 blocks the trip, 0.999
        // does not. There is no rounding up.
        needs->m_timeProgress = {0, 0, c.level, 0};
        EXPECT_EQ(needs->f_CheckProblem(), c.tripAllowed);
        EXPECT_STREQ(f.help->hintKind(), c.tripAllowed ? "none" : "tap");
    }
}

TEST_F(Needs, WithFuelAndWashDueTheHintPointsAtFuelOnly) {
    // The buttons need a moment to pop in; the finger's place is compared with a button at rest.
    needs->f_ActivButton(true);
    Seconds(1);
    // Fuel (index 0) and wash (index 3) are both at 1. Two needs are due but a single hint is
    // given, and the one with the lower index wins.
    needs->m_timeProgress = {1, 0.5f, 0, 1};
    EXPECT_FALSE(needs->f_CheckProblem());
    Step();
    eng::Vec2 fuel = needs->c_buttonMiniGame[0]->object()->position().xy();
    EXPECT_STREQ(f.help->hintKind(), "tap");
    // The finger is the only thing the hint shows, and it stands on the fuel button.
    eng::SceneObject* finger = nullptr;
    for (eng::SceneObject* o : f.help->object()->children())
        if (o->activeSelf()) finger = o;
    ASSERT_NE(finger, nullptr);
    EXPECT_NEAR(finger->position().x, fuel.x, 0.2f);
    EXPECT_NEAR(finger->position().y, fuel.y, 0.3f);
}

TEST_F(Needs, TripWearStopsAtOne) {
    // Wear per trip for this test. Fuel goes 0.4, 0.8, then 1.2 cut to 1; the need at index 2
    // reaches 0.3 and the two with no wear stay at 0.
    needs->m_addProgress = {0.4f, 0, 0.1f, 0};
    for (int trip = 0; trip < 3; ++trip) needs->f_FinishRoad();
    EXPECT_EQ(needs->m_timeProgress[0], 1.0f);
    EXPECT_EQ(stored(E_Problem::fuel), 1.0f);
    EXPECT_NEAR(needs->m_timeProgress[2], 0.3f, 1e-6f);
    // A trip with the need already full must leave it at exactly 1, which is why these checks
    // compare exactly.
    needs->f_FinishRoad();
    EXPECT_EQ(needs->m_timeProgress[0], 1.0f);
    EXPECT_EQ(needs->m_timeProgress[1], 0.0f);
    // The bar shows it.
    EXPECT_EQ(needs->c_buttonMiniGame[0]->mt_progress->localScale.y, 1.0f);
}

TEST_F(Needs, AuthoredWearMakesEachNeedDueAfterTwoToFourTrips) {
    needs->m_timeProgress = {};
    // Zero stands for "not due yet", so a need that is still not due after five trips fails the
    // lower bound of 2 below.
    std::array<int, 4> dueAt{};
    for (int trip = 1; trip <= 5; ++trip) {
        // The wear is the amount set up by the fixture, not overridden here. Being due on trip 2
        // to 4 means at least 0.25 and less than 1 a trip.
        needs->f_FinishRoad();
        for (int i = 0; i < 4; ++i)
            if (needs->m_timeProgress[i] >= 1 && !dueAt[i]) dueAt[i] = trip;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(dueAt[i], 2) << ProblemName(E_Problem(i));
        EXPECT_LE(dueAt[i], 4) << ProblemName(E_Problem(i));
    }
    // Not all at once.
    EXPECT_FALSE(dueAt[0] == dueAt[1] && dueAt[1] == dueAt[2] && dueAt[2] == dueAt[3]);
}

TEST_F(Needs, ServiceSetsItsNeedToZeroAndStoresOnlyThatNeed) {
    // The saved levels are made different from those in memory. Had the service stored the whole
    // array, fuel would read 0.7 here instead of 0.5.
    for (int i = 0; i < 4; ++i) C_Prefs::f_SetTimeProgress(E_Problem(i), 0.5f);
    needs->m_timeProgress = {0.7f, 1, 0.6f, 1};
    // 1 - 2 would be -1; the level is held at 0, in memory, in the store and on the bar.
    needs->f_AddProgressProblem(E_Problem::wash, -2);
    EXPECT_EQ(needs->m_timeProgress[3], 0.0f);
    EXPECT_EQ(stored(E_Problem::wash), 0.0f);
    EXPECT_EQ(stored(E_Problem::fuel), 0.5f);
    EXPECT_EQ(stored(E_Problem::repair), 0.5f);
    EXPECT_EQ(stored(E_Problem::snack), 0.5f);
    EXPECT_EQ(needs->c_buttonMiniGame[3]->mt_progress->localScale.y, 0.0f);
    needs->f_AddProgressProblem(E_Problem::fuel, 5);  // clamped from above too
    EXPECT_EQ(needs->m_timeProgress[0], 1.0f);
}

TEST_F(Needs, EveryNeedComesBackAfterARestart) {
    needs->m_addProgress = {0.25f, 0.5f, 0.75f, 0.3f};
    needs->f_FinishRoad();
    // The instance pointer is cleared before a second controller is built, which then has to
    // become the current one, as after a restart. Its levels can only come from the store.
    C_ProblemController::mc_this = nullptr;
    auto* again = BuildProblems(s.scene->root());
    again->f_Init();
    EXPECT_EQ(C_ProblemController::mc_this, again);
    EXPECT_FLOAT_EQ(again->m_timeProgress[0], 0.25f);
    EXPECT_FLOAT_EQ(again->m_timeProgress[1], 0.5f);
    EXPECT_FLOAT_EQ(again->m_timeProgress[2], 0.75f);
    EXPECT_FLOAT_EQ(again->m_timeProgress[3], 0.3f);
}

TEST_F(Needs, ButtonsPopInOneAfterAnotherAndHideAllAtOnce) {
    needs->m_timeProgress = {0.25f, 0.5f, 0.75f, 1};
    needs->f_ActivButton(true);
    // Counts the active buttons; each bool adds 0 or 1.
    auto shown = [&] {
        int n = 0;
        for (C_ButtonMiniGame* b : needs->c_buttonMiniGame) n += b->object()->activeSelf();
        return n;
    };
    // The buttons follow each other a tenth of a second apart: one at once, two at 0.11 s, and the
    // fourth by 0.31 s.
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(needs->c_buttonMiniGame[0]->object()->activeSelf());
    Seconds(0.11f);
    EXPECT_EQ(shown(), 2);
    Seconds(0.2f);
    EXPECT_EQ(shown(), 4);
    EXPECT_FLOAT_EQ(needs->c_buttonMiniGame[2]->mt_progress->localScale.y, 0.75f);
    // Colliders and full icon size are checked after the pop-in has run out.
    Seconds(1);
    for (C_ButtonMiniGame* b : needs->c_buttonMiniGame) {
        EXPECT_TRUE(b->mc_collider->enabled);
        EXPECT_FLOAT_EQ(b->mt_icon->localScale.x, 1);
    }
    needs->f_ActivButton(false);
    // The colliders go off in the same call, before the buttons have disappeared, so a button that
    // is shrinking away can no longer be pressed.
    for (C_ButtonMiniGame* b : needs->c_buttonMiniGame) EXPECT_FALSE(b->mc_collider->enabled);
    Seconds(0.3f);
    EXPECT_EQ(shown(), 0);
}

TEST_F(Needs, TappingANeedButtonOpensItsServiceLevel) {
    // Every level a stand-in; with no level in use the switch happens at once, without a fade.
    gm->c_help = f.help;
    gm->c_particle = f.particle;
    gm->c_carController = cars;
    for (int i = 0; i < kLevelCount; ++i)
        gm->a_level[size_t(i)] =
            eng::object(s.scene->root(), {.name = "L" + std::to_string(i)})->Add<CarRecordingLevel>();
    struct Case {
        E_Problem need;
        E_Level level;
    };
    for (Case c : {Case{E_Problem::fuel, E_Level::Petrol}, Case{E_Problem::repair, E_Level::STO},
                   Case{E_Problem::snack, E_Level::Snack}, Case{E_Problem::wash, E_Level::Wash}}) {
        SCOPED_TRACE(ProblemName(c.need));
        // Clearing the level in use for each case keeps the switch immediate, and makes a level
        // left over from the previous case impossible to mistake for the new one.
        gm->a_usedLevel = nullptr;
        needs->f_ActivButton(true);
        // The previous tap left the touch gate closed, so it is opened again before the next one.
        tc->f_DoneTouch(true);
        Seconds(1);
        eng::Vec2 at = needs->c_buttonMiniGame[size_t(c.need)]->object()->position().xy();
        // Touches are given in screen pixels, so the button's world position goes through the
        // camera. Began and Ended fall in separate frames to make a tap.
        eng::Vec2 px = s.scene->camera.WorldToScreen({at.x, at.y, 0});
        s.scene->touches.push_back({0, eng::TouchPhase::Began, px});
        Step();
        s.scene->touches.push_back({0, eng::TouchPhase::Ended, px});
        Step();
        EXPECT_FALSE(tc->m_clik);
        EXPECT_EQ(gm->a_usedLevel, nullptr);  // the button squashes first
        // The level opens only after the squash; touch is already off meanwhile, so a second tap
        // cannot choose another level.
        Seconds(0.3f);
        EXPECT_EQ(gm->a_usedLevel, gm->a_level[size_t(c.level)]);
    }
}

// ---------------------------------------------------------------- fault groups

struct Spot : A_Problem {
    int shows = 0, hides = 0, works = 0;
    void f_Activ(bool a) override {
        // Showing and hiding are counted apart from the object's active state, because a repeated
        // call leaves that state unchanged.
        a ? ++shows : ++hides;
        object()->SetActive(a);
    }
    bool f_Work() override {
        ++works;
        return true;
    }
};

// Three faults in a row at x = 0, 1 and 2: two in group 0, one in group 2. f_Init comes after the
// adding so that the box starts from its reset state.
struct Groups : ::testing::Test {
    MiniScene s;
    C_CarProblem* box = nullptr;
    std::vector<Spot*> spots;
    void SetUp() override {
        box = eng::object(s.scene->root(), {.name = "Faults"})->Add<C_CarProblem>();
        for (int i = 0; i < 3; ++i) {
            auto* o = eng::object(s.scene->root(),
                                  {.name = "Spot" + std::to_string(i), .pos = {float(i), 0.5f, 0}});
            spots.push_back(o->Add<Spot>());
        }
        box->f_AddProblem(0, "dents", spots[0]);
        box->f_AddProblem(0, "dents", spots[1]);
        box->f_AddProblem(2, "cracks", spots[2]);  // group 1 stays empty
        box->f_Init();
    }
};

TEST_F(Groups, AddingMakesTheGroupsUpToTheIndex) {
    ASSERT_EQ(box->c_carProblem.size(), 3u);
    EXPECT_EQ(box->c_carProblem[0].ms_nameProblem, "dents");
    EXPECT_EQ(box->c_carProblem[0].a_problem.size(), 2u);
    EXPECT_TRUE(box->c_carProblem[1].a_problem.empty());
    EXPECT_TRUE(box->f_ChekProblem(1));  // an empty group is finished
    EXPECT_TRUE(box->f_ChekProblem(7));  // and so is one that was never authored
    EXPECT_TRUE(box->f_GetPosProblem(7).empty());
}

// A group counts as finished when its faults are done. From then on showing and hiding pass it by,
// so its counters stay at one show and no hide until f_Init clears the done marks.
TEST_F(Groups, FinishedGroupIgnoresShowAndHideUntilReset) {
    box->f_ActivProblem(true);
    EXPECT_EQ(spots[0]->shows, 1);
    spots[0]->m_done = spots[1]->m_done = true;
    EXPECT_TRUE(box->f_ChekProblem(0));
    EXPECT_TRUE(box->f_GetPosProblem(0).empty());
    box->f_ActivProblem(false);
    box->f_ActivProblem(true);
    EXPECT_EQ(spots[0]->shows, 1);
    EXPECT_EQ(spots[0]->hides, 0);
    // One show from the first call and one from the third; the hide between them is not counted
    // here.
    EXPECT_EQ(spots[2]->shows, 2);  // the unfinished group still follows
    box->f_Init();
    EXPECT_FALSE(box->f_ChekProblem(0));
    EXPECT_FALSE(spots[0]->object()->activeSelf());
    box->f_ActivProblem(true);
    EXPECT_EQ(spots[0]->shows, 2);
}

// A done fault drops out of the list while the others keep their order, and the group stays
// unfinished as long as one is left.
TEST_F(Groups, PositionsListOnlyTheFaultsLeftInOrder) {
    EXPECT_EQ(box->f_GetPosProblem(0), (std::vector<eng::Vec2>{{0, 0.5f}, {1, 0.5f}}));
    spots[0]->m_done = true;
    EXPECT_EQ(box->f_GetPosProblem(0), (std::vector<eng::Vec2>{{1, 0.5f}}));
    EXPECT_FALSE(box->f_ChekProblem(0));
}

TEST_F(Groups, ShowingOneGroupHidesTheOthersAndWorkReachesEveryFault) {
    box->f_ActivProblem(true);
    // The argument's type picks the overload: a bool shows or hides the groups together, an int
    // shows one group and hides the others. Passing 1 where true is meant would select group 1.
    box->f_ActivProblem(2);
    EXPECT_FALSE(spots[0]->object()->activeSelf());
    EXPECT_FALSE(spots[1]->object()->activeSelf());
    EXPECT_TRUE(spots[2]->object()->activeSelf());
    // Group 0 is hidden at this point, yet both its faults are worked: work does not depend on
    // being shown, and it stays within the group asked for.
    box->f_WorkProblem(0);
    EXPECT_EQ(spots[0]->works, 1);
    EXPECT_EQ(spots[1]->works, 1);
    EXPECT_EQ(spots[2]->works, 0);
}

}  // namespace
}  // namespace test
