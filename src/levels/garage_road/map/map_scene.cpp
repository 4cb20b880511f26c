// The Map level's scene: a town map of 8 x 4.4 units (twice the screen each way) with roads, a
// river and its bridge, a park with a pond, houses and trees in wobbling groups, six destinations
// with their buttons and routes from the taxi stand (where the child's car waits), four small cars
// and three animals.
// Coordinates are the map panel's, centred on the map.
#include <cmath>
#include <string>

#include "car/car_look.h"
#include "levels/garage_road/map/map.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;

constexpr Vec2 kTaxiStand{-0.3f, -0.2f};
constexpr float kDotSpacing = 0.22f;

// Depths inside the panel: the ground farthest, then dots, cars, things standing on the map
// (lower ones nearer), and the buttons in front.
constexpr float kGroundZ = 2, kDotZ = 0.6f, kCarZ = 0.5f, kAnimalZ = 0.45f, kButtonZ = -1;
float standingZ(float y) { return 0.2f + 0.02f * y; }

struct Destination {
    const char* name;
    Vec2 building;  // bottom centre of its picture
    Vec2 button;
    std::vector<Vec2> route;  // corners from the taxi stand to the door
};

const Destination kDestinations[] = {
    {"school",
     {-2.1f, 1.38f},
     {-2.1f, 1.86f},
     {kTaxiStand, {-1.2f, -0.2f}, {-1.2f, 1.2f}, {-2.1f, 1.2f}, {-2.1f, 1.36f}}},
    {"playground", {-1.68f, -1.05f}, {-1.52f, -0.5f}, {kTaxiStand, {-1.68f, -0.2f}, {-1.68f, -0.98f}}},
    {"toyshop", {-0.3f, 0.3f}, {-0.3f, 0.7f}, {kTaxiStand, {-1.2f, -0.2f}, {-1.2f, 0.45f}, {-0.66f, 0.45f}}},
    {"cafe",
     {-0.55f, -1.32f},
     {-0.55f, -0.68f},
     {kTaxiStand, {0.6f, -0.2f}, {0.6f, -1.5f}, {-0.55f, -1.5f}, {-0.55f, -1.38f}}},
    {"grandma",
     {2.47f, 1.3f},
     {2.47f, 1.86f},
     {kTaxiStand, {2.9f, -0.2f}, {2.9f, 1.0f}, {2.47f, 1.0f}, {2.47f, 1.24f}}},
    {"zoo",
     {2.35f, -1.32f},
     {2.35f, -0.68f},
     {kTaxiStand, {0.6f, -0.2f}, {0.6f, -1.5f}, {2.35f, -1.5f}, {2.35f, -1.38f}}},
};

// The small cars' circuits: each goes round one block of the road grid (roads at x -3, -1.2, 0.6,
// 2.9 and y 1.2, -0.2, -1.5) in the lane on the block's side of the road, so two cars on one road
// pass side by side instead of through each other. No circuit passes the taxi stand.
struct Block {
    float left, right, bottom, top;
};
constexpr Block kBlocks[] = {{-3.0f, -1.2f, -0.2f, 1.2f},
                             {0.6f, 2.9f, -1.5f, -0.2f},
                             {-1.2f, 0.6f, -1.5f, 1.2f},
                             {-3.0f, -1.2f, -1.5f, -0.2f}};
constexpr float kLane = 0.07f;  // from the middle of the road
std::vector<Vec2> circuit(const Block& b) {
    float l = b.left + kLane, r = b.right - kLane, d = b.bottom + kLane, t = b.top - kLane;
    return {{l, t}, {r, t}, {r, d}, {l, d}};
}
const char* const kCarColours[] = {"red", "blue", "yellow", "green"};

struct Thing {
    const char* picture;
    Vec2 at;
};
// Street groups: the houses and trees of one block wobble together.
const std::vector<Thing> kStreets[] = {
    {{"house_red", {-3.5f, 1.45f}}, {"tree_pine", {-3.72f, 1.85f}}, {"tree_round", {-3.3f, 0.62f}}},
    {{"tree_round", {-2.75f, 1.5f}}, {"tree_round", {-1.45f, 1.5f}}, {"house_teal", {-3.55f, 0.05f}}},
    {{"house_blue", {-0.85f, 1.45f}}, {"tree_round", {-0.3f, 1.62f}}, {"house_purple", {0.25f, 1.45f}}},
    {{"house_teal", {1.05f, 1.45f}}, {"tree_pine", {1.4f, 1.85f}}, {"house_red", {1.15f, 0.02f}}},
    {{"house_purple", {-2.55f, 0.1f}}, {"tree_pine", {-2.1f, 0.62f}}, {"house_red", {-1.7f, 0.1f}}},
    {{"tree_round", {3.8f, 1.9f}},
     {"house_red", {3.5f, 1.3f}},
     {"tree_pine", {3.75f, 0.62f}},
     {"tree_round", {1.65f, 0.05f}}},
    {{"tree_round", {-3.5f, -1.3f}}, {"tree_pine", {-3.6f, -0.62f}}, {"tree_round", {-2.72f, -0.72f}}},
    {{"house_teal", {0.15f, -1.32f}},
     {"house_blue", {1.15f, -1.32f}},
     {"tree_round", {1.75f, -1.32f}},
     {"house_teal", {3.5f, -1.32f}}},
    {{"house_purple", {-3.5f, -2.12f}},
     {"tree_round", {-2.1f, -2.12f}},
     {"house_red", {-0.3f, -2.12f}},
     {"tree_pine", {1.75f, -2.12f}},
     {"tree_round", {3.45f, -2.12f}}},
};

