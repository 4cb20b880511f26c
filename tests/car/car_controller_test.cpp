// The roster: the garage switch, decorations cleared in the garage, placement per level.
#include "car_fixture.h"

namespace test {
namespace {

using Roster = CarFixture;

// The fixture's SetUp has already built the roster and run f_Init on it, so this is the state
// before any level asks for a car: car 0 is the choice, yet it is as hidden as the rest.
TEST_F(Roster, StartsWithCarZeroAndEveryCarHidden) {
    ASSERT_GE(cars->c_car.size(), 6u);
    EXPECT_EQ(cars->m_idCar, 0);
    EXPECT_EQ(cars->c_choiseCar, car(0));
    for (C_Car* c : cars->c_car) EXPECT_FALSE(c->object()->activeSelf()) << c->object()->name;
    // The prices the garage shows come from the roster.
    ASSERT_EQ(f.prefs->s_carInfo.size(), cars->c_car.size());
    EXPECT_TRUE(f.prefs->s_carInfo[0].m_openCar);
    EXPECT_EQ(f.prefs->s_carInfo[0].m_coin, 0);
    // Car 0 is checked apart because it starts open and costs nothing; from car 1 on, each is
    // locked and has a price from 40 to 300 coins.
    for (size_t i = 1; i < cars->c_car.size(); ++i) {
        EXPECT_FALSE(f.prefs->s_carInfo[i].m_openCar);
        EXPECT_GE(f.prefs->s_carInfo[i].m_coin, 40);
        EXPECT_LE(f.prefs->s_carInfo[i].m_coin, 300);
        EXPECT_EQ(f.prefs->s_carInfo[i].m_idCar, int(i));
    }
}

// One switch: `chosen` is the id expected after stepping from `from`, `outgoing` the id
// f_GetIdCarMuve has to return once the step is done.
struct WrapCase {
    int from, direction, chosen, outgoing;
};

TEST_F(Roster, NextCarWrapsAroundBothWaysAndTheOutgoingCarIsThePreviousChoice) {
    // Taken from the roster's size, so the wrap cases follow it: with six cars, stepping 1 from 5
    // chooses 0, and stepping -1 from 0 chooses 5.
    const int last = int(cars->c_car.size()) - 1;
    for (WrapCase w : {WrapCase{last, 1, 0, last}, WrapCase{0, -1, last, 0}, WrapCase{2, 1, 3, 2},
                       WrapCase{2, -1, 1, 2}}) {
        SCOPED_TRACE(testing::Message() << "from " << w.from << " direction " << w.direction);
        cars->m_idCar = w.from;
        cars->f_StartChoiseCar();
        cars->f_NextCar(w.direction);
        EXPECT_EQ(cars->m_idCar, w.chosen);
        EXPECT_EQ(cars->c_choiseCar, car(w.chosen));
        // Asked after m_idCar has moved on, so the same direction has to lead back to the car just
        // left, across the wrap too: 0 with direction 1 gives the last car.
        EXPECT_EQ(cars->f_GetIdCarMuve(w.direction), w.outgoing);
        // Longer than the drive and the wait for touch together, so that one case's switch is over
        // before the next moves the same cars.
        Seconds(3);
    }
}

TEST_F(Roster, SwitchDrivesOneCarOutAndTheNextInThenGivesTouchBack) {
    cars->f_StartChoiseCar();
    tc->f_DoneTouch(false);  // the arrow's tap switched touch off
    cars->f_NextCar(1);
    C_Car* out = car(0);
    C_Car* in = car(1);
    EXPECT_TRUE(in->object()->activeSelf());
    EXPECT_FLOAT_EQ(in->mt_trans->localPosition.x, -3.2f);
    EXPECT_EQ(level->clicks, (std::vector<int>{-1}));  // the garage hides its buttons
    // About half of the 1.43 s drive, so both cars are caught between their end points with the
    // smoke still on.
    Seconds(0.7f);
    EXPECT_GT(out->mt_trans->localPosition.x, 0.5f);
    EXPECT_LT(in->mt_trans->localPosition.x, -0.5f);
    EXPECT_TRUE(in->mp_smoke[0]->emitting);
    Seconds(0.8f);  // 1 / 0.7 s in all
    EXPECT_FALSE(out->object()->activeSelf());
    EXPECT_FLOAT_EQ(in->mt_trans->localPosition.x, 0);
    EXPECT_FALSE(in->mp_smoke[0]->emitting);
    EXPECT_EQ(level->clicks, (std::vector<int>{-1, 1}));  // the garage shows car 1
    EXPECT_FALSE(tc->m_clik);
    // Touch comes back later than the car arrives and the garage is told: still off at 1.5 s, on
    // by 2.55 s.
    Seconds(1.05f);
    EXPECT_TRUE(tc->m_clik);
}

TEST_F(Roster, LeftSwitchComesInFromTheRight) {
    cars->f_StartChoiseCar();
    cars->f_NextCar(-1);
    C_Car* in = cars->c_choiseCar;
    EXPECT_FLOAT_EQ(in->mt_trans->localPosition.x, 3.2f);
    Seconds(0.5f);
    EXPECT_GT(car(0)->c_wheel[0]->mt_trans->localRotation, 0);  // turning backwards
    EXPECT_LT(car(0)->mt_trans->localPosition.x, -0.5f);
}

TEST_F(Roster, EnteringTheGarageClearsStickersSignsAndPaint) {
    for (C_Car* c : cars->c_car) {
        // Every car is shown and decorated, not just the chosen one, so the checks below also
        // prove that the others are cleared and hidden.
        c->f_ActivCar({0, 0}, 1, true);
        c->f_SetTaxiHead("car/taxi_sign.svg");
        c->f_SetNakleyka("car/sticker_star.svg", 0);
        c->mg_colorBody->SetActive(true);
    }
    Seconds(0.5f);
    cars->f_InitCar();  // the level switch
    // The clearing of sticker and paint belongs to this call: f_InitCar alone keeps them, as the
    // next test shows, because they must last from level to level.
    cars->f_StartChoiseCar();
    for (C_Car* c : cars->c_car) {
        SCOPED_TRACE(c->object()->name);
        EXPECT_EQ(c->ms_taxiHeadSR->picture, "");
        EXPECT_EQ(c->mt_taxiHead->localScale.x, 0);
        EXPECT_EQ(c->ms_nakleyka->picture, "");
        EXPECT_FALSE(c->mg_colorBody->activeSelf());
        EXPECT_EQ(c->object()->activeSelf(), c == cars->c_choiseCar);
    }
    EXPECT_EQ(cars->c_choiseCar->mt_trans->localPosition, (eng::Vec3{0, -0.5f, 0}));
    EXPECT_FLOAT_EQ(car(1)->mt_trans->localPosition.x, -3.2f);
}

TEST_F(Roster, DecorationsSurviveALevelSwitchOutsideTheGarage) {
    C_Car* c = cars->c_choiseCar;
    cars->f_ActivTuning();
    c->f_SetNakleyka("car/sticker_star.svg", 2);
    c->mg_colorBody->SetActive(true);
    cars->f_InitCar();
    cars->f_ActivSTO();
    EXPECT_EQ(c->ms_nakleyka->picture, "car/sticker_star.svg");
    EXPECT_TRUE(c->mg_colorBody->activeSelf());
}

struct Placement {
    const char* level;
    void (*op)(C_CarController*);
    // Local position straight after `op`, before any frame runs.
    eng::Vec3 pos;
    float scale;
};

TEST_F(Roster, EachLevelPlacesTheChosenCar) {
    // Not the default car, so a placement that ignored the choice and used car 0 would fail.
    cars->m_idCar = 2;
    cars->f_StartChoiseCar();
    for (Placement p :
         {Placement{"tuning", [](C_CarController* c) { c->f_ActivTuning(); }, {0, -0.5f, 0}, 1},
          Placement{"fuel station", [](C_CarController* c) { c->f_ActivPetrol(); }, {-3.2f, -0.5f, 0}, 1.3f},
          Placement{"body shop", [](C_CarController* c) { c->f_ActivSTO(); }, {0, -0.55f, 0}, 1.2f},
          Placement{"wash", [](C_CarController* c) { c->f_ActivWash(); }, {-3.2f, -0.4f, 0}, 1}}) {
        SCOPED_TRACE(p.level);
        cars->f_InitCar();
        p.op(cars);
        C_Car* c = cars->c_choiseCar;
        EXPECT_EQ(c, car(2));
        EXPECT_TRUE(c->object()->activeSelf());
        // No frame has run since `op`, so the wash's -3.2 is the start of its drive-in; the fuel
        // station's car stays at -3.2.
        EXPECT_EQ(c->mt_trans->localPosition, p.pos);
        EXPECT_EQ(c->mt_trans->localScale, (eng::Vec3{p.scale, p.scale, 1}));
        EXPECT_EQ(c->object()->parent(), cars->object());
    }
}

TEST_F(Roster, WashDrivesTheCarInToTheMiddleAndStops) {
    cars->f_ActivWash();
    C_Car* c = cars->c_choiseCar;
    Seconds(0.7f);
    EXPECT_GT(c->mt_trans->localPosition.x, -3.2f);
    EXPECT_LT(c->mt_trans->localPosition.x, 0);
    Seconds(0.8f);
    // A float comparison with 0 leaves almost no tolerance, so the drive has to end on 0 itself
    // and not merely near it.
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.x, 0);
    EXPECT_FALSE(c->c_bodyWork->m_work);
    EXPECT_FALSE(c->mp_smoke[0]->emitting);
}

TEST_F(Roster, LeavingDuringTheWashDriveInLeavesTheNextPlacementAlone) {
    cars->f_ActivWash();
    Seconds(0.5f);
    cars->f_InitCar();  // the level switch
    cars->f_ActivPetrol();
    // Two seconds after the wash began, its drive would be over, so one left running would have
    // pulled the car to x 0 by now.
    Seconds(1.5f);
    EXPECT_EQ(cars->c_choiseCar->mt_trans->localPosition, (eng::Vec3{-3.2f, -0.5f, 0}));
}

TEST_F(Roster, RoadStartsLeftOfTheScreenUnderTheRoadParentAndSwitchUndoesIt) {
    C_Car* c = cars->c_choiseCar;
    cars->f_SetStartRoad();
    EXPECT_EQ(c->object()->parent(), cars->mt_parentRoad);
    EXPECT_TRUE(c->object()->activeSelf());
    // World position, since the road parent may have its own offset. The screen's left edge is at
    // minus the aspect, so the car starts one unit beyond it: at an aspect of 1.78, x is -2.78.
    EXPECT_NEAR(c->mt_trans->position().x, -s.scene->camera.aspect() - 1, 1e-4f);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.y, 0.9f);
    EXPECT_FLOAT_EQ(c->mt_trans->localPosition.z, -8);
    EXPECT_EQ(c->mt_trans->localScale, (eng::Vec3{0.7f, 0.7f, 1}));
    EXPECT_EQ(c->m_idParent, 2);
    EXPECT_TRUE(c->mg_characterRoad->activeSelf());
    cars->f_MuveRoad({-1, -0.3f});
    EXPECT_NEAR(c->f_GetCarPos().x, -1, 1e-4f);
    EXPECT_EQ(cars->f_GetParentCharacter(), c->mt_parentCharacter[1]);

    // The road changes the car's parent and shows the road character, so the level switch has to
    // undo both or the next level would inherit them.
    cars->f_InitCar();
    EXPECT_EQ(c->object()->parent(), cars->object());
    EXPECT_FALSE(c->object()->activeSelf());
    EXPECT_FALSE(c->mg_characterRoad->activeSelf());
}

}  // namespace
}  // namespace test
