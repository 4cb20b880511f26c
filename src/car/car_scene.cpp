// The car roster: six models, each drawn in layers (glass, body, paint overlay, trim, wheels
// or jets, shadow) with its seats, taxi-sign and sticker holders, fuel filler, exhaust smoke
// and road detector. The car-local geometry is listed in assets/art/car/README.md.
#include "car/car_scene.h"

#include <string>
#include <vector>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/prefs.h"
#include "platform/builder.h"

namespace {

// Positions are given in the pixels of the car's pictures: 200 px make one world unit, the
// picture's bottom edge (y = 220) is the ground and its middle column is the car's centre.
struct Px {
    float x, y;
};

enum class Kind { Wheels, Fly, Plane };

struct Wheel {
    float x, y, r;
};

struct Model {
    const char* name;  // picture prefix under assets/art/car/
    Kind kind;
    float width;  // picture width in px (the height is always 220)
    eng::Color color;
    int price;
    bool open;
    std::vector<Wheel> wheels{};    // Wheels / Plane: the road wheels; Fly: the near-side jets
    std::vector<Wheel> backJets{};  // Fly only: the far-side jets
    bool offroad = false;
    Px filler{}, exhaust{}, roof{}, steering{};
    std::vector<Px> stickers{};   // the sticker spots, used in turn by the sticker index
    std::vector<Px> seatsRear{};  // passenger seats (two): x of each head, y of the window top
    Px driver{};                  // x of the driver's head, y of the window top
    float seatScale = 0.8f;       // the size of a seated figure: its head must show in the window
    float shadowWidth = 1.5f;     // world units
    Px antenna{-1, -1}, balloon{-1, -1}, propeller{-1, -1};
};

const std::vector<Model>& Roster() {
    static const std::vector<Model> roster = {
        {.name = "bubble",
         .kind = Kind::Wheels,
         .width = 360,
         .color = eng::Color::hex("#ff5a5f"),
         .price = 0,
         .open = true,
         .wheels = {{104, 182, 36}, {262, 182, 36}},
         .filler = {64, 128},
         .exhaust = {34, 190},
         .roof = {170, 58},
         .steering = {242, 94},
         .stickers = {{176, 150}, {80, 152}, {292, 148}},
         .seatsRear = {{124, 72}, {150, 72}},
         .driver = {214, 72},
         .shadowWidth = 1.55f},
        {.name = "van",
         .kind = Kind::Wheels,
         .width = 380,
         .color = eng::Color::hex("#ffd23f"),
         .price = 40,
         .open = false,
         .wheels = {{100, 182, 36}, {290, 182, 36}},
         .filler = {48, 160},
         .exhaust = {26, 192},
         .roof = {160, 36},
         .steering = {284, 94},
         .stickers = {{198, 162}, {96, 164}, {300, 156}},
         .seatsRear = {{98, 52}, {198, 52}},
         .driver = {272, 52},
         .shadowWidth = 1.7f,
         .antenna = {62, 38}},
        {.name = "jeep",
         .kind = Kind::Wheels,
         .width = 380,
         .color = eng::Color::hex("#2ec4b6"),
         .price = 80,
         .open = false,
         .wheels = {{104, 176, 44}, {282, 176, 44}},
         .offroad = true,
         .filler = {64, 128},
         .exhaust = {40, 182},
         .roof = {183, 36},
         .steering = {236, 86},
         .stickers = {{214, 136}, {126, 136}, {306, 130}},
         .seatsRear = {{140, 64}, {160, 64}},
         .driver = {216, 64},
         .seatScale = 0.7f,
         .shadowWidth = 1.7f,
         .balloon = {46, 104}},
        {.name = "bus",
         .kind = Kind::Wheels,
         .width = 440,
         .color = eng::Color::hex("#3a86ff"),
         .price = 120,
         .open = false,
         .wheels = {{100, 186, 34}, {342, 186, 34}},
         .filler = {64, 160},
         .exhaust = {22, 192},
         .roof = {221, 30},
         .steering = {386, 92},
         .stickers = {{258, 166}, {86, 128}, {182, 166}},
         .seatsRear = {{180, 48}, {274, 48}},
         .driver = {364, 48},
         .shadowWidth = 2.0f},
        {.name = "hover",
         .kind = Kind::Fly,
         .width = 380,
         .color = eng::Color::hex("#9b5de5"),
         .price = 200,
         .open = false,
         .wheels = {{102, 174, 0}, {280, 174, 0}},
         .backJets = {{136, 168, 0}, {250, 168, 0}},
         .filler = {56, 134},
         .exhaust = {30, 140},
         .roof = {190, 52},
         .steering = {238, 84},
         .stickers = {{104, 132}, {280, 130}, {190, 142}},
         .seatsRear = {{150, 68}, {168, 68}},
         .driver = {222, 68},
         .seatScale = 0.55f,
         .shadowWidth = 1.5f},
        {.name = "plane",
         .kind = Kind::Plane,
         .width = 400,
         .color = eng::Color::hex("#ff9f1c"),
         .price = 300,
         .open = false,
         .wheels = {{110, 184, 36}, {300, 184, 36}},
         .filler = {66, 128},
         .exhaust = {30, 184},
         .roof = {206, 54},
         .steering = {252, 82},
         .stickers = {{96, 152}, {318, 150}, {98, 120}},
         .seatsRear = {{176, 64}, {192, 64}},
         .driver = {236, 64},
         .seatScale = 0.7f,
         .shadowWidth = 1.7f,
         .propeller = {397, 148}},
    };
    return roster;
}

constexpr float kPxPerUnit = 200;
constexpr float kPicHeight = 220;
// A seated figure (about 0.75 units, feet at its origin) is scaled by the seat so that its
// head shows in the window and its feet stay behind the body.
constexpr float kFigureHeight = 0.75f;
// The idle driver stands 0.17 above its seat (its own offset), but its seated pose carries the
// head about 0.09 lower than a standing figure's.
constexpr float kIdleDriverLift = 0.17f - 0.09f;
constexpr float kPassengerDrop = 0.06f;

// Depths inside a car (world units, larger is farther); the body is at 0.
namespace z {
constexpr float kShadow = 0.2f, kBackJet = 0.15f, kBalloon = 0.12f, kGlass = 0.1f, kSeat = 0.05f,
                kSteering = 0.03f, kSmoke = 0.02f, kAntenna = 0.01f, kPaint = -0.002f, kPaintJob = -0.001f,
                kTrim = -0.004f, kDecor = -0.006f, kWheel = -0.01f;
}

eng::Vec2 world(const Model& m, Px p) {
    return {(p.x - m.width / 2) / kPxPerUnit, (kPicHeight - p.y) / kPxPerUnit};
}

std::string pic(const Model& m, const char* layer) {
    return std::string("car/") + m.name + "_" + layer + ".svg";
}

// A seat whose figure's head top sits just below the window's top edge.
eng::SceneObject* seat(eng::SceneObject* body, const std::string& name, const Model& m, Px head, float lift,
                       float depth) {
    eng::Vec2 top = world(m, head);
    float k = m.seatScale;
    float y = top.y - 0.02f - kFigureHeight * k - lift * k;
    return eng::object(body, {.name = name, .pos = {top.x, y, depth}, .scale = {k, k}});
}

eng::ParticleEmitter* smoke(eng::SceneObject* o) {
    auto* e = eng::emitter(o, {
                                  .picture = "car/smoke.svg",
                                  .emitting = false,
                                  .rate = 14,
                                  .playOnEnable = false,
                                  .lifetime = 0.9f,
                                  .speed = 0.35f,
                                  .speedJitter = 0.3f,
                                  .direction = 160,
                                  .spread = 40,
                                  .gravity = -0.15f,  // puffs drift up
                                  .startSize = 0.09f,
                                  .endSize = 0.26f,
                                  .spin = 60,
                                  .startColor = {0.9f, 0.88f, 0.94f, 1},
                                  .endColor = {0.72f, 0.69f, 0.78f, 0},
                              });
    return e;
}

eng::ParticleEmitter* jetSparks(eng::SceneObject* o) {
    auto* e = eng::emitter(o, {
                                  .picture = "car/spark.svg",
                                  .emitting = false,
                                  .rate = 14,
                                  .playOnEnable = false,
                                  .lifetime = 0.45f,
                                  .speed = 0.5f,
                                  .direction = -90,
                                  .spread = 30,
                                  .startSize = 0.08f,
                                  .endSize = 0.02f,
                                  .palette = {eng::Color::hex("#8fd3ff"), eng::Color::hex("#ffffff"),
                                              eng::Color::hex("#2ec4b6")},
                              });
    return e;
}

// The propeller's spin: the blade pair flips over through edge-on, again and again.
const eng::AnimSet& PropellerSet() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        eng::AnimClip spin;
        spin.length = 0.16f;
        spin.loop = true;
        spin.tracks.push_back({"", eng::AnimProp::ScaleY, {{0, 1}, {0.08f, -1}, {0.16f, 1}}});
        s.clips["Idle"] = spin;
        return s;
    }();
    return set;
}

