// The underbody: brush and oil can, the win, the lamp task's counting and the wire puzzle's
// dealing.
#include "levels/workshop/sto_dno/sto_dno.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "frame/help.h"
#include "frame/target_lamp.h"
#include "levels/shared/sto_problems.h"
#include "levels/workshop/sto_dno/dno_tools.h"
#include "levels/workshop/sto_dno/lamp.h"
#include "levels/workshop/sto_dno/wire.h"
#include "workshop_fixture.h"

namespace {

using test::kDt;

struct DnoTest : test::WorkshopFixture {
    void SetUp() override {
        WorkshopFixture::SetUp();
        Enter(E_Level::STODno);
        dno = static_cast<C_MG_STODno*>(level);
        lamp = static_cast<C_Lamp*>(dno->a_instrument.at(2));
    }
    std::vector<A_Problem*>& Group(int group) {
        return dno->c_carProblem->c_carProblem.at(size_t(group)).a_problem;
    }
    void FinishGroup(int group) {
        for (A_Problem* p : Group(group)) {
            p->m_done = true;
            p->object()->SetActive(false);
        }
    }
    bool Ticked(int i) { return dno->c_buttonInstruments.at(size_t(i))->ms_sr->picture == "sto/check.svg"; }
    // Drags a lamp so that it is dropped (0.15 above the finger) at `drop`; the bin has popped in
    // by then.
    void DragLamp(C_Touch* l, eng::Vec2 drop) {
        g.Down(Center(l->mc_collider));
        g.Seconds(0.3f);
        g.Move({drop.x, drop.y - 0.15f});
        g.Up();
    }
    // The x of every arrow of the hint that is shown.
    std::vector<float> ArrowsAt() {
        std::vector<float> xs;
        for (eng::SceneObject* a : C_Help::mc_this->mt_arrow)
            if (a->activeSelf()) xs.push_back(a->position().x);
        return xs;
    }
    eng::Vec2 BinSpot() {
        return Center(lamp->c_brokenLamp[0]->c_trashBag->mt_trans->Get<eng::BoxCollider>());
    }

    C_MG_STODno* dno = nullptr;
    C_Lamp* lamp = nullptr;
};

TEST_F(DnoTest, BrushAndOilCanEachClearTheirPatchesAfterAboutOneAndAThirdSeconds) {
    for (int tool : {0, 1}) {
        SCOPED_TRACE(tool);
        TapButton(tool);
        for (int gI = 0; gI < 3; ++gI)
            for (A_Problem* p : Group(gI)) EXPECT_EQ(Shown(p), gI == tool);
        A_Problem* patch = Group(tool)[0];
        HoldToolOver(tool, At(patch));
        int frames = 1;
        while (!patch->m_done && frames < 200) {
            g.Step();
            ++frames;
        }
        EXPECT_NEAR(frames * kDt, 0.8f / 0.6f, 3 * kDt);
        g.Up();
        g.Seconds(0.6f);
        FinishGroup(tool);
        g.Down(Center(dno->a_instrument[size_t(tool)]->mc_collider));
        g.Up();
        g.Seconds(1.0f);  // flown back: the group reports itself done
        EXPECT_TRUE(Ticked(tool));
        for (auto* b : dno->c_buttonInstruments) EXPECT_TRUE(b->object()->activeSelf());
    }
}

TEST_F(DnoTest, BrushJigglesAndDustsOnlyOverDirt) {
    TapButton(0);
    auto* brush = static_cast<C_Schetka*>(dno->a_instrument[0]);
    HoldToolOver(0, At(Group(0)[0]));
    EXPECT_TRUE(brush->mp_emission->emitting);
    g.Seconds(0.15f);
    EXPECT_NE(brush->mt_shetka->localPosition.x, 0);
    g.Move({1.6f, 0.9f});
    EXPECT_FALSE(brush->m_work);
    EXPECT_FALSE(brush->mp_emission->emitting);
    EXPECT_EQ(brush->mt_shetka->localPosition, (eng::Vec3{0, 0, 0}));
    g.Up();
}

TEST_F(DnoTest, WinningSetsTheRepairNeedToZeroStoredAndOpensTheMap) {
    C_ProblemController::mc_this->f_AddProgressProblem(E_Problem::repair, 2);
    FinishGroup(0);
    FinishGroup(2);
    dno->f_DoneWorkInstrumet(2);
    g.Seconds(3);
    EXPECT_EQ(g.gm->a_usedLevel, dno);  // group 1 is still to do
    EXPECT_TRUE(Ticked(2));
    FinishGroup(1);
    dno->f_DoneWorkInstrumet(1);
    g.Seconds(1.8f);
    EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::repair), 1);
    EXPECT_TRUE(g.Until(E_Level::Map, 1));
    EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::repair), 0);
    EXPECT_FLOAT_EQ(C_ProblemController::mc_this->m_timeProgress[size_t(E_Problem::repair)], 0);
}

