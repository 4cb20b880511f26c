// The wheel change on the real game scene, played with touches: the actors switch each other on in
// their fixed order, the jack's strokes only count on the side the handle moves to, the bolt
// counter gives the carrier exactly three trips, and the back-to-road button gives the detour up
// until the tyre is mended.
#include "levels/care/wheel_change/wheel_change.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/help.h"
#include "frame/target_lamp.h"
#include "frame/ui.h"
#include "levels/care/wheel_latka/wheel_latka.h"
#include "levels/garage_road/road/road.h"
#include "levels/shared/character_road.h"
#include "levels/workshop/sto_kapot/sto_kapot.h"
#include "support/harness.h"

namespace {

using eng::Vec2;

A_Level* level_of(const test::Game& g, E_Level l) { return g.gm->a_level[size_t(l)]; }

struct WheelChangeTest : ::testing::Test {
    test::Game g;
    C_MG_WheelChange* level = nullptr;
    C_Domkrat* jack = nullptr;
    C_KeyWheel* key = nullptr;
    C_WheelChange* wheel = nullptr;

    void SetUp() override {
        ASSERT_TRUE(g.ok());
        level = dynamic_cast<C_MG_WheelChange*>(g.gm->a_level[size_t(E_Level::WheelChange)]);
        ASSERT_NE(level, nullptr);
        jack = level->c_domkrat;
        key = level->c_key;
        wheel = level->c_wheel;
        ASSERT_TRUE(g.Goto(E_Level::WheelChange));
        g.Seconds(0.5f);  // the jack's pop-in
    }

    static Vec2 At(const eng::SceneObject* o) { return o->position().xy(); }
    static Vec2 BoxCenter(const eng::BoxCollider* b) { return b->object()->TransformPoint(b->center); }
    static bool Shown(const eng::Component* c) { return c->object()->activeInHierarchy(); }
    bool TouchOn() const { return C_TouchController::mc_this->m_clik; }
    float CarHeight() const { return jack->c_car->mt_car->localPosition.y; }

