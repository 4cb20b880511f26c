// The wheel change's scene: the roadside, the car with its flat front wheel and three bolts, the
// jack with its arm, saddle, screw and pump handle, the wrench, the bolt carrier and the markers.
#include <cmath>

#include "car/car_look.h"
#include "frame/curve.h"
#include "frame/depth.h"
#include "frame/target_lamp.h"
#include "levels/care/wheel_change/wheel_change.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr float kGround = -0.58f;                   // world height of the road under the wheels
constexpr Vec3 kCarSpot{-0.2f, kGround, 1};         // the car picture's bottom centre
constexpr float kCarMaxWidth = 2.1f;                // the widest car body, at its largest
constexpr Vec3 kWheelMount{-0.575f, 0.25f, -0.1f};  // front wheel centre in the car
constexpr float kWheelSize = 0.5f;
constexpr float kLift = 0.16f;  // how far the jack raises the car
constexpr float kBoltRadius = 0.115f;
// The jack's origin is on the ground under its saddle; the saddle meets the sill in front of the
// wheel arch.
constexpr Vec3 kJackPlace{-0.435f, kGround, 0.5f};
constexpr Vec3 kJackRest{0.15f, -0.84f, -1};
constexpr Vec3 kWrenchRest{0.35f, -0.78f, -1};
constexpr Vec3 kCarrierRest{0.55f, -0.76f, -1};

eng::SceneObject* Part(eng::SceneObject* parent, const std::string& name, Vec3 pos, const eng::Picture& pic,
                       Vec2 size, Vec2 pivot, int order) {
    auto* o = eng::object(parent, {.name = name, .pos = pos});
    eng::sprite(o, {.picture = pic, .size = size, .pivot = pivot, .order = order});
    return o;
}

C_TargetLamp* Lamp(eng::SceneObject* parent, const std::string& name, Vec3 pos, const eng::Picture& pic,
                   Vec2 size, Vec2 boxCenter, Vec2 boxSize) {
    auto* o = eng::object(parent, {.name = name, .pos = pos, .active = false, .tag = "Problem"});
    auto* lamp = o->Add<C_TargetLamp>();
    lamp->ms_spriteRenderer = eng::sprite(o, {.picture = pic, .size = size, .tint = {1, 1, 1, 0}});
    eng::box(o, {.center = boxCenter, .size = boxSize, .tag = "Problem"})->owner = lamp;
    return lamp;
}

// Handle swing over the lift: three full strokes, each past the 19 degree turning points.
eng::Curve HandleCurve() {
    eng::Curve c;
    for (int k = 0; k <= 6; ++k) c.AddKey(k / 6.0f, k % 2 == 0 ? -28.0f : 28.0f);
    return c;
}