eng::SceneObject* standing(eng::SceneObject* parent, const std::string& name, const eng::Picture& pic,
                           Vec2 at, Vec2 size) {
    auto* o = eng::object(parent, {.name = name, .pos = {at.x, at.y, standingZ(at.y)}});
    eng::sprite(o, {.picture = pic, .size = size, .pivot = eng::kBottom});
    return o;
}

// Dots every kDotSpacing along the corners, the first one step away from the stand.
std::vector<Vec2> dotsAlong(const std::vector<Vec2>& corners) {
    std::vector<Vec2> out;
    float carry = kDotSpacing;
    for (size_t i = 1; i < corners.size(); ++i) {
        Vec2 a = corners[i - 1], b = corners[i];
        float len = (b - a).length();
        float t = carry;
        while (t <= len + 1e-4f) {
            out.push_back(a + (b - a) * (t / len));
            t += kDotSpacing;
        }
        carry = t - len;
    }
    return out;
}

// Checks the authored data once; a broken level logs what is wrong with it.
bool checkMap(const C_MG_Map* m) {
    bool ok = true;
    auto fail = [&](const std::string& what) {
        eng::LogError("level Map: " + what);
        ok = false;
    };
    if (m->c_buttonMapTaxi.empty()) fail("no destination buttons");
    for (const C_ButtonMapTaxi* b : m->c_buttonMapTaxi)
        if (b->m_id < 0 || b->m_id >= int(m->c_roadDirection.size()) ||
            m->c_roadDirection[size_t(b->m_id)]->c_point.empty())
            fail("destination " + b->object()->name + " has no route of dots");
    if (m->ms_carSprite.empty()) fail("no pictures for the map cars");
    for (const C_CarMap* c : m->c_car)
        if (c->mt_target.size() < 2)
            fail("map car " + c->object()->parent()->name + " has fewer than two waypoints");
    for (const C_MapAnimal* a : m->c_mapAnimal)
        if (a->m_pos.x >= a->m_pos.y)
            fail("animal " + a->object()->name + " turns left of its right turning point");
    return ok;
}

}  // namespace

