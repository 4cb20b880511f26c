// The road drive: boarding in arrival order, the overlay and steering, breakdown and return, the
// finish trigger, coin layouts, obstacles and the strolling pedestrians.
#include "levels/garage_road/road/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/help.h"
#include "levels/shared/character_road.h"
#include "support/harness.h"

namespace {

using eng::Vec2;

struct RoadTest : ::testing::Test {
    test::Game game;
    C_MG_Road* road = nullptr;

    void SetUp() override {
        ASSERT_TRUE(game.ok());
        road = dynamic_cast<C_MG_Road*>(game.gm->a_level[size_t(E_Level::Road)]);
        ASSERT_NE(road, nullptr);
    }
    C_Car* Car() { return C_CarController::mc_this->c_choiseCar; }
    C_CharacterRoad* Passenger(int k) {
        return road->c_characterRoad[size_t(road->m_idCharacterUsed[size_t(k)])];
    }
    bool InUse(E_Level l) { return game.gm->a_usedLevel == game.gm->a_level[size_t(l)]; }
    void TapFigure(C_CharacterRoad* p) { game.Tap(p->f_GetPos() + Vec2{0, 0.25f}); }

    void Enter() { ASSERT_TRUE(game.Goto(E_Level::Road)); }
    // Both passengers seated and the overlay fully dark, waiting for the tap.
    void Board(bool enter = true) {
        if (enter) Enter();
        TapFigure(Passenger(0));
        game.Seconds(0.2f);
        TapFigure(Passenger(1));
        for (int f = 0; f < 600 && !(road->ms_srHelp->enabled && road->ms_srHelp->tint.a >= 0.4f); ++f)
            game.Step();
        ASSERT_TRUE(road->ms_srHelp->enabled);
        ASSERT_GE(road->ms_srHelp->tint.a, 0.4f);
        game.Step(2);  // the steering area and the drag hint come right after
    }
    void Drive() {
        Board();
        game.Tap({0.3f, 0.4f});
        game.Seconds(1.0f);
        ASSERT_TRUE(road->m_muve);
    }
    // Puts an obstacle just ahead of the car, in the car's lane, and runs until it is hit.
    bool HitObstacle(int i) {
        C_Barriers* b = road->c_barriers[size_t(i)];
        b->mt_trans->localPosition = b->m_pos[Car()->m_up ? 0 : 1];
        eng::Vec3 w = b->mt_trans->position();
        b->mt_trans->setPosition({Car()->object()->position().x + 0.7f, w.y, w.z});
        b->mc_collider->enabled = true;
        b->mt_trans->SetActive(true);
        for (int f = 0; f < 180; ++f) {
            game.Step();
            if (!b->mt_trans->activeSelf()) return true;
        }
        return false;
    }
};

TEST_F(RoadTest, APassengerTappedWhileTheOtherWalksAlsoWalksAndSeatsGoInArrivalOrder) {
    Enter();
    C_CharacterRoad* first = Passenger(0);
    C_CharacterRoad* second = Passenger(1);
    TapFigure(second);
    game.Seconds(0.6f);
    TapFigure(first);
    EXPECT_TRUE(second->IsRunning("IEMuveFromCar"));
    EXPECT_TRUE(first->IsRunning("IEMuveFromCar"));
    EXPECT_FALSE(first->mc_collider->enabled) << "a second tap cannot restart the walk";

    game.Seconds(3.5f);
    C_Car* car = Car();
    // Seats are handed out from the last one: the passenger that arrived first sits there.
    EXPECT_EQ(second->object()->parent(), car->mt_parentCharacter[1]);
    EXPECT_EQ(first->object()->parent(), car->mt_parentCharacter[0]);
    EXPECT_EQ(second->ma_anim->state(), "IdleCar");
    EXPECT_EQ(car->m_idParent, 0);
    EXPECT_TRUE(road->IsRunning("IEWaitRoad"));
}

TEST_F(RoadTest, AFigureTappedWithNoFreeSeatOnlyCheersAndStaysPut) {
    Board();  // both seats taken
    int spare = 0;
    while (spare == road->m_idCharacterUsed[0] || spare == road->m_idCharacterUsed[1]) ++spare;
    C_CharacterRoad* extra = road->c_characterRoad[size_t(spare)];
    extra->f_SetPos(1.0f, 0.6f);
    eng::SceneObject* home = extra->object()->parent();
    extra->f_Down(extra->f_GetPos());
    EXPECT_FALSE(extra->IsRunning("IEMuveFromCar"));
    EXPECT_EQ(extra->ma_anim->state(), "Happy");
    game.Seconds(1.5f);
    EXPECT_EQ(extra->object()->parent(), home);
    EXPECT_EQ(extra->ma_anim->state(), "Idle");
    EXPECT_TRUE(extra->mc_collider->enabled);
    EXPECT_EQ(Car()->m_idParent, 0);
}

TEST_F(RoadTest, SteeringStartsWithTheFirstPressAndFollowsTheLaneDivide) {
    Board();
    auto* steer = road->mg_roadTouch->Get<C_RoadTouch>();
    float divide = road->mg_roadTouch->position().y;
    steer->f_Drag({0, divide - 0.3f});
    EXPECT_TRUE(Car()->m_up) << "no steering before the tap that starts the drive";
    EXPECT_FALSE(road->m_muve);

    game.Down({0.3f, divide - 0.3f});  // anywhere: starts the drive, and this press steers down
    EXPECT_TRUE(road->m_help);
    EXPECT_TRUE(road->m_muve);
    EXPECT_FALSE(road->ms_srHelp->enabled);
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "none");
    game.Step(2);
    EXPECT_FALSE(Car()->m_up);
    game.Up();

