// The road figures' authored data: their looks, their parts and their animation sets.
//
// A figure is built as   Root (box, animator, C_CharacterRoad / C_CharacterEmpty)
//                          Figure (the look's size)
//                            Rig (bobs and jumps)
//                              LegL, LegR, Torso, ArmL, ArmR, Head (and a prop)
// Every clip poses every animated part, so a state never inherits a leftover pose.
#include <map>

#include "levels/shared/character_road.h"
#include "platform/builder.h"

namespace {

// The name is the start of the look's picture files, and the size scales the Figure object on both
// axes.
struct Look {
    const char* name;
    float size;
    const char* prop;  // "" none, "balloon", "handbag"
};

// Array order is the look index. The length comes from kPassengerLooks, so an entry left out would
// be zero-filled with a null name, which part() cannot turn into a path.
constexpr Look kPassengers[kPassengerLooks] = {
    {"girl", 0.8f, ""}, {"boy", 0.8f, ""},      {"mum", 1.0f, ""},
    {"dad", 1.0f, ""},  {"grandma", 0.93f, ""}, {"grandpa", 0.95f, ""},
};
constexpr Look kPedestrians[kPedestrianLooks] = {
    {"jogger", 1.0f, ""}, {"lady", 1.0f, "handbag"}, {"kid", 0.8f, "balloon"}};

using eng::AnimProp;

// Rest pose of the rig.
constexpr float kHeadY = 0.55f, kLegY = 0.28f, kArmY = 0.56f;

// Keys are pairs of time and value. An empty part addresses the rig itself, "Figure/Rig", while
// "Head" gives "Figure/Rig/Head". These names must match the objects made in buildFigure.
eng::AnimTrack track(const char* part, AnimProp prop, std::vector<std::pair<float, float>> keys) {
    return {std::string("Figure/Rig") + (*part ? "/" : "") + part, prop, std::move(keys)};
}

// Each default is a single key of 0 at time 0, so a part that a clip leaves unset is still
// written, at rest.
struct Pose {
    std::vector<std::pair<float, float>> rigY{{0, 0}}, head{{0, 0}}, legL{{0, 0}}, legR{{0, 0}}, armL{{0, 0}},
        armR{{0, 0}};
    float legAlpha = 1;
};

// Clips loop, so each track should end on the value it starts with or the part jumps at the seam.
// The torso has no track and moves with the rig. Leg alpha is written in every clip, which brings
// the legs back after IdleCar hid them.
eng::AnimClip clip(float length, const Pose& p) {
    eng::AnimClip c;
    c.length = length;
    c.loop = true;
    c.tracks = {track("", AnimProp::PosY, p.rigY),
                track("Head", AnimProp::Rotation, p.head),
                track("LegL", AnimProp::Rotation, p.legL),
                track("LegR", AnimProp::Rotation, p.legR),
                track("ArmL", AnimProp::Rotation, p.armL),
                track("ArmR", AnimProp::Rotation, p.armR),
                track("LegL", AnimProp::Alpha, {{0, p.legAlpha}}),
                track("LegR", AnimProp::Alpha, {{0, p.legAlpha}})};
    return c;
}

// Both sets hold the same four clips and differ only in the state they start from.
eng::AnimSet makeSet(const std::string& defaultState) {
    eng::AnimSet s;
    s.defaultState = defaultState;

    Pose idle;
    idle.rigY = {{0, 0}, {1, 0.012f}, {2, 0}};
    idle.head = {{0, -3}, {1, 3}, {2, -3}};
    idle.armL = {{0, -4}, {1, 2}, {2, -4}};
    idle.armR = {{0, 4}, {1, -2}, {2, 4}};
    s.clips["Idle"] = clip(2, idle);

    Pose walk;
    // Two rises per loop, at 0.15 and 0.45, half way between the leg extremes at 0, 0.3 and 0.6.
    // Change these times together with the leg keys.
    walk.rigY = {{0, 0}, {0.15f, 0.025f}, {0.3f, 0}, {0.45f, 0.025f}, {0.6f, 0}};
    walk.head = {{0, 4}, {0.3f, -2}, {0.6f, 4}};
    walk.legL = {{0, 28}, {0.3f, -28}, {0.6f, 28}};
    walk.legR = {{0, -28}, {0.3f, 28}, {0.6f, -28}};
    // Each arm swings against the leg on its own side: at time 0 the left leg is at 28 and the
    // left arm at -25.
    walk.armL = {{0, -25}, {0.3f, 25}, {0.6f, -25}};
    walk.armR = {{0, 25}, {0.3f, -25}, {0.6f, 25}};
    s.clips["Walk"] = clip(0.6f, walk);

    Pose happy;
    // The jump lands at 0.4 and the rig stays down until 0.6, a short rest before the next one.
    happy.rigY = {{0, 0}, {0.2f, 0.09f}, {0.4f, 0}, {0.6f, 0}};
    happy.head = {{0, -8}, {0.3f, 8}, {0.6f, -8}};
    happy.legL = {{0, 0}, {0.2f, 14}, {0.4f, 0}};
    happy.legR = {{0, 0}, {0.2f, -14}, {0.4f, 0}};
    // Arms hang from their top pivot, so angles near 180 point them upward.
    happy.armL = {{0, -150}, {0.3f, -170}, {0.6f, -150}};
    happy.armR = {{0, 150}, {0.3f, 170}, {0.6f, 150}};
    s.clips["Happy"] = clip(0.6f, happy);

    Pose seated;  // in a seat: legs hidden below the window, a little wave now and then
    seated.rigY = {{0, 0}, {0.8f, 0.01f}, {1.6f, 0}};
    seated.head = {{0, -5}, {0.8f, 5}, {1.6f, -5}};
    seated.armL = {{0, 0}, {1.2f, 0}, {1.4f, -120}, {1.6f, -100}, {1.8f, -120}, {2.0f, 0}, {3.2f, 0}};
    seated.armR = {{0, 10}, {3.2f, 10}};
    seated.legAlpha = 0;
    s.clips["IdleCar"] = clip(3.2f, seated);
    return s;
}

// The sets live as long as the program; figures only point at them.
const eng::AnimSet* passengerSet() {
    // Built on the first call; later calls return the same address, so the figures share one set.
    static const eng::AnimSet s = makeSet("Idle");
    return &s;
}
const eng::AnimSet* pedestrianSet() {
    static const eng::AnimSet s = makeSet("Walk");
    return &s;
}

// For the girl and "leg" this gives "characters/girl_leg.svg". One leg and one arm picture serve
// both sides.
eng::Picture part(const Look& l, const char* what) {
    return std::string("characters/") + l.name + "_" + what + ".svg";
}

// The figure's parts below a fresh root; answers the root.
eng::SceneObject* buildFigure(eng::SceneObject* parent, const Look& l, const std::string& name) {
    auto* root = eng::object(parent, {.name = name});
    // The size sits here and not on the root, so the touch box that finish() puts on the root is
    // equally large for a child and an adult.
    auto* fig = eng::object(root, {.name = "Figure", .scale = {l.size, l.size}});
    auto* rig = eng::object(fig, {.name = "Rig"});
    const eng::Vec2 top{0.5f, 1.0f};
    // Smaller z is nearer: head, torso, arms, then legs. The legs differ by 0.001 so that their
    // order is fixed where they overlap.
    auto* legL = eng::object(rig, {.name = "LegL", .pos = {-0.065f, kLegY, 0.003f}});
    eng::sprite(legL, {.picture = part(l, "leg"), .size = {0.12f, 0.32f}, .pivot = top});
    auto* legR = eng::object(rig, {.name = "LegR", .pos = {0.065f, kLegY, 0.004f}});
    eng::sprite(legR, {.picture = part(l, "leg"), .size = {0.12f, 0.32f}, .pivot = top});
    auto* torso = eng::object(rig, {.name = "Torso", .pos = {0, 0.24f, 0}});
    eng::sprite(torso, {.picture = part(l, "torso"), .size = {0.38f, 0.4f}, .pivot = eng::kBottom});
    auto* armL = eng::object(rig, {.name = "ArmL", .pos = {-0.19f, kArmY, 0.002f}});
    eng::sprite(armL, {.picture = part(l, "arm"), .size = {0.1f, 0.28f}, .pivot = top});
    auto* armR = eng::object(rig, {.name = "ArmR", .pos = {0.19f, kArmY, 0.002f}});
    eng::sprite(armR, {.picture = part(l, "arm"), .size = {0.1f, 0.28f}, .pivot = top});
    auto* head = eng::object(rig, {.name = "Head", .pos = {0, kHeadY, -0.002f}});
    eng::sprite(head, {.picture = part(l, "head"), .size = {0.4f, 0.444f}, .pivot = eng::kBottom});

    std::string prop = l.prop;
    if (prop == "handbag") {
        // Hung on the right arm near its lower end, so the bag swings with it.
        auto* bag = eng::object(armR, {.name = "Handbag", .pos = {0.02f, -0.27f, -0.003f}});
        eng::sprite(bag, {.picture = "characters/handbag.svg", .size = {0.15f, 0.15f}, .pivot = top});
    } else if (prop == "balloon") {
        // Hung on the rig and not on an arm, so the balloon follows the bobbing but not the arm
        // swing.
        auto* bal = eng::object(rig, {.name = "Balloon", .pos = {-0.27f, 0.33f, 0.001f}});
        eng::sprite(bal,
                    {.picture = "characters/balloon.svg", .size = {0.22f, 0.66f}, .pivot = eng::kBottom});
    }
    return root;
}

// Adds the components both kinds of figure need. The box goes on before Bind(), and mc_collider is
// read only after it; a figure that is not touchable gets no box, hence the null check. The figure
// starts on the passenger set, whatever onSet is, and stays hidden until the level shows it.
template <class T>
T* finish(eng::SceneObject* root, const eng::AnimSet* onSet, bool touchable) {
    if (touchable) eng::box(root, {.center = {0, 0.5f}, .size = {0.75f, 1.1f}, .tag = "Player"});
    auto* anim = root->Add<eng::Animator>();
    T* c = root->Add<T>();
    c->Bind();
    if (c->mc_collider) c->mc_collider->owner = c;
    c->ma_anim = anim;
    c->ma_controller = {passengerSet(), onSet};
    anim->SetSet(passengerSet());
    root->SetActive(false);
    return c;
}

}  // namespace

C_CharacterRoad* BuildCharacterRoad(eng::SceneObject* _parent, int _look, const std::string& _name) {
    // C++ keeps the sign in a remainder, so the size is added and the remainder taken again. With
    // six looks, -1 becomes 5 and picks grandpa, and 6 wraps to 0.
    const Look& l = kPassengers[((_look % kPassengerLooks) + kPassengerLooks) % kPassengerLooks];
    auto* c = finish<C_CharacterRoad>(buildFigure(_parent, l, _name), passengerSet(), true);
    c->mt_startParent = _parent;
    return c;
}

C_CharacterEmpty* BuildCharacterEmpty(eng::SceneObject* _parent, int _look, const std::string& _name) {
    const Look& l = kPedestrians[((_look % kPedestrianLooks) + kPedestrianLooks) % kPedestrianLooks];
    return finish<C_CharacterEmpty>(buildFigure(_parent, l, _name), pedestrianSet(), false);
}