C_Car* BuildCar(eng::SceneObject* parent, const Model& m, int id) {
    const float W = m.width / kPxPerUnit, Hh = kPicHeight / kPxPerUnit;
    auto* root = eng::object(parent, {.name = std::string("Car_") + std::to_string(id) + "_" + m.name});
    C_Car* car = nullptr;
    C_CarFly* fly = nullptr;
    C_CarPlane* plane = nullptr;
    switch (m.kind) {
        case Kind::Wheels:
            car = root->Add<C_Car>();
            break;
        case Kind::Fly:
            car = fly = root->Add<C_CarFly>();
            break;
        case Kind::Plane:
            car = plane = root->Add<C_CarPlane>();
            break;
    }
    car->mt_trans = root;
    car->c_drawinfo = {.mc_colorCar = m.color, .ms_sprite = pic(m, "paint")};

    auto* shadowObj = eng::object(root, {.name = "Shadow", .pos = {0, 0.01f, z::kShadow}});
    eng::sprite(shadowObj, {.picture = "car/shadow.svg", .size = {m.shadowWidth, 0.14f}});

    // The body and everything that bounces with it.
    auto* body = eng::object(root, {.name = "Body"});
    C_BodyWork* bw = m.kind == Kind::Fly ? body->Add<C_BodyWorkFly>() : body->Add<C_BodyWork>();
    bw->mt_trans = body;
    bw->mt_shadow = shadowObj;
    car->c_bodyWork = bw;

    auto* glass = eng::object(body, {.name = "Glass", .pos = {0, 0, z::kGlass}});
    eng::sprite(glass, {.picture = pic(m, "glass"), .size = {W, Hh}, .pivot = eng::kBottom});
    eng::sprite(body, {.picture = pic(m, "body"), .size = {W, Hh}, .pivot = eng::kBottom, .tint = m.color});
    auto* paint = eng::object(body, {.name = "ColorBody", .pos = {0, 0, z::kPaint}, .active = false});
    eng::sprite(paint, {.picture = pic(m, "paint"), .size = {W, Hh}, .pivot = eng::kBottom, .tint = m.color});
    car->mg_colorBody = paint;
    auto* paintJob = eng::object(paint, {.name = "PaintJob", .pos = {0, 0, z::kPaintJob}});
    car->ms_paintLayer = paintJob->Add<eng::SpriteRenderer>();
    car->ms_paintLayer->size = {W, Hh};
    car->ms_paintLayer->pivot = eng::kBottom;
    car->ms_paintLayer->sortingOrder = 1;
    car->ms_paintLayer->enabled = false;
    car->s_look = {.name = m.name,
                   .size = {W, Hh},
                   .glass = pic(m, "glass"),
                   .body = pic(m, "body"),
                   .paint = pic(m, "paint"),
                   .trim = pic(m, "trim")};
    auto* trim = eng::object(body, {.name = "Trim", .pos = {0, 0, z::kTrim}});
    eng::sprite(trim, {.picture = pic(m, "trim"), .size = {W, Hh}, .pivot = eng::kBottom});

    // Passengers come in different heights; a little lower than the driver keeps tall ones'
    // hair under the roof.
    car->mt_parentCharacter = {seat(body, "Seat_0", m, m.seatsRear[0], kPassengerDrop, z::kSeat + 0.01f),
                               seat(body, "Seat_1", m, m.seatsRear[1], kPassengerDrop, z::kSeat)};
    car->mt_driverSeat = seat(body, "DriverSeat", m, m.driver, kIdleDriverLift, z::kSeat);

    eng::Vec2 st = world(m, m.steering);
    auto* steering =
        eng::object(body, {.name = "DriverRoad", .pos = {st.x, st.y, z::kSteering}, .active = false});
    eng::sprite(steering, {.picture = "car/steering.svg", .size = {0.2f, 0.2f}});
    car->mg_characterRoad = steering;

    eng::Vec2 roof = world(m, m.roof);
    auto* sign =
        eng::object(body, {.name = "TaxiHead", .pos = {roof.x, roof.y - 0.01f, z::kTrim}, .scale = {0, 0}});
    car->mt_taxiHead = sign;
    car->ms_taxiHeadSR = eng::sprite(sign, {.picture = "", .size = {0.44f, 0.22f}, .pivot = eng::kBottom});

    eng::Vec2 st0 = world(m, m.stickers[0]);
    auto* sticker = eng::object(body, {.name = "Nakleyka", .pos = {st0.x, st0.y, z::kDecor}});
    car->ms_nakleyka = eng::sprite(sticker, {.picture = "", .size = {0.26f, 0.26f}});
    // Sticker index i uses spot i modulo the spots, so every index the tuning offers has a place.
    for (int i = 0; i < 12; ++i)
        car->m_posNakleyka.push_back(world(m, m.stickers[size_t(i) % m.stickers.size()]));

    eng::Vec2 fp = world(m, m.filler);
    auto* filler = eng::object(body, {.name = "Petrol", .pos = {fp.x, fp.y, z::kDecor}, .active = false});
    eng::sprite(filler, {.picture = "car/filler.svg", .size = {0.18f, 0.18f}});
    eng::box(filler, {.size = {0.3f, 0.3f}, .tag = "Problem"})->owner = car;
    car->mg_petrol = filler;

    if (m.antenna.x >= 0) {
        eng::Vec2 a = world(m, m.antenna);
        auto* ant = eng::object(body, {.name = "Antenna", .pos = {a.x, a.y, z::kAntenna}});
        eng::sprite(ant, {.picture = "car/antenna.svg", .size = {0.1f, 0.3f}, .pivot = eng::kBottom});
        ant->Add<C_AntenaCar>()->mt_trans = ant;
        car->s_look.extras.push_back({.picture = "car/antenna.svg",
                                      .at = a,
                                      .size = {0.1f, 0.3f},
                                      .pivot = eng::kBottom,
                                      .z = 0.001f});
    }
    if (m.balloon.x >= 0) {
        eng::Vec2 b = world(m, m.balloon);
        auto* bal = eng::object(body, {.name = "Balloon", .pos = {b.x, b.y, z::kBalloon}});
        eng::sprite(bal, {.picture = "car/balloon.svg", .size = {0.2f, 0.4f}, .pivot = eng::kBottom});
        bal->Add<C_BallonCar>()->mt_trans = bal;
        car->s_look.extras.push_back({.picture = "car/balloon.svg",
                                      .at = b,
                                      .size = {0.2f, 0.4f},
                                      .pivot = eng::kBottom,
                                      .z = 0.005f});
    }
    if (plane) {
        eng::Vec2 p = world(m, m.propeller);
        auto* prop = eng::object(body, {.name = "Propeller", .pos = {p.x, p.y, z::kTrim - 0.001f}});
        eng::sprite(prop, {.picture = "car/propeller.svg", .size = {0.08f, 0.42f}});
        auto* spinner = eng::object(body, {.name = "Spinner", .pos = {p.x - 0.02f, p.y, z::kTrim - 0.002f}});
        eng::sprite(spinner, {.picture = "car/spinner.svg", .size = {0.1f, 0.1f}});
        auto* anim = prop->Add<eng::Animator>();
        anim->SetSet(&PropellerSet());
        plane->ma_anim = anim;
        car->s_look.extras.push_back(
            {.picture = "car/propeller.svg", .at = p, .size = {0.08f, 0.42f}, .z = -0.001f});
        car->s_look.extras.push_back(
            {.picture = "car/spinner.svg", .at = {p.x - 0.02f, p.y}, .size = {0.1f, 0.1f}, .z = -0.002f});
    }

    // Wheels, or jets for the hovering car.
    int n = 0;
    for (const Wheel& w : m.wheels) {
        eng::Vec2 c = world(m, {w.x, w.y});
        car->s_look.wheels.push_back(c);
        if (!fly) {
            car->s_look.wheelDiameter = 2 * w.r / kPxPerUnit;
            car->s_look.wheel = m.offroad ? "car/wheel_offroad.svg" : "car/wheel.svg";
        }
        auto* o = eng::object(root, {.name = "Wheel_" + std::to_string(n++), .pos = {c.x, c.y, z::kWheel}});
        if (fly) {
            eng::sprite(o, {.picture = "car/jet_flame.svg", .size = {0.16f, 0.26f}, .pivot = eng::kTop});
            auto* jet = o->Add<C_WheelFly>();
            jet->mt_trans = o;
            jet->mp_particle = jetSparks(o);
            car->c_wheel.push_back(jet);
        } else {
            float d = 2 * w.r / kPxPerUnit;
            eng::sprite(o,
                        {.picture = m.offroad ? "car/wheel_offroad.svg" : "car/wheel.svg", .size = {d, d}});
            auto* wheel = o->Add<C_Wheel>();
            wheel->mt_trans = o;
            car->c_wheel.push_back(wheel);
        }
    }
    if (fly) {
        n = 0;
        for (const Wheel& w : m.backJets) {
            eng::Vec2 c = world(m, {w.x, w.y});
            auto* o =
                eng::object(root, {.name = "BackJet_" + std::to_string(n++), .pos = {c.x, c.y, z::kBackJet}});
            eng::sprite(o, {.picture = "car/jet_flame.svg",
                            .size = {0.12f, 0.2f},
                            .pivot = eng::kTop,
                            .tint = {0.75f, 0.8f, 0.95f, 0.9f}});
            auto* jet = o->Add<C_WheelFly>();
            jet->mt_trans = o;
            jet->mp_particle = jetSparks(o);
            fly->c_backWheel.push_back(jet);
        }
    } else {
        eng::Vec2 e = world(m, m.exhaust);
        auto* o = eng::object(root, {.name = "Smoke", .pos = {e.x, e.y, z::kSmoke}});
        car->mp_smoke.push_back(smoke(o));
    }

    // The road detector: a trigger box over the body, behind the car so that it never stands
    // in front of a touch target.
    auto* detect = eng::object(root, {.name = "Detect", .pos = {0, 0, 0.5f}});
    auto* detectBox = eng::box(
        detect, {.center = {0, 0.35f}, .size = {W - 0.3f, 0.5f}, .tag = "Untagged", .trigger = true});
    car->c_carDetect = detect->Add<C_CarDetect>();
    detectBox->owner = car->c_carDetect;
    auto* crash =
        eng::object(root, {.name = "Crash", .pos = {W / 2 - 0.1f, 0.4f, z::kWheel - 0.01f}, .active = false});
    eng::sprite(crash, {.picture = "car/crash.svg", .size = {0.45f, 0.45f}});
    car->c_carDetect->mg_particle = crash;

    car->c_carProblem = eng::object(root, {.name = "Faults"})->Add<C_CarProblem>();
    car->c_carProblemWash = eng::object(root, {.name = "Dirt"})->Add<C_CarProblem>();
    return car;
}

}  // namespace

C_CarController* BuildCars(eng::SceneObject* root, C_Prefs* prefs) {
    auto* cars = eng::object(root, {.name = "Cars"});
    auto* cc = cars->Add<C_CarController>();
    // On the road the car rides under this parent: local lane heights 0.9 and 0.55 put the
    // wheels on the ground at world y -0.25 (upper lane) and -0.6 (lower lane); local depth -8
    // brings the car to world depth 0.
    cc->mt_parentRoad = eng::object(cars, {.name = "RoadParent", .pos = {0, -1.15f, 8}});
    prefs->s_carInfo.clear();
    const auto& roster = Roster();
    for (int i = 0; i < int(roster.size()); ++i) {
        cc->c_car.push_back(BuildCar(cars, roster[size_t(i)], i));
        prefs->s_carInfo.push_back({roster[size_t(i)].open, roster[size_t(i)].price, i});
    }
    return cc;
}