    // Drags the jack (which follows the finger with its origin) so that its working point ends
    // over `spot`, and lets go.
    void DragJack(Vec2 spot) {
        Vec2 offset = At(jack->mt_ray) - At(jack->object());
        g.Down(BoxCenter(jack->mc_collider));
        g.Move(spot - offset);
        g.Up();
    }
    void PlaceJack() {
        DragJack(BoxCenter(jack->c_target->object()->Get<eng::BoxCollider>()));
        g.Seconds(0.6f);
    }
    // Pumps the handle: the finger stays down and swaps sides every `half` seconds.
    void Pump(int halfStrokes, float half = 0.45f) {
        Vec2 p = At(jack->mt_targteMuve);
        g.Down(p + Vec2{0, 0.2f});
        for (int i = 0; i < halfStrokes; ++i) {
            g.Move(p + Vec2{0, i % 2 == 0 ? 0.25f : -0.25f});
            g.Seconds(half);
        }
        g.Up();
        g.Seconds(0.5f);
    }
    // The wrench's finger goes 0.5 right of its socket and 0.1 below it.
    void TurnBolt(C_BoltWheel* b) {
        Vec2 bolt = At(b->object());
        g.Down(BoxCenter(key->mc_collider));
        g.Move(bolt + Vec2{0.5f, -0.1f});
        g.Up();
        g.Seconds(3.2f);
    }
    void CarryBolt(C_BoltWheel* b) {
        C_BoltMuve* carrier = key->c_boltMuve;
        g.Down(BoxCenter(carrier->mc_collider));
        g.Move(At(b->object()) - Vec2{0, 0.2f});
        g.Up();
        g.Seconds(0.8f);
    }
    void TapWheelOff() {
        g.Tap(At(wheel->object()));
        g.Seconds(1.2f);
    }
};

// Small fingers land near, not on: a socket let go a little above the top bolt (away from the
// other two) still turns it.
TEST_F(WheelChangeTest, AWrenchLetGoALittleOffItsBoltStillTurnsIt) {
    PlaceJack();
    Pump(8);
    ASSERT_TRUE(Shown(key));
    ASSERT_EQ(key->m_count, -1);
    Vec2 bolt = At(key->c_boltWheel[0]->object());
    g.Down(BoxCenter(key->mc_collider));
    g.Move(bolt + Vec2{0, 0.085f} + Vec2{0.5f, -0.1f});
    g.Up();
    g.Seconds(3.2f);
    EXPECT_EQ(key->m_count, -2);
}

TEST_F(WheelChangeTest, TheActorsTakeTurnsFromJackToJack) {
    // Waiting: only the jack is out.
    EXPECT_TRUE(Shown(jack));
    EXPECT_FALSE(Shown(key));
    EXPECT_FALSE(wheel->mc_collider->enabled);

    PlaceJack();
    ASSERT_TRUE(jack->m_used);
    EXPECT_FALSE(Shown(key));
    Pump(8);
    EXPECT_FLOAT_EQ(jack->m_step, 1);
    EXPECT_FALSE(jack->m_up);
    EXPECT_FLOAT_EQ(CarHeight(), jack->c_car->ac_muve.Evaluate(1));
    ASSERT_TRUE(Shown(key));

    // Only the return after the third old bolt hands over to the wheel.
    TurnBolt(key->c_boltWheel[0]);
    TurnBolt(key->c_boltWheel[1]);
    EXPECT_FALSE(wheel->mc_collider->enabled);
    EXPECT_EQ(key->m_count, -3);
    TurnBolt(key->c_boltWheel[2]);
    EXPECT_EQ(key->m_count, -4);
    EXPECT_TRUE(wheel->mc_collider->enabled);
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
    for (C_BoltWheel* b : key->c_boltWheel) EXPECT_FALSE(b->object()->activeSelf()) << b->object()->name;

    // The flat wheel falls off; the tyre bench takes over while the wheel change stays in use.
    TapWheelOff();
    EXPECT_FALSE(level->object()->activeSelf());
    EXPECT_TRUE(level->c_mg_wheelLatka->object()->activeSelf());
    EXPECT_EQ(g.gm->a_usedLevel, level);

    // Back with the mended tyre (the bench's closing: its fade hands the wheel back): still
    // lifted, bolts gone, the wheel waiting at (1, 0).
    C_MG_WheelLatka* bench = level->c_mg_wheelLatka;
    g.Seconds(1.5f);  // the bench's opening
    bench->StartSeq("IEDone", bench->IEDone());
    for (int i = 0; i < 400 && !level->object()->activeSelf(); ++i) g.Step();
    g.Seconds(0.6f);
    EXPECT_TRUE(level->object()->activeSelf());
    EXPECT_FALSE(wheel->m_broken);
    EXPECT_NEAR(At(wheel->object()).x, 1, 1e-4);
    EXPECT_NEAR(At(wheel->object()).y, 0, 1e-4);
    EXPECT_FLOAT_EQ(CarHeight(), jack->c_car->ac_muve.Evaluate(1));
    EXPECT_FALSE(C_UI::mc_this->c_button[15]->object()->activeSelf());
    EXPECT_TRUE(C_UI::mc_this->c_button[int(E_Button::sound)]->object()->activeSelf());

    // Mounted: three empty holes and the carrier.
    g.Down(At(wheel->object()));
    g.Move(BoxCenter(wheel->c_target->object()->Get<eng::BoxCollider>()));
    g.Up();
    g.Seconds(0.8f);
    EXPECT_EQ(wheel->object()->localPosition, wheel->m_startPos);
    EXPECT_EQ(key->m_count, 0);
    for (C_BoltWheel* b : key->c_boltWheel) EXPECT_EQ(b->driverDetail(), "hole");
    ASSERT_TRUE(Shown(key->c_boltMuve));
    EXPECT_FALSE(Shown(key));

    // Three carrier trips, then the wrench again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Shown(key)) << "trip " << i;
        CarryBolt(key->c_boltWheel[size_t(i)]);
        EXPECT_EQ(key->c_boltWheel[size_t(i)]->driverDetail(), "new");
    }
    EXPECT_FALSE(Shown(key->c_boltMuve));
    ASSERT_TRUE(Shown(key));
    EXPECT_EQ(key->m_count, 3);

    for (C_BoltWheel* b : key->c_boltWheel) TurnBolt(b);
    for (C_BoltWheel* b : key->c_boltWheel) EXPECT_EQ(b->driverDetail(), "tight");
    EXPECT_EQ(key->m_count, 0);
    EXPECT_FALSE(Shown(key));
    EXPECT_TRUE(jack->mc_collider->enabled);

