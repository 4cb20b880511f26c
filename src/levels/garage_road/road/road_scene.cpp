// The Road level's scene: three scenery sets, the road strip with obstacles, coin groups, the
// passengers' waiting spot, pedestrians and the finish, the steering area and the dark overlay.
//
// Coordinates below are the level root's: the activation puts the root's origin on the bottom left
// corner of the screen, so y runs from 0 (bottom) to 2 (top) at zoom 1 and to 2.86 at zoom 0.7.
// Lanes: the car rides at height 0.9 (upper) or 0.55 (lower). The car's detector box reaches about
// 0.07 to 0.42 above its wheels, so the upper lane's obstacles and coins sit a little higher and
// have flat boxes: a car in one lane never touches what lies in the other.
#include <string>

#include "car/car_controller.h"
#include "levels/garage_road/road/road.h"
#include "levels/levels_scene.h"
#include "levels/shared/character_road.h"
#include "platform/builder.h"

namespace {

const char* const kSets[] = {"town", "country", "sea"};
constexpr int kSetCount = 3;
// While zoomed in, each set's middle layer shrinks toward this line, chosen so that its own
// ground (the houses' doorsteps, the barn's floor, the sea's far edge) shows just above the near
// layer's grass or sand and its tallest thing just under the top edge.
constexpr float kMidHorizon[kSetCount] = {1.745f, 1.503f, 1.483f};

constexpr float kUpperLane = 0.9f, kLowerLane = 0.55f;
constexpr float kUpperObstacle = 0.93f;
constexpr float kFinishX = 45.5f;  // the passengers walk to 44 and 44.5 past their home at 1.5
constexpr float kHomeX = 1.5f;

const float kObstacleX[] = {8, 12.5f, 17, 21.5f, 26, 30.5f, 35, 39.5f};
const float kCoinGroupX[] = {10.25f, 14.75f, 19.25f, 23.75f, 28.25f, 32.75f, 37.25f, 41.75f};
const float kPedestrianStarts[] = {3.5f, 9, 15, 21, 27, 33, 40};

constexpr eng::Vec2 kBottomLeft{0, 0};

// A row of equal tiles, `count` of them from x0, overlapping a hair so no seam shows.
void tiles(eng::SceneObject* parent, const eng::Picture& pic, float x0, float y, float w, float h,
           int count) {
    for (int i = 0; i < count; ++i) {
        auto* t =
            eng::object(parent, {.name = "Tile" + std::to_string(i), .pos = {x0 + i * (w - 0.01f), y, 0}});
        eng::sprite(t, {.picture = pic, .size = {w, h}, .pivot = kBottomLeft});
    }
}

// The coin layouts of one group, in the group's coordinates (at most five coins).
std::vector<S_CoinPosRoad> coinLayouts() {
    const float up = kUpperLane + 0.18f, low = kLowerLane + 0.15f;
    auto row = [](float y, int n) {
        S_CoinPosRoad s;
        for (int i = 0; i < n; ++i) s.m_pos.push_back({(i - (n - 1) / 2.0f) * 0.36f, y, -0.06f});
        return s;
    };
    S_CoinPosRoad zig, arcUp, arcLow;
    for (int i = 0; i < 5; ++i) {
        float x = (i - 2) * 0.36f;
        zig.m_pos.push_back({x, i % 2 ? up : low, -0.06f});
        arcUp.m_pos.push_back({x, up + (i == 2 ? 0.12f : (i == 1 || i == 3) ? 0.07f : 0), -0.06f});
        arcLow.m_pos.push_back({x, low + (i == 2 ? 0.12f : (i == 1 || i == 3) ? 0.07f : 0), -0.06f});
    }
    return {row(up, 5), row(low, 5), row(up, 3), row(low, 3), zig, arcUp, arcLow};
}

// Checks the authored data once; a broken level logs what is wrong with it.
bool checkRoad(const C_MG_Road* r) {
    bool ok = true;
    auto fail = [&](const std::string& what) {
        eng::LogError("level Road: " + what);
        ok = false;
    };
    if (r->c_characterRoad.size() < 2) fail("fewer than two passengers");
    if (r->m_characterPosEmpty.size() < r->c_characterEmptie.size())
        fail("fewer pedestrian starts than pedestrians");
    if (r->mg_road.empty() || r->mg_paralax_0.size() != r->mg_road.size() ||
        r->mg_paralax_1.size() != r->mg_road.size() || r->mg_paralax_2.size() != r->mg_road.size())
        fail("the scenery arrays are empty or of different lengths");
    for (const C_CoinsRoadController* c : r->c_coinsRoads)
        for (const S_CoinPosRoad& l : c->s_coinPosRoads)
            if (l.m_pos.size() > c->c_coins.size()) fail("a coin layout is longer than its coin pool");
    for (const C_Barriers* b : r->c_barriers)
        if (b->m_pos.size() < 2 || b->ms_sprite.empty()) fail("an obstacle without two lanes or a look");
    return ok;
}

}  // namespace