TEST_F(DnoTest, BrokenLampsWaitForTheTaskAndFlyBackWhenMissingTheBin) {
    C_BrokenLampMuve* broken = lamp->c_brokenLamp[0];
    EXPECT_TRUE(Shown(Group(2)[0]));
    EXPECT_FALSE(broken->mc_collider->enabled);  // untouchable until the task starts
    TapButton(2);
    EXPECT_TRUE(broken->mc_collider->enabled);
    EXPECT_TRUE(lamp->c_wireClik->mc_collider->enabled);
    for (auto* b : dno->c_buttonInstruments) EXPECT_FALSE(b->object()->activeSelf());
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);

    eng::SceneObject* bin = broken->c_trashBag->mt_trans;
    g.Down(Center(broken->mc_collider));
    EXPECT_TRUE(bin->activeSelf());  // the bin pops in on every touch
    g.Move({1.5f, 0.8f});
    g.Up();
    g.Seconds(0.5f);
    EXPECT_FALSE(bin->activeSelf());
    EXPECT_EQ(broken->object()->localPosition, broken->m_startPos);
    EXPECT_TRUE(broken->m_work);
    EXPECT_EQ(lamp->_count, 0);
}

// The sockets of the new lamps are "TrashBag" boxes and one lies behind each broken lamp: only
// the bin may take a broken lamp, not a tap on it nor a drop over a socket.
TEST_F(DnoTest, ABrokenLampLetGoAnywhereButTheBinFliesBack) {
    TapButton(2);
    C_BrokenLampMuve* broken = lamp->c_brokenLamp[0];
    const eng::Vec2 drops[] = {At(broken),
                               lamp->c_lamp[1]->mt_doneParent->position().xy() - eng::Vec2{0.1f, 0}};
    for (eng::Vec2 drop : drops) {
        SCOPED_TRACE(testing::Message() << "dropped at " << drop.x << ", " << drop.y);
        DragLamp(broken, drop);
        g.Seconds(0.6f);
        EXPECT_TRUE(broken->m_work);
        EXPECT_TRUE(broken->object()->activeSelf());
        EXPECT_EQ(broken->object()->localPosition, broken->m_startPos);
        EXPECT_EQ(lamp->_count, 0);
    }
    DragLamp(broken, BinSpot());
    g.Seconds(1.0f);
    EXPECT_FALSE(broken->m_work);
    EXPECT_EQ(lamp->_count, 1);
}

// While the first lamp still drops into the bin (about 0.67 s), the second is let go, off the bin
// or on it. The bin must not leave before both drops are over, or a lamp inside it is lost with
// it and the task can never end.
struct DnoBinTest : DnoTest, ::testing::WithParamInterface<bool> {};

