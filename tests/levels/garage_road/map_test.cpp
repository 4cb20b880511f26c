// The taxi map: destination taps against the needs, the drag limits, the map cars' pictures and
// the chasing light of a route.
#include "levels/garage_road/map/map.h"

#include <gtest/gtest.h>

#include <cmath>

#include "car/problem_controller.h"
#include "frame/help.h"
#include "frame/sound.h"
#include "support/harness.h"

namespace {

using eng::Vec2;

// The game is a member and so is built anew for each test, before SetUp runs; no route or need
// carries over from one test to another.
struct MapTest : ::testing::Test {
    test::Game game;
    C_MG_Map* map = nullptr;

    void SetUp() override {
        ASSERT_TRUE(game.ok());
        // The cast gives null for a level of another type, which the assertion catches before any
        // test uses map.
        map = dynamic_cast<C_MG_Map*>(game.gm->a_level[size_t(E_Level::Map)]);
        ASSERT_NE(map, nullptr);
    }
    void Enter() { ASSERT_TRUE(game.Goto(E_Level::Map)); }
    C_ButtonMapTaxi* Button(int i) { return map->c_buttonMapTaxi[size_t(i)]; }
    // Taps a destination and runs the press through, noting whether effect `watch` played.
    bool TapDestination(int i, int watch = -1) {
        // Steps 30 frames, half a second, and looks after each one, since a short effect could
        // start and end between two wider checks. With the default watch of -1 the result is
        // always false.
        game.Tap(Button(i)->object()->position().xy());
        bool heard = false;
        for (int f = 0; f < 30; ++f) {
            game.Step();
            heard = heard || EffectPlaying(watch);
        }
        return heard;
    }
    // An effect may be on either of the two sources, so both are asked, and the clip is compared
    // by address. The test for a negative id comes first because the id is used as an index.
    static bool EffectPlaying(int id) {
        C_Sound* s = C_Sound::mc_this;
        if (id < 0 || !s) return false;
        const eng::AudioClip* clip = s->ma_clipOther[size_t(id)];
        for (eng::AudioSource* src : {s->ma_other_0, s->ma_other_1})
            if (src->isPlaying() && src->clip == clip) return true;
        return false;
    }
    // Looks at the first dot alone, standing for the whole route. The argument is a route number,
    // which is the button's m_id and not necessarily its place in c_buttonMapTaxi.
    bool RouteShown(int id) { return map->c_roadDirection[size_t(id)]->c_point[0]->mt_trans->activeSelf(); }
    bool InUse(E_Level l) { return game.gm->a_usedLevel == game.gm->a_level[size_t(l)]; }
    static Vec2 FingerAt() { return C_Help::mc_this->mt_finger->position().xy(); }
};

TEST_F(MapTest, FirstTapWithNoNeedDueDrawsTheRouteWithSoundAndSecondTapStartsTheTrip) {
    Enter();
    int id = Button(2)->m_id;
    EXPECT_TRUE(TapDestination(2, 1));
    EXPECT_TRUE(RouteShown(id));
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
    Vec2 at = Button(2)->object()->position().xy();
    EXPECT_NEAR(FingerAt().x, at.x, 1e-4);
    EXPECT_NEAR(FingerAt().y, at.y, 1e-4);

    // The route of this destination is already drawn, so the same tap now starts the trip.
    TapDestination(2);
    EXPECT_TRUE(game.Until(E_Level::Road, 3));
}

TEST_F(MapTest, FirstTapWithFuelDuePointsAtTheFuelButtonAndSecondTapKeepsTheMap) {
    // Set before the map opens, so the need is due from the start. Index 0 here is the same need
    // as c_buttonMiniGame[0], where the finger must point.
    C_ProblemController::mc_this->m_timeProgress[0] = 1.0f;
    Enter();
    int id = Button(3)->m_id;
    EXPECT_FALSE(TapDestination(3, 1)) << "no sound 1 while a need is due";
    EXPECT_TRUE(RouteShown(id));
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
    Vec2 fuel = C_ProblemController::mc_this->c_buttonMiniGame[0]->object()->position().xy();
    EXPECT_NEAR(FingerAt().x, fuel.x, 1e-4);
    EXPECT_NEAR(FingerAt().y, fuel.y, 1e-4);

    TapDestination(3);
    // Touch must still be on: had the second tap begun a change of level, it would be off by now.
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    game.Seconds(1.5f);
    EXPECT_TRUE(InUse(E_Level::Map));
    // Checks the chosen level as well as the one in use, so a change that is merely pending is
    // noticed too.
    EXPECT_EQ(game.gm->e_choiseLevel, E_Level::Map);
}

TEST_F(MapTest, TappingAThenBThenAOnlyRedrawsRouteA) {
    Enter();
    TapDestination(0);
    TapDestination(4);
    EXPECT_FALSE(RouteShown(0));
    EXPECT_TRUE(RouteShown(4));
    // The second tap on A does not follow the first directly, because B was chosen in between. It
    // must count as a first tap: route A is drawn again and no trip begins.
    TapDestination(0);
    // Long enough for a trip started by mistake to leave the map.
    game.Seconds(1.5f);
    EXPECT_TRUE(InUse(E_Level::Map));
    EXPECT_TRUE(RouteShown(0));
    EXPECT_FALSE(RouteShown(4));
    EXPECT_EQ(map->m_choiseRoad, 0);
}

TEST_F(MapTest, DraggingFarStopsExactlyAtTheLimitsOnEachAxis) {
    Enter();
    C_MapMuv* panel = map->c_mapMuve;
    const Vec2 opening = panel->object()->position().xy();
    float aspect = game.scene->camera.aspect();
    // The limit is the map's reach less half the view, so its edge never comes inside the screen.
    // At 1280 by 720 the aspect is 1.778 and x may go to 2.222; y may go to 2.2 - 1 = 1.2.
    EXPECT_NEAR(panel->m_maxDistance.x, 4 - aspect, 1e-4);
    EXPECT_NEAR(panel->m_maxDistance.y, 2.2f - 1, 1e-4);

    game.Down({0.1f, -0.6f});
    game.Move({30, 30});
    // Compared exactly: a clamped position is the limit itself, not something close to it.
    EXPECT_EQ(panel->object()->position().x, panel->m_maxDistance.x);
    EXPECT_EQ(panel->object()->position().y, panel->m_maxDistance.y);
    game.Move({-30, -30});
    EXPECT_EQ(panel->object()->position().x, -panel->m_maxDistance.x);
    EXPECT_EQ(panel->object()->position().y, -panel->m_maxDistance.y);
    // The finger is now 0.25 above where it went down, -0.35 - (-0.6), and the panel started at y
    // 0, so it stands at 0.25. The drag is measured from the grab; adding steps to the clamped
    // position would give another value.
    game.Move({-30, -0.35f});  // x clamped, y follows the finger
    EXPECT_EQ(panel->object()->position().x, -panel->m_maxDistance.x);
    EXPECT_NEAR(panel->object()->position().y, 0.25f, 0.01f);
    game.Up();

    // The next visit opens where the first did.
    game.gm->f_ChoiseLevel(E_Level::ChoiseCar);
    ASSERT_TRUE(game.Until(E_Level::ChoiseCar));
    Enter();
    EXPECT_EQ(panel->object()->position().xy(), opening);
    // The opening shift is along x only, so y starts at 0.
    EXPECT_EQ(opening.y, 0);
}

// The opening shift on a screen from -2 to 2 with one screen button at the right edge (x 1.4 to
// 1.9, y -0.5 to 0.5), for 0.5-wide pins at y 0.
TEST(MapOpening, ShiftsTheLeastThatLeavesEveryPinWhollyOnScreenAndClearOrWhollyOff) {
    // One box as lower left and upper right corner. It touches the right part of the screen only,
    // so a pin can pass above or below it.
    const std::vector<S_MapBox> column = {{{1.4f, -0.5f}, {1.9f, 0.5f}}};
    // A pin reaches 0.25 to each side of its centre: pin(1.295) spans x 1.045 to 1.545 and so lies
    // partly under the button, which starts at 1.4.
    auto pin = [](float x, float y = 0) { return S_MapBox{{x - 0.25f, y - 0.25f}, {x + 0.25f, y + 0.25f}}; };
    struct Case {
        const char* what;
        std::vector<S_MapBox> pins;
        float limit, shift;
    } cases[] = {
        {"already clear", {pin(0), pin(-1.5f)}, 1, 0},
        {"under the button: out to the left", {pin(1.295f)}, 1, -0.19f},
        {"cut by the left edge: in", {pin(-1.905f)}, 1, 0.19f},
        {"cut by the left edge, the smaller way: out", {pin(-2.095f)}, 1, -0.16f},
        {"above the screen: anywhere", {pin(1.6f, 1.3f)}, 1, 0},
        {"no shift fits within the limit", {pin(1.6f)}, 0.05f, 0},
        {"two pins: the one shift that suits both", {pin(-1.745f), pin(1.25f)}, 1, -0.51f},
    };
    // In the row with two pins, the right one spans 1.0 to 1.5 and must go left by at least 0.1.
    // That would cut the left one, spanning -1.995 to -1.495, at the screen edge. At -0.51 its
    // right side is at -2.005, wholly off, and both are satisfied.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the pin at -2.095, coming in takes at least 0.345 and going out only 0.155, so the
        // result is negative. When no shift within the limit works, as for 1.6 with 0.05, the
        // answer is 0.
        EXPECT_NEAR(OpeningShift(c.pins, column, -2, 2, c.limit), c.shift, 1e-4);
    }
}

