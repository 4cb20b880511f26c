// The wash bay's scene: the tiled bay with its gantry, the big brushes, the props that bounce,
// the four tool buttons and the sponge, rinse hose, dryer and wheel brush with the foam and
// drop pools they share.
#include <string>

#include "frame/depth.h"
#include "frame/scenery.h"
#include "levels/care/wash/wash.h"
#include "levels/care/wash/wash_tools.h"
#include "levels/levels_scene.h"
#include "levels/shared/tool_scene.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr int kFoamPool = 48;         // the sponge is done after 41 bubbles; a few more to spare
constexpr float kBubbleSize = 0.24f;  // a dollop of foam; overlapping dollops make a soapy coat
constexpr Vec2 kDropSize{0.1f, 0.133f};
constexpr Vec3 kToolRest{0, -0.74f, -1};
// The tool buttons stand a little lower than in the workshops, below the car's muddy wheels.
constexpr float kButtonRowY = -0.73f;

// A holder that lays its child out by the screen's shape: at `at43` with `scale43` on a 4:3
// screen, at `at21` with `scale21` on a 21:9 one. The bay's pieces are nearer the middle and a
// little smaller on narrow screens, so that they stay whole.
eng::SceneObject* Place(eng::SceneObject* root, const std::string& name, Vec2 at43, Vec2 at21, float z,
                        float scale43 = 0.8f, float scale21 = 1) {
    auto* o = eng::object(root, {.name = name + "Place", .pos = {at21, z}});
    eng::fit(o, {.at43 = at43, .at21 = at21, .scale43 = scale43, .scale21 = scale21});
    return o;
}

C_BGObjects* Prop(eng::SceneObject* parent, const std::string& name, const eng::Picture& pic, Vec2 size) {
    auto* o = eng::object(parent, {.name = name});
    eng::sprite(o, {.picture = pic, .size = size, .pivot = eng::kBottom});
    auto* p = o->Add<C_BGObjects>();
    p->mt_trans = o;
    return p;
}

eng::ParticleEmitter* Spray(eng::SceneObject* o, float rate, float direction, float spread) {
    auto* e = eng::emitter(o, {
                                  .picture = "wash/spray.svg",
                                  .emitting = false,
                                  .rate = rate,
                                  .playOnEnable = false,
                                  .lifetime = 0.5f,
                                  .speed = 1.1f,
                                  .speedJitter = 0.5f,
                                  .direction = direction,
                                  .spread = spread,
                                  .gravity = 3,
                                  .startSize = 0.07f,
                                  .endSize = 0.03f,
                                  .startColor = {1, 1, 1, 0.95f},
                                  .endColor = {1, 1, 1, 0},
                                  .sortingOrder = 5,
                              });
    return e;
}

// The spinning looks: the top roller turns round, the side brushes' bristles flutter.
const eng::AnimSet& RollerSpin() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        eng::AnimClip spin;
        spin.length = 0.6f;
        spin.tracks = {{"", eng::AnimProp::Rotation, {{0, 0}, {0.6f, -360}}}};
        s.clips["Idle"] = spin;
        return s;
    }();
    return set;
}

const eng::AnimSet& BristleFlutter() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        eng::AnimClip flutter;
        flutter.length = 0.24f;
        flutter.tracks = {
            {"", eng::AnimProp::ScaleX, {{0, 1}, {0.06f, 0.88f}, {0.12f, 1}, {0.18f, 1.08f}, {0.24f, 1}}},
            {"", eng::AnimProp::PosX, {{0, 0}, {0.06f, 0.02f}, {0.12f, 0}, {0.18f, -0.02f}, {0.24f, 0}}}};
        s.clips["Idle"] = flutter;
        return s;
    }();
    return set;
}

// The hose's jet and the dryer's air stream flicker while they run.
const eng::AnimSet& Flicker() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        eng::AnimClip clip;
        clip.length = 0.2f;
        clip.tracks = {{"", eng::AnimProp::ScaleY, {{0, 1}, {0.1f, 1.12f}, {0.2f, 1}}},
                       {"", eng::AnimProp::ScaleX, {{0, 1}, {0.1f, 0.92f}, {0.2f, 1}}}};
        s.clips["Idle"] = clip;
        return s;
    }();
    return set;
}