    // Lowering brings the car down exactly, the jack goes, and the trip is handed back.
    Pump(8);
    EXPECT_FLOAT_EQ(jack->m_step, 0);
    EXPECT_FLOAT_EQ(CarHeight(), jack->c_car->ac_muve.Evaluate(0));
    EXPECT_TRUE(jack->m_done);
    EXPECT_FALSE(TouchOn());
    g.Seconds(2.2f);
    EXPECT_EQ(g.gm->a_usedLevel, C_MG_Road::mc_this);
    EXPECT_FALSE(level->object()->activeSelf());
}

TEST_F(WheelChangeTest, StrokesCountOnlyOnTheSideTheHandleMovesTo) {
    PlaceJack();
    ASSERT_TRUE(jack->m_used);
    const Vec2 p = At(jack->mt_targteMuve);
    const Vec2 above = p + Vec2{0, 0.3f}, below = p - Vec2{0, 0.3f};

    // The first stroke goes up: the finger below the pump point changes nothing.
    g.Step();
    jack->f_Drag(below);
    EXPECT_FLOAT_EQ(jack->m_step, 0);

    // Held above, the progress grows only until the handle has reached 19 degrees.
    for (int i = 0; i < 120; ++i) jack->f_Drag(above);
    const float stuck = jack->m_step;
    EXPECT_GT(stuck, 0);
    EXPECT_LT(stuck, 0.5f);
    EXPECT_GE(jack->ac_rotate[3].Evaluate(stuck), C_Domkrat::kStroke);
    EXPECT_FALSE(jack->m_upDrag);
    for (int i = 0; i < 30; ++i) jack->f_Drag(above);
    EXPECT_FLOAT_EQ(jack->m_step, stuck);
    // Below now counts.
    jack->f_Drag(below);
    EXPECT_GT(jack->m_step, stuck);
}

TEST_F(WheelChangeTest, TheLiftStopsExactlyAtTheTopWhateverTheLastFrame) {
    PlaceJack();
    jack->m_step = 0.99f;
    jack->m_upDrag = false;  // the last half stroke goes down
    g.scene->Step(0.1f);     // a long frame: 0.05 of progress
    jack->f_Drag(At(jack->mt_targteMuve) - Vec2{0, 0.3f});
    EXPECT_FLOAT_EQ(jack->m_step, 1);
    EXPECT_FALSE(jack->m_up);
    EXPECT_FLOAT_EQ(CarHeight(), jack->c_car->ac_muve.Evaluate(1));
    EXPECT_TRUE(key->object()->activeSelf());
}

TEST_F(WheelChangeTest, ToolsDroppedAwayFromTheirTargetsFlyBackWithoutUsingAStep) {
    // The jack dropped on the open road goes home, still not placed.
    g.Down(BoxCenter(jack->mc_collider));
    g.Move({1.2f, 0.6f});
    g.Up();
    g.Seconds(0.8f);
    EXPECT_FALSE(jack->m_used);
    EXPECT_EQ(jack->object()->localPosition, jack->m_startPos);
    EXPECT_TRUE(jack->mc_collider->enabled);

    PlaceJack();
    Pump(8);
    for (C_BoltWheel* b : key->c_boltWheel) TurnBolt(b);
    TapWheelOff();
    level->c_mg_wheelLatka->f_DoneFader();
    g.Seconds(0.6f);

    // The mended wheel dropped beside its mount flies back to (1, 0).
    g.Down(At(wheel->object()));
    g.Move({0.2f, 0.6f});
    g.Up();
    g.Seconds(0.6f);
    EXPECT_NEAR(At(wheel->object()).x, 1, 1e-4);
    EXPECT_TRUE(wheel->mc_collider->enabled);
    g.Down(At(wheel->object()));
    g.Move(BoxCenter(wheel->c_target->object()->Get<eng::BoxCollider>()));
    g.Up();
    g.Seconds(0.8f);

    // A carrier dropped beside the holes comes back and the trip is not used up.
    C_BoltMuve* carrier = key->c_boltMuve;
    g.Down(BoxCenter(carrier->mc_collider));
    g.Move({1.2f, 0.5f});
    g.Up();
    g.Seconds(0.8f);
    EXPECT_EQ(key->m_count, 0);
    EXPECT_TRUE(Shown(carrier));
    EXPECT_TRUE(carrier->mc_collider->enabled);
    for (C_BoltWheel* b : key->c_boltWheel) EXPECT_EQ(b->driverDetail(), "hole");
    // A hole that holds a bolt takes no second one: the carrier's next drop there flies back.
    CarryBolt(key->c_boltWheel[0]);
    EXPECT_EQ(key->m_count, 1);
    CarryBolt(key->c_boltWheel[0]);
    EXPECT_EQ(key->m_count, 1);
    EXPECT_TRUE(Shown(carrier));
}

