// The interior cleaning on the real game scene: rubbish goes only into its own bag, the stages
// come in order (rubbish, rag, vacuum, finish) with their pauses, the rag keeps to its stains,
// the finish serves the wash need, and the cars outside keep to their stretch of road.
#include "levels/care/clean/clean.h"

#include <gtest/gtest.h>

#include "car/problem_controller.h"
#include "frame/prefs.h"
#include "frame/touch.h"
#include "levels/shared/sto_problems.h"
#include "support/harness.h"

namespace {

using test::kDt;

struct CleanTest : ::testing::Test {
    test::Game g;
    C_MG_Clean* clean = nullptr;

    void SetUp() override {
        ASSERT_TRUE(g.ok());
        C_Prefs::f_SetTimeProgress(E_Problem::wash, 1);
        C_ProblemController::mc_this->f_Init();
        ASSERT_TRUE(g.Goto(E_Level::Clean));
        clean = dynamic_cast<C_MG_Clean*>(g.gm->a_level[size_t(E_Level::Clean)]);
        ASSERT_NE(clean, nullptr);
        g.Seconds(0.5f);  // the bags' pop-in
    }
    static eng::Vec2 At(const eng::Component* c) { return c->object()->position().xy(); }
    C_TrashBagClean* BagFor(bool toy) {
        return clean->c_trashBagClean[clean->c_trashBagClean[0]->m_toy == toy ? 0 : 1];
    }
    C_Trash* Piece(bool toy) {
        for (C_Trash* t : clean->c_trash)
            if (t->m_toy == toy && t->mt_trans->parent() == t->mt_startParent) return t;
        return nullptr;
    }
    void DropAt(C_Trash* t, eng::Vec2 where) {
        g.Down(At(t));
        g.Move(where);
        g.Up();
    }
    // Every piece into its bag; answers once the last put-away has reported.
    void PutAllAway() {
        for (C_Trash* t : clean->c_trash) {
            DropAt(t, At(BagFor(t->m_toy)));
            if (t != clean->c_trash.back()) g.Seconds(0.8f);
        }
        for (int i = 0; i < 120 && clean->m_count < int(clean->c_trash.size()); ++i) g.Step();
    }
    // Steps until `tool` has been sent away (its shrink runs) and answers the frames it took.
    int UntilSentAway(A_Instrument* tool) {
        int n = 0;
        while (n < 300 && !tool->IsRunning("IEDiactiv") && tool->object()->activeSelf()) {
            g.Step();
            ++n;
        }
        return n;
    }
    // Holds tool `tool` (at rest) with its working point over `spot` for `seconds`.
    void Hold(A_Instrument* tool, eng::Vec2 spot, float seconds) {
        eng::Vec2 offset = tool->mt_ray->position().xy() - At(tool);
        g.Down(tool->object()->TransformPoint(tool->mc_collider->center));
        g.Move(spot - offset);
        g.Seconds(seconds);
    }
    static float Alpha(const C_Mud* m) { return m->ms_spriteRenderer->tint.a; }
};

// ---------------------------------------------------------------- rubbish

struct DropCase {
    const char* name;
    bool toy;
    int target;  // 0 its own bag, 1 the other bag, 2 the empty seat
};

struct CleanDropTest : CleanTest, ::testing::WithParamInterface<DropCase> {};

TEST_P(CleanDropTest, RubbishGoesOnlyIntoItsOwnBagAndFliesBackFromAnywhereElse) {
    const DropCase c = GetParam();
    C_Trash* t = Piece(c.toy);
    ASSERT_NE(t, nullptr);
    eng::Vec2 where = c.target == 0   ? At(BagFor(c.toy))
                      : c.target == 1 ? At(BagFor(!c.toy))
                                      : eng::Vec2{0.9f, 0.3f};
    DropAt(t, where);
    g.Seconds(0.8f);
    if (c.target == 0) {
        EXPECT_EQ(t->mt_trans->parent(), BagFor(c.toy)->mt_trans);
        EXPECT_NEAR(t->mt_trans->localScale.x, 0.7f, 0.02f);
        EXPECT_FALSE(t->mc_collider->enabled);
        EXPECT_EQ(clean->m_count, 1);
    } else {
        EXPECT_EQ(t->mt_trans->parent(), t->mt_startParent);
        EXPECT_EQ(t->mt_trans->localPosition, t->m_startPos);
        EXPECT_TRUE(t->mc_collider->enabled);  // it can be tried again
        EXPECT_EQ(clean->m_count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CleanDropTest,
                         ::testing::Values(DropCase{"ToyInToyBox", true, 0},
                                           DropCase{"RubbishInBag", false, 0},
                                           DropCase{"ToyInRubbishBag", true, 1},
                                           DropCase{"RubbishInToyBox", false, 1},
                                           DropCase{"ToyOnTheSeat", true, 2}),
                         [](const auto& c) { return std::string(c.param.name); });

// ---------------------------------------------------------------- the stages

TEST_F(CleanTest, TheStagesComeInOrderWithTheirPausesAndTheFinishServesTheWashNeed) {
    EXPECT_FALSE(clean->c_trapka->object()->activeSelf());
    PutAllAway();
    EXPECT_EQ(clean->m_count, int(clean->c_trash.size()));
    // The bags go at once; the rag follows half a second later.
    g.Seconds(0.45f);
    EXPECT_FALSE(clean->c_trapka->object()->activeSelf());
    g.Seconds(0.1f);
    EXPECT_TRUE(clean->c_trapka->object()->activeSelf());
    for (auto* b : clean->c_trashBagClean) EXPECT_FALSE(b->mt_trans->activeSelf());
    EXPECT_FALSE(clean->c_pulesos->object()->activeSelf());
    g.Seconds(0.4f);  // its pop-in

    // The rag keeps to its stains: over crumbs it does nothing.
    C_Mud* crumb = clean->c_pulesos->c_mud[0];
    Hold(clean->c_trapka, At(crumb), 0.5f);
    EXPECT_FLOAT_EQ(Alpha(crumb), 1);
    // Every stain wiped while holding on: the stage waits for the release and the flight home.
    for (C_Mud* stain : clean->c_trapka->c_mud) {
        g.Move(At(stain) - (clean->c_trapka->mt_ray->position().xy() - At(clean->c_trapka)));
        g.Seconds(1.5f);
        EXPECT_TRUE(stain->m_done);
    }
    g.Seconds(1);
    EXPECT_TRUE(clean->c_trapka->object()->activeSelf());
    EXPECT_FALSE(clean->c_pulesos->object()->activeSelf());
    g.Up();
    UntilSentAway(clean->c_trapka);  // home with every stain gone: the rag goes
    g.Seconds(0.45f);
    EXPECT_FALSE(clean->c_pulesos->object()->activeSelf());
    g.Seconds(0.1f);
    EXPECT_TRUE(clean->c_pulesos->object()->activeSelf());

    // The vacuum takes any spot, a stain as well as its crumbs.
    C_Mud* stain = clean->c_trapka->c_mud[0];
    stain->f_Init();
    stain->f_Activ(true);
    g.Seconds(0.4f);
    Hold(clean->c_pulesos, At(stain), 1.4f);
    EXPECT_TRUE(stain->m_done);
    for (C_Mud* c : clean->c_pulesos->c_mud) {
        g.Move(At(c) - (clean->c_pulesos->mt_ray->position().xy() - At(clean->c_pulesos)));
        g.Seconds(1.4f);
    }
    g.Up();
    UntilSentAway(clean->c_pulesos);
    // Every crumb gone: 0.5 s, the salute, 2 s more, then the map with the need served.
    g.Seconds(2.4f);
    EXPECT_EQ(g.gm->a_usedLevel, clean);
    EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::wash), 1);
    g.Seconds(0.2f);
    EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::wash), 0);
    EXPECT_TRUE(g.Until(E_Level::Map, 3));
}

