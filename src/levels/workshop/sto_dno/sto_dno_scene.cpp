// The underbody's scene: the workshop ceiling seen from the pit, the car from below with its
// wheels and faults (dirt, dry joints, broken lamps and the broken wire), the trash bin, the new
// lamps and their sockets, the wire puzzle, the three tool buttons, the brush and the oil can.
#include <string>

#include "car/problem_controller.h"
#include "frame/depth.h"
#include "frame/target_lamp.h"
#include "levels/levels_scene.h"
#include "levels/shared/sto_problems.h"
#include "levels/shared/tool_scene.h"
#include "levels/workshop/sto_dno/dno_tools.h"
#include "levels/workshop/sto_dno/lamp.h"
#include "levels/workshop/sto_dno/sto_dno.h"
#include "levels/workshop/sto_dno/wire.h"
#include "platform/builder.h"
#include "platform/synth/synth.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// Everything parented to the underside is placed relative to this point, so moving it shifts the
// wheels, faults and sockets together. The bin, the waiting lamps and the puzzle hang on the root
// and stay put.
constexpr Vec3 kUnderside{0, 0.05f, 0};
constexpr Vec2 kUndersideSize{2.7f, 1.1f};
// Wheels under the axles, sticking out at the sides (underside coordinates).
constexpr Vec2 kWheels[] = {{-0.7f, 0.57f}, {0.73f, 0.57f}, {-0.7f, -0.47f}, {0.73f, -0.47f}};
constexpr Vec2 kTyreSize{0.6f, 0.28f};

// Faults, in underside coordinates: each keeps clear of the others whichever dirt picture it
// draws, the lower ones clear of the tool buttons and the top right one of the sound button.
constexpr Vec2 kDirt[] = {{-0.95f, 0.25f}, {0.25f, 0.38f}, {-0.35f, -0.25f}};
constexpr Vec2 kDryJoints[] = {{-0.7f, 0}, {0.73f, 0.05f}, {0.68f, 0.31f}};
// Each entry places both a broken lamp and the socket behind it, so the new lamp's target moves
// along with the old lamp.
constexpr Vec2 kLamps[] = {{-0.25f, 0.34f}, {0.1f, -0.2f}};
constexpr Vec2 kWire{0.95f, -0.3f};
// A smaller z is nearer to the viewer. The broken lamp at -0.25 therefore covers its socket at
// -0.2, and both lie in front of the dirt and the dry joints at -0.01.
constexpr float kFaultDepth = -0.01f, kLampDepth = -0.25f, kSocketDepth = -0.2f, kWireDepth = -0.3f;
constexpr float kLampSize = 0.26f;
// The socket object is placed at lamp + shift and its parts at -shift, which cancels out. For lamp
// 0 the socket's x is -0.25 + 0.1 = -0.15, and the hole at -0.1 inside it is back at -0.25.
constexpr Vec2 kSocketShift{0.1f, 0};  // a fitted lamp sits 0.1 left of its socket's origin

const std::vector<eng::Picture> kDirtPictures = {"sto/mud_0.svg", "sto/mud_1.svg", "sto/mud_2.svg"};
const std::vector<eng::Picture> kRustPictures = {"sto_dno/rust_0.svg", "sto_dno/rust_1.svg",
                                                 "sto_dno/rust_2.svg"};

// The trash bin: its foot, and the waiting place of the new lamps (they wait 1.1 to its right).
constexpr Vec3 kBin{-0.95f, -0.95f, -2.5f};
constexpr Vec3 kLampWait{0, -0.78f, 7};

