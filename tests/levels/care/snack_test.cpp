// The snack bar on the real game scene: wrong choices only shake, right ones serve the meal, and
// the finished meal costs 10 coins, clears the snack need and goes on to the cash desk.
#include "levels/care/snack/snack.h"

#include <gtest/gtest.h>

#include "frame/coins.h"
#include "frame/prefs.h"
#include "levels/garage_road/kassa/kassa.h"
#include "platform/settings.h"
#include "support/harness.h"

namespace {

struct SnackTest : ::testing::Test {
    std::unique_ptr<test::Game> g;
    C_MG_Snack* snack = nullptr;
    void Open(int coins) {
        eng::Settings::Get().OpenInMemory();
        g = std::make_unique<test::Game>();
        ASSERT_TRUE(g->ok());
        C_Prefs::f_SetCoin(coins);
        C_Prefs::f_SetTimeProgress(E_Problem::snack, 1);
        g->gm->c_coinMananger->f_Init();
        snack = dynamic_cast<C_MG_Snack*>(g->gm->a_level[size_t(E_Level::Snack)]);
        ASSERT_NE(snack, nullptr);
        ASSERT_TRUE(g->Goto(E_Level::Snack, 15));
    }
    eng::Vec2 button(int j) { return snack->c_snackIcon[size_t(j)]->object()->position().xy(); }
    int wanted() { return snack->c_snack[size_t(snack->m_count)]->m_id; }
    // Waits until the buttons for the next item are touchable again.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            bool ready = true;
            for (auto* b : snack->c_snackIcon) ready = ready && b->mc_collider->enabled;
            if (ready) return;
            g->Step();
        }
    }
};

TEST_F(SnackTest, AWrongButtonShakesAndChangesNothingElse) {
    Open(10);
    settle();
    int wrong = (wanted() + 1) % 3;
    g->Tap(button(wrong));
    EXPECT_EQ(snack->m_count, 0);
    EXPECT_FALSE(
        snack->c_snackIcon[size_t(wrong)]->mc_collider->enabled);  // shaking: a second press does nothing
    g->Step(5);
    EXPECT_NE(snack->c_snackIcon[size_t(wrong)]->object()->localRotation, 0.0f);
    g->Seconds(0.8f);
    EXPECT_TRUE(snack->c_snackIcon[size_t(wrong)]->mc_collider->enabled);
    EXPECT_FLOAT_EQ(snack->c_snackIcon[size_t(wrong)]->object()->localRotation, 0.0f);
    EXPECT_EQ(snack->m_count, 0);
    EXPECT_EQ(C_Prefs::f_GetCoin(), 10);
}

TEST_F(SnackTest, TheWholeMealServedGoesToTheCashDeskWithABillOf20To49) {
    Open(10);
    for (int k = 0; k < 6; ++k) {
        settle();
        ASSERT_EQ(snack->m_count, k);
        g->Tap(button(wanted()));
        // A second press while the choice is served is ignored.
        g->Tap(button(0));
    }
    ASSERT_TRUE(g->Until(E_Level::Kassa, 10));
    EXPECT_EQ(snack->m_count, 6);
    EXPECT_EQ(C_Prefs::f_GetCoin(), 0);
    EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::snack), 0);
    ASSERT_NE(C_MG_Kassa::mc_this, nullptr);
    EXPECT_GE(C_MG_Kassa::mc_this->m_coin, 20);
    EXPECT_LE(C_MG_Kassa::mc_this->m_coin, 49);
}

TEST_F(SnackTest, FiveCoinsEndAtZero) {
    Open(5);
    for (int k = 0; k < 6; ++k) {
        settle();
        g->Tap(button(wanted()));
    }
    ASSERT_TRUE(g->Until(E_Level::Kassa, 10));
    EXPECT_EQ(C_Prefs::f_GetCoin(), 0);
}

TEST_F(SnackTest, EveryVisitDrawsANewMealThatTheBubbleShows) {
    Open(10);
    for (size_t k = 0; k < snack->c_snack.size(); ++k) {
        int v = snack->c_snack[k]->m_id;
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 2);
        EXPECT_EQ(snack->c_dream->ms_burger[k]->picture, snack->c_snack[k]->ms_sprite[size_t(v)]);
    }
}

}  // namespace