TEST_F(MapTest, EveryDestinationCanBeDraggedIntoViewAndTappedClearOfTheScreenButtons) {
    Enter();
    C_MapMuv* panel = map->c_mapMuve;
    float right = game.scene->camera.aspect();
    for (C_ButtonMapTaxi* b : map->c_buttonMapTaxi) {
        SCOPED_TRACE(b->object()->name);
        // Drag the map as far as it goes towards bringing the button to the middle.
        Vec2 at = b->object()->position().xy() - panel->object()->position().xy();
        // With the grab at the panel's origin, the origin follows the finger directly. A button at
        // offset (1, 0.5) is then centred by dragging to (-1, -0.5), unless the limits stop the
        // panel earlier.
        panel->f_Down(panel->object()->position().xy());  // grabbed right at its origin
        panel->f_Drag({-at.x, -at.y});
        Vec2 w = b->object()->position().xy();
        // The margins of 0.3 and 0.25 keep the button off the screen edges even when the limits
        // prevented centring it.
        EXPECT_LT(std::fabs(w.x), right - 0.3f);
        EXPECT_LT(std::fabs(w.y), 1 - 0.25f);
        // The ray runs along z through the button's centre and reports what it meets first, so a
        // screen button lying over it would be returned instead.
        eng::RayHit hit = game.scene->Raycast({w.x, w.y, -10}, 20);
        EXPECT_EQ(hit.collider, b->mc_collider) << "something else is in front of it";
    }
}

