// Coins: the balance's limits, the counter, buying the car on show, flying coins and the panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/tarvix.h"
#include "support/harness.h"

namespace {

using test::FrameFixture;

// Gives the coin tests a known balance and a view of the counter as the player sees it, apart from
// the balance kept behind it.
struct CoinsTest : FrameFixture {
    // Stores the amount and lets f_Init read it back, the same way a saved balance comes in. The
    // reset also leaves the counter hidden, which later checks rely on.
    void setBalance(int coins) {
        C_Prefs::f_SetCoin(coins);
        f.coins->f_Init();
    }
    bool counterShown() const { return f.coins->object()->activeSelf(); }
    std::string counterText() const { return f.coins->mt_text->text; }
};

TEST_F(CoinsTest, BalanceStaysWithinZeroAnd99999) {
    // 99989 + 20 would be 100009 and is cut to 99999; 5 - 20 would be -15 and becomes 0. Adding
    // 2147483647 to 99999 does not fit an int, so the limit must be applied without letting that
    // sum overflow.
    struct Case {
        int start, add, end;
    } cases[] = {{99989, 20, 99999},         {5, -20, 0},         {0, 0, 0}, {40, -40, 0},
                 {99999, 2147483647, 99999}, {10, -2147483647, 0}};
    for (Case c : cases) {
        setBalance(c.start);
        f.coins->f_AddCoin(c.add, false);
        EXPECT_EQ(f.coins->m_countCoin, c.end) << c.start << " + " << c.add;
        EXPECT_EQ(C_Prefs::f_GetCoin(), c.end) << c.start << " + " << c.add;
        EXPECT_FALSE(counterShown());  // a change without _work leaves the counter alone
    }
}

TEST_F(CoinsTest, CounterRunsToTheNewBalanceInAQuarterSecond) {
    setBalance(100);
    f.coins->f_AddCoin(-60, true);
    EXPECT_TRUE(counterShown());
    // Six frames are still inside the quarter second, so the text lies strictly between 100 and
    // 40. The further 0.25 s takes it past the end of the run.
    Step(6);
    int mid = std::stoi(counterText());
    EXPECT_LT(mid, 100);
    EXPECT_GT(mid, 40);
    Seconds(0.25f);
    EXPECT_EQ(counterText(), "40");
}

TEST_F(CoinsTest, ActivRunsUpFromZeroAndShowsThePlusOnlyInTheGarage) {
    setBalance(75);
    // The argument decides about the plus button, not about the counter, which is shown either way
    // when there are coins.
    f.coins->f_Activ(false);
    EXPECT_TRUE(counterShown());
    EXPECT_FALSE(f.coins->mg_button->activeSelf());
    // The run starts at 0, so a few frames in the text must still be below 75.
    Step(3);
    EXPECT_LT(std::stoi(counterText()), 75);
    Seconds(0.3f);
    EXPECT_EQ(counterText(), "75");
    f.coins->f_Activ(true);
    EXPECT_TRUE(f.coins->mg_button->activeSelf());
}

// With a balance of zero there is nothing to count up to, and even the garage's request leaves the
// counter hidden.
TEST_F(CoinsTest, ActivWithNoCoinsKeepsTheCounterHidden) {
    setBalance(0);
    f.coins->f_Activ(true);
    Seconds(0.5f);
    EXPECT_FALSE(counterShown());
}

TEST_F(CoinsTest, BuyingTheCarOnShowSpendsSalutesOpensAndTellsTheLevel) {
    setBalance(30);  // exactly the price of car 1
    cars->m_idCar = 1;
    // Touch is switched off first, so finding it on afterwards shows that the purchase did it.
    tc->f_DoneTouch(false);
    f.coins->f_TrayBayCar();
    EXPECT_EQ(f.coins->m_countCoin, 0);
    EXPECT_EQ(C_Prefs::f_GetCoin(), 0);
    // The open mark has to be set both in memory and in the settings; with only the first, the car
    // would be locked again after a restart.
    EXPECT_TRUE(f.prefs->s_carInfo[1].m_openCar);
    EXPECT_EQ(eng::Settings::Get().GetInt("Car_1"), 1);
    EXPECT_EQ(level->clicks, (std::vector<int>{1}));
    EXPECT_TRUE(touchOn());
    EXPECT_TRUE(f.particle->mt_transStar[0]->activeSelf());
    EXPECT_TRUE(f.particle->mg_particleBallon[0]->activeSelf());
    Seconds(0.3f);
    EXPECT_EQ(counterText(), "0");
}

TEST_F(CoinsTest, TooFewCoinsShakesOnlyAShownCounterAndAlwaysSwitchesTouchOn) {
    cars->m_idCar = 2;  // costs 500
    // The hidden case comes first. Each round sets the balance again, which also resets the
    // counter from the round before.
    for (bool shown : {false, true}) {
        setBalance(20);
        if (shown) {
            f.coins->f_Activ(true);
            // Lets the run up to 20 finish before the shake begins.
            Seconds(0.3f);
        }
        tc->f_DoneTouch(false);
        f.coins->f_TrayBayCar();
        EXPECT_TRUE(touchOn()) << shown;
        Seconds(0.25f);  // half way through the shake
        float scale = f.coins->mt_trans->localScale.x;
        eng::Color c = f.coins->mt_text->color;
        // In mid-shake a shown counter is larger and reddish: green has dropped while red stays at
        // 1. A hidden one must be neither scaled nor made visible by the refusal.
        if (shown) {
            EXPECT_GT(scale, 1.15f);
            EXPECT_LT(c.g, 0.6f);
            EXPECT_FLOAT_EQ(c.r, 1);
        } else {
            EXPECT_FLOAT_EQ(scale, 1);
            EXPECT_FALSE(counterShown());
        }
        // 0.25 + 0.35 = 0.6 s is past the end of the half-second shake, so scale and colour must
        // be back at rest. A failed purchase changes neither balance nor car, and the level is not
        // told.
        Seconds(0.35f);
        EXPECT_NEAR(f.coins->mt_trans->localScale.x, 1, 1e-4);
        EXPECT_NEAR(f.coins->mt_text->color.g, 1, 1e-4);  // back to its resting white
        EXPECT_EQ(f.coins->m_countCoin, 20);
        EXPECT_FALSE(f.prefs->s_carInfo[2].m_openCar);
        EXPECT_TRUE(level->clicks.empty());
    }
}

TEST_F(CoinsTest, AFlyingCoinIsStoredAtOnceAndTheCounterRunsUpAsItLands) {
    setBalance(5);
    f.particle->f_SetCoin({1, -0.5f}, false);
    f.particle->f_SetCoin({-1, -0.5f}, false);
    // The balance takes the coins when they are asked for, 5 + 2 = 7, before they land. The
    // counter waits for the landing.
    EXPECT_EQ(f.coins->m_countCoin, 7);
    EXPECT_EQ(C_Prefs::f_GetCoin(), 7);  // a game closed now keeps them
    Seconds(0.5f);
    EXPECT_FALSE(counterShown());  // still in the air
    // 1.1 s in all: the coin has reached the counter and sits on it for a moment before it is
    // hidden.
    Seconds(0.6f);
    EXPECT_TRUE(counterShown());
    eng::SceneObject* coin0 = f.particle->c_coinParticle->mg_coin[0];
    EXPECT_NEAR(coin0->position().x, f.coins->f_GetPos().x, 1e-3);
    EXPECT_NEAR(coin0->position().y, f.coins->f_GetPos().y, 1e-3);
    Seconds(0.3f);
    EXPECT_FALSE(coin0->activeSelf());
    EXPECT_EQ(counterText(), "7");
    EXPECT_EQ(f.coins->m_countCoinFlying, 0);
}

TEST_F(CoinsTest, EveryCoinAskedForIsCountedWhenAllThePoolIsInTheAir) {
    setBalance(0);
    C_CoinParticle* fly = f.particle->c_coinParticle;
    // Five more than the pool may grow to, asked for without a frame in between, so no coin can
    // land and be used again.
    const int asked = C_CoinParticle::kMaxCoin + 5;
    for (int i = 0; i < asked; ++i) f.particle->f_SetCoin({0.1f * float(i % 10), -0.5f}, false);
    EXPECT_EQ(int(fly->mg_coin.size()), C_CoinParticle::kMaxCoin);  // grown, within its bound
    for (eng::SceneObject* c : fly->mg_coin) EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(f.coins->m_countCoin, asked);
    EXPECT_EQ(C_Prefs::f_GetCoin(), asked);
    // The shown amount leaves out coins still in the air. With the whole pool flying, it is asked
    // - kMaxCoin = 5.
    EXPECT_EQ(f.coins->f_ShownCoin(), 5);  // the five past the bound skipped their flight
    Seconds(1.5f);
    EXPECT_EQ(counterText(), std::to_string(asked));
    // Grown coins fly again like the first ones.
    f.particle->f_SetCoin({0, 0}, false);
    Seconds(1.5f);
    EXPECT_EQ(counterText(), std::to_string(asked + 1));
}

// A burst adds kBurstCoin, one for each coin sent off, and the effect's object switches itself off
// once they have landed.
TEST_F(CoinsTest, AllCoinsAtOnceAddOnePerCoin) {
    setBalance(3);
    f.particle->f_SetCoin({0.5f, -0.5f}, true);
    for (eng::SceneObject* c : f.particle->c_coinParticle->mg_coin) EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(C_Prefs::f_GetCoin(), 3 + C_CoinParticle::kBurstCoin);
    Seconds(1.5f);
    EXPECT_EQ(counterText(), std::to_string(3 + C_CoinParticle::kBurstCoin));
    EXPECT_FALSE(f.particle->c_coinParticle->object()->activeSelf());
}

// Flights cut short, overtaken or met by spending: the balance holds every coin asked for and
// the counter comes to rest at it.
TEST_F(CoinsTest, FlightsCutShortOrOvertakenKeepEveryCoin) {
    const int burst = C_CoinParticle::kBurstCoin;
    struct Case {
        const char* what;
        int start;
        // What happens in the middle of the flights. The lambdas capture nothing, so they fit a
        // plain function pointer and get the fixture as an argument.
        void (*during)(test::FrameFixture&);
        int end;
    } cases[] = {
        {"a level switch", 4, [](test::FrameFixture& t) { t.f.particle->f_InitParticle(); }, 4 + 2 + burst},
        {"the counter reset", 4, [](test::FrameFixture& t) { t.f.coins->f_Init(); }, 4 + 2 + burst},
        {"the effect hidden", 4,
         [](test::FrameFixture& t) { t.f.particle->c_coinParticle->object()->SetActive(false); },
         4 + 2 + burst},
        {"more flights", 4,
         [](test::FrameFixture& t) {
             t.f.particle->f_SetCoin({0, 0}, true);
         },
         4 + 2 + 2 * burst},
        {"coins spent", 10, [](test::FrameFixture& t) { t.f.coins->f_AddCoin(-17, true); },
         10 + 2 + burst - 17},
        {"the top of the balance", 99990, [](test::FrameFixture&) {}, 99999},
    };
    for (const Case& c : cases) {
        setBalance(c.start);
        // Single coin, burst, single coin, with gaps shorter than a flight, so they overlap. That
        // makes 2 + burst coins, the sum that appears in the expected results.
        f.particle->f_SetCoin({0, 0}, false);
        Seconds(0.3f);
        f.particle->f_SetCoin({0, 0}, true);  // while the single coin is still in the air
        Seconds(0.3f);
        f.particle->f_SetCoin({0, 0}, false);  // one more than the pool had
        Seconds(0.1f);
        c.during(*this);
        Seconds(0.1f);
        // Spending 17 is more than the 10 coins held at the start, so it draws on coins still in
        // the air; the shown amount must not drop below zero meanwhile.
        EXPECT_GE(f.coins->f_ShownCoin(), 0) << c.what;
        Seconds(2.5f);
        EXPECT_EQ(f.coins->m_countCoin, c.end) << c.what;
        EXPECT_EQ(C_Prefs::f_GetCoin(), c.end) << c.what;
        EXPECT_EQ(f.coins->m_countCoinFlying, 0) << c.what;
        // Some interruptions leave the counter hidden, and its text then says nothing about the
        // balance.
        if (counterShown()) {
            EXPECT_EQ(counterText(), std::to_string(c.end)) << c.what;
        }
        for (eng::SceneObject* coin : f.particle->c_coinParticle->mg_coin)
            EXPECT_FALSE(coin->activeSelf()) << c.what;
    }
}

// Overlapping flights, watched frame by frame: every coin that takes off glides to the counter
// and goes only from there, none jumps back to a start, and the counter runs up by each coin
// once, a few at a frame at most.
TEST_F(CoinsTest, EveryCoinInTheAirFliesOnToTheCounterWhateverTakesOffAfterIt) {
    struct Ask {
        float at;  // seconds from the first request
        bool all;
    };
    struct Case {
        const char* what;
        std::vector<Ask> asks;
    } cases[] = {
        {"a single coin taking off as the burst lands", {{0, true}, {0.9f, false}}},
        {"a burst taking off while a single coin flies", {{0, false}, {0.5f, true}}},
        {"a burst taking off while a burst flies", {{0, true}, {0.5f, true}}},
        {"more than the pool holds", {{0, true}, {0.1f, false}, {0.5f, true}, {0.6f, true}}},
    };
    C_CoinParticle* fly = f.particle->c_coinParticle;
    for (const Case& c : cases) {
        setBalance(10);
        // Brings the counter out and lets it finish at 10, so the frame-by-frame comparison below
        // starts from a resting number.
        f.coins->f_Activ(false);
        Seconds(0.5f);
        int asked = 0;
        for (const Ask& a : c.asks) asked += a.all ? C_CoinParticle::kBurstCoin : 1;
        // The state of a coin in the frame before. Take-off, jump and disappearance are all judged
        // by comparing it with the present frame.
        struct Seen {
            bool active = false;
            eng::Vec2 pos;
        };
        std::vector<Seen> seen;
        int takeOffs = 0, goneAtCounter = 0, counter = std::stoi(counterText());
        const eng::Vec2 target = f.coins->f_GetPos();
        size_t next = 0;
        for (int frame = 0; frame < int(3.0f / dt); ++frame) {
            // A loop, because more than one request may be due in a frame. The 1e-4 absorbs
            // rounding in frame * dt, which could otherwise delay a request by a frame.
            while (next < c.asks.size() && c.asks[next].at <= float(frame) * dt + 1e-4f) {
                // Starts alternate between the left and right edge, so a flying coin wrongly sent
                // back to a start would make a jump far above the limit of 0.25.
                f.particle->f_SetCoin({next % 2 ? 1.5f : -1.5f, -0.6f}, c.asks[next].all);
                ++next;
            }
            Step();
            // The pool can grow during a case; new entries count as inactive, so a new coin's
            // first frame is a take-off and not a jump.
            seen.resize(fly->mg_coin.size());
            for (size_t i = 0; i < fly->mg_coin.size(); ++i) {
                const bool active = fly->mg_coin[i]->activeSelf();
                const eng::Vec2 pos = fly->mg_coin[i]->position().xy();
                if (active && !seen[i].active) ++takeOffs;
                if (active && seen[i].active) {
                    EXPECT_LT(std::hypot(pos.x - seen[i].pos.x, pos.y - seen[i].pos.y), 0.25f)
                        << c.what << ": coin " << i << " jumped at frame " << frame;
                }
                // A coin that has gone is judged by where it was last seen, which must be the
                // counter. This catches coins that are switched off in mid-flight.
                if (!active && seen[i].active) {
                    ++goneAtCounter;
                    EXPECT_NEAR(seen[i].pos.x, target.x, 1e-3) << c.what << ": coin " << i << " vanished";
                    EXPECT_NEAR(seen[i].pos.y, target.y, 1e-3) << c.what << ": coin " << i << " vanished";
                }
                seen[i] = {active, pos};
            }
            const int shown = std::stoi(counterText());
            // The counter may stand still or rise by up to 3 a frame. A fall would mean a coin
            // taken back, and a larger step a burst added in one go.
            EXPECT_GE(shown, counter) << c.what << " at frame " << frame;
            EXPECT_LE(shown - counter, 3) << c.what << " at frame " << frame;
            counter = shown;
        }
        // Coins that were counted without flying. This is allowed only in the case that asks for
        // more than the pool holds; in the others each coin asked for must have taken off.
        const int straight = asked - takeOffs;
        EXPECT_EQ(takeOffs, goneAtCounter) << c.what;
        EXPECT_GE(straight, 0) << c.what;
        if (std::string(c.what) != "more than the pool holds") {
            EXPECT_EQ(straight, 0) << c.what;
        }
        EXPECT_EQ(f.coins->m_countCoin, 10 + asked) << c.what;
        EXPECT_EQ(C_Prefs::f_GetCoin(), 10 + asked) << c.what;
        EXPECT_EQ(counterText(), std::to_string(10 + asked)) << c.what;
        EXPECT_EQ(f.coins->m_countCoinFlying, 0) << c.what;
        EXPECT_FALSE(fly->object()->activeSelf()) << c.what;
    }
}

TEST_F(CoinsTest, PanelOpensWithItsOfferThenLetsTouchBackOn) {
    C_CoinShop* shop = f.coins->c_shop;
    EXPECT_FALSE(shop->object()->activeSelf());
    // Opened by its button, the panel holds touch and its own collider off until the opening is
    // over, so a second tap cannot close it or buy while it is still growing.
    f.ui->f_Clik(E_Button::coin);
    EXPECT_TRUE(shop->object()->activeSelf());
    EXPECT_FALSE(touchOn());
    EXPECT_FALSE(shop->mc_collider->enabled);
    Seconds(0.4f);
    EXPECT_TRUE(touchOn());
    EXPECT_TRUE(shop->mc_collider->enabled);
    EXPECT_TRUE(shop->c_button[0]->object()->activeSelf());
    EXPECT_TRUE(shop->c_button[0]->mc_collider->enabled);
}

TEST_F(CoinsTest, OpeningAnOpenPanelOnlySwitchesTouchOn) {
    C_CoinShop* shop = f.coins->c_shop;
    shop->f_Activ(true);
    Seconds(0.4f);
    // With touch off and the panel already open, the second call must open the gate again;
    // returning early without that would leave the game deaf to touches.
    tc->f_DoneTouch(false);
    shop->f_Activ(true);
    EXPECT_TRUE(touchOn());
    EXPECT_TRUE(shop->mc_collider->enabled);  // not reset
    EXPECT_TRUE(shop->c_button[0]->object()->activeSelf());
}

TEST_F(CoinsTest, TappingThePanelBackgroundClosesItWithoutTouchingTheGate) {
    C_CoinShop* shop = f.coins->c_shop;
    shop->f_Activ(true);
    Seconds(0.4f);
    Tap({1.2f, 0.8f});  // beside the card
    EXPECT_FALSE(shop->object()->activeSelf());
    EXPECT_TRUE(touchOn());
    // The coin manager's reset closes an already closed panel: that only switches touch on.
    tc->f_DoneTouch(false);
    f.coins->f_Init();
    EXPECT_TRUE(touchOn());
}

TEST_F(CoinsTest, TheOfferSquashesItsFaceNotItself) {
    C_CoinShop* shop = f.coins->c_shop;
    shop->f_Activ(true);
    Seconds(0.4f);
    // The button list holds the base type; the cast checks that the first entry really is the
    // offer, whose face is a separate object.
    auto* offer = dynamic_cast<C_BuyCoinButton*>(shop->c_button[0]);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->e_enum, E_Button::buyCoin_2);
    offer->e_enum = E_Button::rate;  // a harmless action: the real one needs the fader
    Tap(at(offer));
    EXPECT_FALSE(touchOn());
    // A few frames into the press the face is squashed while the button's own object keeps scale
    // 1. Touch stays off until the squash has ended.
    Step(6);
    EXPECT_LT(offer->mt_boutton->localScale.x, 0.95f);
    EXPECT_FLOAT_EQ(offer->object()->localScale.x, 1);
    Seconds(0.3f);
    EXPECT_NEAR(offer->mt_boutton->localScale.x, 1, 1e-4);
    EXPECT_TRUE(offer->mc_collider->enabled);
    EXPECT_TRUE(touchOn());
    EXPECT_TRUE(shop->object()->activeSelf());  // the panel stays open
}

}  // namespace