    struct Case {
        float dy;
        bool up;
    };
    for (Case c : {Case{0.02f, true}, Case{-0.02f, false}, Case{0.5f, true}, Case{-0.4f, false}}) {
        steer->f_Drag({1.0f, divide + c.dy});
        EXPECT_EQ(Car()->m_up, c.up) << "touch at divide + " << c.dy;
        steer->f_Up({1.0f, divide + c.dy});
        EXPECT_EQ(Car()->m_up, c.up);
        game.Seconds(0.4f);
    }
}

TEST_F(RoadTest, FirstHitIsABreakdownAndAfterTheReturnASecondHitOnlyStopsTheCar) {
    Drive();
    ASSERT_TRUE(HitObstacle(0));
    EXPECT_TRUE(road->m_dtp);
    EXPECT_FALSE(road->m_muve);
    EXPECT_EQ(road->m_speed, 0);
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);
    float strip = road->mt_road->position().x;

    game.Seconds(1.8f);  // one second, then the fade
    EXPECT_TRUE(InUse(E_Level::WheelChange) || InUse(E_Level::STOKapot));
    EXPECT_FALSE(road->object()->activeSelf());
    EXPECT_FALSE(Car()->object()->activeSelf());
    EXPECT_EQ(game.gm->e_choiseLevel, E_Level::Road);

    road->f_ReturnWheelChange();
    EXPECT_TRUE(InUse(E_Level::Road));
    EXPECT_TRUE(road->m_muve);
    EXPECT_EQ(road->m_speed, 0);
    EXPECT_EQ(road->mt_road->position().x, strip) << "the trip goes on from where it stopped";
    for (int k = 0; k < 2; ++k) {
        eng::SceneObject* seat = Passenger(k)->object()->parent();
        EXPECT_TRUE(seat == Car()->mt_parentCharacter[0] || seat == Car()->mt_parentCharacter[1]);
        EXPECT_EQ(Passenger(k)->ma_anim->state(), "IdleCar");
    }
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);

    game.Seconds(1.0f);
    EXPECT_GT(road->m_speed, 0.3f);
    ASSERT_TRUE(HitObstacle(1));
    EXPECT_LT(road->m_speed, 0.02f);
    EXPECT_TRUE(road->m_muve);
    EXPECT_FALSE(road->IsRunning("IEDtp"));
    game.Seconds(2.0f);
    EXPECT_TRUE(InUse(E_Level::Road));
    EXPECT_GT(road->m_speed, 0.5f);
}

