// The fuel station's scene: the forecourt, the pump with its counters, nozzle and hose, and the
// stop position of every car of the roster.
#include "car/car.h"
#include "car/car_controller.h"
#include "frame/depth.h"
#include "levels/garage_road/petrol/petrol.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {
// Where every car stops: its filler at this world x, in front of the pump.
constexpr float kFillerX = -0.45f;
// The car's placement at the station (the roster's f_ActivPetrol).
constexpr float kCarY = -0.5f, kCarScale = 1.3f;
// A filler where most cars have it, for a car without one.
constexpr eng::Vec2 kDefaultFiller{-0.45f, 0.2f};

// The pump: centre of its foot, and the points on it (relative to the foot).
constexpr eng::Vec3 kPump{-0.95f, -0.28f, 3};
constexpr eng::Vec2 kPumpPictureCentre{0.05f, 0.525f};
constexpr eng::Vec2 kLitreScreen{0.06f, 0.73f}, kPriceScreen{0.06f, 0.57f};
constexpr eng::Vec2 kOutlet{0.28f, 0.85f};

// The nozzle picture (0.42 units square): its tip and hose collar, from the grip.
constexpr eng::Vec2 kTip{-0.03f, -0.19f}, kCollar{0.145f, 0.15f};
// The nozzle in its holder, and the offset from the filler to the grip when plugged in
// (the tip turned by the held angle of 45 degrees).
constexpr eng::Vec3 kNozzleRest{kPump.x + 0.444f, 0.19f, -1};
constexpr eng::Vec2 kPlugOffset{-0.113f, 0.156f};

// The filler of a car, in its root's unscaled coordinates.
eng::Vec2 FillerOffset(const C_Car* car) {
    if (!car || !car->mg_petrol || !car->mt_trans) return kDefaultFiller;
    eng::Vec3 root = car->mt_trans->position(), filler = car->mg_petrol->position();
    eng::Vec3 s = car->mt_trans->lossyScale();
    if (s.x == 0 || s.y == 0) return kDefaultFiller;
    return {(filler.x - root.x) / s.x, (filler.y - root.y) / s.y};
}
}  // namespace

A_Level* BuildLevelPetrol(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Petrol"});
    eng::bars(root, eng::Color::hex("#D6CEE2"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Petrol>();

    auto* bg = eng::object(root, {.name = "Forecourt", .pos = {0, 0, layer::kFar}});
    eng::sprite(bg, {.picture = "petrol/background.svg", .size = {5.2f, 2.0f}});

    // The pump and its counters.
    auto* pump = eng::object(root, {.name = "Pump", .pos = kPump});
    auto* pumpPicture = eng::object(pump, {.name = "Body", .pos = {kPumpPictureCentre, 0}});
    eng::sprite(pumpPicture, {.picture = "petrol/pump.svg", .size = {0.7f, 1.1f}});
    const eng::Color display = eng::Color::hex("#ffe066");
    auto* litres = eng::object(pump, {.name = "Litres", .pos = {kLitreScreen, -0.1f}});
    level->mt_oilText = eng::label(litres, {.text = "0", .height = 0.1f, .color = display});
    auto* price = eng::object(pump, {.name = "Price", .pos = {kPriceScreen, -0.1f}});
    level->mt_coinText = eng::label(price, {.text = "0", .height = 0.1f, .color = display});

    // The hose: a resting loop into the holder, and the one that follows the nozzle.
    auto* outlet = eng::object(pump, {.name = "Outlet", .pos = {kOutlet, 0}});
    const eng::Vec2 outletWorld{kPump.x + kOutlet.x, kPump.y + kOutlet.y};
    auto* rest =
        eng::object(root, {.name = "HoseRest", .pos = {outletWorld.x + 0.17f, outletWorld.y - 0.21f, 2}});
    eng::sprite(rest, {.picture = "petrol/hose_rest.svg", .size = {0.4f, 0.48f}});

    // The nozzle.
    auto* gunObj = eng::object(
        root, {.name = "Nozzle", .pos = kNozzleRest, .scale = {0.8f, 0.8f}, .rot = C_GunPetrol::kRestTurn});
    eng::sprite(gunObj, {.picture = "petrol/nozzle.svg", .size = {0.42f, 0.42f}});
    eng::box(gunObj, {.center = {0.02f, 0}, .size = {0.42f, 0.46f}, .tag = "Input", .enabled = false});
    auto* gun = gunObj->Add<C_GunPetrol>();
    gun->Bind();
    gun->m_startPos = kNozzleRest;
    gun->mt_ray = eng::object(gunObj, {.name = "Tip", .pos = {kTip, 0}});
    auto* collar = eng::object(gunObj, {.name = "Collar", .pos = {kCollar, 0}});

    auto* flow = eng::emitter(
        gun->mt_ray, {
                         .picture = "petrol/drop.svg",
                         .emitting = false,
                         .rate = 22,
                         .playOnEnable = false,
                         // A short stream that vanishes into the filler rather than running down the car.
                         .lifetime = 0.16f,
                         .lifetimeJitter = 0.05f,
                         .speed = 0.6f,
                         .direction = -45,
                         .spread = 20,
                         .gravity = 0,
                         .startSize = 0.06f,
                         .endSize = 0.03f,
                         .startColor = {1, 1, 1, 1},
                         .endColor = {1, 1, 1, 0.2f},
                     });
    gun->mp_particle = flow;

    auto* hoseObj = eng::object(root, {.name = "Hose", .pos = {0, 0, -5.5f}, .active = false});
    auto* hose = hoseObj->Add<C_PetrolHose>();
    hose->mt_from = outlet;
    hose->mt_to = collar;
    hose->mg_rest = rest;
    const eng::Color plum = eng::Color::hex("#3b2f4a"), rubber = eng::Color::hex("#5b5f6b");
    constexpr int kHosePieces = 24;
    for (int i = 0; i < kHosePieces; ++i) {
        auto* outline = hoseObj->Add<eng::LineRenderer>();
        outline->width = 0.06f;
        outline->color = plum;
        hose->m_outline.push_back(outline);
    }
    for (int i = 0; i < kHosePieces; ++i) {
        auto* core = hoseObj->Add<eng::LineRenderer>();
        core->width = 0.034f;
        core->color = rubber;
        core->sortingOrder = 1;
        hose->m_core.push_back(core);
    }
    gun->mg_cord = hoseObj;
    level->c_gun = gun;

    // Stop positions: every car's filler ends up at kFillerX, and the nozzle's tip in it.
    C_CarController* cars = FindCarController();
    eng::Vec3 ctrl = cars ? cars->object()->position() : eng::Vec3{};
    size_t count = cars && !cars->c_car.empty() ? cars->c_car.size() : 1;
    for (size_t i = 0; i < count; ++i) {
        eng::Vec2 off = FillerOffset(cars && i < cars->c_car.size() ? cars->c_car[i] : nullptr);
        float carX = kFillerX - ctrl.x - kCarScale * off.x;
        eng::Vec2 filler{kFillerX, ctrl.y + kCarY + kCarScale * off.y};
        level->m_posPetrol.push_back(carX);
        gun->m_posGunWork.push_back(filler + kPlugOffset);
    }

    level->f_Init();
    return level;
}