// A brush in its place: it rests at the place's origin and sweeps `sweep` along its x.
C_BrushWash* Brush(eng::SceneObject* place, const std::string& name, float sweep, bool roller) {
    auto* o = eng::object(place, {.name = name});
    const Vec2 muve{0, sweep};
    auto* brush = o->Add<C_BrushWash>();
    brush->mt_trans = o;
    brush->m_muve = muve;
    if (roller) {
        auto* arm = eng::object(o, {.name = "Arm", .pos = {0, 0, 0.05f}});
        eng::sprite(arm, {.picture = "wash/roller_arm.svg", .size = {0.2f, 0.5f}, .pivot = eng::kBottom});
        auto* spin = eng::object(o, {.name = "Roller"});
        eng::sprite(spin, {.picture = "wash/roller.svg", .size = {0.66f, 0.66f}});
        brush->ma_anim = spin->Add<eng::Animator>();
        brush->ma_anim->SetSet(&RollerSpin());
        auto* hub = eng::object(o, {.name = "Hub", .pos = {0, 0, -0.01f}});
        eng::sprite(hub, {.picture = "wash/roller_hub.svg", .size = {0.16f, 0.16f}});
        auto* sprayObj = eng::object(o, {.name = "Spray", .pos = {0, -0.3f, -0.02f}});
        brush->mp_particle = Spray(sprayObj, 40, 270, 120);
    } else {
        auto* pole = eng::object(o, {.name = "Pole", .pos = {0, 0, 0.05f}});
        eng::sprite(pole, {.picture = "wash/side_pole.svg", .size = {0.4f, 1.15f}, .pivot = eng::kBottom});
        auto* bristles = eng::object(o, {.name = "Bristles"});
        eng::sprite(bristles,
                    {.picture = "wash/side_brush.svg", .size = {0.35f, 1.0f}, .pivot = eng::kBottom});
        brush->ma_anim = bristles->Add<eng::Animator>();
        brush->ma_anim->SetSet(&BristleFlutter());
        auto* sprayObj = eng::object(o, {.name = "Spray", .pos = {0, 0.5f, -0.02f}});
        brush->mp_particle = Spray(sprayObj, 30, 90, 200);
    }
    return brush;
}

C_MochalkaWash* Sponge(eng::SceneObject* root, eng::SceneObject* idle) {
    auto* s = workshop::Tool<C_MochalkaWash>(root, "Sponge", kToolRest, {0, 0}, {0.5f, 0.42f}, {0, 0});
    auto* pic = eng::object(s->object(), {.name = "Picture"});
    eng::sprite(pic, {.picture = "wash/sponge.svg", .size = {0.44f, 0.32f}});
    s->mt_startParent = idle;
    return s;
}

C_Smuvach* Hose(eng::SceneObject* root) {
    // The grip is the tool's origin; the nozzle points up and the jet lands above it.
    // Its box is as wide as the picture, so that it keeps clear of the mud on the wheels beside it.
    auto* h = workshop::Tool<C_Smuvach>(root, "Hose", kToolRest, {0, 0.05f}, {0.24f, 0.5f}, {0, 0.55f});
    auto* pic = eng::object(h->object(), {.name = "Picture"});
    eng::sprite(pic, {.picture = "wash/hose.svg", .size = {0.3f, 0.5f}, .pivot = {0.5f, 0.3f}});
    // The jet runs from the nozzle to the working point and splashes there, against the car.
    h->mg_water = eng::object(h->object(), {.name = "Water", .pos = {0, 0.3f, 0.01f}, .active = false});
    eng::sprite(h->mg_water, {.picture = "wash/water.svg", .size = {0.27f, 0.36f}, .pivot = eng::kBottom});
    h->mg_water->Add<eng::Animator>()->SetSet(&Flicker());
    auto* drip = Spray(eng::object(h->mg_water, {.name = "Splash", .pos = {0, 0.25f, -0.01f}}), 45, 90, 150);
    drip->emitting = true;
    return h;
}

C_Syshulka* Dryer(eng::SceneObject* root) {
    auto* d = workshop::Tool<C_Syshulka>(root, "Dryer", kToolRest, {0, 0.05f}, {0.24f, 0.5f}, {0, 0.52f});
    auto* pic = eng::object(d->object(), {.name = "Picture"});
    eng::sprite(pic, {.picture = "wash/dryer.svg", .size = {0.36f, 0.5f}, .pivot = {0.5f, 0.3f}});
    d->mg_air = eng::object(d->object(), {.name = "Air", .pos = {0, 0.33f, 0.01f}, .active = false});
    eng::sprite(d->mg_air, {.picture = "wash/air.svg", .size = {0.34f, 0.3f}, .pivot = eng::kBottom});
    d->mg_air->Add<eng::Animator>()->SetSet(&Flicker());
    return d;
}

C_SchetkaWash* WheelBrush(eng::SceneObject* root) {
    auto* b =
        workshop::Tool<C_SchetkaWash>(root, "WheelBrush", kToolRest, {0, 0.05f}, {0.36f, 0.55f}, {0, 0.3f});
    auto* handle = eng::object(b->object(), {.name = "Handle", .pos = {0, 0, 0.01f}});
    eng::sprite(handle,
                {.picture = "wash/wheel_brush_handle.svg", .size = {0.14f, 0.36f}, .pivot = {0.5f, 0.4f}});
    b->mt_shetka = eng::object(b->object(), {.name = "Head"});
    auto* head = eng::object(b->mt_shetka, {.name = "Picture", .pos = {0, 0.27f, 0}});
    eng::sprite(head, {.picture = "wash/wheel_brush_head.svg", .size = {0.34f, 0.22f}});
    b->mp_particle = Spray(eng::object(b->mt_ray, {.name = "Spray", .pos = {0, 0, -0.05f}}), 35, 90, 200);
    return b;
}

}  // namespace

