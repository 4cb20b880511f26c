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
    float scale = 1;  // of every fault, on a body too short for six at their full size
};

// Per model, chosen so that every fault's picture (each of the dirt's pictures) lies on the
// painted panels, clear of the windows and in front of no wheel, and far enough apart that no
// two touch boxes (a dirt patch's box is either of its two sizes) come within 0.05 of each other
// or of the mechanic standing below the car's rear on any screen shape.
const std::map<std::string, Spots>& SpotsByModel() {
    static const std::map<std::string, Spots> spots = {
        {"bubble", {360, {{112, 126}, {224, 118}}, {{168, 126}, {188, 166}}, {{60, 142}, {292, 134}}, 0.85f}},
        {"van", {380, {{190, 122}, {330, 134}}, {{126, 118}, {198, 170}}, {{58, 130}, {270, 126}}}},
        {"jeep", {380, {{126, 118}, {254, 114}}, {{190, 118}, {318, 122}}, {{70, 122}, {210, 166}}}},
        {"bus",
         {440, {{120, 122}, {304, 130}}, {{220, 122}, {256, 170}}, {{60, 142}, {384, 138}, {184, 170}}}},
        {"hover", {380, {{126, 110}, {234, 143}}, {{190, 106}, {154, 150}}, {{70, 142}, {314, 138}}}},
        {"plane", {400, {{64, 94}, {252, 118}}, {{188, 114}, {204, 166}}, {{68, 142}, {332, 134}}}},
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

// A fault's own object, in a holder at its spot that draws it at the model's scale (a crack's
// welding shrinks its own object sideways, so the scale stays on the holder).
eng::SceneObject* FaultObject(eng::SceneObject* body, const std::string& name, eng::Vec3 pos, float scale) {
    auto* spot = eng::object(body, {.name = name + "Spot", .pos = pos, .scale = {scale, scale}});
    return eng::object(spot, {.name = name, .active = false, .tag = "Problem"});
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
        auto* o = FaultObject(body, "Dent_" + std::to_string(n++), Place(s, p), s.scale);
        auto* dent = o->Add<C_Dent>();
        dent->ms_spriteRenderer = eng::sprite(o, {.picture = "sto/dent.svg", .size = kDentSize});
        eng::box(o, {.size = kDentSize, .tag = "Problem"})->owner = dent;
        car->c_carProblem->f_AddProblem(0, "dents", dent);
    }
    n = 0;
    for (Px p : s.cracks) {
        auto* o = FaultObject(body, "Crack_" + std::to_string(n++), Place(s, p), s.scale);
        auto* crack = o->Add<C_Crack>();
        crack->mt_trans = o;
        eng::sprite(o, {.picture = "sto/crack.svg", .size = kCrackSize});
        eng::box(o, {.size = kCrackSize, .tag = "Problem"})->owner = crack;
        car->c_carProblem->f_AddProblem(1, "cracks", crack);
    }
    n = 0;
    for (Px p : s.mud) {
        auto* o = FaultObject(body, "Mud_" + std::to_string(n++), Place(s, p), s.scale);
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
