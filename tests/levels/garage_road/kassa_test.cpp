// The cash desk played in the real game scene: pieces taken or refused, the run-down of the amount
// due, the receipt and the keys, and the end of the payment.
#include "levels/garage_road/kassa/kassa.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/help.h"
#include "frame/prefs.h"
#include "levels/shared/character_road.h"
#include "support/harness.h"

namespace {

// The order follows c_panel->c_money, not the face value, because piece() uses the enumerator as
// the index. Reordering it would make every test pick up the wrong piece.
enum Piece { k50, k20, k10, k1, k2, k5 };

// Each test gets a new game with its own desk. Open must come first, as level and till are null
// until then and the other helpers use them unchecked.
class KassaTest : public ::testing::Test {
protected:
    // Opens the desk with `due` dollars to pay; the tray is open and touch is on.
    void Open(int due) {
        // An ASSERT in a helper leaves only the helper: after a failure here the test body still
        // goes on.
        ASSERT_TRUE(g.ok());
        level = static_cast<C_MG_Kassa*>(g.gm->a_level[size_t(E_Level::Kassa)]);
        ASSERT_EQ(C_MG_Kassa::mc_this, level);
        // Set before the level opens, because the opening reads it: it fills the label from this
        // amount and draws a bill of its own when it is 0.
        level->m_coin = due;
        ASSERT_TRUE(g.Goto(E_Level::Kassa));
        g.Seconds(0.35f);  // touch comes on while the last pieces still pop in
        till = level->c_kassa;
    }
    C_Money* piece(Piece p) const { return level->c_panel->c_money[size_t(p)]; }
    // The drawer, where the marker shows a held piece its way.
    eng::Vec2 tillPoint() const { return piece(k1)->mg_target->position().xy(); }
    // Takes a piece and lets it go at `at` (one frame of drag in between).
    void Drop(Piece p, eng::Vec2 at) {
        g.Down(piece(p)->object()->position().xy());
        g.Move(at);
        g.Move(at - eng::Vec2{0, 0.1f});  // the piece rides 0.1 above the finger
        g.Up();
    }
    void Pay(Piece p) { Drop(p, tillPoint()); }
    // Compares position and scale exactly, so an animation has to end on the stored values and not
    // just near them. The collider is part of it because a piece without one cannot be picked up
    // again.
    bool atRest(Piece p) const {
        const auto* o = piece(p)->object();
        return o->localPosition == piece(p)->m_startPos && o->localScale == eng::Vec3(1, 1, 1) &&
               piece(p)->mc_collider->enabled;
    }
    const std::string& label() const { return level->mt_textCoin->text; }
    float receipt() const { return till->ms_check->size.y; }

    test::Game g;
    C_MG_Kassa* level = nullptr;
    C_Kassa* till = nullptr;
};

TEST_F(KassaTest, AmountDueIsShownInDollarsWhenTheTrayOpens) {
    Open(37);
    EXPECT_EQ(label(), "37 $");
    EXPECT_NEAR(receipt(), C_Kassa::kCheckStart, 1e-6f);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(atRest(Piece(i))) << "piece " << i;
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "drag");
}

TEST_F(KassaTest, TheOpeningHintNeverSuggestsAPieceTheTillWouldRefuse) {
    // Runs over 20 seeds so that a hint which only sometimes picks the wrong piece is still
    // caught. The seed is set before the game is built, so everything drawn from then on depends
    // on it.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        eng::Random::Seed(seed);
        test::Game game;
        ASSERT_TRUE(game.ok());
        auto* desk = static_cast<C_MG_Kassa*>(game.gm->a_level[size_t(E_Level::Kassa)]);
        // With 20 due the 50 is the one piece that is too large, so it is the only one the finger
        // has to keep away from.
        desk->m_coin = 20;
        ASSERT_TRUE(game.Goto(E_Level::Kassa));
        ASSERT_STREQ(C_Help::mc_this->hintKind(), "drag");
        eng::Vec3 finger = C_Help::mc_this->mt_finger->position();
        eng::Vec2 note = desk->c_panel->c_money[k50]->object()->position().xy();
        EXPECT_GT((finger.xy() - note).length(), 0.1f) << "not from the 50 note";
    }
}