// ---- map cars and routes on a bare scene ----

struct CarLeg {
    const char* name;
    Vec2 from, to;
    int picture;
    bool flip;
};

TEST(MapCar, PictureAndFlipFollowTheLegDirection) {
    const CarLeg legs[] = {
        {"straight down", {0.5f, 1}, {0.5f, -1}, 1, false},
        {"straight up", {0.5f, -1}, {0.5f, 1}, 2, false},
        {"to the left", {1, 0.2f}, {-1, 0.4f}, 0, true},
        {"to the right", {-1, 0.2f}, {1, 0.2f}, 0, false},
    };
    for (const CarLeg& leg : legs) {
        SCOPED_TRACE(leg.name);
        test::MiniScene s;
        auto* lane = s.scene->Create("Lane");
        auto* obj = s.scene->Create("Car", lane);
        auto* car = obj->Add<C_CarMap>();
        car->mt_trans = obj;
        car->ms_sr = obj->Add<eng::SpriteRenderer>();
        car->ms_sr->flipX = !leg.flip;  // the leg must set the flip either way
        // The waypoints are children of the same lane as the car, so their local positions and the
        // car's can be compared directly.
        for (Vec2 w : {leg.from, leg.to}) {
            auto* wp = s.scene->Create("Waypoint", lane);
            wp->localPosition = {w.x, w.y, 0};
            car->mt_target.push_back(wp);
        }
        // The order matters: the picture numbers in legs are indices into this list, 0 for
        // sideways, 1 for down and 2 for up.
        car->ms_spriteMap = {{"side", "down", "up"}};
        car->m_step = 0;
        car->m_direction = true;
        car->m_speed = 0.5f;
        // A time of 1 marks the leg as finished, so the very first call has to choose a new one.
        car->m_time = 1;

        car->f_Muve(0.01f);  // past the end of the last leg: a new one starts at the first waypoint
        EXPECT_EQ(car->ms_sr->picture, car->ms_spriteMap.ms_sprite[size_t(leg.picture)]);
        EXPECT_EQ(car->ms_sr->flipX, leg.flip);
        EXPECT_EQ(car->m_step, 1);
        // One second at speed 0.5 is half the leg. The 0.01 s of the first call must not count:
        // over a leg 2 long it would move the car by 0.01, ten times the tolerance.
        car->f_Muve(1.0f);  // half of a two-second leg
        Vec2 mid = (leg.from + leg.to) * 0.5f;
        EXPECT_NEAR(obj->localPosition.x, mid.x, 1e-3);
        EXPECT_NEAR(obj->localPosition.y, mid.y, 1e-3);
    }
}

