// The level switch on the real game scene, with two probe levels in place of Tuning and Map.
#include <gtest/gtest.h>

#include "frame/fader.h"
#include "support/harness.h"

namespace {

// Stands in for a level and records how the switch treats it. f_Activ shows the object, notes the
// frame and turns touch off, then starts IEActiv, which turns touch on again one frame later.
struct Probe : A_Level {
    long long activated = -1;
    int inits = 0;
    float closeWait = 0;
    void f_Init() override {
        ++inits;
        A_Level::f_Init();
    }
    A_Level* f_Activ() override {
        object()->SetActive(true);
        activated = scene()->frame();
        C_TouchController::mc_this->f_DoneTouch(false);
        StartSeq("IEActiv", IEActiv());
        return this;
    }
    eng::Seq IEActiv() override {
        co_await eng::NextFrame{};
        C_TouchController::mc_this->f_DoneTouch(true);
    }
    // closeWait stretches the closing; at 0 the sequence ends without waiting, so it does not hold
    // up a switch away from this probe.
    eng::Seq IEDiactiv() override {
        if (closeWait > 0) co_await eng::Seconds{closeWait};
    }
};

struct GameManagerTest : ::testing::Test {
    test::Game g;
    Probe* a = nullptr;
    Probe* b = nullptr;
    void SetUp() override {
        ASSERT_TRUE(g.ok());
        auto* levels = g.scene->root()->Find("Levels");
        // Both start inactive, so neither counts as shown until its f_Activ runs.
        a = eng::object(levels, {.name = "ProbeA", .active = false})->Add<Probe>();
        b = eng::object(levels, {.name = "ProbeB", .active = false})->Add<Probe>();
        g.gm->a_level[size_t(E_Level::Tuning)] = a;
        g.gm->a_level[size_t(E_Level::Map)] = b;
    }
};

TEST_F(GameManagerTest, TheFirstLevelComesWithoutAFade) {
    EXPECT_EQ(g.gm->usedLevelIndex(), int(E_Level::Start));
    EXPECT_FALSE(C_Fader::mc_this->fading());
}

TEST_F(GameManagerTest, ASwitchWaitsForTheClosingSequenceAndActivatesAThirdOfASecondLater) {
    g.gm->f_ChoiseLevel(E_Level::Tuning);
    ASSERT_TRUE(g.Until(E_Level::Tuning, 3));
    // Set only once this probe is in use, so just the switch away from it has to wait.
    a->closeWait = 0.5f;
    g.Seconds(0.5f);
    long long asked = g.scene->frame();
    int initsBefore = b->inits;
    g.gm->f_ChoiseLevel(E_Level::Map);
    ASSERT_TRUE(g.Until(E_Level::Map, 3));
    // Frames are turned into seconds: 0.5 of closing plus a third makes about 0.833, with 0.05
    // either way.
    float seconds = float(b->activated - asked) * test::kDt;
    EXPECT_NEAR(seconds, 0.5f + 1.0f / 3.0f, 0.05f);
    EXPECT_EQ(b->inits, initsBefore + 1);  // the target is reset too, just before its f_Activ
    EXPECT_EQ(g.gm->e_choiseLevel, E_Level::Map);
}

TEST_F(GameManagerTest, EveryLevelIsResetOnASwitchAndOnlyOneIsShown) {
    int aBefore = a->inits;
    g.gm->f_ChoiseLevel(E_Level::Map);
    ASSERT_TRUE(g.Until(E_Level::Map, 3));
    // The probe in the Tuning slot is neither the level being left nor the one entered, yet it is
    // reset once.
    EXPECT_EQ(a->inits, aBefore + 1);
    int shown = 0;
    for (A_Level* l : g.gm->a_level)
        if (l->object()->activeInHierarchy()) ++shown;
    EXPECT_EQ(shown, 1);
}

TEST_F(GameManagerTest, ANewFadeRestartsCoveringAndDropsTheOldCallback) {
    int first = 0, second = 0;
    // After 0.2 s this fade has not reached its callback yet, so the second f_Show interrupts it.
    C_Fader::mc_this->f_Show([&] { ++first; }, false);
    g.Seconds(0.2f);
    C_Fader::mc_this->f_Show([&] { ++second; }, false);
    EXPECT_FLOAT_EQ(C_Fader::mc_this->m_step, 0);
    g.Seconds(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(C_Fader::mc_this->fading());
}

}  // namespace