TEST_F(KassaTest, APieceLargerThanTheDueIsRefusedFliesBackAndPointsAtTheSmallCoin) {
    Open(30);
    Drop(k50, tillPoint());
    EXPECT_EQ(level->m_coin, 30);
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
    // Read before any time passes, while the finger still stands at the start of its hint.
    eng::Vec3 finger = C_Help::mc_this->mt_finger->position();
    eng::Vec2 coin = piece(k1)->object()->position().xy();
    EXPECT_NEAR(finger.x, coin.x, 1e-4f);
    EXPECT_NEAR(finger.y, coin.y, 1e-4f);
    // Time for the flight back; only after it are the label and receipt compared, which shows that
    // the refusal started no delayed change either.
    g.Seconds(0.5f);
    EXPECT_TRUE(atRest(k50));
    EXPECT_EQ(label(), "30 $");
    EXPECT_NEAR(receipt(), C_Kassa::kCheckStart, 1e-6f);
    EXPECT_EQ(g.gm->a_usedLevel, level);
}

TEST_F(KassaTest, APieceDroppedAwayFromTheTillFliesBackIn025sAndCanBeTakenAgain) {
    Open(30);
    Drop(k2, {-1.4f, 0.6f});
    EXPECT_STRNE(C_Help::mc_this->hintKind(), "tap")
        << "no small-coin hint for a piece dropped beside the till";
    // The collider is off during the flight, so the piece cannot be caught in mid-air.
    EXPECT_FALSE(piece(k2)->mc_collider->enabled);
    g.Seconds(0.25f);
    EXPECT_EQ(piece(k2)->object()->localPosition, piece(k2)->m_startPos);
    // The position is already right after 0.25 s; the extra quarter second lets the scale and the
    // collider come back too.
    g.Seconds(0.25f);
    EXPECT_TRUE(atRest(k2));
    EXPECT_EQ(level->m_coin, 30);

    Pay(k2);
    g.Seconds(0.3f);
    EXPECT_EQ(level->m_coin, 28);
    EXPECT_EQ(label(), "28 $");
}

TEST_F(KassaTest, APaymentRunsTheAmountDownAndGrowsTheReceiptByItsShare) {
    Open(35);
    Pay(k10);
    // The amount itself drops at once, 35 - 10 = 25; only the label takes its time.
    EXPECT_EQ(level->m_coin, 25);
    int last = 35, frames = 0;
    // The limit of 30 frames ends the loop if the label never arrives. The label must never rise
    // again nor fall below the new amount on the way.
    while (label() != "25 $" && frames++ < 30) {
        g.Step();
        // stoi stops at the first character that is not a digit, so "31 $" reads as 31.
        int shown = std::stoi(label());
        EXPECT_LE(shown, last);
        EXPECT_GE(shown, 25);
        last = shown;
    }
    EXPECT_EQ(label(), "25 $");
    // A quarter second is 15 frames at 60 per second; two more are allowed for the start and the
    // end.
    EXPECT_LE(frames, 17) << "the run-down takes a quarter second";
    g.Seconds(0.5f);
    // The growth is the paid part of the original bill: 0.3 * 10 / 35 = 0.086. Dividing by the
    // remaining 25 would give 0.12.
    EXPECT_NEAR(receipt(), C_Kassa::kCheckStart + 0.3f * 10 / 35, 1e-4f);
    g.Seconds(0.2f);
    EXPECT_TRUE(atRest(k10)) << "a paid piece pops back onto the tray";
}

TEST_F(KassaTest, TwoQuickPaymentsGrowTheReceiptFromWhereItStood) {
    Open(35);
    Pay(k10);
    // Drop is written out here without its release, so that the receipt can be read just before
    // the second payment takes effect.
    g.Down(piece(k5)->object()->position().xy());
    g.Move(tillPoint());
    g.Move(tillPoint() - eng::Vec2{0, 0.1f});
    float midway = receipt();  // the first payment's growth is still under way
    EXPECT_GT(midway, C_Kassa::kCheckStart);
    EXPECT_LT(midway, C_Kassa::kCheckStart + 0.3f * 10 / 35);
    g.Up();
    g.Seconds(0.7f);
    EXPECT_EQ(level->m_coin, 20);
    EXPECT_EQ(label(), "20 $");
    // The second payment adds 0.3 * 5 / 35 = 0.043 to the height at the release and ends the first
    // growth early, so the total stays below the 0.129 of two full shares.
    EXPECT_NEAR(receipt(), midway + 0.3f * 5 / 35, 1e-4f)
        << "the later growth takes over from where it stood";
    EXPECT_EQ(g.gm->a_usedLevel, level);
}