// The wire puzzle: the frame, its rows (wire ends rest 1.4 right of their plug tips) and the
// socket board, in frame coordinates.
constexpr Vec3 kFrame{0.1f, 0, -5.5f};
// The rows are 0.35 apart and an outlet's box is 0.32 high, which leaves 0.03 between neighbours.
// Closer rows or taller boxes would let one drop point lie over two outlets.
constexpr float kRowY[] = {0.35f, 0, -0.35f};
// A wire resting at 0 in its row has its plug tip at 1.4 - 1.4 = 0 in the frame, 0.7 to the right
// of the outlets.
constexpr float kRowX = 1.4f, kOutletX = -0.7f;
// The picture runs from 1.4 left of the wire's origin to 2.7 - 1.4 = 1.3 right of it. The finger
// box, the Tip object and the drag offsets in wire.cpp rely on this tip position.
constexpr float kPlugLength = 2.7f, kPlugTip = 1.4f;  // cable picture length; tip left of the origin
// The words are pasted into picture file names such as plug_red.svg and outlet_red.svg, so each
// needs both pictures. The index also ties a wire to its outlet and to that outlet's row.
const char* const kWireColours[] = {"red", "blue", "yellow"};

// Builds one fault for both the dirt and the dry joints; only the picture list differs. The list
// must not be empty, because pics[0] is read as the first picture.
C_Mud* Patch(eng::SceneObject* parent, const std::string& name, Vec2 pos,
             const std::vector<eng::Picture>& pics) {
    auto* o =
        eng::object(parent, {.name = name, .pos = {pos, kFaultDepth}, .active = false, .tag = "Problem"});
    auto* mud = o->Add<C_Mud>();
    mud->ms_spriteRenderer = eng::sprite(o, {.picture = pics[0], .size = {0.33f, 0.18f}});
    mud->ms_sprite = pics;
    // The sprite is given only the first picture here, so the others are checked by name while the
    // scene is built.
    for (const eng::Picture& p : pics) eng::CheckPicture(p, name);
    mud->mc_collider = eng::box(o, {.size = {0.35f, 0.2f}, .tag = "Problem"});
    // The owner link leads from a box that was hit back to its component, the same route
    // C_Wire::f_Ray takes to find an outlet.
    mud->mc_collider->owner = mud;
    return mud;
}

// Index i means the same place in both arrays: fresh[i] is the lamp for the socket that broken[i]
// covers.
struct Lamps {
    std::array<C_BrokenLampMuve*, 2> broken{};
    std::array<C_LampaWork*, 2> fresh{};
};

