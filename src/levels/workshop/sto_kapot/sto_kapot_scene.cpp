// The scene under the bonnet: the roadside, the car front with its bonnet and motor compartment,
// eight parts with their new twins and place markers, the paw with the trash bag on the left edge,
// the panel of new parts above the screen and the ignition key on the right edge.
#include <algorithm>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/depth.h"
#include "levels/levels_scene.h"
#include "levels/shared/tool_scene.h"
#include "levels/workshop/sto_kapot/sto_kapot.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;
using eng::Vec3;

enum class Effect { none, sparks, steam };

struct PartSpec {
    const char* name;  // also the picture name: sto_kapot/<name>_broken.svg, <name>.svg
    Vec2 pos;          // in the motor compartment
    Vec2 size;
    Effect effect;
};

// Two rows of four in the compartment, between the fenders.
const PartSpec kParts[] = {
    {"battery", {-0.6f, 0.07f}, {0.36f, 0.3f}, Effect::sparks},
    {"air_filter", {-0.2f, 0.08f}, {0.34f, 0.34f}, Effect::none},
    {"coolant", {0.2f, 0.07f}, {0.3f, 0.34f}, Effect::steam},
    {"fuse_box", {0.6f, 0.07f}, {0.34f, 0.3f}, Effect::none},
    {"fan", {-0.6f, -0.3f}, {0.36f, 0.36f}, Effect::none},
    {"oil_filter", {-0.2f, -0.3f}, {0.26f, 0.34f}, Effect::none},
    {"pulley", {0.2f, -0.3f}, {0.34f, 0.34f}, Effect::none},
    {"spark_plug", {0.6f, -0.3f}, {0.24f, 0.36f}, Effect::sparks},
};

constexpr float kPartDepth = -0.3f, kMarkerDepth = -0.25f;  // in the car front
constexpr float kNewScale = 0.8f;                           // a new part's size on the panel

eng::SceneObject* EffectObject(eng::SceneObject* part, Effect e) {
    if (e == Effect::none) return nullptr;
    auto* o = eng::object(part, {.name = "Effect", .pos = {0, 0.1f, -0.02f}, .active = false});
    if (e == Effect::sparks)
        eng::emitter(o, {
                            .picture = "sto_kapot/spark.svg",
                            .rate = 12,
                            .playOnEnable = false,
                            .lifetime = 0.4f,
                            .speed = 0.6f,
                            .direction = 90,
                            .spread = 120,
                            .gravity = 2,
                            .startSize = 0.07f,
                            .endSize = 0.02f,
                            .palette = {eng::Color::hex("#ffd23f"), eng::Color::hex("#ffffff"),
                                        eng::Color::hex("#ff9f1c")},
                            .sortingOrder = 5,
                        });
    else
        eng::emitter(o, {
                            .picture = "sto_kapot/steam.svg",
                            .rate = 5,
                            .playOnEnable = false,
                            .lifetime = 1.2f,
                            .speed = 0.25f,
                            .direction = 90,
                            .spread = 40,
                            .startSize = 0.12f,
                            .endSize = 0.3f,
                            .startColor = {1, 1, 1, 0.8f},
                            .endColor = {1, 1, 1, 0},
                            .sortingOrder = 5,
                        });
    return o;
}

// The bag's arrow bobs down into the bag and back.
const eng::AnimSet& ArrowBob() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        eng::AnimClip bob;
        bob.length = 0.6f;
        bob.loop = true;
        bob.tracks = {{"", eng::AnimProp::PosY, {{0, 0.38f}, {0.3f, 0.33f}, {0.6f, 0.38f}}}};
        s.clips["Idle"] = bob;
        return s;
    }();
    return set;
}

}  // namespace

