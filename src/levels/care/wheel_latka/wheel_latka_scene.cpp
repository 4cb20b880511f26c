// The puncture repair's scene: the tyre on its stand with the dirt, the glue spots and the puncture,
// the three tool buttons, the petrol rag and its can, the glue tube, the plug tool in its frame and
// the two patches with their marks.
#include <cmath>

#include "car/problem_controller.h"
#include "frame/depth.h"
#include "frame/target_lamp.h"
#include "levels/care/wheel_latka/wheel_latka.h"
#include "levels/garage_road/petrol/petrol_can.h"
#include "levels/levels_scene.h"
#include "levels/shared/sto_problems.h"
#include "levels/shared/tool_scene.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr Vec3 kTyre{-0.25f, 0.12f, 1};
constexpr float kTyreSize = 1.3f;
constexpr float kSpotRadius = 0.5f;  // the middle of the rubber, from the tyre's centre
constexpr float kFaultDepth = -0.1f;
constexpr float kPropDepth = layer::kFar - 0.5f;  // the bench's furniture, just before the wall

// A point on the rubber at `deg` degrees round the tyre, in the tyre's coordinates.
Vec3 OnTyre(float deg, float z = kFaultDepth) {
    const float a = deg * eng::kPi / 180.0f;
    return {kSpotRadius * std::cos(a), kSpotRadius * std::sin(a), z};
}

// The dirt keeps to the sides and off the bottom of the rubber, clear of the tool buttons below.
const float kMudAt[] = {190, 240, 310};
const float kGlueAt[] = {150, 30};
constexpr float kPunctureAt = 90;

const std::vector<eng::Picture> kMudPictures = {"sto/mud_0.svg", "sto/mud_1.svg", "sto/mud_2.svg"};

const eng::AnimSet& PlugToolAnims() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        s.clips["Idle"] = {.length = 1,
                           .loop = true,
                           .next = "",
                           .tracks = {{"Head", eng::AnimProp::Rotation, {{0, 0}, {1, 0}}}}};
        s.clips["Work"] = {
            .length = 0.24f,
            .loop = true,
            .next = "",
            .tracks = {{"Head", eng::AnimProp::Rotation, {{0, -14}, {0.12f, 14}, {0.24f, -14}}},
                       {"Head",
                        eng::AnimProp::PosY,
                        {{0, 0}, {0.06f, -0.02f}, {0.12f, 0}, {0.18f, -0.02f}, {0.24f, 0}}}}};
        return s;
    }();
    return set;
}

void Faults(eng::SceneObject* tyre, C_CarProblem* problems, C_Noznizu*& plugTool,
            C_ProblemNoznizu*& puncture) {
    int n = 0;
    for (float deg : kMudAt) {
        auto* o = eng::object(
            tyre,
            {.name = "Dirt_" + std::to_string(n++), .pos = OnTyre(deg), .active = false, .tag = "Problem"});
        auto* mud = o->Add<C_Mud>();
        mud->ms_spriteRenderer =
            eng::sprite(o, {.picture = kMudPictures[0], .size = {0.33f, 0.18f}, .order = 2});
        mud->ms_sprite = kMudPictures;
        mud->mc_collider = eng::box(o, {.size = {0.35f, 0.2f}, .tag = "Problem"});
        mud->mc_collider->owner = mud;
        problems->f_AddProblem(0, "dirt", mud);
    }
    n = 0;
    for (float deg : kGlueAt) {
        auto* o =
            eng::object(tyre, {.name = "Glue_" + std::to_string(n++), .pos = OnTyre(deg), .tag = "Problem"});
        auto* glue = o->Add<C_CleyProblem>();
        glue->ms_spriteRenderer = eng::sprite(
            o, {.picture = "wheel_latka/glue.svg", .size = {0.3f, 0.3f}, .tint = {1, 1, 1, 0}, .order = 1});
        glue->mc_collider = eng::box(o, {.size = {0.3f, 0.3f}, .tag = "Problem", .enabled = false});
        glue->mc_collider->owner = glue;
        problems->f_AddProblem(1, "glue", glue);
    }
    auto* o = eng::object(
        tyre, {.name = "Puncture", .pos = OnTyre(kPunctureAt), .active = false, .tag = "Problem"});
    puncture = o->Add<C_ProblemNoznizu>();
    // The hole and the nail in it show from the start, on the tyre itself; the plug covers them.
    Vec3 at = OnTyre(kPunctureAt);
    auto* hole = eng::object(tyre, {.name = "Hole", .pos = {at.x, at.y, at.z + 0.005f}});
    eng::sprite(hole, {.picture = "wheel_latka/puncture.svg", .size = {0.36f, 0.36f}, .order = 1});
    auto* work = eng::object(o, {.name = "Worked", .pos = {0, 0, -0.005f}});
    puncture->ms_workSprite =
        eng::sprite(work, {.picture = "wheel_latka/plugged.svg", .size = {0.26f, 0.26f}, .order = 2});
    auto* ring = eng::object(o, {.name = "Target", .pos = {0, 0, -0.01f}});
    puncture->ms_spriteRenderer =
        eng::sprite(ring, {.picture = "wheel_latka/target_ring.svg", .size = {0.34f, 0.34f}, .order = 3});
    eng::box(o, {.size = {0.3f, 0.3f}, .tag = "Problem"})->owner = puncture;
    auto* dust = eng::object(o, {.name = "Dust", .pos = {0, 0, -0.02f}});
    puncture->mp_particle = eng::emitter(dust, {
                                                   .picture = "wheel_latka/crumb.svg",
                                                   .emitting = false,
                                                   .rate = 14,
                                                   .playOnEnable = false,
                                                   .lifetime = 0.6f,
                                                   .speed = 0.5f,
                                                   .direction = 90,
                                                   .spread = 140,
                                                   .gravity = 1.6f,
                                                   .startSize = 0.05f,
                                                   .endSize = 0.02f,
                                                   .sortingOrder = 4,
                                               });
    puncture->c_noznizu = plugTool;
    problems->f_AddProblem(2, "puncture", puncture);
}