TEST_F(WheelChangeTest, BackToRoadGivesUpUntilTheTyreIsMendedAndTheNextVisitStartsAfresh) {
    C_Button* back = C_UI::mc_this->c_button[15];
    ASSERT_TRUE(back->object()->activeSelf());
    PlaceJack();
    Pump(8);
    TurnBolt(key->c_boltWheel[0]);

    g.Tap(At(back->object()));
    g.Seconds(0.5f);
    EXPECT_EQ(g.gm->a_usedLevel, C_MG_Road::mc_this);
    EXPECT_FALSE(level->object()->activeSelf());
    EXPECT_FALSE(level->c_mg_wheelLatka->object()->activeSelf());
    EXPECT_TRUE(TouchOn());

    // Afresh: jack down and home, old bolts in, flat wheel on its mount. (The road hides itself
    // before a detour, as at a breakdown.)
    C_MG_Road::mc_this->mt_trans->SetActive(false);
    g.gm->f_SetUsedLevel(level->f_Activ());
    g.Seconds(1.5f);
    ASSERT_TRUE(jack->mc_collider->enabled);
    EXPECT_FALSE(jack->m_used);
    EXPECT_FLOAT_EQ(jack->m_step, 0);
    EXPECT_FLOAT_EQ(CarHeight(), 0);
    EXPECT_EQ(key->m_count, -1);
    for (C_BoltWheel* b : key->c_boltWheel) {
        EXPECT_EQ(b->driverDetail(), "tight");
        EXPECT_TRUE(b->object()->activeSelf());
    }
    EXPECT_TRUE(wheel->m_broken);
    EXPECT_EQ(wheel->object()->localPosition, wheel->m_startPos);

    // From the tyre bench the button still gives up, and the bench goes away with the level.
    PlaceJack();
    Pump(8);
    for (C_BoltWheel* b : key->c_boltWheel) TurnBolt(b);
    TapWheelOff();
    g.Seconds(1.5f);
    ASSERT_TRUE(level->c_mg_wheelLatka->object()->activeSelf());
    ASSERT_TRUE(back->object()->activeSelf());
    g.Tap(At(back->object()));
    g.Seconds(0.5f);
    EXPECT_EQ(g.gm->a_usedLevel, C_MG_Road::mc_this);
    EXPECT_FALSE(level->c_mg_wheelLatka->object()->activeSelf());
}

// From a real trip: the breakdown opens one of the two detours, and its back-to-road button brings
// the same trip back with both passengers in their seats.
TEST(DetourFromTheRoad, BackToRoadReturnsToTheSameTripWithThePassengersSeated) {
    test::Game g;
    ASSERT_TRUE(g.ok());
    auto* road = dynamic_cast<C_MG_Road*>(g.gm->a_level[size_t(E_Level::Road)]);
    ASSERT_NE(road, nullptr);
    ASSERT_TRUE(g.Goto(E_Level::Road));
    C_CharacterRoad* riders[2] = {road->c_characterRoad[size_t(road->m_idCharacterUsed[0])],
                                  road->c_characterRoad[size_t(road->m_idCharacterUsed[1])]};
    g.Tap(riders[0]->f_GetPos() + Vec2{0, 0.25f});
    g.Seconds(0.2f);
    g.Tap(riders[1]->f_GetPos() + Vec2{0, 0.25f});
    for (int f = 0; f < 900 && !(road->ms_srHelp->enabled && road->ms_srHelp->tint.a >= 0.4f); ++f) g.Step();
    g.Step(2);
    g.Tap({0.3f, 0.4f});
    g.Seconds(1.0f);
    ASSERT_TRUE(road->m_muve);

    road->f_ReactToClik();  // an obstacle hit: the breakdown
    g.Seconds(1.8f);
    A_Level* detour = g.gm->a_usedLevel;
    ASSERT_TRUE(detour == level_of(g, E_Level::WheelChange) || detour == level_of(g, E_Level::STOKapot));
    const float strip = road->mt_road->position().x;
    g.Seconds(1.5f);
    C_Button* back = C_UI::mc_this->c_button[15];
    ASSERT_TRUE(back->object()->activeSelf());
    g.Tap(back->object()->position().xy());
    g.Seconds(0.4f);

    EXPECT_EQ(g.gm->a_usedLevel, road);
    EXPECT_FALSE(detour->object()->activeSelf());
    EXPECT_TRUE(road->m_dtp);
    EXPECT_NEAR(road->mt_road->position().x, strip, 0.05f);  // on from where it stopped, from speed 0
    C_Car* car = C_CarController::mc_this->c_choiseCar;
    EXPECT_TRUE(car->object()->activeSelf());
    for (C_CharacterRoad* p : riders) {
        eng::SceneObject* seat = p->object()->parent();
        EXPECT_TRUE(seat == car->mt_parentCharacter[0] || seat == car->mt_parentCharacter[1]);
        EXPECT_EQ(p->ma_anim->state(), "IdleCar");
        EXPECT_TRUE(p->object()->activeInHierarchy());
    }
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
}