// ---------------------------------------------------------------- the cars outside

TEST_F(CleanTest, ThePassingCarsTurnAtTheEndsAndNeverLeaveTheirStretch) {
    std::vector<C_CarClean*> cars;
    for (const auto& o : g.scene->allObjects())
        if (auto* c = o->Get<C_CarClean>()) cars.push_back(c);
    ASSERT_FALSE(cars.empty());
    // Starting exactly at -4 is not yet past the end: it drives on to the right.
    C_CarClean* first = cars[0];
    first->mt_trans->localPosition.x = -4;
    first->mt_trans->localScale = {1, 1, 1};
    first->m_speed = 0.5f;
    g.Step();
    EXPECT_GT(first->mt_trans->localPosition.x, -4);
    EXPECT_FLOAT_EQ(first->mt_trans->localScale.x, 1);

    // One about to pass the right end turns round there.
    C_CarClean* second = cars[1];
    second->mt_trans->localPosition.x = 3.95f;
    second->mt_trans->localScale = {1, 1, 1};
    second->m_speed = 0.8f;
    bool mirrored = false;
    for (int i = 0; i < int(30 / kDt); ++i) {
        g.Step();
        for (C_CarClean* c : cars) {
            float x = c->mt_trans->localPosition.x;
            EXPECT_LE(std::abs(x), 4 + 0.8f * kDt + 1e-4f);
            EXPECT_EQ(c->m_speed < 0, c->mt_trans->localScale.x < 0);  // facing its way
            mirrored = mirrored || c->mt_trans->localScale.x < 0;
        }
    }
    EXPECT_TRUE(mirrored);
}

}  // namespace