TEST(MapRoute, FiveDotsLightOneAfterAnotherThenADarkStep) {
    test::MiniScene s;
    auto* routeObj = s.scene->Create("Route");
    auto* route = routeObj->Add<C_RoadDirection>();
    route->ms_sprite = {"map/dot_off.svg", "map/dot_on.svg"};
    for (int i = 0; i < 5; ++i) {
        auto* dot = s.scene->Create("Dot", routeObj);
        auto* p = dot->Add<C_MapPoint>();
        p->mt_trans = dot;
        p->ms_spriteRender = dot->Add<eng::SpriteRenderer>();
        route->c_point.push_back(p);
    }
    route->f_Activ();
    // The dots appear one after another, and the light must wait until they are done.
    s.Seconds(0.45f);
    EXPECT_EQ(route->litPoint(), -1) << "no light while the dots pop in";
    for (auto* p : route->c_point) EXPECT_TRUE(p->mt_trans->activeSelf());

    // Sample the light every frame for two cycles; collapse repeats.
    std::vector<int> seen;
    std::vector<int> frames;
    // A cycle is five lit steps and a dark one, 6 * 0.1 = 0.6 s or 36 frames, so 80 frames hold
    // two cycles and a little more.
    for (int f = 0; f < 80; ++f) {
        s.Step();
        int lit = route->litPoint();
        if (seen.empty() || seen.back() != lit) {
            seen.push_back(lit);
            // frames runs parallel to seen: each new state opens a counter, and the line after the
            // branch counts the current frame into it.
            frames.push_back(0);
        }
        ++frames.back();
    }
    std::vector<int> cycle = {0, 1, 2, 3, 4, -1};
    // Sampling may begin in the dark, so the comparison starts at the first time dot 0 is lit.
    auto start = std::find(seen.begin(), seen.end(), 0);
    ASSERT_NE(start, seen.end());
    // Eight states are one full cycle and two more, which shows the wrap: index 6 expects dot 0
    // again and index 7 dot 1. The second condition keeps it inside a shorter record.
    for (size_t i = 0; i < 8 && start + long(i) < seen.end(); ++i)
        EXPECT_EQ(*(start + long(i)), cycle[i % 6]);
    // Every step of the light lasts 0.1 s (six frames at 60 per second).
    for (size_t i = 1; i + 1 < frames.size(); ++i) EXPECT_NEAR(frames[i], 6, 1);
}

TEST(MapRoute, ResetHidesTheDotsAndStopsTheLight) {
    test::MiniScene s;
    auto* routeObj = s.scene->Create("Route");
    auto* route = routeObj->Add<C_RoadDirection>();
    route->ms_sprite = {"map/dot_off.svg", "map/dot_on.svg"};
    for (int i = 0; i < 3; ++i) {
        auto* dot = s.scene->Create("Dot", routeObj);
        auto* p = dot->Add<C_MapPoint>();
        p->mt_trans = dot;
        p->ms_spriteRender = dot->Add<eng::SpriteRenderer>();
        route->c_point.push_back(p);
    }
    route->f_Activ();
    // Past the pop-in, so the light is already running when the reset comes.
    s.Seconds(0.6f);
    route->f_Init();
    EXPECT_FALSE(route->IsRunning("IEChaser"));
    // Five steps' worth of time, in which a light that had survived the reset would show itself.
    s.Seconds(0.5f);
    EXPECT_EQ(route->litPoint(), -1);
    for (auto* p : route->c_point) EXPECT_FALSE(p->mt_trans->activeSelf());
}

}  // namespace