// The bin is built first because each broken lamp keeps a pointer to it. In the loop the socket
// and its marker come before the new lamp, which points to both.
Lamps BuildLamps(eng::SceneObject* root, eng::SceneObject* under, C_Lamp* task) {
    Lamps out;
    auto* binObj = eng::object(root, {.name = "Bin", .pos = kBin, .active = false});
    eng::sprite(binObj, {.picture = "sto_dno/bin_front.svg", .size = {0.5f, 0.5f}, .pivot = eng::kBottom});
    // The picture stands on its bottom edge and fills y from 0 to 0.5. The box, centred at 0.25
    // and 0.6 high, covers -0.05 to 0.55, so a drop may miss the picture by 0.05.
    eng::box(binObj, {.center = {0, 0.25f}, .size = {0.6f, 0.6f}, .tag = "TrashBag"});
    // The back wall lies one unit behind the front, at z -1.5 against -2.5 in the level, so
    // something drawn between the two depths appears to be inside the bin.
    auto* back = eng::object(binObj, {.name = "Back", .pos = {0, 0, 1}});
    eng::sprite(back, {.picture = "sto_dno/bin_back.svg", .size = {0.5f, 0.5f}, .pivot = eng::kBottom});
    auto* bin = binObj->Add<C_TrashBag>();
    bin->mt_trans = binObj;

    auto* wait = eng::object(root, {.name = "LampWait", .pos = kLampWait});
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        // The socket, behind the broken lamp: a hole, the bezel in front of a fitted lamp, the
        // box a new lamp is dropped on, and the pulsing marker.
        auto* socket =
            eng::object(under, {.name = "Socket_" + n, .pos = {kLamps[i] + kSocketShift, kSocketDepth}});
        // In underside coordinates this is -0.2 + 0.18 = -0.02, well behind the bezel at -0.2. A
        // fitted lamp has to lie between the two to look seated.
        auto* hole = eng::object(socket, {.name = "Hole", .pos = {-kSocketShift.x, 0, 0.18f}});
        eng::sprite(hole, {.picture = "sto_dno/socket_hole.svg", .size = {0.24f, 0.24f}});
        auto* bezel = eng::object(socket, {.name = "Bezel", .pos = {-kSocketShift.x, 0, 0}});
        eng::sprite(bezel, {.picture = "sto_dno/socket.svg", .size = {0.32f, 0.32f}});
        // The box carries the bin's tag, so the tag alone does not tell a socket from the bin; the
        // owner set further down names the new lamp that belongs here.
        auto* socketBox =
            eng::box(socket, {.center = {-kSocketShift.x, 0}, .size = {0.4f, 0.4f}, .tag = "TrashBag"});
        // The marker ends up at -0.26 in underside coordinates, in front of the bezel, and stays
        // hidden until it is switched on.
        auto* markObj =
            eng::object(socket, {.name = "Marker", .pos = {-kSocketShift.x, 0, -0.06f}, .active = false});
        auto* mark = markObj->Add<C_TargetLamp>();
        mark->ms_spriteRenderer =
            eng::sprite(markObj, {.picture = "sto_dno/marker.svg", .size = {0.44f, 0.44f}});

        // The broken lamp: the fault and its drag behaviour on one object.
        auto* lampObj =
            eng::object(under, {.name = "BrokenLamp_" + n, .pos = {kLamps[i], kLampDepth}, .active = false});
        eng::sprite(lampObj, {.picture = "sto_dno/lamp_broken.svg", .size = {kLampSize, kLampSize}});
        // The box starts switched off, so the lamp cannot be picked up until its drag component is
        // enabled for the task.
        eng::box(lampObj, {.size = {0.36f, 0.36f}, .tag = "Player", .enabled = false});
        lampObj->Add<C_BrokenLamp>();
        auto* muve = lampObj->Add<C_BrokenLampMuve>();
        muve->Bind();
        muve->c_lamp = task;
        muve->mt_startParent = under;
        // This repeats the position the object is built with, in the coordinates of
        // mt_startParent. If the two differed, a lamp sent back would not land where it started.
        muve->m_startPos = {kLamps[i], kLampDepth};
        muve->c_trashBag = bin;
        out.broken[size_t(i)] = muve;

        // The new lamp, waiting at the bottom right until it is brought.
        auto* freshObj = eng::object(wait, {.name = "NewLamp_" + n, .active = false});
        eng::sprite(freshObj, {.picture = "sto_dno/lamp_new.svg", .size = {kLampSize, kLampSize}});
        eng::box(freshObj, {.size = {0.38f, 0.38f}, .tag = "Player", .enabled = false});
        auto* lightObj = eng::object(freshObj, {.name = "Light", .pos = {0, 0, -0.01f}});
        auto* fresh = freshObj->Add<C_LampaWork>();
        fresh->Bind();
        // An alpha of 0 keeps the light invisible although its object is active, so a blink only
        // has to change the tint. Order 2 and the slightly nearer z put it over the lamp.
        fresh->ms_light = eng::sprite(
            lightObj,
            {.picture = "sto_dno/light.svg", .size = {0.7f, 0.7f}, .tint = {1, 1, 1, 0}, .order = 2});
        fresh->c_lamp = task;
        fresh->mt_startParent = wait;
        fresh->mt_doneParent = socket;
        fresh->c_targetLamp = mark;
        // Links the socket's box to the lamp meant for it, which the shared tag cannot express.
        socketBox->owner = fresh;
        out.fresh[size_t(i)] = fresh;
    }
    return out;
}

