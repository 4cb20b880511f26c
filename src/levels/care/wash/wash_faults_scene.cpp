// The wash's dirt on every car of the roster: group 0 of each car's dirt list is the mud on the
// body (splats over the lower panels, found by the sponge and the dryer through flat touch
// shapes), group 3 the mud on each wheel (found by the wheel brush's ray through a box).
// Groups 1 and 2 stay empty.
#include <string>

#include "car/car.h"
#include "car/car_controller.h"
#include "levels/care/wash/wash_tools.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {

constexpr int kBodyMud = 0, kWheelMud = 3;

// Body mud, in fractions of the body's width (x from its middle) and in units above the ground.
struct Splat {
    float x, y;
    int picture;
};
constexpr Splat kSplats[] = {{-0.31f, 0.36f, 0}, {-0.1f, 0.3f, 1}, {0.11f, 0.38f, 2}, {0.31f, 0.31f, 0}};
constexpr eng::Vec2 kSplatSize{0.44f, 0.3f};
constexpr float kBodyDepth = -0.007f;  // above the trim, below the wheels
constexpr float kWheelDepth = -0.002f;

eng::Picture splatPicture(int k) { return "wash/mud_body_" + std::to_string(k) + ".svg"; }

float bodyWidth(const C_Car* car) {
    if (auto* sr = car->c_bodyWork->mt_trans->Get<eng::SpriteRenderer>()) return sr->size.x;
    return 1.9f;
}

void addBodyMud(C_Car* car) {
    eng::SceneObject* body = car->c_bodyWork->mt_trans;
    float w = bodyWidth(car);
    // The hovering car's body rides 0.3 above the ground and is slimmer at its ends.
    const bool fly = dynamic_cast<C_CarFly*>(car) != nullptr;
    float lift = fly ? 0.16f : 0, spread = fly ? 0.85f : 1;
    int n = 0;
    for (const Splat& s : kSplats) {
        auto* o = eng::object(body, {.name = "WashMud_" + std::to_string(n++),
                                     .pos = {s.x * w * spread, s.y + lift, kBodyDepth},
                                     .active = false,
                                     .tag = "Problem"});
        auto* mud = o->Add<C_MudCorpus>();
        mud->ms_spriteRenderer = eng::sprite(o, {.picture = splatPicture(s.picture), .size = kSplatSize});
        auto* shape = o->Add<C_TouchShape>();
        shape->size = kSplatSize;
        car->c_carProblemWash->f_AddProblem(kBodyMud, "body mud", mud);
    }
}

// One wheel's mud: on the turning wheel (it turns with it), or on the body over a hover jet.
void addWheelMud(C_Car* car, eng::SceneObject* holder, eng::Vec3 pos, float size, int n) {
    auto* o = eng::object(
        holder, {.name = "WheelMud_" + std::to_string(n), .pos = pos, .active = false, .tag = "Problem"});
    auto* mud = o->Add<C_MudWheel>();
    mud->ms_spriteRenderer = eng::sprite(o, {.picture = "wash/mud_wheel.svg", .size = {size, size}});
    eng::box(o, {.size = {size * 1.2f, size * 1.2f}, .tag = "Problem"})->owner = mud;
    car->c_carProblemWash->f_AddProblem(kWheelMud, "wheel mud", mud);
}

void addFaults(C_Car* car) {
    if (!car || !car->c_bodyWork || !car->c_carProblemWash) return;
    addBodyMud(car);
    const bool fly = dynamic_cast<C_CarFly*>(car) != nullptr;
    int n = 0;
    for (C_Wheel* wheel : car->c_wheel) {
        eng::SceneObject* w = wheel->mt_trans ? wheel->mt_trans : wheel->object();
        if (fly) {
            eng::SceneObject* body = car->c_bodyWork->mt_trans;
            eng::Vec2 at = body->InverseTransformPoint(w->position().xy());
            addWheelMud(car, body, {at.x, at.y + 0.05f, kBodyDepth}, 0.3f, n++);
        } else {
            auto* sr = w->Get<eng::SpriteRenderer>();
            addWheelMud(car, w, {0, 0, kWheelDepth}, sr ? sr->size.x : 0.36f, n++);
        }
    }
}

}  // namespace

void AddWashFaults(C_CarController* cars) {
    if (!cars) return;
    for (int k = 0; k < 3; ++k) eng::CheckPicture(splatPicture(k), "wash body mud");
    eng::CheckPicture("wash/mud_wheel.svg", "wash wheel mud");
    for (C_Car* car : cars->c_car) addFaults(car);
}
