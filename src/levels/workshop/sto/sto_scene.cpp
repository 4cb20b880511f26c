// The body shop's scene: the workshop with its crane rail and windows, the drifting hook, the
// props and the mechanic, the three tool buttons and the hammer, welding torch and rag.
#include "frame/depth.h"
#include "frame/scenery.h"
#include "levels/levels_scene.h"
#include "levels/shared/character.h"
#include "levels/shared/tool_scene.h"
#include "levels/workshop/sto/crane.h"
#include "levels/workshop/sto/sto.h"
#include "levels/workshop/sto/sto_tools.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// The hook's box: local x and y from 1 to 2 under this parent put the top of the pulley block
// between x -0.8 and 0.8 and y 0.6 and 1.1, behind the car.
constexpr Vec3 kCranePos{-2.4f, 0.1f, 5};
constexpr Vec2 kCraneScale{1.6f, 0.5f};
constexpr Vec2 kHookSize{0.3f, 1.2f};  // drawn size in the world

C_BGObjects* Prop(eng::SceneObject* parent, const std::string& name, const eng::Picture& pic, Vec3 pos,
                  Vec2 size) {
    auto* o = eng::object(parent, {.name = name, .pos = pos});
    eng::sprite(o, {.picture = pic, .size = size, .pivot = eng::kBottom});
    auto* p = o->Add<C_BGObjects>();
    p->mt_trans = o;
    return p;
}

C_Hammer* Hammer(eng::SceneObject* root) {
    // The grip is the tool's origin; the flat face of the head is up and to the right of it.
    auto* h = workshop::Tool<C_Hammer>(root, "Hammer", {0, -0.92f, -1}, {0.02f, 0.3f}, {0.5f, 0.62f},
                                       {0.24f, 0.42f});
    h->mt_hamer = eng::object(h->object(), {.name = "Head"});
    eng::sprite(h->mt_hamer, {.picture = "sto/hammer.svg", .size = {0.55f, 0.6f}, .pivot = {0.5f, 0.104f}});
    auto* blow = eng::object(h->mt_ray, {.name = "Blow", .pos = {0.02f, 0, -0.1f}, .active = false});
    eng::sprite(blow, {.picture = "sto/pow.svg", .size = {0.2f, 0.2f}, .order = 3});
    eng::emitter(blow, {
                           .picture = "sto/spark.svg",
                           .emitting = false,
                           .burst = 7,
                           .playOnEnable = true,
                           .duration = 0.3f,
                           .lifetime = 0.35f,
                           .speed = 0.9f,
                           .direction = 60,
                           .spread = 160,
                           .gravity = 2,
                           .startSize = 0.07f,
                           .endSize = 0.02f,
                           .sortingOrder = 4,
                       });
    h->mg_particle = blow;
    return h;
}

C_Svarka* Torch(eng::SceneObject* root) {
    // The grip is the tool's origin; the copper tip is to its left.
    auto* s = workshop::Tool<C_Svarka>(root, "Torch", {0.3f, -0.8f, -1}, {-0.12f, 0.06f}, {0.62f, 0.5f},
                                       {-0.41f, 0});
    auto* pic = eng::object(s->object(), {.name = "Picture"});
    eng::sprite(pic, {.picture = "sto/torch.svg", .size = {0.58f, 0.532f}, .pivot = {0.783f, 0.25f}});

    auto* glowObj = eng::object(s->mt_ray, {.name = "Glow", .pos = {0, 0, -0.05f}});
    auto* glow = eng::emitter(glowObj, {
                                           .picture = "sto/glow.svg",
                                           .emitting = false,
                                           .rate = 30,
                                           .playOnEnable = false,
                                           .lifetime = 0.22f,
                                           .speed = 0.05f,
                                           .startSize = 0.22f,
                                           .endSize = 0.34f,
                                           .startColor = {1, 1, 1, 0.9f},
                                           .endColor = {1, 0.8f, 0.5f, 0},
                                           .sortingOrder = 2,
                                       });
    s->mp_particleLight = glow;

    auto* sparkObj = eng::object(s->mt_ray, {.name = "Sparks", .pos = {0, 0, -0.06f}});
    auto* sparks = eng::emitter(
        sparkObj,
        {
            .picture = "sto/spark.svg",
            .emitting = false,
            .rate = 40,
            .playOnEnable = false,
            .lifetime = 0.45f,
            .speed = 1.0f,
            .speedJitter = 0.5f,
            .direction = 90,
            .spread = 150,
            .gravity = 3.5f,
            .startSize = 0.06f,
            .endSize = 0.015f,
            .spin = 180,
            .palette = {eng::Color::hex("#ffd23f"), eng::Color::hex("#ffffff"), eng::Color::hex("#ff9f1c")},
            .sortingOrder = 3,
        });
    s->mp_particleStar = sparks;
    return s;
}

