// The body shop's faults on every car of the roster: group 0 dents, group 1 cracks, group 2 dirt
// of each car's workshop fault list. Every fault is a child of the car's body, so it bounces
// and scales with the car, and sits on the paint of that model.
#include <map>
#include <string>
#include <vector>

#include "car/car.h"
#include "car/car_controller.h"
#include "levels/levels_scene.h"
#include "levels/shared/sto_problems.h"
#include "platform/builder.h"

namespace {

// Spots in the pixels of the car pictures (200 px to the unit, y down from the roof line,
// the ground at y = 220, the picture's middle column the car's centre).
struct Px {
    float x, y;
};
struct Spots {
    float width;  // picture width in px
    std::vector<Px> dents, cracks, mud;
};

// Per model, chosen on the painted panels clear of the windows and the wheels, and far enough
// apart that no two touch boxes (a dirt patch's box is either of its two sizes) come within 0.05
// of each other or of the mechanic standing below the car's rear on any screen shape.
const std::map<std::string, Spots>& SpotsByModel() {
    static const std::map<std::string, Spots> spots = {
        {"bubble", {360, {{115, 120}, {255, 122}}, {{178, 125}, {182, 165}}, {{54, 152}, {302, 171}}}},
        {"van", {380, {{195, 125}, {315, 125}}, {{100, 122}, {195, 170}}, {{75, 165}, {340, 173}}}},
        {"jeep", {380, {{116, 112}, {265, 112}}, {{190, 120}, {193, 168}}, {{60, 150}, {340, 155}}}},
        {"bus",
         {440, {{115, 122}, {330, 125}}, {{220, 125}, {255, 170}}, {{45, 136}, {405, 175}, {185, 168}}}},
        {"hover", {380, {{108, 108}, {280, 110}}, {{190, 108}, {190, 148}}, {{72, 156}, {324, 158}}}},
        {"plane", {400, {{62, 100}, {300, 120}}, {{210, 108}, {205, 165}}, {{72, 150}, {360, 168}}}},
    };
    return spots;
}

// Spots for a model this file does not know: the middle of a car of average size.
const Spots kFallback{380, {{110, 120}, {280, 120}}, {{190, 118}, {190, 165}}, {{60, 160}, {320, 160}}};

constexpr float kPxPerUnit = 200, kGround = 220;
constexpr float kDepth = -0.008f;  // in front of the paint and decorations, behind the wheels

constexpr eng::Vec2 kDentSize{0.22f, 0.165f}, kCrackSize{0.32f, 0.13f}, kMudSize{0.33f, 0.18f};
const std::vector<eng::Picture> kMudPictures = {"sto/mud_0.svg", "sto/mud_1.svg", "sto/mud_2.svg"};

eng::Vec3 Place(const Spots& s, Px p) {
    return {(p.x - s.width / 2) / kPxPerUnit, (kGround - p.y) / kPxPerUnit, kDepth};
}

// "Car_3_bus" -> "bus".
std::string ModelOf(const eng::SceneObject* carRoot) {
    const std::string& n = carRoot->name;
    size_t cut = n.rfind('_');
    return cut == std::string::npos ? n : n.substr(cut + 1);
}

eng::SceneObject* FaultObject(eng::SceneObject* body, const std::string& name, eng::Vec3 pos) {
    return eng::object(body, {.name = name, .pos = pos, .active = false, .tag = "Problem"});
}

void AddFaults(C_Car* car) {
    if (!car || !car->c_bodyWork || !car->c_carProblem) return;
    eng::SceneObject* body = car->c_bodyWork->mt_trans;
    const std::string model = ModelOf(car->object());
    auto it = SpotsByModel().find(model);
    if (it == SpotsByModel().end())
        eng::LogWarning("body shop: no fault spots for car model '" + model + "'");
    const Spots& s = it != SpotsByModel().end() ? it->second : kFallback;

    int n = 0;
    for (Px p : s.dents) {
        auto* o = FaultObject(body, "Dent_" + std::to_string(n++), Place(s, p));
        auto* dent = o->Add<C_Dent>();
        dent->ms_spriteRenderer = eng::sprite(o, {.picture = "sto/dent.svg", .size = kDentSize});
        eng::box(o, {.size = kDentSize, .tag = "Problem"})->owner = dent;
        car->c_carProblem->f_AddProblem(0, "dents", dent);
    }
    n = 0;
    for (Px p : s.cracks) {
        auto* o = FaultObject(body, "Crack_" + std::to_string(n++), Place(s, p));
        auto* crack = o->Add<C_Crack>();
        crack->mt_trans = o;
        eng::sprite(o, {.picture = "sto/crack.svg", .size = kCrackSize});
        eng::box(o, {.size = kCrackSize, .tag = "Problem"})->owner = crack;
        car->c_carProblem->f_AddProblem(1, "cracks", crack);
    }
    n = 0;
    for (Px p : s.mud) {
        auto* o = FaultObject(body, "Mud_" + std::to_string(n++), Place(s, p));
        auto* mud = o->Add<C_Mud>();
        mud->ms_spriteRenderer = eng::sprite(o, {.picture = kMudPictures[0], .size = kMudSize});
        mud->ms_sprite = kMudPictures;
        mud->mc_collider = eng::box(o, {.size = {0.35f, 0.2f}, .tag = "Problem"});
        mud->mc_collider->owner = mud;
        car->c_carProblem->f_AddProblem(2, "dirt", mud);
    }
}

}  // namespace

void AddBodyShopFaults(C_CarController* cars) {
    if (!cars) return;
    for (const std::string& p : kMudPictures) eng::CheckPicture(p, "body shop dirt");
    for (C_Car* car : cars->c_car) AddFaults(car);
}