C_Cley* GlueTube(eng::SceneObject* root) {
    // The tube lies at rest with its nozzle up and to the left, close to the tool's origin, so
    // that once tipped the nozzle points straight down just under the origin.
    auto* t = workshop::Tool<C_Cley>(root, "GlueTube", {0.85f, -0.2f, -1}, {0.17f, -0.1f}, {0.5f, 0.4f},
                                     {-0.069f, 0.04f});
    auto* pic = eng::object(t->object(), {.name = "Picture", .pos = {0.173f, -0.1f, 0}, .rot = -30});
    eng::sprite(pic, {.picture = "wheel_latka/tube.svg", .size = {0.56f, 0.2f}, .order = 2});
    auto* stream = eng::object(t->mt_ray, {.name = "Stream", .pos = {0, 0, -0.01f}});
    auto* e = eng::emitter(stream, {
                                       .picture = "wheel_latka/glue_drop.svg",
                                       .emitting = false,
                                       .rate = 26,
                                       .playOnEnable = false,
                                       .lifetime = 0.35f,
                                       .speed = 0.3f,
                                       .direction = -90,
                                       .spread = 12,
                                       .gravity = 2.5f,
                                       .startSize = 0.06f,
                                       .endSize = 0.04f,
                                       .worldSpace = true,
                                       .sortingOrder = 3,
                                   });
    t->mp_particle = e;
    return t;
}

C_Noznizu* PlugTool(eng::SceneObject* root) {
    auto* frame = eng::object(root, {.name = "PlugFrame", .pos = {0.98f, 0.05f, -0.8f}, .active = false});
    eng::sprite(frame, {.picture = "wheel_latka/frame.svg", .size = {0.62f, 0.62f}});
    auto* o = eng::object(frame, {.name = "PlugTool", .pos = {0, 0, -0.1f}, .active = false});
    eng::box(o, {.center = {0, -0.02f}, .size = {0.42f, 0.5f}, .tag = "Player", .enabled = false});
    auto* t = o->Add<C_Noznizu>();
    t->Bind();
    t->m_startPos = {0, 0, -0.1f};
    t->mt_frame = frame;
    // The tool points down to its tip, the working point.
    auto* head = eng::object(o, {.name = "Head"});
    eng::sprite(head, {.picture = "wheel_latka/plug_tool.svg", .size = {0.3f, 0.5f}, .order = 2});
    t->mt_ray = eng::object(o, {.name = "Ray", .pos = {0, -0.22f, 0}});
    t->ma_anim = o->Add<eng::Animator>();
    t->ma_anim->SetSet(&PlugToolAnims());
    return t;
}

C_Latka* Patch(eng::SceneObject* root, eng::SceneObject* tyre, const std::string& name, Vec3 rest,
               float deg) {
    auto* o = eng::object(root, {.name = name, .pos = rest, .active = false});
    eng::sprite(o, {.picture = "wheel_latka/patch.svg", .size = {0.3f, 0.3f}, .order = 2});
    eng::box(o, {.size = {0.36f, 0.36f}, .tag = "Player", .enabled = false});
    auto* p = o->Add<C_Latka>();
    p->Bind();
    p->m_startPos = rest;
    p->mt_ray = eng::object(o, {.name = "Ray"});
    auto* mark = eng::object(
        tyre, {.name = name + "Mark", .pos = OnTyre(deg, -0.2f), .active = false, .tag = "Problem"});
    p->c_target = mark->Add<C_TargetLamp>();
    p->c_target->ms_spriteRenderer = eng::sprite(
        mark,
        {.picture = "wheel_latka/patch_ghost.svg", .size = {0.34f, 0.34f}, .tint = {1, 1, 1, 0}, .order = 3});
    eng::box(mark, {.size = {0.36f, 0.36f}, .tag = "Problem"})->owner = p->c_target;
    return p;
}

}  // namespace