// Rows and outlets are all built in a first loop because the second one parents each wire to a row
// and hands it its outlet.
C_WireFrame* BuildWirePuzzle(eng::SceneObject* root, C_Lamp* task, C_WireDno* fault) {
    auto* puzzle = eng::object(root, {.name = "WirePuzzle"});
    // The component sits on the outer object, not on the panel. C_WireFrame switches the panel off
    // when the puzzle closes, while its own object has to go on running the opening and closing
    // motions.
    auto* frame = puzzle->Add<C_WireFrame>();
    frame->c_lamp = task;
    frame->c_wireDno = fault;

    // The shade is a sibling of the panel, so it keeps its full size while the panel is scaled
    // open or shut. At -5.25 it lies behind the panel at -5.5.
    auto* shade = eng::object(puzzle, {.name = "Shade", .pos = {0, 0, -5.25f}});
    frame->ms_spriteBG = eng::sprite(
        shade, {.picture = "sto_dno/shade.svg", .size = {5.2f, 2.2f}, .tint = {0, 0, 0, 0}, .plain = true});

    auto* panel = eng::object(puzzle, {.name = "Frame", .pos = kFrame, .active = false});
    eng::sprite(panel, {.picture = "sto_dno/wire_frame.svg", .size = {2.45f, 1.4f}});
    // While the puzzle is open nothing behind it can be touched.
    auto* blocker = eng::object(panel, {.name = "Blocker", .pos = {0, 0, 0.3f}});
    // At 0.3 behind the panel the box is met only after the wires and outlets have been missed.
    // Its tag is not "Input", so C_Wire::f_Ray counts a hit on it as a miss.
    eng::box(blocker, {.size = {5.2f, 2.4f}, .tag = "Untagged"});
    frame->mt_trans = panel;

    std::array<C_WireTarget*, 3> outlets{};
    for (int k = 0; k < 3; ++k) {
        const std::string colour = kWireColours[k];
        frame->mt_parent[size_t(k)] =
            eng::object(panel, {.name = "Row_" + std::to_string(k), .pos = {kRowX, kRowY[k], -0.1f}});

        // The outlet starts at scale 0 and first shows when a wire is dealt and calls f_SetTarget.
        // At -0.05 it lies behind the rows at -0.1, so a plug passes in front of it.
        auto* outletObj = eng::object(
            panel, {.name = "Outlet_" + colour, .pos = {kOutletX, kRowY[k], -0.05f}, .scale = {0, 0}});
        eng::sprite(outletObj, {.picture = "sto_dno/outlet_" + colour + ".svg", .size = {0.3f, 0.275f}});
        eng::box(outletObj, {.size = {0.36f, 0.32f}, .tag = "Input"});
        auto* outlet = outletObj->Add<C_WireTarget>();
        outlet->Bind();
        outlets[size_t(k)] = outlet;
    }
    for (int k = 0; k < 3; ++k) {
        const std::string colour = kWireColours[k];
        // The start at 1.7 matches C_Wire::f_Init. The tip is then at 1.4 + 1.7 - 1.4 = 1.7 in the
        // frame, beyond the panel's edge at 2.45 / 2 = 1.225.
        auto* wireObj =
            eng::object(frame->mt_parent[size_t(k)], {.name = "Wire_" + colour, .pos = {1.7f, 0, 0}});
        // The pivot is 1.4 / 2.7, about 0.52 of the width, which puts the plug's tip exactly 1.4
        // left of the wire's origin.
        eng::sprite(wireObj, {.picture = "sto_dno/plug_" + colour + ".svg",
                              .size = {kPlugLength, 0.3f},
                              .pivot = {kPlugTip / kPlugLength, 0.5f},
                              .order = 1});
        // The finger takes the cable just behind the plug.
        eng::box(wireObj, {.center = {-0.95f, 0}, .size = {0.9f, 0.3f}, .tag = "Player", .enabled = false});
        auto* wire = wireObj->Add<C_Wire>();
        wire->Bind();
        wire->c_frame = frame;
        wire->c_wireTarget = outlets[size_t(k)];
        // The drop test starts here, at -1.37, which is 0.03 inside the plug's end, so the plug
        // has to overlap the outlet slightly before it counts.
        wire->mt_ray = eng::object(wireObj, {.name = "Tip", .pos = {-kPlugTip + 0.03f, 0, 0}});
        // This stays the number of the matching outlet's row. Dealing moves the wire to other row
        // objects without changing it.
        wire->m_idParent = k;
        outlets[size_t(k)]->c_wire = wire;
        frame->c_wire[size_t(k)] = wire;
    }
    return frame;
}

