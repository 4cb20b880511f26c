// The interior cleaning's scene: the street outside with its passing cars, the car's inside
// with the back bench and the front seat, the rubbish, stains and crumbs, the toy box and the
// rubbish bag hanging from the screen edges, the steering wheel and the cushion, the rag and the
// vacuum cleaner.
#include <string>

#include "car/car.h"
#include "frame/depth.h"
#include "levels/care/clean/clean.h"
#include "levels/levels_scene.h"
#include "levels/shared/sto_problems.h"
#include "levels/shared/tool_scene.h"
#include "platform/builder.h"

namespace {

using eng::Vec2;
using eng::Vec3;

constexpr Vec3 kToolRest{0, -0.78f, -1};
constexpr Vec2 kSpotSize{0.34f, 0.22f};

struct TrashArt {
    const char* name;
    Vec3 pos;  // on the seats, in the Seats holder
    Vec2 size;
    bool toy;
};

// The first piece is ordinary rubbish: the opening hint drags it to the rubbish bag (bag 1).
// Positions in the cabin, which is drawn smaller on narrow screens: neighbours stay 0.06 apart
// there (whichever picture a spot draws), and what lies low keeps clear of the bags.
const TrashArt kTrash[] = {
    {"paper", {-0.66f, -0.22f, 0}, {0.26f, 0.24f}, false},
    {"teddy", {-0.7f, -0.66f, -0.01f}, {0.3f, 0.34f}, true},
    {"banana", {0.15f, -0.22f, -0.02f}, {0.32f, 0.22f}, false},
    {"ball", {-0.27f, -0.66f, -0.03f}, {0.26f, 0.26f}, true},
    {"juice", {0.62f, 0.14f, -0.04f}, {0.2f, 0.3f}, false},
    {"toy_car", {0.17f, -0.66f, -0.05f}, {0.34f, 0.22f}, true},
    {"apple", {-0.27f, -0.22f, -0.06f}, {0.22f, 0.26f}, false},
    {"blocks", {0.62f, -0.27f, -0.07f}, {0.3f, 0.26f}, true},
};

const Vec2 kStains[] = {{-1.08f, -0.05f}, {-0.38f, -0.46f}, {0.33f, -0.32f}};
const Vec2 kCrumbs[] = {{-0.62f, -0.05f}, {-0.12f, -0.2f}, {0.05f, -0.62f}, {0.75f, -0.3f}};

// The vacuum's suction swirls round while it runs.
const eng::AnimSet& Swirl() {
    static const eng::AnimSet set = [] {
        eng::AnimSet s;
        s.defaultState = "Idle";
        eng::AnimClip clip;
        clip.length = 0.5f;
        clip.tracks = {{"", eng::AnimProp::Rotation, {{0, 0}, {0.5f, 360}}}};
        s.clips["Idle"] = clip;
        return s;
    }();
    return set;
}

C_Mud* Spot(eng::SceneObject* parent, const std::string& name, Vec2 at, const char* kind) {
    auto* o = eng::object(parent, {.name = name, .pos = {at, 0}, .active = false, .tag = "Problem"});
    auto* mud = o->Add<C_Mud>();
    for (int k = 0; k < 3; ++k) {
        eng::Picture p = std::string("clean/") + kind + "_" + std::to_string(k) + ".svg";
        eng::CheckPicture(p, name);
        mud->ms_sprite.push_back(p);
    }
    mud->ms_spriteRenderer = eng::sprite(o, {.picture = mud->ms_sprite[0], .size = kSpotSize});
    mud->mc_collider = eng::box(o, {.size = {0.35f, 0.2f}, .tag = "Problem"});
    mud->mc_collider->owner = mud;
    return mud;
}

// A bag beside the screen edge of `anchor`; `side` is 1 from the left edge, -1 from the right.
// Narrow screens have it a little smaller, lower and nearer the edge, below the cabin's seats.
C_TrashBagClean* Bag(eng::SceneObject* anchor, const std::string& name, float side, const eng::Picture& pic,
                     bool toy) {
    auto* place = eng::object(anchor, {.name = name + "Place", .pos = {0, 0, -0.5f}});
    eng::fit(place, {.at43 = {0.3f * side, -0.68f}, .at21 = {0.34f * side, -0.5f}, .scale43 = 0.85f});
    auto* o = eng::object(place, {.name = name, .active = false});
    eng::sprite(o, {.picture = pic, .size = {0.56f, 0.6f}});
    eng::box(o, {.size = {0.6f, 0.66f}, .tag = "TrashBag"});
    auto* bag = o->Add<C_TrashBagClean>();
    bag->mt_trans = o;
    bag->m_toy = toy;
    o->Get<eng::BoxCollider>()->owner = bag;
    return bag;
}

C_CarClean* PassingCar(eng::SceneObject* road, int k, float y, float z) {
    auto* o = eng::object(road, {.name = "PassingCar_" + std::to_string(k), .pos = {0, y, z}});
    auto* car = o->Add<C_CarClean>();
    car->mt_trans = o;
    auto* body = eng::object(o, {.name = "Body"});
    eng::sprite(body, {.picture = "clean/street_car_" + std::to_string(k) + ".svg",
                       .size = {1.5f, 0.9f},
                       .pivot = eng::kBottom});
    auto* bodyWork = o->Add<C_BodyWork>();
    bodyWork->mt_trans = body;
    car->c_body = bodyWork;
    for (float wx : {-0.42f, 0.44f}) {
        auto* w = eng::object(o, {.name = "Wheel", .pos = {wx, 0.15f, -0.01f}});
        eng::sprite(w, {.picture = "clean/street_wheel.svg", .size = {0.3f, 0.3f}});
        auto* wheel = w->Add<C_Wheel>();
        wheel->mt_trans = w;
        car->c_wheel.push_back(wheel);
    }
    return car;
}

C_CleanOBJ* Reacting(eng::SceneObject* root, const std::string& name, const eng::Picture& pic, Vec3 pos,
                     Vec2 size, bool wheel) {
    auto* o = eng::object(root, {.name = name, .pos = pos});
    eng::sprite(o, {.picture = pic, .size = size});
    eng::box(o, {.size = size, .tag = "Input"});
    auto* r = o->Add<C_CleanOBJ>();
    r->m_wheel = wheel;
    r->Bind();
    return r;
}

}  // namespace