TEST_P(DnoBinTest, TheBinStaysUntilEveryLampDroppingIntoItIsIn) {
    const bool secondOnBin = GetParam();
    TapButton(2);
    C_BrokenLampMuve* first = lamp->c_brokenLamp[0];
    C_BrokenLampMuve* second = lamp->c_brokenLamp[1];
    DragLamp(first, BinSpot());
    g.Seconds(0.3f);
    g.Down(Center(second->mc_collider));
    g.Move(secondOnBin ? BinSpot() - eng::Vec2{0, 0.15f} : At(second) + eng::Vec2{0.05f, -0.15f});
    g.Up();
    g.Seconds(1.5f);
    EXPECT_EQ(lamp->_count, secondOnBin ? 2 : 1);
    EXPECT_FALSE(first->object()->activeSelf());
    EXPECT_EQ(first->object()->parent(), first->mt_startParent);
    EXPECT_EQ(second->m_work, !secondOnBin);
    EXPECT_EQ(second->object()->activeSelf(), !secondOnBin);
    EXPECT_FALSE(first->c_trashBag->mt_trans->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(SecondLamp, DnoBinTest, ::testing::Values(false, true),
                         [](const auto& c) { return c.param ? "OnTheBin" : "OffTheBin"; });

TEST_F(DnoTest, LampTaskEndsOneSecondAfterItsLastSubTaskWhicheverComesLast) {
    TapButton(2);
    DragLamp(lamp->c_brokenLamp[0], BinSpot());
    g.Seconds(0.8f);
    EXPECT_EQ(lamp->_count, 1);
    EXPECT_FALSE(lamp->c_brokenLamp[0]->object()->activeSelf());
    // The arrows now mark the other broken lamp and the broken wire.
    EXPECT_EQ(ArrowsAt(), (std::vector<float>{At(lamp->c_brokenLamp[1]).x, At(lamp->c_wire).x}));
    DragLamp(lamp->c_brokenLamp[1], BinSpot());
    g.Seconds(0.8f);
    EXPECT_TRUE(lamp->m_doneLamp);
    EXPECT_EQ(lamp->_count, 2);
    EXPECT_EQ(ArrowsAt(), (std::vector<float>{At(lamp->c_wire).x}));

    // New lamp 0 pops in a second later; lamp 1 only after lamp 0 is fitted.
    C_LampaWork* first = lamp->c_lamp[0];
    C_LampaWork* second = lamp->c_lamp[1];
    EXPECT_TRUE(first->object()->activeSelf());
    EXPECT_FALSE(second->object()->activeSelf());
    g.Seconds(1.5f);
    ASSERT_TRUE(first->mc_collider->enabled);
    eng::Vec3 waiting = first->object()->localPosition;
    DragLamp(first, {0.9f, 0.8f});  // nowhere near a socket: back to its waiting place
    g.Seconds(0.5f);
    EXPECT_EQ(first->object()->localPosition, waiting);
    EXPECT_EQ(lamp->_count, 2);
    ASSERT_TRUE(first->mc_collider->enabled);
    g.Down(Center(first->mc_collider));
    EXPECT_TRUE(first->c_targetLamp->object()->activeSelf());  // the socket's marker pulses while held
    g.Move(first->mt_doneParent->position().xy() - eng::Vec2{0.1f, 0.15f});
    g.Up();
    EXPECT_FALSE(first->c_targetLamp->object()->activeSelf());
    EXPECT_EQ(lamp->_count, 1);
    EXPECT_TRUE(Group(2)[1]->m_done);  // the first fitted lamp marks entry 1
    EXPECT_TRUE(second->object()->activeSelf());
    g.Seconds(2.6f);
    EXPECT_EQ(first->object()->parent(), first->mt_doneParent);
    EXPECT_FLOAT_EQ(first->ms_light->tint.a, 0);  // two blinks, then dark
    DragLamp(second, second->mt_doneParent->position().xy() - eng::Vec2{0.1f, 0});
    EXPECT_EQ(lamp->_count, 0);
    EXPECT_TRUE(Group(2)[0]->m_done);

    // All lamps in, the wire still broken: nothing ends.
    g.Seconds(2);
    EXPECT_FALSE(Ticked(2));
    EXPECT_FALSE(dno->c_buttonInstruments[2]->object()->activeSelf());
    lamp->f_DoneWire();
    EXPECT_FALSE(Shown(Group(2)[2]));
    g.Seconds(0.9f);
    EXPECT_FALSE(Ticked(2));
    g.Seconds(0.2f);
    EXPECT_TRUE(Ticked(2));
    for (auto* b : dno->c_buttonInstruments) EXPECT_TRUE(b->object()->activeSelf());
}

// The wire puzzle, opened from the broken wire.
struct WireTest : DnoTest {
    void SetUp() override {
        DnoTest::SetUp();
        TapButton(2);
        frame = lamp->c_frame;
        g.Tap(Center(lamp->c_wireClik->mc_collider));
        g.Seconds(0.8f);
        ASSERT_TRUE(frame->mt_trans->activeSelf());
        ASSERT_TRUE(C_TouchController::mc_this->m_clik);
    }
    int RowOf(C_Wire* w) {
        for (int k = 0; k < 3; ++k)
            if (w->object()->parent() == frame->mt_parent[size_t(k)]) return k;
        return -1;
    }
    // Takes `w` by its cable and drops its plug tip on `socket`.
    void Plug(C_Wire* w, C_WireTarget* socket) {
        eng::Vec2 tip = w->mt_ray->position().xy(), origin = At(w);
        g.Down(Center(w->mc_collider));
        // The plug rides at (finger + (0.9, 0.15)); the tip sits at the same offset from it.
        g.Move(At(socket) - (tip - origin) - eng::Vec2{0.9f, 0.15f});
        g.Up();
    }
    C_WireFrame* frame = nullptr;
};

TEST_F(WireTest, TheFirstDealPutsTheThreeWiresInThreeDifferentRows) {
    std::set<int> rows;
    for (C_Wire* w : frame->c_wire) {
        rows.insert(RowOf(w));
        EXPECT_TRUE(w->mc_collider->enabled);
    }
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2}));
    EXPECT_FALSE(lamp->c_wireClik->mc_collider->enabled);  // the clicker works once per opening
}