C_Schetka* Brush(eng::SceneObject* root) {
    auto* b =
        workshop::Tool<C_Schetka>(root, "Brush", {0, -0.82f, -1}, {0, 0.12f}, {0.44f, 0.62f}, {0, 0.37f});
    auto* handle = eng::object(b->object(), {.name = "Handle", .pos = {0, -0.02f, 0.01f}});
    eng::sprite(handle, {.picture = "sto_dno/brush_handle.svg", .size = {0.14f, 0.36f}});
    // Head and handle are separate children of the tool, so the head can move while the handle
    // stays still. The head's picture hangs 0.26 above its origin, so a turn swings it about a
    // point below the bristles.
    b->mt_shetka = eng::object(b->object(), {.name = "Head"});
    auto* headPic = eng::object(b->mt_shetka, {.name = "Picture", .pos = {0, 0.26f, 0}});
    eng::sprite(headPic, {.picture = "sto_dno/brush_head.svg", .size = {0.4f, 0.24f}});
    // The emitter hangs on the tool's ray point, so the dust follows the spot being worked. It
    // starts switched off and is handed to the brush through mp_particle.
    auto* dust = eng::emitter(b->mt_ray, {
                                             .picture = "sto_dno/dust.svg",
                                             .emitting = false,
                                             .rate = 18,
                                             .playOnEnable = false,
                                             .lifetime = 0.6f,
                                             .speed = 0.5f,
                                             .direction = -90,
                                             .spread = 120,
                                             .gravity = 1.2f,
                                             .startSize = 0.08f,
                                             .endSize = 0.16f,
                                             .startColor = {1, 1, 1, 0.9f},
                                             .endColor = {1, 1, 1, 0},
                                             .sortingOrder = 2,
                                         });
    b->mp_particle = dust;
    return b;
}

C_Oil* OilCan(eng::SceneObject* root) {
    auto* c =
        workshop::Tool<C_Oil>(root, "OilCan", {0, -0.8f, -1}, {-0.03f, 0.06f}, {0.5f, 0.5f}, {-0.2f, 0.3f});
    auto* pic = eng::object(c->object(), {.name = "Picture"});
    // The pivot at 0.3 of the height puts the tool's origin low in the can: the picture reaches
    // 0.15 below it and 0.35 above.
    eng::sprite(pic, {.picture = "sto_dno/oil_can.svg", .size = {0.5f, 0.5f}, .pivot = {0.5f, 0.3f}});
    auto* drops = eng::emitter(c->mt_ray, {
                                              .picture = "sto_dno/oil_drop.svg",
                                              .emitting = false,
                                              .rate = 16,
                                              .playOnEnable = false,
                                              .lifetime = 0.5f,
                                              .speed = 0.7f,
                                              .direction = 110,
                                              .spread = 40,
                                              .gravity = 3,
                                              .startSize = 0.07f,
                                              .endSize = 0.05f,
                                              .sortingOrder = 2,
                                          });
    c->mp_particle = drops;
    return c;
}

}  // namespace