// The world height range of a box.
std::pair<float, float> Heights(const eng::BoxCollider* b) {
    float y = b->object()->TransformPoint(b->center).y;
    float h = b->size.y * std::fabs(b->object()->lossyScale().y) / 2;
    return {y - h, y + h};
}
bool Overlap(std::pair<float, float> a, std::pair<float, float> b) {
    return a.first < b.second && b.first < a.second;
}

TEST_F(RoadTest, ACarInOneLaneReachesEveryObstacleAndCoinOfItsLaneAndNothingOfTheOther) {
    Drive();
    C_Car* car = Car();
    eng::BoxCollider* detector = car->c_carDetect->object()->Get<eng::BoxCollider>();
    ASSERT_NE(detector, nullptr);
    const float laneHeight[2] = {0.9f, 0.55f};  // the car's heights: upper, lower
    for (int lane = 0; lane < 2; ++lane) {
        SCOPED_TRACE(lane == 0 ? "car in the upper lane" : "car in the lower lane");
        car->StopAllSeq();  // no lane change under way
        car->object()->localPosition.y = laneHeight[lane];
        auto reach = Heights(detector);
        for (C_Barriers* b : road->c_barriers)
            for (int k = 0; k < 2; ++k) {
                b->mt_trans->localPosition = b->m_pos[size_t(k)];
                EXPECT_EQ(Overlap(reach, Heights(b->mc_collider)), k == lane)
                    << b->object()->name << " lane " << k;
            }
        // Coin rows: the lower lane's (arcs included) stay below 0.89, the upper lane's above.
        for (C_CoinsRoadController* c : road->c_coinsRoads)
            for (const S_CoinPosRoad& layout : c->s_coinPosRoads)
                for (size_t i = 0; i < layout.m_pos.size(); ++i) {
                    c->c_coins[i]->object()->localPosition = layout.m_pos[i];
                    auto* box = c->c_coins[i]->object()->Get<eng::BoxCollider>();
                    bool upper = layout.m_pos[i].y > 0.89f;
                    EXPECT_EQ(Overlap(reach, Heights(box)), upper == (lane == 0))
                        << "coin at " << layout.m_pos[i].y;
                }
    }
}