C_Domkrat* Jack(eng::SceneObject* root, C_CarWheelChange* car) {
    auto* o = eng::object(root, {.name = "Jack", .pos = kJackRest, .active = false});
    eng::box(o, {.center = {0.28f, 0.25f}, .size = {1, 0.7f}, .tag = "Player", .enabled = false});
    auto* jack = o->Add<C_Domkrat>();
    jack->Bind();
    jack->m_startPos = kJackRest;
    jack->c_car = car;
    jack->mt_ray = eng::object(o, {.name = "Ray", .pos = {0.05f, 0.2f, 0}});

    Part(o, "Base", {0.3f, 0, 0}, "wheel_change/jack_base.svg", {1.0f, 0.2f}, {0.5f, 0.1f}, 1);
    auto* arm =
        Part(o, "Arm", {0.55f, 0.1f, -0.02f}, "wheel_change/jack_arm.svg", {0.62f, 0.12f}, {0.887f, 0.5f}, 3);
    auto* saddle = Part(arm, "Saddle", {-0.5f, 0, -0.01f}, "wheel_change/jack_saddle.svg", {0.18f, 0.1f},
                        {0.5f, 0.3f}, 4);
    auto* ramTop = Part(arm, "RamTop", {-0.25f, -0.03f, -0.005f}, "wheel_change/joint.svg", {0.06f, 0.06f},
                        eng::kCenter, 5);
    auto* ramBase = Part(o, "RamBase", {0.3f, 0.03f, -0.005f}, "wheel_change/jack_ram.svg", {0.12f, 0.12f},
                         {0.5f, 0.35f}, 2);
    auto* handleMount = eng::object(o, {.name = "HandleMount", .pos = {0.68f, 0.1f, -0.03f}, .rot = 30});
    auto* handle = Part(handleMount, "Handle", {0, 0, 0}, "wheel_change/jack_handle.svg", {0.5f, 0.09f},
                        {0.06f, 0.5f}, 5);
    jack->mt_domkrat = {ramTop, arm, ramBase, handle, saddle};
    jack->ac_rotate = {C_Curve::f_GetCurve(0, 0), C_Curve::f_GetCurve(-12, -32), C_Curve::f_GetCurve(0, 0),
                       HandleCurve(), C_Curve::f_GetCurve(12, 32)};

    auto* screw = eng::object(o, {.name = "Screw", .pos = {0, 0, -0.01f}});
    jack->ml_line = screw->Add<eng::LineRenderer>();
    jack->ml_line->width = 0.035f;
    jack->ml_line->color = eng::Color::hex("#d9d4e6");
    jack->ml_line->sortingOrder = 2;

    jack->mt_targteMuve = eng::object(o, {.name = "PumpPoint", .pos = {0.85f, 0.25f, 0}});
    jack->mt_arrow = eng::object(o, {.name = "Arrow", .pos = {1.22f, 0.3f, -0.05f}, .active = false});
    eng::sprite(jack->mt_arrow,
                {.picture = "wheel_change/arrow_updown.svg", .size = {0.2f, 0.4f}, .order = 6});

    jack->c_target = Lamp(root, "JackTarget", kJackPlace, "wheel_change/jack_ghost.svg", {1.0f, 0.4f},
                          {0.06f, 0.2f}, {0.6f, 0.5f});
    // The marker picture is the jack's outline, drawn around the jack's origin.
    jack->c_target->ms_spriteRenderer->pivot = {0.2f, 0.1f};
    return jack;
}

C_BoltWheel* Bolt(eng::SceneObject* wheel, int i) {
    const float a = (90.0f + 120.0f * i) * eng::kPi / 180.0f;
    const Vec3 at{kBoltRadius * std::cos(a), kBoltRadius * std::sin(a), -0.01f};
    auto* o = eng::object(wheel, {.name = "Bolt_" + std::to_string(i), .pos = at, .tag = "Problem"});
    auto* bolt = o->Add<C_BoltWheel>();
    bolt->mt_trans = o;
    bolt->ms_spriteRenderer =
        eng::sprite(o, {.picture = "wheel_change/bolt_tight.svg", .size = {0.1f, 0.1f}, .order = 2});
    bolt->ms_sprite = {"wheel_change/bolt_tight.svg", "wheel_change/bolt_loose.svg",
                       "wheel_change/bolt_new.svg"};
    for (const auto& p : bolt->ms_sprite) eng::CheckPicture(p, o->name);
    // As large as the spacing of the bolts allows (about 0.2 apart): small fingers miss small targets.
    bolt->mc_collider = eng::box(o, {.size = {0.19f, 0.19f}, .tag = "Problem", .enabled = false});
    bolt->mc_collider->owner = bolt;
    bolt->m_startPos = at;
    return bolt;
}

}  // namespace