TEST_F(WireTest, AWrongSocketSendsTheWireBackAndTheOthersComeBack) {
    C_Wire* w = frame->c_wire[0];
    int row = RowOf(w);
    Plug(w, frame->c_wire[1]->c_wireTarget);
    EXPECT_FALSE(frame->c_wire[1]->mc_collider->enabled);  // held away while the plug flies back
    g.Seconds(0.5f);
    EXPECT_EQ(frame->m_count, 0);
    EXPECT_FALSE(w->m_used);
    EXPECT_EQ(RowOf(w), row);
    EXPECT_EQ(w->object()->localPosition, (eng::Vec3{0, 0, 0}));
    for (C_Wire* other : frame->c_wire) EXPECT_TRUE(other->mc_collider->enabled);
}

TEST_F(WireTest, EachConnectionDealsTheLooseWiresToTheFreeRowsAndTheThirdClosesThePuzzle) {
    std::vector<int> free = {0, 1, 2};
    for (C_Wire* w : frame->c_wire) {
        Plug(w, w->c_wireTarget);
        EXPECT_TRUE(w->m_used);
        std::erase(free, w->m_idParent);
        if (free.empty()) break;
        // The loose wires went straight to the rows still free, one to each.
        std::set<int> rows;
        for (C_Wire* other : frame->c_wire)
            if (!other->m_used) rows.insert(RowOf(other));
        EXPECT_EQ(rows, std::set<int>(free.begin(), free.end()));
        g.Seconds(0.5f);
    }
    EXPECT_EQ(frame->m_count, 3);
    EXPECT_TRUE(lamp->m_doneWire);
    EXPECT_TRUE(Group(2)[2]->m_done);
    EXPECT_FALSE(Shown(Group(2)[2]));
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);  // while the frame shrinks away
    g.Seconds(0.5f);
    EXPECT_FALSE(frame->mt_trans->activeSelf());
    EXPECT_EQ(frame->m_count, 0);
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
}

TEST_F(WireTest, AHeldPlugStaysInsideTheFrame) {
    C_Wire* w = frame->c_wire[2];
    g.Down(Center(w->mc_collider));
    for (eng::Vec2 finger : {eng::Vec2{-3, 3}, eng::Vec2{3, -3}}) {
        g.Move(finger);
        eng::Vec3 p = w->object()->position();
        EXPECT_FLOAT_EQ(p.x, finger.x < 0 ? 0.71f : 1.55f);
        EXPECT_FLOAT_EQ(p.y, finger.y > 0 ? 0.5f : -0.55f);
    }
    g.Up();
}

}  // namespace