TEST_F(KassaTest, PayingExactlyWhatIsDueClosesTheDeskAndReturnsToTheMapAfter2s) {
    Open(21);
    Pay(k20);
    g.Seconds(0.4f);
    EXPECT_EQ(label(), "1 $");
    // 2 is more than the 1 still due, so the amount must neither change nor go negative.
    Drop(k2, tillPoint());  // one too many: refused
    EXPECT_EQ(level->m_coin, 1);
    g.Seconds(0.5f);
    Pay(k1);
    g.Seconds(0.3f);
    EXPECT_EQ(level->m_coin, 0);
    EXPECT_EQ(label(), "0 $");
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);
    g.Seconds(0.5f);
    // The shares add up, 0.3 * 20 / 21 + 0.3 * 1 / 21 = 0.3, because the first growth had time to
    // finish before the last coin.
    EXPECT_NEAR(receipt(), C_Kassa::kCheckStart + 0.3f, 1e-4f) << "the whole bill grows it by 0.3";
    EXPECT_FALSE(level->c_panel->mt_trans->activeSelf()) << "the tray has closed";
    // Brings the time since the last payment to 0.3 + 0.5 + 1.0 = 1.8 s, just short of the 2 s.
    g.Seconds(1.0f);
    EXPECT_EQ(g.gm->a_usedLevel, level) << "the salute plays for 2 s first";
    EXPECT_TRUE(g.Until(E_Level::Map, 2));
    EXPECT_EQ(C_Prefs::f_GetCoin(), 10) << "play money leaves the coin balance alone";
}

TEST_F(KassaTest, ATappedTillKeyClicksAndLightsFor02sAnyNumberOfTimes) {
    Open(30);
    C_KassaButton* key = till->c_kassaButton[4];
    // m_idSprite selects the key's pair of pictures: entry 0 is the resting one, entry 1 the lit
    // one.
    const auto& look = key->ms_sprite[size_t(key->m_idSprite)].ms_sprite;
    // The second round shows that the first left the key ready to be lit again.
    for (int round = 0; round < 2; ++round) {
        g.Tap(key->object()->position().xy());
        EXPECT_EQ(key->ms_spriteRenderer->picture, look[1]) << "round " << round;
        g.Seconds(0.2f);
        EXPECT_EQ(key->ms_spriteRenderer->picture, look[0]) << "round " << round;
    }
}

TEST_F(KassaTest, ADeskOpenedWithNothingDueDrawsABillRatherThanWaitForever) {
    Open(0);
    // An amount of 0 could never be paid down, so the opening replaces it with one from 20 to 49.
    EXPECT_GE(level->m_coin, 20);
    EXPECT_LE(level->m_coin, 49);
    EXPECT_EQ(label(), std::to_string(level->m_coin) + " $");
}

TEST_F(KassaTest, TheCustomerAtTheDeskIsNotSentOffToACar) {
    Open(30);
    C_CharacterRoad* customer = level->c_charcter;
    ASSERT_NE(customer, nullptr);
    // Without a collider a tap cannot reach the customer.
    EXPECT_FALSE(customer->mc_collider->enabled);
}

}  // namespace

namespace {

// A piece let go anywhere over the till is taken: on each of its keys, between them, on the
// drawer, on the amount display and on the counter just in front of it.
TEST_F(KassaTest, APieceDroppedAnywhereOnTheTillIsTakenKeysIncluded) {
    // The bill has to cover one dollar for each point below; if it ran out, the remaining drops
    // would be refused. Raise it when adding points.
    Open(40);
    std::vector<eng::Vec2> points;
    for (C_KassaButton* key : till->c_kassaButton) points.push_back(key->object()->position().xy());
    eng::Vec2 t = till->object()->position().xy();
    // Offsets from the till's own origin, so the points move along with it.
    for (eng::Vec2 d : {eng::Vec2{0.1f, 0.31f}, eng::Vec2{0, 0.03f}, eng::Vec2{0.3f, 0.15f},
                        eng::Vec2{0, 0.66f}, eng::Vec2{-0.4f, -0.12f}})
        points.push_back(t + d);
    int due = 40;
    for (eng::Vec2 at : points) {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        Drop(k1, at);
        // The count goes down before the comparison, so the first drop expects 39. One missed drop
        // makes all the later ones fail too.
        EXPECT_EQ(level->m_coin, --due);
        // The same coin is used for every point, so it must be back on the tray before the next
        // grab.
        g.Seconds(1.0f);
        ASSERT_TRUE(atRest(k1)) << "the paid piece is back on the tray";
    }
}

}  // namespace