A_Level* BuildLevelWheelLatka(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "WheelLatka"});
    eng::bars(root, eng::Color::hex("#C9B6A0"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_WheelLatka>();

    auto* bg = eng::object(root, {.name = "TyreBench", .pos = {0, 0, layer::kFar}});
    eng::sprite(bg, {.picture = "wheel_latka/bg.svg", .size = {5.2f, 2.0f}});
    // The compressor and the tyre rack stand on the floor beside the bench. On a narrow screen
    // they come in and are drawn smaller, so that they stay whole beside the stand and the tools.
    auto* compressor = eng::object(root, {.name = "CompressorPlace", .pos = {-1.5f, -0.55f, kPropDepth}});
    eng::fit(compressor, {.at43 = {-1.1f, -0.55f}, .at21 = {-1.5f, -0.55f}, .scale43 = 0.52f});
    eng::sprite(eng::object(compressor, {.name = "Compressor"}),
                {.picture = "wheel_latka/compressor.svg", .size = {0.75f, 0.5f}, .pivot = eng::kBottom});
    auto* rack = eng::object(root, {.name = "TyreRackPlace", .pos = {1.78f, -0.57f, kPropDepth}});
    eng::fit(rack, {.at43 = {0.98f, -0.57f}, .at21 = {1.78f, -0.57f}, .scale43 = 0.58f});
    eng::sprite(eng::object(rack, {.name = "TyreRack"}),
                {.picture = "wheel_latka/tyre_rack.svg", .size = {1.04f, 0.54f}, .pivot = eng::kBottom});
    // A low cradle: its feet end above the tool buttons' row.
    auto* stand = eng::object(root, {.name = "Stand", .pos = {kTyre.x, -0.43f, 2}});
    eng::sprite(stand, {.picture = "wheel_latka/stand.svg", .size = {1.3f, 0.3f}, .pivot = {0.5f, 0.3f}});

    auto* tyre = eng::object(root, {.name = "Tyre", .pos = kTyre});
    eng::sprite(tyre, {.picture = "wheel_latka/tyre.svg", .size = {kTyreSize, kTyreSize}});
    level->c_carProblem = tyre->Add<C_CarProblem>();

    C_Noznizu* plugTool = PlugTool(root);
    C_ProblemNoznizu* puncture = nullptr;
    Faults(tyre, level->c_carProblem, plugTool, puncture);
    plugTool->c_problem = puncture;

    // The rag rests at the right; its can stands above it and pours down to the spot's y = 0.
    auto* ragSpot = eng::object(root, {.name = "RagSpot", .pos = {0.98f, 0.14f, -1}});
    C_PetrolTrapka* rag = BuildPetrolRag(ragSpot, {0, -0.42f, 0}, {0.05f, 0.3f, -0.1f});
    rag->c_carProblem = level->c_carProblem;

    const float y = workshop::kButtonRowY, gap = workshop::kButtonGap, z = workshop::kButtonDepth;
    level->c_buttonInstruments = {
        workshop::ToolButton(root, "ButtonRag", E_Instrument::instrument_0, {kTyre.x - gap, y, z},
                             "sto/button_orange.svg", "wheel_latka/icon_rag.svg"),
        workshop::ToolButton(root, "ButtonGlue", E_Instrument::instrument_1, {kTyre.x, y, z},
                             "sto/button_blue.svg", "wheel_latka/icon_glue.svg"),
        workshop::ToolButton(root, "ButtonPlug", E_Instrument::instrument_2, {kTyre.x + gap, y, z},
                             "sto/button_pink.svg", "wheel_latka/icon_plug.svg"),
    };
    level->a_instrument = {rag, GlueTube(root), plugTool,
                           Patch(root, tyre, "Patch_0", {0.9f, 0.35f, -1}, kGlueAt[0]),
                           Patch(root, tyre, "Patch_1", {0.9f, -0.25f, -1}, kGlueAt[1])};

    // The wheel change, built just before this level, takes its bench here; the two hand the
    // wheel to each other.
    if (eng::SceneObject* change = parent->Find("WheelChange"))
        if (auto* c = change->Get<A_WheelBenchOwner>()) c->f_SetBench(level);
    if (!level->mf_wheelBack) eng::LogError("WheelLatka: no WheelChange level to hand the wheel back to");

    level->f_Init();
    return level;
}