A_Level* BuildLevelMap(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Map"});
    eng::bars(root, eng::Color::hex("#8CCB5E"));  // the floor colour, beside very wide screens
    auto* map = root->Add<C_MG_Map>();

    // The panel that the finger drags; its box is the whole map.
    auto* panel = eng::object(root, {.name = "MapPanel", .pos = {0, 0, 4}});
    eng::box(panel, {.size = {8, 4.4f}, .tag = "Input"});
    map->c_mapMuve = panel->Add<C_MapMuv>();
    map->c_mapMuve->Bind();
    map->c_mapMuve->mt_targetLeft = eng::object(panel, {.name = "EdgeLeft", .pos = {-4, 0, 0}});
    map->c_mapMuve->mt_targetTop = eng::object(panel, {.name = "EdgeTop", .pos = {0, 2.2f, 0}});
    auto* ground = eng::object(panel, {.name = "Ground", .pos = {0, 0, kGroundZ}});
    eng::sprite(ground, {.picture = "map/ground.svg", .size = {8, 4.4f}});

    // Street groups.
    for (size_t g = 0; g < std::size(kStreets); ++g) {
        auto* street = eng::object(panel, {.name = "Street" + std::to_string(g)});
        auto* mass = street->Add<C_StreetMass>();
        for (size_t i = 0; i < kStreets[g].size(); ++i) {
            const Thing& t = kStreets[g][i];
            std::string pic = t.picture;
            Vec2 size = pic.rfind("tree", 0) == 0 ? Vec2{0.4f, 0.4f} : Vec2{0.5f, 0.5f};
            mass->mt_obj.push_back(
                standing(street, pic + std::to_string(i), "map/" + pic + ".svg", t.at, size));
        }
        map->c_street.push_back(mass);
    }

    // Destinations: the building (in a street group of its own), the route and the button.
    auto* destStreet = eng::object(panel, {.name = "Destinations"});
    auto* destMass = destStreet->Add<C_StreetMass>();
    map->c_street.push_back(destMass);
    for (int id = 0; id < int(std::size(kDestinations)); ++id) {
        const Destination& d = kDestinations[id];
        std::string name = d.name;
        destMass->mt_obj.push_back(
            standing(destStreet, "Place_" + name, "map/dest_" + name + ".svg", d.building, {0.62f, 0.52f}));

        auto* routeObj = eng::object(panel, {.name = "Route_" + name, .pos = {0, 0, kDotZ}});
        auto* route = routeObj->Add<C_RoadDirection>();
        route->ms_sprite = {"map/dot_off.svg", "map/dot_on.svg"};
        std::vector<Vec2> dots = dotsAlong(d.route);
        for (size_t i = 0; i < dots.size(); ++i) {
            auto* dot = eng::object(routeObj, {.name = "Dot" + std::to_string(i),
                                               .pos = {dots[i].x, dots[i].y, 0},
                                               .scale = {0.3f, 0.3f},
                                               .active = false});
            auto* p = dot->Add<C_MapPoint>();
            p->mt_trans = dot;
            p->ms_spriteRender = eng::sprite(dot, {.picture = "map/dot_off.svg", .size = {0.4f, 0.4f}});
            route->c_point.push_back(p);
        }
        map->c_roadDirection.push_back(route);

        auto* btn = eng::object(panel, {.name = "Go_" + name, .pos = {d.button.x, d.button.y, kButtonZ}});
        eng::sprite(btn, {.picture = "map/button_" + name + ".svg", .size = {0.44f, 0.44f}});
        eng::box(btn, {.size = {0.5f, 0.5f}, .tag = "Input"});
        auto* icon = eng::object(btn, {.name = "Icon", .pos = {0, 0.02f, -0.01f}, .scale = {0, 0}});
        eng::sprite(icon, {.picture = "map/icon_" + name + ".svg", .size = {0.34f, 0.34f}});
        auto* b = btn->Add<C_ButtonMapTaxi>();
        b->Bind();
        b->mt_icon = icon;
        b->m_id = id;
        btn->SetActive(false);
        map->c_buttonMapTaxi.push_back(b);
    }

    // Small cars driving their circuits; their waypoints are their siblings.
    for (const char* colour : kCarColours) {
        std::string c = colour;
        map->ms_carSprite.push_back(
            {{"map/car_" + c + "_side.svg", "map/car_" + c + "_down.svg", "map/car_" + c + "_up.svg"}});
    }
    for (size_t k = 0; k < std::size(kBlocks); ++k) {
        const std::vector<Vec2> waypoints = circuit(kBlocks[k]);
        auto* lane = eng::object(panel, {.name = "CarCircuit" + std::to_string(k)});
        auto* carObj = eng::object(lane, {.name = "MapCar", .pos = {0, 0, kCarZ - 0.01f * k}});
        auto* car = carObj->Add<C_CarMap>();
        car->mt_trans = carObj;
        car->ms_sr = eng::sprite(
            carObj,
            {.picture = map->ms_carSprite[k].ms_sprite[0], .size = {0.34f, 0.34f}, .pivot = {0.5f, 0.3f}});
        for (size_t i = 0; i < waypoints.size(); ++i) {
            Vec2 w = waypoints[i];
            car->mt_target.push_back(
                eng::object(lane, {.name = "Waypoint" + std::to_string(i), .pos = {w.x, w.y, 0}}));
        }
        map->c_car.push_back(car);
    }

    // The child's own car waits at the taxi stand, painted as it left the paint shop.
    BuildCarLookView(
        panel,
        {.name = "ChosenCar", .pos = {kTaxiStand.x, kTaxiStand.y - 0.1f, kCarZ - 0.05f}, .scale = 0.22f});

    // Animals walking between their turning points.
    struct Walker {
        const char* picture;
        Vec2 at;
        float left, right, size;
    };
    const Walker walkers[] = {{"duck", {-2.35f, -1.16f}, -2.55f, -2.15f, 0.16f},
                              {"dog", {-2.4f, -0.62f}, -2.75f, -1.95f, 0.2f},
                              {"cat", {3.4f, 0.62f}, 3.1f, 3.8f, 0.18f}};
    for (const Walker& w : walkers) {
        auto* a = eng::object(
            panel, {.name = std::string("Animal_") + w.picture, .pos = {w.at.x, w.at.y, kAnimalZ}});
        eng::sprite(a, {.picture = std::string("map/") + w.picture + ".svg",
                        .size = {w.size, w.size},
                        .pivot = eng::kBottom});
        auto* animal = a->Add<C_MapAnimal>();
        animal->mt_trans = a;
        animal->m_pos = {w.left, w.right};
        map->c_mapAnimal.push_back(animal);
    }

    if (!checkMap(map)) return nullptr;
    root->SetActive(false);
    return map;
}