// The finish starts on the first frame its marker is kFinishStop from the screen's left edge,
// which puts it the same way ahead of the car at 4:3, 16:9 and 21:9 (the same stretch of road
// and coins): a stop measured from the screen's middle ended a 21:9 trip half a second early,
// with the car still among the last coins.
TEST_F(RoadTest, TheFinishStartsWithItsMarkerTheSameWayAheadOfTheCarAtEveryShape) {
    std::vector<float> ahead;
    for (int width : {1440, 1920, 2520}) {
        SCOPED_TRACE(width);
        game.scene->camera.width = width;
        game.scene->camera.height = 1080;
        Drive();
        const float stop = C_MG_Road::ScreenLeft() + C_MG_Road::kFinishStop;
        // Bring the marker close to the trigger; it then arrives under the normal scroll.
        eng::Vec3 w = road->mt_road->position();
        road->mt_road->setPosition({w.x - (road->mt_finish->position().x - stop - 0.06f), w.y, w.z});
        bool started = false;
        for (int f = 0; f < 120 && !started; ++f) {
            float before = road->mt_finish->position().x;
            float car = Car()->object()->position().x;
            game.Step();
            started = road->IsRunning("IEFinish");
            EXPECT_EQ(started, before <= stop) << "marker at " << before;
            EXPECT_EQ(road->m_muve, before > stop);
            if (started) ahead.push_back(before - car);
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(game.Goto(E_Level::Map));
    }
    ASSERT_EQ(ahead.size(), 3u);
    // Within a frame's scroll of each other.
    EXPECT_NEAR(ahead[0], ahead[1], 0.025f);
    EXPECT_NEAR(ahead[2], ahead[1], 0.025f);
}

// ---- road pieces on a bare scene ----

// The far and middle scenery at the narrowest and the widest screen: zoomed in, at the start and
// at the finish, the tallest thing of each stays under the top edge, the far layer sinks, the
// middle one shrinks toward its horizon and its tiles still reach both edges of the screen;
// zoomed out, both stand at their own height and size.
class RoadScenery : public RoadTest, public ::testing::WithParamInterface<int> {
protected:
    std::vector<C_SceneryDrop*> Drops() {
        std::vector<C_SceneryDrop*> out;
        for (eng::Component* c : game.scene->allComponents())
            if (auto* d = dynamic_cast<C_SceneryDrop*>(c); d && d->object()->activeInHierarchy())
                out.push_back(d);
        return out;
    }
    static float TopOf(C_SceneryDrop* d) {
        return d->object()->position().y + d->m_top * d->object()->lossyScale().y;
    }
    // The world x range the layer's tiles cover.
    static std::pair<float, float> Reach(C_SceneryDrop* d) {
        float x0 = 1e9f, x1 = -1e9f;
        for (eng::SceneObject* t : d->object()->children())
            if (const auto* s = t->Get<eng::SpriteRenderer>()) {
                if (s->size.x < 1) continue;  // the sun
                float left = t->position().x - s->pivot.x * s->size.x * t->lossyScale().x;
                x0 = std::min(x0, left);
                x1 = std::max(x1, left + s->size.x * t->lossyScale().x);
            }
        return {x0, x1};
    }
    void ExpectZoomedIn(const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NEAR(road->mt_trans->localScale.y, 1, 1e-4);
        const float edge = game.scene->camera.aspect();
        const std::vector<C_SceneryDrop*> drops = Drops();
        ASSERT_EQ(drops.size(), 2u) << "the far and the middle layer of the scenery shown";
        for (C_SceneryDrop* d : drops) {
            SCOPED_TRACE(d->object()->name);
            EXPECT_NEAR(TopOf(d), 1 - C_SceneryDrop::kMargin, 1e-3);
            if (d->m_horizon) {
                EXPECT_LT(d->object()->localScale.x, 0.5f) << "shrunk toward its horizon";
            } else {
                EXPECT_LT(d->object()->localPosition.y, -0.5f) << "sunk";
            }
            auto [x0, x1] = Reach(d);
            EXPECT_LE(x0, -edge);
            EXPECT_GE(x1, edge);
        }
    }
};

TEST_P(RoadScenery, TallSceneryStaysWholeUnderTheTopEdgeZoomedInAndStandsAtItsHeightZoomedOut) {
    game.scene->camera.width = GetParam();
    game.scene->camera.height = 1080;
    Enter();
    game.Seconds(1);
    ExpectZoomedIn("boarding");
    Board(false);
    game.Tap({0.3f, 0.4f});
    game.Seconds(3);
    ASSERT_TRUE(road->m_muve);
    ASSERT_NEAR(road->mt_trans->localScale.y, 0.7f, 1e-3);
    for (C_SceneryDrop* d : Drops()) {
        SCOPED_TRACE(d->object()->name);
        EXPECT_EQ(d->object()->localPosition.y, 0) << "at its own height zoomed out";
        EXPECT_EQ(d->object()->localScale.x, 1) << "at its own size zoomed out";
        EXPECT_LT(TopOf(d), 1 - C_SceneryDrop::kMargin);
    }
    // On to the finish marker, every layer as far as its share of the way.
    const float way =
        road->mt_finish->position().x - (C_MG_Road::ScreenLeft() + C_MG_Road::kFinishStop + 0.06f);
    auto back = [](eng::SceneObject* o, float by) {
        eng::Vec3 w = o->position();
        o->setPosition({w.x - by, w.y, w.z});
    };
    back(road->mt_road, way);
    back(road->mt_paralax_0, way / 2);
    back(road->mt_paralax_1, way / 3);
    back(road->mt_paralax_2, way / 4);
    for (int f = 0; f < 120 && !road->IsRunning("IEFinish"); ++f) game.Step();
    ASSERT_TRUE(road->IsRunning("IEFinish"));
    game.Seconds(2.2f);  // the zoom back in
    ExpectZoomedIn("at the finish");
}

INSTANTIATE_TEST_SUITE_P(NarrowAndWide, RoadScenery, ::testing::Values(1440, 2808),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == 1440 ? std::string("4x3") : std::string("2_6");
                         });