A_Level* BuildLevelSTOKapot(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "STOKapot"});
    eng::bars(root, eng::Color::hex("#5B5F6B"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_STOKapot>();

    auto* bg = eng::object(root, {.name = "Roadside", .pos = {0, 0, layer::kFar}});
    eng::sprite(bg, {.picture = "sto_kapot/bg.svg", .size = {5.2f, 2.0f}});

    // The car front; its touch box is the closed bonnet, in front of the compartment so that a tap
    // on the closed bonnet never reaches a part behind it.
    auto* carObj = eng::object(root, {.name = "CarFront", .pos = {-0.03f, 0, 2}});
    eng::box(carObj, {.center = {0.03f, -0.1f}, .size = {1.7f, 0.8f}, .tag = "Input", .enabled = false});
    auto* car = carObj->Add<C_CarKapot>();
    car->Bind();
    // The front's and the bonnet's body layers take the chosen car's colour as the level opens;
    // the trim over each keeps its own colours.
    const eng::Color paint = C_CarKapot::f_ChosenColor();
    constexpr Vec2 kFrontSize{2.6f, 1.76f}, kBonnetSize{1.84f, 1.6f};
    auto* body = eng::object(carObj, {.name = "Body", .pos = {0.03f, -0.12f, 0.6f}});
    car->ms_paint.push_back(
        eng::sprite(body, {.picture = "sto_kapot/car_front_body.svg", .size = kFrontSize, .tint = paint}));
    auto* bodyTrim = eng::object(body, {.name = "Trim", .pos = {0, 0, -0.01f}});
    eng::sprite(bodyTrim, {.picture = "sto_kapot/car_front_trim.svg", .size = kFrontSize});
    // The chosen car's cabin stands on the front (set as the level opens).
    auto* cabin = eng::object(body, {.name = "Cabin", .pos = {0, 0, -0.005f}});
    car->ms_cabin =
        eng::sprite(cabin, {.picture = "sto_kapot/cabin_bubble_body.svg", .size = kFrontSize, .tint = paint});
    car->ms_paint.push_back(car->ms_cabin);
    auto* cabinTrim = eng::object(cabin, {.name = "Trim", .pos = {0, 0, -0.01f}});
    car->ms_cabinTrim =
        eng::sprite(cabinTrim, {.picture = "sto_kapot/cabin_bubble_trim.svg", .size = kFrontSize});
    if (const C_CarController* cars = FindCarController())
        for (const C_Car* c : cars->c_car) {
            eng::CheckPicture(car->m_cabinPrefix + c->s_look.name + "_body.svg", "Cabin");
            eng::CheckPicture(car->m_cabinPrefix + c->s_look.name + "_trim.svg", "Cabin");
        }
    // The bonnet hinges at the top of the compartment: closed it hangs below the hinge, open it
    // stands above it; squashing it about the hinge folds it.
    car->mt_kapot = eng::object(carObj, {.name = "Bonnet", .pos = {0.03f, 0.26f, -0.6f}});
    car->ms_spriteRenderer = eng::sprite(
        car->mt_kapot, {.picture = "sto_kapot/bonnet_closed_body.svg", .size = kBonnetSize, .tint = paint});
    car->ms_paint.push_back(car->ms_spriteRenderer);
    car->ms_sprite = {"sto_kapot/bonnet_closed_body.svg", "sto_kapot/bonnet_open_body.svg"};
    auto* bonnetTrim = eng::object(car->mt_kapot, {.name = "Trim", .pos = {0, 0, -0.01f}});
    car->ms_trimRenderer =
        eng::sprite(bonnetTrim, {.picture = "sto_kapot/bonnet_closed_trim.svg", .size = kBonnetSize});
    car->ms_trimSprite = {"sto_kapot/bonnet_closed_trim.svg", "sto_kapot/bonnet_open_trim.svg"};
    eng::CheckPicture(car->ms_sprite[1], "Bonnet");
    eng::CheckPicture(car->ms_trimSprite[1], "Bonnet");
    auto* bay = eng::object(carObj, {.name = "Bay", .pos = {0.03f, 0, 0.4f}});

    // The paw with the trash bag, hanging from the left edge.
    level->mt_lapaAnchor = eng::object(root, {.name = "PawAnchor", .pos = {-1.78f, 0, -1}});
    auto* pawObj = eng::object(level->mt_lapaAnchor, {.name = "Paw", .pos = {-0.8f, 0, 0}, .active = false});
    eng::sprite(pawObj, {.picture = "sto_kapot/paw_bag.svg", .size = {1.2f, 0.8f}, .pivot = {0.7f, 0.5f}});
    auto* bag = eng::object(pawObj, {.name = "Bag", .pos = {0, -0.04f, -0.05f}, .tag = "TrashBag"});
    eng::box(bag, {.size = {0.5f, 0.6f}, .tag = "TrashBag"});
    // A bobbing arrow over the bag shows where a grabbed part goes.
    auto* arrow = eng::object(pawObj, {.name = "BagArrow", .pos = {0, 0.38f, -0.06f}});
    eng::sprite(arrow, {.picture = "sto_kapot/bag_arrow.svg", .size = {0.2f, 0.24f}});
    arrow->Add<eng::Animator>()->SetSet(&ArrowBob());
    auto* paw = pawObj->Add<C_LapaKapot>();
    paw->mt_trans = pawObj;

    // The panel of new parts, waiting above the screen.
    auto* panelSpot = eng::object(root, {.name = "PanelSpot", .pos = {0, 0, 8}});
    auto* panelObj = eng::object(panelSpot, {.name = "Panel", .pos = {0, 1.6f, -9}, .active = false});
    eng::sprite(panelObj, {.picture = "sto_kapot/panel.svg", .size = {1.9f, 0.52f}, .pivot = eng::kTop});
    auto* panel = panelObj->Add<C_PanelKapot>();
    panel->mt_trans = panelObj;
    for (int i = 0; i < 4; ++i)
        panel->mt_parentTrans.push_back(eng::object(
            panelObj, {.name = "Slot_" + std::to_string(i), .pos = {-0.69f + 0.46f * i, -0.26f, -0.05f}}));

    // The ignition key, hanging from the right edge.
    level->mt_keyAnchor = eng::object(root, {.name = "KeyAnchor", .pos = {1.78f, 0, 0}});
    auto* keyObj =
        eng::object(level->mt_keyAnchor, {.name = "Ignition", .pos = {-0.3f, 0, -4}, .active = false});
    eng::sprite(keyObj, {.picture = "sto_kapot/lock.svg", .size = {0.5f, 0.5f}});
    eng::box(keyObj, {.size = {0.56f, 0.56f}, .tag = "Input", .enabled = false});
    auto* key = keyObj->Add<C_KeyKapot>();
    key->Bind();
    key->mt_key = eng::object(keyObj, {.name = "Key", .pos = {0, 0, -0.05f}, .rot = 90});
    eng::sprite(key->mt_key,
                {.picture = "sto_kapot/key.svg", .size = {0.44f, 0.2f}, .pivot = {0.18f, 0.5f}, .order = 1});

    int id = 0;
    for (const PartSpec& s : kParts) {
        const std::string name = s.name;
        auto* markObj = eng::object(
            bay, {.name = "Place_" + name, .pos = {s.pos, kMarkerDepth}, .active = false, .tag = "Problem"});
        eng::sprite(markObj,
                    {.picture = "sto_kapot/place.svg", .size = {s.size.x + 0.08f, s.size.y + 0.08f}});
        auto* marker = markObj->Add<C_TargetKapot>();
        marker->mt_trans = markObj;
        marker->mc_collider = eng::box(markObj, {.size = {0.4f, 0.4f}, .tag = "Problem", .enabled = false});
        marker->mc_collider->owner = marker;

        auto* partObj = eng::object(bay, {.name = "Part_" + name, .pos = {s.pos, kPartDepth}});
        auto* part = partObj->Add<C_ProblemKapot>();
        part->ms_spriteRenderer =
            eng::sprite(partObj, {.picture = "sto_kapot/" + name + ".svg", .size = s.size, .order = 1});
        part->ms_sprite = {"sto_kapot/" + name + "_broken.svg", "sto_kapot/" + name + ".svg"};
        eng::CheckPicture(part->ms_sprite[0], partObj->name);
        eng::box(partObj, {.size = {std::max(s.size.x, 0.34f), std::max(s.size.y, 0.34f)},
                           .tag = "Input",
                           .enabled = false});
        part->Bind();
        part->mt_startParent = bay;
        part->m_startPos = {s.pos, kPartDepth};
        part->c_target = marker;
        part->c_lapa = paw;
        part->m_idProblem = id;
        part->mg_effect = EffectObject(partObj, s.effect);
        level->c_problemKapot.push_back(part);

        auto* newObj = eng::object(bay, {.name = "New_" + name, .pos = {s.pos, kPartDepth}, .active = false});
        eng::sprite(newObj, {.picture = "sto_kapot/" + name + ".svg", .size = s.size, .order = 1});
        eng::box(newObj, {.size = {0.42f, 0.42f}, .tag = "Input", .enabled = false});
        auto* good = newObj->Add<C_GoodKapot>();
        good->Bind();
        good->mt_startParent = bay;
        good->c_target = marker;
        good->m_scaleWork = kNewScale;
        level->c_goodKapot.push_back(good);
        ++id;
    }

    level->c_car = car;
    level->c_key = key;
    level->c_panel = panel;
    level->f_Init();
    return level;
}
