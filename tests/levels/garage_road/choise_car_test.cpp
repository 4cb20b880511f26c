// The garage: the buttons and lock for the car on show, and buying a car with coins.
#include "levels/garage_road/choise_car/choise_car.h"

#include "frame/coins.h"
#include "frame/prefs.h"
#include "garage_fixture.h"

namespace {

using test::GarageGame;

struct ChoiseCarTest : GarageGame {
    C_MG_ChoiseCar* garage() { return level<C_MG_ChoiseCar>(E_Level::ChoiseCar); }
    bool lockShown() { return garage()->c_castle->mt_trans->activeSelf(); }
    // Scrolls to the next car and waits until the roster is done and touch is back.
    void next() {
        g->Tap(slot(E_Button::arrowRight)->object()->position().xy());
        g->Seconds(2.8f);
    }
};

TEST_F(ChoiseCarTest, ArrivalShowsArrowsAtOnceThenBackThenChoose) {
    g->gm->f_ChoiseLevel(E_Level::ChoiseCar);
    ASSERT_TRUE(g->Until(E_Level::ChoiseCar));
    EXPECT_TRUE(shown(E_Button::arrowLeft));
    EXPECT_TRUE(shown(E_Button::arrowRight));
    EXPECT_FALSE(shown(E_Button::backStart));
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);
    g->Seconds(0.15f);
    EXPECT_TRUE(shown(E_Button::backStart));
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    EXPECT_FALSE(shown(E_Button::choiseCar));
    g->Seconds(0.2f);
    EXPECT_TRUE(shown(E_Button::choiseCar)) << "car 0 is open";
    EXPECT_FALSE(shown(E_Button::price));
    EXPECT_FALSE(lockShown());
    EXPECT_EQ(garage()->mt_text->text, std::to_string(C_Prefs::mc_this->f_GetCarInfo(0).m_coin));
    EXPECT_EQ(garage()->mt_text->object()->parent(), slot(E_Button::price)->object())
        << "the price is written on the price button";
}

TEST_F(ChoiseCarTest, AClosedCarOnlyShakesTheCounterUntilTheCoinsAreThere) {
    ASSERT_TRUE(g->Goto(E_Level::ChoiseCar));
    g->Seconds(0.5f);  // the arrows have popped in
    next();
    ASSERT_EQ(C_CarController::mc_this->m_idCar, 1);
    S_CarInfo info = C_Prefs::mc_this->f_GetCarInfo(1);
    ASSERT_FALSE(info.m_openCar);
    EXPECT_TRUE(lockShown());
    EXPECT_TRUE(shown(E_Button::price));
    EXPECT_FALSE(shown(E_Button::choiseCar));
    EXPECT_EQ(garage()->mt_text->text, std::to_string(info.m_coin));

    // Too few coins: nothing changes but the counter's shake.
    auto* coins = C_CoinMananger::mc_this;
    coins->f_AddCoin(info.m_coin - 1 - coins->m_countCoin, false);
    int before = coins->m_countCoin;
    g->Tap(slot(E_Button::price)->object()->position().xy());
    g->Seconds(1);
    EXPECT_EQ(coins->m_countCoin, before);
    EXPECT_FALSE(C_Prefs::mc_this->f_GetCarBay(1));
    EXPECT_TRUE(lockShown());
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);

    // One coin more: the car is bought, the lock goes and the choose button comes 0.3 s later.
    coins->f_AddCoin(1, false);
    g->Tap(slot(E_Button::price)->object()->position().xy());
    g->Seconds(0.3f);  // the press (0.25 s) has ended: bought
    EXPECT_EQ(coins->m_countCoin, 0);
    EXPECT_TRUE(C_Prefs::mc_this->f_GetCarBay(1));
    EXPECT_EQ(eng::Settings::Get().GetInt("Car_1"), 1);
    EXPECT_FALSE(lockShown());
    EXPECT_FALSE(shown(E_Button::choiseCar));
    g->Seconds(0.55f);  // 0.3 s after the purchase, then the pop-in
    EXPECT_TRUE(shown(E_Button::choiseCar));
    EXPECT_FALSE(shown(E_Button::price));

    EXPECT_TRUE(slot(E_Button::choiseCar)->mc_collider->enabled);
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    g->Tap(slot(E_Button::choiseCar)->object()->position().xy());
    EXPECT_FALSE(C_TouchController::mc_this->m_clik) << "the press";
    EXPECT_TRUE(g->Until(E_Level::Tuning, 6));
    EXPECT_EQ(C_CarController::mc_this->m_idCar, 1);
}

TEST_F(ChoiseCarTest, AScrollHidesTheLockAndButtonsUntilTheNextCarStands) {
    ASSERT_TRUE(g->Goto(E_Level::ChoiseCar));
    g->Seconds(0.5f);  // the arrows have popped in
    next();
    ASSERT_TRUE(lockShown());
    g->Tap(slot(E_Button::arrowLeft)->object()->position().xy());
    g->Seconds(0.6f);  // the press, then the buttons shrink away
    EXPECT_FALSE(lockShown());
    EXPECT_FALSE(shown(E_Button::price));
    EXPECT_FALSE(shown(E_Button::choiseCar));
    g->Seconds(2.2f);
    EXPECT_EQ(C_CarController::mc_this->m_idCar, 0);
    EXPECT_TRUE(shown(E_Button::choiseCar));
    EXPECT_FALSE(lockShown());
}

}  // namespace