TEST(RoadCoins, ALayoutShowsExactlyItsFirstCoinsOfThePool) {
    for (int n : {3, 5, 0}) {
        SCOPED_TRACE(n);
        test::MiniScene s;
        auto* group = s.scene->Create("Coins");
        auto* ctrl = group->Add<C_CoinsRoadController>();
        for (int i = 0; i < 5; ++i)
            ctrl->c_coins.push_back(s.scene->Create("Coin", group)->Add<C_CoinsRoad>());
        S_CoinPosRoad layout;
        for (int i = 0; i < n; ++i) layout.m_pos.push_back({0.3f * i, 1.0f + i, -0.06f});
        ctrl->s_coinPosRoads = {layout};
        ctrl->f_Init();
        for (auto* c : ctrl->c_coins) EXPECT_FALSE(c->object()->activeSelf());
        ctrl->f_Activ();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ctrl->c_coins[size_t(i)]->object()->activeSelf(), i < n) << "coin " << i;
            if (i < n) {
                EXPECT_EQ(ctrl->c_coins[size_t(i)]->object()->localPosition, layout.m_pos[size_t(i)]);
            }
        }
    }
}

TEST(RoadObstacles, EachActivationStandsInOneOfTheTwoLanesWithItsBoxRaised) {
    test::MiniScene s;
    eng::Random::Seed(11);
    auto* o = s.scene->Create("Obstacle");
    auto* b = o->Add<C_Barriers>();
    b->mt_trans = o;
    b->ms_spriteRenderer = o->Add<eng::SpriteRenderer>();
    b->mc_collider = o->Add<eng::BoxCollider>();
    b->mc_collider->center = {0.05f, -0.3f};
    b->ms_sprite = {"road/cone.svg", "road/rock.svg"};
    b->m_pos = {{4, 0.93f, 0.05f}, {4, 0.55f, -0.05f}};
    std::set<int> lanes;
    std::set<std::string> looks;
    for (int i = 0; i < 40; ++i) {
        b->f_Init();
        EXPECT_FALSE(o->activeSelf());
        b->mc_collider->enabled = false;
        b->f_ActivBarriers();
        EXPECT_TRUE(o->activeSelf());
        EXPECT_TRUE(b->mc_collider->enabled);
        EXPECT_EQ(b->mc_collider->center, Vec2(0.05f, 0.1f));
        ASSERT_TRUE(b->lane == 0 || b->lane == 1);
        EXPECT_EQ(o->localPosition, b->m_pos[size_t(b->lane)]);
        lanes.insert(b->lane);
        looks.insert(b->ms_spriteRenderer->picture);
    }
    EXPECT_EQ(lanes.size(), 2u);
    EXPECT_EQ(looks.size(), 2u);
}

TEST(RoadPedestrian, TurnsAtOneAndAHalfAndRearmsOnlyNearItsStart) {
    test::MiniScene s;
    auto* street = s.scene->Create("Street");
    C_CharacterEmpty* p = BuildCharacterEmpty(street, 0, "Walker");
    p->f_Init(2.0f);
    p->f_Init(true);
    eng::SceneObject* o = p->object();
    ASSERT_TRUE(o->activeSelf());
    EXPECT_LT(o->localScale.x, 0) << "starts walking right";

    auto distance = [&] { return std::fabs(o->localPosition.x - 2.0f); };
    int f = 0;
    while (o->localScale.x < 0 && f++ < 2000) s.Step();
    EXPECT_GT(distance(), 1.5f);
    EXPECT_LT(distance(), 1.5f + 0.1f * test::kDt + 1e-4f);
    EXPECT_GT(o->localPosition.x, 2.0f);
    EXPECT_FALSE(p->m_waitFlip);
    EXPECT_EQ(o->localScale, eng::Vec3(0.7f, 0.7f, 1));

    // Walking back: no turn on the way, re-armed once within 0.1 of the start.
    while (!p->m_waitFlip && f++ < 4000) {
        s.Step();
        ASSERT_GT(o->localScale.x, 0) << "turned before passing its start";
    }
    EXPECT_LT(distance(), 0.1f);
    while (o->localScale.x > 0 && f++ < 6000) s.Step();
    EXPECT_LT(o->localPosition.x, 2.0f - 1.5f);
    EXPECT_EQ(o->localScale, eng::Vec3(-0.7f, 0.7f, 1));
}

}  // namespace