// The car on the jack is the chosen car: its own body pictures in its own colour (the first car's
// shape in a teal when no car is chosen), on the level's front wheel and a road wheel behind.
TEST_F(WheelChangeTest, TheCarIsTheChosenCar) {
    C_CarController* cars = C_CarController::mc_this;
    C_CarWheelChange* car = jack->c_car;
    ASSERT_NE(car->ms_paint, nullptr);
    ASSERT_NE(car->c_look, nullptr);
    const eng::SceneObject* trim = car->mt_car->Find("Body/Trim");
    ASSERT_NE(trim, nullptr);
    ASSERT_NE(cars->c_car[1]->c_drawinfo.mc_colorCar, cars->c_car[3]->c_drawinfo.mc_colorCar);
    const struct {
        int id;  // -1: no car chosen
        eng::Color want;
        int shape;
    } cases[] = {
        {1, cars->c_car[1]->c_drawinfo.mc_colorCar, 1},
        {3, cars->c_car[3]->c_drawinfo.mc_colorCar, 3},
        {4, cars->c_car[4]->c_drawinfo.mc_colorCar, 4},  // hovering: the road wheels all the same
        {-1, eng::Color::hex("#2ec4b6"), 0},
    };
    const eng::SceneObject* front = level->c_wheel->object();
    for (const auto& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.id));
        ASSERT_TRUE(g.Goto(E_Level::Map));
        cars->m_idCar = std::max(c.id, 0);
        cars->c_choiseCar = c.id < 0 ? nullptr : cars->c_car[size_t(c.id)];
        ASSERT_TRUE(g.Goto(E_Level::WheelChange));
        const S_CarLook& look = cars->c_car[size_t(c.shape)]->s_look;
        EXPECT_EQ(car->c_look->ms_body->picture, look.body);
        EXPECT_EQ(trim->Get<eng::SpriteRenderer>()->picture, look.trim);
        EXPECT_EQ(car->ms_paint->tint, c.want);
        EXPECT_EQ(trim->Get<eng::SpriteRenderer>()->tint, (eng::Color{1, 1, 1, 1}));
        // The body's front wheel is where the flat wheel is mounted; the rear wheel stands behind
        // it on the same ground, and the body is no wider than the screen of a tablet.
        eng::Vec2 f = car->c_look->f_WheelPos(true);
        EXPECT_NEAR(f.x, front->localPosition.x, 1e-4);
        EXPECT_NEAR(f.y, front->localPosition.y, 1e-4);
        EXPECT_GT(car->mt_rearWheel->localPosition.x, front->localPosition.x + 0.6f);
        EXPECT_NEAR(car->mt_rearWheel->localPosition.y, front->localPosition.y, 0.03f);
        EXPECT_LE(look.size.x * car->c_look->m_scale, 2.1f + 1e-4);
        EXPECT_TRUE(car->c_look->ms_glass->enabled);
        EXPECT_FALSE(car->c_look->ms_paintLayer->enabled) << "nothing painted";
    }
}

}  // namespace