C_Trapka* Rag(eng::SceneObject* root) {
    auto* t = workshop::Tool<C_Trapka>(root, "Rag", {-0.3f, -0.8f, -1}, {0, 0}, {0.45f, 0.4f}, {0, -0.03f});
    auto* pic = eng::object(t->object(), {.name = "Picture"});
    eng::sprite(pic, {.picture = "sto/rag.svg", .size = {0.42f, 0.378f}});
    return t;
}

}  // namespace

A_Level* BuildLevelSTO(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "STO"});
    eng::bars(root, eng::Color::hex("#A69DBB"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_STO>();

    auto* bg = eng::object(root, {.name = "Workshop", .pos = {0, 0, layer::kFar}});
    eng::sprite(bg, {.picture = "sto/bg.svg", .size = {5.2f, 2.0f}});

    // The crane hook drifting above the car.
    auto* crane = eng::object(root, {.name = "Crane", .pos = kCranePos, .scale = kCraneScale});
    auto* hook = eng::object(crane, {.name = "Hook", .pos = {1.5f, 2, -0.1f}});
    eng::sprite(hook, {.picture = "sto/crane_hook.svg",
                       .size = {kHookSize.x / kCraneScale.x, kHookSize.y / kCraneScale.y},
                       .pivot = {0.5f, 0.3375f}});
    auto* craneSto = crane->Add<C_CraneSto>();
    craneSto->mt_trans = hook;
    level->c_crane = craneSto;

    // Props that bounce when a tool button is pressed.
    level->c_bg_obj = {
        Prop(root, "Barrel", "sto/barrel.svg", {-1.78f, -0.36f, 4}, {0.35f, 0.5f}),
        Prop(root, "Tyres", "sto/tyres.svg", {1.58f, -0.42f, 3}, {0.45f, 0.55f}),
        Prop(root, "Toolbox", "sto/toolbox.svg", {1.12f, -0.96f, -0.5f}, {0.45f, 0.34f}),
        Prop(root, "Cone", "sto/cone.svg", {-1.55f, -0.97f, -0.5f}, {0.22f, 0.29f}),
    };

    // The mechanic, standing by in front of the car's rear wheel; a little smaller on a 4:3 screen,
    // where he stands nearer the car.
    auto* spot = eng::object(root, {.name = "MechanicSpot", .pos = {-1.25f, -0.99f, -0.3f}});
    eng::fit(spot, {.at43 = {-1.15f, -0.95f}, .at21 = {-1.3f, -0.93f}, .scale43 = 0.7f, .scale21 = 0.9f});
    auto* figure = BuildFigure(spot, "Mechanic", MechanicLook(), {0, 0, 0});
    auto* mechanic = figure->Add<C_CharacterStart>();
    WireFigure(mechanic);
    mechanic->m_startPos = {0, 0, 0};
    mechanic->mt_startParent = spot;
    level->c_character = mechanic;

    // Tool buttons and tools; index 0 hammer (dents), 1 torch (cracks), 2 rag (dirt).
    const float y = workshop::kButtonRowY, gap = workshop::kButtonGap, z = workshop::kButtonDepth;
    level->c_buttonInstruments = {
        workshop::ToolButton(root, "ButtonHammer", E_Instrument::instrument_0, {-gap, y, z},
                             "sto/button_orange.svg", "sto/icon_hammer.svg"),
        workshop::ToolButton(root, "ButtonTorch", E_Instrument::instrument_1, {0, y, z},
                             "sto/button_blue.svg", "sto/icon_torch.svg"),
        workshop::ToolButton(root, "ButtonRag", E_Instrument::instrument_2, {gap, y, z},
                             "sto/button_pink.svg", "sto/icon_rag.svg"),
    };
    level->a_instrument = {Hammer(root), Torch(root), Rag(root)};

    level->f_Init();
    return level;
}