// Builds the whole level under one root and wires the parts by plain pointers. The order matters:
// faults need the underside, the puzzle needs the task and the broken wire, and f_Init needs
// everything.
A_Level* BuildLevelSTODno(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "STODno"});
    eng::bars(root, eng::Color::hex("#8A86AD"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_STODno>();

    auto* bg = eng::object(root, {.name = "Ceiling", .pos = {0, 0, layer::kFar}});
    eng::sprite(bg, {.picture = "sto_dno/bg.svg", .size = {5.2f, 2.0f}});

    // The car from below.
    auto* under = eng::object(root, {.name = "Underside", .pos = kUnderside});
    eng::sprite(under, {.picture = "sto_dno/underside.svg", .size = kUndersideSize});
    auto* dno = under->Add<C_DnoCar>();
    int n = 0;
    for (Vec2 w : kWheels) {
        // At depth 0.05 the tyres lie behind the body picture, which hides their inner parts.
        auto* tyre = eng::object(under, {.name = "Wheel_" + std::to_string(n++), .pos = {w, 0.05f}});
        eng::sprite(tyre, {.picture = "sto_dno/tyre.svg", .size = kTyreSize});
        dno->mt_wheel.push_back(tyre);
    }
    level->c_dno = dno;

    // The group numbers passed to f_AddProblem have to match the button and tool order below: 0
    // dirt, 1 dry joints, 2 lamps and wire.
    auto* problems = eng::object(root, {.name = "Faults"})->Add<C_CarProblem>();
    level->c_carProblem = problems;
    n = 0;
    for (Vec2 p : kDirt)
        problems->f_AddProblem(0, "dirt", Patch(under, "Dirt_" + std::to_string(n++), p, kDirtPictures));
    n = 0;
    for (Vec2 p : kDryJoints)
        problems->f_AddProblem(1, "dry joints",
                               Patch(under, "DryJoint_" + std::to_string(n++), p, kRustPictures));

    // The lamp task: the controller, the lamps, the broken wire with its clicker and the puzzle.
    auto* taskObj = eng::object(root, {.name = "LampTask", .pos = {0.2f, -0.05f, -0.5f}});
    auto* task = taskObj->Add<C_Lamp>();
    task->mt_trans = taskObj;
    Lamps lamps = BuildLamps(root, under, task);
    task->c_brokenLamp = lamps.broken;
    task->c_lamp = lamps.fresh;

    // Fault and clicker share this object, so C_WireDno::f_Activ(false) removes the picture, the
    // crackle and the touch box together.
    auto* wireObj = eng::object(under, {.name = "BrokenWire", .pos = {kWire, kWireDepth}, .active = false});
    eng::sprite(wireObj, {.picture = "sto_dno/wire_broken.svg", .size = {0.5f, 0.25f}});
    eng::box(wireObj, {.size = {0.5f, 0.34f}, .tag = "Input", .enabled = false});
    auto* wireFault = wireObj->Add<C_WireDno>();
    auto* clicker = wireObj->Add<C_WireClik>();
    clicker->Bind();
    clicker->c_lamp = task;
    // Its own quiet crackle: the welding sizzle, looped, far down.
    wireFault->ma_audio = wireObj->Add<eng::AudioSource>();
    // C_WireDno::f_Activ tests the clip before playing, so a missing sound leaves the wire silent
    // and the task still works.
    wireFault->ma_audio->clip = synth::Find("effect_19");
    wireFault->ma_audio->loop = true;
    wireFault->ma_audio->volume = 0.15f;
    task->c_wire = wireFault;
    task->c_wireClik = clicker;
    task->c_frame = BuildWirePuzzle(root, task, wireFault);

    // The lamps carry only their drag component out of BuildLamps, so the fault record is fetched
    // from the same object. The wire has to stay last, as entry 2.
    task->a_problem = {lamps.broken[0]->object()->Get<C_BrokenLamp>(),
                       lamps.broken[1]->object()->Get<C_BrokenLamp>(), wireFault};
    for (A_Problem* p : task->a_problem) problems->f_AddProblem(2, "lamps and wire", p);

    // Tool buttons and tools: 0 brush (dirt), 1 oil can (dry joints), 2 the lamp task.
    const float y = workshop::kButtonRowY, gap = workshop::kButtonGap, z = workshop::kButtonDepth;
    // The position in this list is the group number: f_DoneWorkInstrumet ticks the button at the
    // id of the finished tool.
    level->c_buttonInstruments = {
        workshop::ToolButton(root, "ButtonBrush", E_Instrument::instrument_0, {-gap, y, z},
                             "sto/button_teal.svg", "sto/icon_brush.svg"),
        workshop::ToolButton(root, "ButtonOil", E_Instrument::instrument_1, {0, y, z},
                             "sto/button_purple.svg", "sto/icon_oil.svg"),
        workshop::ToolButton(root, "ButtonLamp", E_Instrument::instrument_2, {gap, y, z},
                             "sto/button_coral.svg", "sto/icon_lamp.svg"),
    };
    // The lamp task fills the third place although nobody drags it, so a press on button 2 reaches
    // it through the same call as the real tools.
    level->a_instrument = {Brush(root), OilCan(root), task};

    // This has to stay last: f_Init goes straight through c_dno and c_carProblem without testing
    // them, so every pointer above must be set by now.
    level->f_Init();
    return level;
}