A_Level* BuildLevelWheelChange(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "WheelChange"});
    eng::bars(root, eng::Color::hex("#4D515C"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_WheelChange>();

    auto* bg = eng::object(root, {.name = "Roadside", .pos = {0, 0, layer::kFar}});
    eng::sprite(bg, {.picture = "wheel_change/bg.svg", .size = {5.2f, 2.0f}});
    auto* sign = eng::object(root, {.name = "WarningSign", .pos = {1.5f, kGround - 0.02f, 3}});
    eng::sprite(sign, {.picture = "wheel_change/warning.svg", .size = {0.36f, 0.4f}, .pivot = eng::kBottom});
    auto* cone = eng::object(root, {.name = "Cone", .pos = {-1.45f, kGround - 0.04f, 3}});
    eng::sprite(cone, {.picture = "wheel_change/cone.svg", .size = {0.22f, 0.3f}, .pivot = eng::kBottom});

    // The car that the jack lifts: the chosen car's body, facing left, fitted so that its front
    // wheel is the level's flat wheel; the rear wheel goes under its rear arch as the level opens.
    auto* spot = eng::object(root, {.name = "CarSpot", .pos = kCarSpot});
    auto* carObj = eng::object(spot, {.name = "Car"});
    auto* car = carObj->Add<C_CarWheelChange>();
    car->mt_car = carObj;
    car->c_look = BuildCarLookView(carObj, {.name = "Body", .ownWheels = false, .flip = true});
    car->c_look->m_fitWheel = true;
    car->c_look->m_wheelAnchor = kWheelMount.xy();
    car->c_look->m_wheelSize = kWheelSize;
    car->c_look->m_maxWidth = kCarMaxWidth;
    car->ms_paint = car->c_look->ms_paint;
    car->mt_rearWheel =
        eng::object(carObj, {.name = "RearWheel", .pos = {0.6f, kWheelMount.y, kWheelMount.z}});
    eng::sprite(car->mt_rearWheel,
                {.picture = "car/wheel.svg", .size = {kWheelSize, kWheelSize}, .order = 1});
    car->f_Paint();
    car->ac_muve = C_Curve::f_GetCurve(0, kLift);
    auto* shadow = eng::object(spot, {.name = "Shadow", .pos = {0, 0, 0.05f}});
    eng::sprite(shadow, {.picture = "wheel_change/shadow.svg", .size = {2.2f, 0.16f}});

    // The front wheel with its three bolts and, behind it, the marker of its mount.
    auto* wheelObj = eng::object(carObj, {.name = "Wheel", .pos = kWheelMount});
    auto* wheel = wheelObj->Add<C_WheelChange>();
    wheel->ms_spriteRenderer = eng::sprite(
        wheelObj, {.picture = "wheel_change/wheel_flat.svg", .size = {kWheelSize, kWheelSize}, .order = 1});
    wheel->ms_sprite = {"wheel_change/wheel_flat.svg", "wheel_change/wheel_good.svg"};
    eng::CheckPicture(wheel->ms_sprite[1], "Wheel");
    eng::box(wheelObj, {.size = {0.55f, 0.55f}, .tag = "Input", .enabled = false});
    wheel->Bind();
    wheel->m_startPos = kWheelMount;
    wheel->c_target = Lamp(carObj, "WheelTarget", {kWheelMount.x, kWheelMount.y, -0.05f},
                           "wheel_change/wheel_ghost.svg", {0.56f, 0.56f}, {0, 0}, {0.6f, 0.6f});

    std::vector<C_BoltWheel*> bolts;
    bolts.reserve(3);
    for (int i = 0; i < 3; ++i) bolts.push_back(Bolt(wheelObj, i));

    // The wrench: its socket is the origin, the bar reaches right to where the finger holds it.
    auto* keyObj = eng::object(root, {.name = "Wrench", .pos = kWrenchRest, .active = false});
    eng::sprite(
        keyObj,
        {.picture = "wheel_change/wrench.svg", .size = {0.8f, 0.24f}, .pivot = {0.1f, 0.5f}, .order = 3});
    eng::box(keyObj, {.center = {0.32f, 0}, .size = {0.8f, 0.34f}, .tag = "Player", .enabled = false});
    auto* key = keyObj->Add<C_KeyWheel>();
    key->Bind();
    key->m_startPos = kWrenchRest;
    key->mt_ray = eng::object(keyObj, {.name = "Ray"});
    key->ac_rotate = C_Curve::f_GetCurve(0, 720);
    key->c_boltWheel = bolts;

    // The bolt carrier: a magnet on a stick holding the new bolt at its origin.
    auto* carrierObj = eng::object(root, {.name = "BoltCarrier", .pos = kCarrierRest, .active = false});
    eng::sprite(
        carrierObj,
        {.picture = "wheel_change/carrier.svg", .size = {0.3f, 0.5f}, .pivot = {0.5f, 0.84f}, .order = 3});
    eng::box(carrierObj, {.center = {0, -0.15f}, .size = {0.36f, 0.56f}, .tag = "Player", .enabled = false});
    auto* carrier = carrierObj->Add<C_BoltMuve>();
    carrier->Bind();
    carrier->m_startPos = kCarrierRest;
    carrier->mt_ray = eng::object(carrierObj, {.name = "Ray"});
    carrier->c_key = key;
    key->c_boltMuve = carrier;

    level->c_domkrat = Jack(root, car);
    level->c_key = key;
    level->c_wheel = wheel;
    level->f_Init();
    return level;
}