A_Level* BuildLevelRoad(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Road"});
    eng::bars(root, eng::Color::hex("#C99A6B"));  // the floor colour, beside very wide screens
    auto* road = root->Add<C_MG_Road>();
    road->mt_trans = root;
    road->m_speedMax = 1.2f;

    // Scenery: three parallax parents, each with one child per set, and the strip's surfaces.
    road->mt_paralax_2 = eng::object(root, {.name = "Far", .pos = {0, 0, 3}});
    road->mt_paralax_1 = eng::object(root, {.name = "Mid", .pos = {0, 0, 2}});
    road->mt_paralax_0 = eng::object(root, {.name = "Near", .pos = {0, 0, 1}});
    road->mt_road = eng::object(root, {.name = "Strip"});
    for (int k = 0; k < kSetCount; ++k) {
        std::string set = kSets[k];
        // The far and middle layers give way while the road is zoomed in, so the sun and the tall
        // houses, barn, windmill and lighthouse are never cut by the top edge: the far one sinks,
        // the middle one shrinks toward its horizon and stays whole.
        auto* far = eng::object(road->mt_paralax_2, {.name = "Far_" + set});
        tiles(far, "road/far_" + set + ".svg", -1, 0.7f, 8, 2.3f, 3);
        auto* sun = eng::object(far, {.name = "Sun", .pos = {3.9f, 2.5f, -0.1f}});
        eng::sprite(sun, {.picture = "road/sun.svg", .size = {0.55f, 0.55f}});
        far->Add<C_SceneryDrop>()->m_top = 2.5f + 0.55f / 2;
        road->mg_paralax_2.push_back(far);

        // Shrunk toward its horizon about the screen's middle, the middle layer needs tiles far to
        // either side to reach both edges at the start and at the finish.
        auto* mid = eng::object(road->mt_paralax_1, {.name = "Mid_" + set});
        tiles(mid, "road/mid_" + set + ".svg", -13, 1.2f, 6, 1.5f, 8);
        auto* midDrop = mid->Add<C_SceneryDrop>();
        midDrop->m_top = 1.2f + 1.5f;
        midDrop->m_horizon = kMidHorizon[k];
        road->mg_paralax_1.push_back(mid);

        // The near layer's bushes, fence and lamps stand on its grass above the road's edge, and
        // reach no higher than the top edge when zoomed in (its pictures keep them within y 7..62
        // of 80).
        auto* near = eng::object(road->mt_paralax_0, {.name = "Near_" + set});
        tiles(near, "road/near_" + set + ".svg", -2, 1.24f, 6, 0.8f, 6);
        road->mg_paralax_0.push_back(near);

        auto* surface = eng::object(road->mt_road, {.name = "Surface_" + set, .pos = {0, 0, 0.5f}});
        tiles(surface, "road/road_" + set + ".svg", -1.5f, 0, 4, 1.4f, 13);
        road->mg_road.push_back(surface);
    }

    // Obstacles: one per spot, in either lane; the lower lane is drawn nearer.
    const std::vector<eng::Picture> looks = {"road/cone.svg", "road/box.svg", "road/rock.svg",
                                             "road/puddle.svg"};
    for (size_t i = 0; i < std::size(kObstacleX); ++i) {
        float x = kObstacleX[i];
        auto* o = eng::object(road->mt_road,
                              {.name = "Obstacle" + std::to_string(i), .pos = {x, kUpperObstacle, 0.05f}});
        auto* b = o->Add<C_Barriers>();
        b->mt_trans = o;
        b->ms_spriteRenderer = eng::sprite(
            o, {.picture = looks[i % looks.size()], .size = {0.46f, 0.42f}, .pivot = eng::kBottom});
        b->mc_collider =
            eng::box(o, {.center = {0, 0.1f}, .size = {0.34f, 0.08f}, .tag = "Problem", .trigger = true});
        b->mc_collider->owner = b;
        b->ms_sprite = looks;
        b->m_pos = {{x, kUpperObstacle, 0.05f}, {x, kLowerLane, -0.05f}};
        o->SetActive(false);
        road->c_barriers.push_back(b);
    }

    // Coin groups between the obstacles.
    const std::vector<S_CoinPosRoad> layouts = coinLayouts();
    for (size_t g = 0; g < std::size(kCoinGroupX); ++g) {
        auto* group =
            eng::object(road->mt_road, {.name = "Coins" + std::to_string(g), .pos = {kCoinGroupX[g], 0, 0}});
        auto* ctrl = group->Add<C_CoinsRoadController>();
        ctrl->s_coinPosRoads = layouts;
        for (int i = 0; i < 5; ++i) {
            auto* c = eng::object(group, {.name = "Coin" + std::to_string(i), .active = false});
            eng::sprite(c, {.picture = "road/coin.svg", .size = {0.22f, 0.22f}});
            auto* coin = c->Add<C_CoinsRoad>();
            eng::box(c, {.size = {0.22f, 0.1f}, .tag = "CoinRoad", .trigger = true})->owner = coin;
            ctrl->c_coins.push_back(coin);
        }
        road->c_coinsRoads.push_back(ctrl);
    }

    // The finish: a taxi stop on the near pavement.
    road->mt_finish = eng::object(road->mt_road, {.name = "Finish", .pos = {kFinishX, 0.08f, -0.3f}});
    eng::sprite(road->mt_finish,
                {.picture = "road/finish.svg", .size = {0.45f, 0.9f}, .pivot = eng::kBottom});

    // Passengers wait on the near pavement; pedestrians stroll along it.
    auto* home = eng::object(road->mt_road, {.name = "PassengerHome", .pos = {kHomeX, 0.1f, -0.3f}});
    for (int i = 0; i < kPassengerLooks; ++i)
        road->c_characterRoad.push_back(BuildCharacterRoad(home, i, "Passenger" + std::to_string(i)));
    auto* walkers = eng::object(road->mt_road, {.name = "Walkers", .pos = {0, 0.06f, -0.4f}});
    for (int i = 0; i < kPedestrianLooks; ++i)
        road->c_characterEmptie.push_back(BuildCharacterEmpty(walkers, i, "Pedestrian" + std::to_string(i)));
    road->m_characterPosEmpty.assign(std::begin(kPedestrianStarts), std::end(kPedestrianStarts));

    // The steering area: its height divides the lanes; its box covers the whole view.
    road->mg_roadTouch =
        eng::object(root, {.name = "RoadTouch", .pos = {0, (kUpperLane + kLowerLane) / 2 + 0.005f, -1}});
    eng::box(road->mg_roadTouch, {.center = {3.5f, 0.7f}, .size = {9, 3.2f}, .tag = "Input"});
    auto* steer = road->mg_roadTouch->Add<C_RoadTouch>();
    steer->c_road = road;
    steer->Bind();
    road->mg_roadTouch->SetActive(false);

    // The dark overlay that waits for the first tap.
    auto* overlay = eng::object(root, {.name = "Overlay", .pos = {3.5f, 1.45f, -2}});
    road->ms_srHelp = eng::sprite(
        overlay, {.picture = "road/overlay.svg", .size = {12, 4}, .tint = {0, 0, 0, 0}, .plain = true});
    road->ms_srHelp->enabled = false;

    // The cars ride under the root so the zoom takes them along; at depth 0 with their -8 offset.
    if (C_CarController* cars = FindCarController()) {
        if (!cars->mt_parentRoad) cars->mt_parentRoad = eng::object(root, {.name = "CarParent"});
        cars->mt_parentRoad->SetParent(root, false);
        cars->mt_parentRoad->localPosition = {0, 0, 8};
        cars->mt_parentRoad->localScale = {1, 1, 1};
    }

    if (!checkRoad(road)) return nullptr;
    root->SetActive(false);
    return road;
}