A_Level* BuildLevelWash(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Wash"});
    eng::bars(root, eng::Color::hex("#8593A8"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Wash>();

    auto* bay = eng::object(root, {.name = "Bay", .pos = {0, 0, layer::kFar}});
    eng::sprite(bay, {.picture = "wash/bg.svg", .size = {5.2f, 2.0f}});

    // The big brushes: two side brushes and the top roller, all in front of the car so the
    // child sees them scrub it.
    // The side brushes stand on the floor beside the car and sweep across it; the top roller
    // hangs from the gantry over the roof.
    level->c_brush = {
        Brush(Place(root, "SideBrushLeft", {-1.12f, -0.5f}, {-1.52f, -0.5f}, -0.2f), "SideBrushLeft", 2.07f,
              false),
        Brush(Place(root, "SideBrushRight", {1.12f, -0.5f}, {1.52f, -0.5f}, -0.25f), "SideBrushRight", -2.07f,
              false),
        // Whole below the top edge, and above the duck on its shelf.
        Brush(Place(root, "TopRoller", {-1.0f, 0.7f}, {-1.1f, 0.69f}, -0.3f, 0.75f, 0.85f), "TopRoller", 2.4f,
              true),
    };

    level->c_bg_obj = {
        Prop(Place(root, "Bucket", {-1.19f, -0.95f}, {-1.52f, -0.95f}, -0.5f, 0.7f), "Bucket",
             "wash/bucket.svg", {0.36f, 0.36f}),
        Prop(Place(root, "Bottles", {1.1f, 0.22f}, {1.3f, 0.22f}, 6), "Bottles", "wash/bottles.svg",
             {0.5f, 0.34f}),
        Prop(Place(root, "Duck", {-0.88f, 0.22f}, {-1.2f, 0.22f}, 6, 1), "Duck", "wash/duck.svg",
             {0.22f, 0.2f}),
    };

    // Foam bubbles wait under FoamIdle and go to FoamRinsed once washed off; drops stay in Drops.
    auto* idle = eng::object(root, {.name = "FoamIdle", .pos = {0, 0, -0.4f}});
    auto* rinsed = eng::object(root, {.name = "FoamRinsed", .pos = {0, 0, -0.4f}});
    auto* drops = eng::object(root, {.name = "Drops", .pos = {0, 0, -0.4f}});
    std::vector<C_Bubble*> bubbles;
    std::vector<C_Kaply*> kaply;
    for (int i = 0; i < kFoamPool; ++i) {
        auto* b = eng::object(idle, {.name = "Bubble_" + std::to_string(i),
                                     .pos = {0, 0, -0.002f},
                                     .active = false,
                                     .tag = "TrashBag"});
        eng::sprite(b, {.picture = "wash/bubble.svg", .size = {kBubbleSize, kBubbleSize}, .order = 2});
        b->Add<C_TouchShape>()->size = {kBubbleSize * 1.3f, kBubbleSize * 1.3f};
        auto* bubble = b->Add<C_Bubble>();
        bubble->mt_trans = b;
        bubbles.push_back(bubble);

        auto* d = eng::object(drops, {.name = "Drop_" + std::to_string(i), .active = false});
        auto* drop = d->Add<C_Kaply>();
        drop->ms_spriteRenderer = eng::sprite(d, {.picture = "wash/drop.svg", .size = kDropSize, .order = 3});
        kaply.push_back(drop);
    }

    // Tool buttons and tools; index 0 sponge, 1 hose, 2 dryer, 3 wheel brush.
    const float y = kButtonRowY, gap = workshop::kButtonGap, z = workshop::kButtonDepth;
    level->c_buttonInstruments = {
        workshop::ToolButton(root, "ButtonSponge", E_Instrument::instrument_0, {-1.5f * gap, y, z},
                             "sto/button_orange.svg", "wash/icon_sponge.svg"),
        workshop::ToolButton(root, "ButtonHose", E_Instrument::instrument_1, {-0.5f * gap, y, z},
                             "sto/button_blue.svg", "wash/icon_hose.svg"),
        workshop::ToolButton(root, "ButtonDryer", E_Instrument::instrument_2, {0.5f * gap, y, z},
                             "sto/button_pink.svg", "wash/icon_dryer.svg"),
        workshop::ToolButton(root, "ButtonWheelBrush", E_Instrument::instrument_3, {1.5f * gap, y, z},
                             "sto/button_teal.svg", "wash/icon_wheel_brush.svg"),
    };
    auto* sponge = Sponge(root, idle);
    sponge->c_bubble = bubbles;
    auto* hose = Hose(root);
    hose->c_bubble = bubbles;
    hose->mt_bubbleParent = rinsed;
    hose->c_kaply = kaply;
    auto* dryer = Dryer(root);
    dryer->c_kaply = kaply;
    level->a_instrument = {sponge, hose, dryer, WheelBrush(root)};

    level->f_Init();
    return level;
}