// While no rewarded advertisement is to be had, the offer shows a clock whose dots go out as the
// wait runs down; a press then only shakes the clock; when the wait is over the clock goes away.
TEST(CoinPanelInGame, TheOfferShowsAClockUntilAnAdvertisementIsToBeHad) {
    // Both services keep state outside the scene, so they are reset before the game starts and
    // again at the end; otherwise one test's wait would carry over to the next.
    tarvix::ResetForTests();
    standins::ResetForTests();
    test::Game g;
    ASSERT_TRUE(g.ok());
    eng::Settings::Get().SetInt(standins::kRewardPeriodKey, 10);
    eng::Settings::Get().SetFloat(standins::kRewardWaitKey, 10);  // as after an advertisement
    g.Seconds(2);
    C_CoinShop* shop = C_CoinMananger::mc_this->c_shop;
    shop->f_Activ(true);
    g.Seconds(1);
    auto* buy = dynamic_cast<C_BuyCoinButton*>(shop->c_button.at(0));
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->waiting());
    ASSERT_NE(buy->mt_clock, nullptr);
    EXPECT_TRUE(buy->mt_clock->activeSelf());
    auto lit = [&] {
        int n = 0;
        for (auto* d : buy->ms_clockDots) n += d->enabled;
        return n;
    };
    // About 3 s of the 10 s wait have passed by now. Some dots must still be lit, or the later
    // comparison could not show them going out.
    const int litAtFirst = lit();
    EXPECT_GT(litAtFirst, 0);
    g.Tap(buy->object()->position().xy());
    g.Seconds(1);
    // A press during the wait opens no dialog and gives touch back, while the dots go on counting
    // down.
    EXPECT_EQ(standins::CurrentDialog(), "") << "no advertisement while the clock shows";
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    EXPECT_LT(lit(), litAtFirst);
    // 2 + 1 + 1 + 7.5 = 11.5 s in all, past the wait of 10 s. The clock must go by itself, and the
    // same press now opens the reward dialog.
    g.Seconds(7.5f);
    EXPECT_FALSE(buy->waiting());
    EXPECT_FALSE(buy->mt_clock->activeSelf());
    g.Tap(buy->object()->position().xy());
    g.Seconds(1.5f);
    EXPECT_EQ(standins::CurrentDialog(), "reward");
    standins::ResetForTests();
    tarvix::ResetForTests();
}
