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

// The roller door rolls up into the lintel: its halves slide up at full size (the car painted on
// the lower half keeps its shape) and are out of sight, behind the lintel, once the door is up.
TEST_F(StartTest, TheDoorRollsUpIntoTheLintelWithoutSquashing) {
    g->Seconds(3.2f);
    C_DorStart* door = start()->c_dor;
    auto* look = door->object()->Get<C_RollerDoorLook>();
    ASSERT_NE(look, nullptr);
    const eng::SceneObject* lintel = start()->object()->Find("Lintel");
    ASSERT_NE(lintel, nullptr);
    const auto* ls = lintel->Get<eng::SpriteRenderer>();
    const float lintelBottom = lintel->position().y - ls->size.y / 2;
    const float lintelTop = lintel->position().y + ls->size.y / 2;
    auto bottom = [](const eng::SceneObject* half) {
        return half->position().y - half->Get<eng::SpriteRenderer>()->size.y / 2 * half->lossyScale().y;
    };
    auto top = [](const eng::SceneObject* half) {
        return half->position().y + half->Get<eng::SpriteRenderer>()->size.y / 2 * half->lossyScale().y;
    };
    const float lowerSize = look->mt_lower->Get<eng::SpriteRenderer>()->size.y;
    const float shutBottom = bottom(look->mt_lower);
    EXPECT_NEAR(top(look->mt_upper), lintelBottom, 0.03f) << "shut, the door hangs from the lintel";

    g->Tap(slot(E_Button::play)->object()->position().xy());
    g->Seconds(0.4f);  // part way up
    float h = door->ms_sr->size.y;
    ASSERT_GT(h, 0.1f);
    ASSERT_LT(h, 0.9f);
    EXPECT_NEAR(bottom(look->mt_lower), shutBottom + (1 - h) * look->m_height, 0.03f);
    EXPECT_FLOAT_EQ(look->mt_lower->Get<eng::SpriteRenderer>()->size.y, lowerSize);
    EXPECT_FLOAT_EQ(look->mt_lower->lossyScale().y, 1);

    g->Seconds(0.6f);  // up
    EXPECT_LE(door->ms_sr->size.y, 0.001f);
    for (const eng::SceneObject* half : {look->mt_upper, look->mt_lower}) {
        EXPECT_GE(bottom(half), lintelBottom - 0.03f) << half->name << " shows under the lintel";
        EXPECT_LE(top(half), lintelTop) << half->name << " shows above the lintel";
        EXPECT_GT(half->position().z, lintel->position().z) << half->name << " is behind the lintel";
    }
}
