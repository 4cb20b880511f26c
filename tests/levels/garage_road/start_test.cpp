// The start screen: when touch comes on, what play does, and where the character ends up.
#include "levels/garage_road/start/start.h"

#include "frame/prefs.h"
#include "garage_fixture.h"

namespace {

using test::GarageGame;

struct StartTest : GarageGame {
    C_MG_Start* start() { return level<C_MG_Start>(E_Level::Start); }
};

TEST_F(StartTest, TouchStaysOffUntilTheLastButtonPopsIn) {
    ASSERT_EQ(g->gm->a_usedLevel, start());
    EXPECT_TRUE(start()->ms_preloader->object()->activeSelf());
    g->Seconds(1.4f);
    EXPECT_FLOAT_EQ(start()->ms_preloader->tint.r, 1) << "the cover stays white for 1.5 s";
    g->Seconds(0.6f);
    EXPECT_LT(start()->ms_preloader->tint.r, 0.6f);
    EXPECT_GT(start()->ms_preloader->tint.r, 0.4f);
    g->Seconds(0.6f);  // 2.6 s: the cover is gone, play pops in, quit not yet
    EXPECT_FALSE(start()->ms_preloader->object()->activeSelf());
    EXPECT_TRUE(shown(E_Button::play));
    EXPECT_FALSE(shown(E_Button::quit));
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);
    g->Seconds(0.3f);  // 2.9 s
    for (E_Button b : {E_Button::play, E_Button::site, E_Button::coin, E_Button::quit}) EXPECT_TRUE(shown(b));
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
}

TEST_F(StartTest, PlayRunsTheDriveOutAndSeatsTheCharacter) {
    g->Seconds(3.2f);
    C_CharacterStart* kid = start()->c_character;
    g->Tap(kid->object()->position().xy() + eng::Vec2{0, 0.4f});
    EXPECT_EQ(kid->ma_anim->state(), "Happy") << "a tap makes the character cheer";
    g->Seconds(0.3f);

    g->Tap(slot(E_Button::play)->object()->position().xy());
    g->Seconds(0.3f);
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);
    g->Seconds(0.3f);
    for (E_Button b : {E_Button::play, E_Button::site, E_Button::coin, E_Button::quit})
        EXPECT_FALSE(shown(b));

    // Door up (0.67 s), first drive (1.4 s), walk (2 s): the child sits in the car.
    g->Seconds(4.3f);
    eng::SceneObject* carObj = start()->c_car->mt_trans;
    ASSERT_EQ(kid->object()->parent(), carObj);
    EXPECT_EQ(kid->object()->localPosition, (eng::Vec3{-0.03f, 0.21f, 0.233f}));
    EXPECT_FLOAT_EQ(kid->object()->localScale.x, 0.9f);
    EXPECT_EQ(kid->ma_anim->state(), "IdleCar");
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);

    float kidX = kid->object()->position().x;
    g->Seconds(1.5f);  // the wait and the start of the second drive
    EXPECT_GT(kid->object()->position().x, kidX + 0.1f) << "the child drives away with the car";
    EXPECT_TRUE(g->Until(E_Level::ChoiseCar, 2));
}

TEST_F(StartTest, TheIdleDriverSitsInTheChosenCar) {
    auto* cc = C_CarController::mc_this;
    ASSERT_NE(cc->c_characterCar, nullptr);
    auto* idle = dynamic_cast<C_CharacterCarIdle*>(cc->c_characterCar);
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->mt_parent.size(), cc->c_car.size());
    cc->m_idCar = 2;
    idle->f_Init(true);
    EXPECT_EQ(idle->object()->parent(), cc->c_car[2]->mt_driverSeat);
    EXPECT_EQ(idle->object()->localPosition, (eng::Vec3{0, 0.17f, 0}));
    EXPECT_TRUE(idle->object()->activeSelf());
    idle->f_Init(false);
    EXPECT_FALSE(idle->object()->activeSelf());
}

}  // namespace