A_Level* BuildLevelClean(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Clean"});
    eng::bars(root, eng::Color::hex("#7C6E96"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Clean>();

    auto* street = eng::object(root, {.name = "Street", .pos = {0, 0, layer::kFar}});
    eng::sprite(street, {.picture = "clean/street.svg", .size = {5.2f, 2.0f}});
    // Half size: the cars' to-and-fro between x -4 and 4 spans the windows.
    auto* road = eng::object(root, {.name = "Road", .pos = {0, 0.1f, 7}, .scale = {0.5f, 0.5f}});
    PassingCar(road, 0, 0, 0.2f);
    PassingCar(road, 1, 0.06f, 0.1f);
    PassingCar(road, 2, 0.12f, 0);

    auto* inside = eng::object(root, {.name = "Inside", .pos = {0, 0, 5}});
    eng::sprite(inside, {.picture = "clean/interior.svg", .size = {5.2f, 2.0f}});

    // The seats, the dashboard and all that lies on them. On a narrow screen the cabin is drawn
    // smaller, standing on the same floor line, so that the bags fit beside its lower half.
    auto* cabin = eng::object(root, {.name = "Cabin"});
    eng::fit(cabin, {.at43 = {0, -0.17f}, .at21 = {0, 0}, .scale43 = 0.78f, .scale21 = 1});
    auto* furniture = eng::object(cabin, {.name = "Furniture", .pos = {0, 0, 4.9f}});
    eng::sprite(furniture, {.picture = "clean/seats.svg", .size = {5.2f, 2.0f}});

    level->c_cleanOBJ = {
        Reacting(cabin, "SteeringWheel", "clean/steering.svg", {1.12f, 0.12f, 4.6f}, {0.5f, 0.5f}, true),
        Reacting(cabin, "Cushion", "clean/cushion.svg", {0.74f, -0.64f, 4.4f}, {0.36f, 0.26f}, false),
    };

    // Stains for the rag and crumbs for the vacuum, on the seats.
    auto* spots = eng::object(cabin, {.name = "Spots", .pos = {0, 0, 4}});
    std::vector<C_Mud*> stains, crumbs;
    int n = 0;
    for (Vec2 p : kStains) stains.push_back(Spot(spots, "Stain_" + std::to_string(n++), p, "stain"));
    n = 0;
    for (Vec2 p : kCrumbs) crumbs.push_back(Spot(spots, "Crumbs_" + std::to_string(n++), p, "crumbs"));

    // The bags hang from the screen edges, the toy box on the left.
    level->mt_leftAnchor = eng::object(root, {.name = "LeftAnchor", .pos = {-1.78f, 0, 0}});
    level->mt_rightAnchor = eng::object(root, {.name = "RightAnchor", .pos = {1.78f, 0, 0}});
    level->c_trashBagClean = {
        Bag(level->mt_leftAnchor, "ToyBox", 1, "clean/toy_box.svg", true),
        Bag(level->mt_rightAnchor, "RubbishBag", -1, "clean/rubbish_bag.svg", false),
    };

    auto* seats = eng::object(cabin, {.name = "Seats", .pos = {0, 0, 3}});
    for (const TrashArt& a : kTrash) {
        auto* o = eng::object(seats, {.name = std::string("Trash_") + a.name, .pos = a.pos});
        eng::sprite(o, {.picture = std::string("clean/trash_") + a.name + ".svg", .size = a.size});
        // Touch boxes a little larger than the pictures, but never over a neighbour's middle.
        eng::box(
            o,
            {.size = {a.size.x * 1.1f + 0.04f, a.size.y * 1.1f + 0.04f}, .tag = "Player", .enabled = false});
        auto* t = o->Add<C_Trash>();
        t->Bind();
        t->mt_startParent = seats;
        t->m_startPos = a.pos;
        t->m_toy = a.toy;
        t->mt_trashBag = level->c_trashBagClean[a.toy ? 0 : 1]->mt_trans;
        level->c_trash.push_back(t);
    }

    auto* rag = workshop::Tool<C_TrapkaClean>(root, "Rag", kToolRest, {0, 0}, {0.46f, 0.4f}, {0, 0});
    eng::sprite(eng::object(rag->object(), {.name = "Picture"}),
                {.picture = "clean/rag.svg", .size = {0.42f, 0.36f}});
    rag->c_mud = stains;
    level->c_trapka = rag;

    // The vacuum's mouth is down and to the left of where the finger holds it.
    auto* vac = workshop::Tool<C_PulesosClean>(root, "Vacuum", kToolRest, {-0.05f, 0}, {0.56f, 0.42f},
                                               {-0.24f, -0.12f});
    eng::sprite(eng::object(vac->object(), {.name = "Picture"}),
                {.picture = "clean/vacuum.svg", .size = {0.62f, 0.4f}, .pivot = {0.55f, 0.55f}});
    vac->mg_air = eng::object(vac->mt_ray, {.name = "Suction", .pos = {0, 0, 0.01f}, .active = false});
    eng::sprite(vac->mg_air, {.picture = "clean/suction.svg", .size = {0.3f, 0.3f}});
    vac->mg_air->Add<eng::Animator>()->SetSet(&Swirl());
    vac->c_mud = crumbs;
    level->c_pulesos = vac;

    level->f_Init();
    return level;
}
