// The start screen's figures and the figure builder.
#include "levels/shared/character.h"

#include "car/car_calls.h"
#include "car/car_controller.h"
#include "frame/curve.h"
#include "platform/builder.h"
#include "platform/motion.h"

// ---- C_CharacterStart ----

void C_CharacterStart::f_Init(bool _activ) {
    // After IEMuve the figure still belongs to the car, so it goes back under mt_startParent
    // first; the place and scale set below count from that parent. Switching off leaves both as
    // they were until the next switch-on.
    object()->SetParent(mt_startParent, false);
    A_Animation::f_Init(_activ);
    if (_activ) {
        object()->localPosition = m_startPos;
        object()->localScale = {1, 1, 1};
    }
}

// Happy does not loop and names Idle as its next clip, so no sequence is needed to end the cheer.
void C_CharacterStart::f_Down(eng::Vec2) { f_SetAnimation(E_Animation::Happy); }

eng::Seq C_CharacterStart::IEMuve() {
    eng::SceneObject* o = object();
    f_SetAnimation(E_Animation::Walk);
    eng::Curve x = C_Curve::f_GetCurve(o->localPosition.x, 0.6f);
    co_await eng::Motion(0.5f, [&](float step) {
        o->localPosition = {x.Evaluate(step), o->localPosition.y, o->localPosition.z};
    });
    // The local numbers carry over to the new parent, so place and scale must be set anew for the
    // seat; IdleCar then hides the legs.
    o->SetParent(mt_car, false);
    o->localPosition = {-0.03f, 0.21f, 0.233f};
    o->localScale = {0.9f, 0.9f, 1};
    f_SetAnimation(E_Animation::IdleCar);
}

// ---- C_CharacterCarIdle ----

void C_CharacterCarIdle::f_Init(bool _activ) {
    A_Animation::f_Init(_activ);
    int id = cars::ChosenId();
    // With no car chosen, an id past the list or an empty entry, the figure keeps its present
    // parent but still takes the seated place and scale below.
    if (id >= 0 && id < int(mt_parent.size()) && mt_parent[id]) object()->SetParent(mt_parent[id], false);
    object()->localPosition = {0, 0.17f, 0};
    object()->localScale = {1, 1, 1};
    // NOTE: seated, so the legs (hidden by the car body anyway) stay out of the way.
    if (_activ) f_SetAnimation(E_Animation::IdleCar);
}

// ---- looks ----

CharacterLook KidLook() {
    return {"start/kid_head.svg", "start/kid_body.svg", "start/kid_arm.svg", "start/kid_leg.svg"};
}
CharacterLook MechanicLook() {
    return {"tuning/mechanic_head.svg", "tuning/mechanic_body.svg", "tuning/mechanic_arm.svg",
            "tuning/mechanic_leg.svg"};
}

// ---- animation sets ----

namespace {
using eng::AnimClip;
using eng::AnimProp;
using eng::AnimTrack;
using Keys = std::vector<std::pair<float, float>>;

// Keys are pairs of time in seconds and value; `part` is a path below the object that holds the
// animator.
AnimTrack track(const char* part, AnimProp p, Keys k) { return AnimTrack{part, p, std::move(k)}; }

// Every clip sets every animated property, so nothing is left over from the clip before.
AnimClip clip(float length, bool loop, std::string next, Keys figY, Keys armL, Keys armR, Keys legL,
              Keys legR, Keys head, Keys bodyY, float legAlpha) {
    AnimClip c;
    c.length = length;
    c.loop = loop;
    c.next = std::move(next);
    // The paths must match the names BuildFigure gives the parts. The alpha of a leg has a single
    // key, so it holds for the whole clip.
    c.tracks = {
        track("Figure", AnimProp::PosY, std::move(figY)),
        track("Figure/ArmL", AnimProp::Rotation, std::move(armL)),
        track("Figure/ArmR", AnimProp::Rotation, std::move(armR)),
        track("Figure/LegL", AnimProp::Rotation, std::move(legL)),
        track("Figure/LegR", AnimProp::Rotation, std::move(legR)),
        track("Figure/Head", AnimProp::Rotation, std::move(head)),
        track("Figure/Body", AnimProp::ScaleY, std::move(bodyY)),
        track("Figure/LegL", AnimProp::Alpha, {{0, legAlpha}}),
        track("Figure/LegR", AnimProp::Alpha, {{0, legAlpha}}),
    };
    return c;
}

eng::AnimSet makeOn() {
    eng::AnimSet s;
    s.defaultState = "Idle";
    // First and last keys are equal in each track, so the loop restarts without a jump.
    s.clips["Idle"] =
        clip(2.0f, true, "", {{0, 0}}, {{0, 0}, {1, -5}, {2, 0}}, {{0, 0}, {1, 5}, {2, 0}}, {{0, 0}},
             {{0, 0}}, {{0, 0}, {0.5f, 3}, {1.5f, -3}, {2, 0}}, {{0, 1}, {1, 1.03f}, {2, 1}}, 1);
    // Arm and leg of one side swing against each other: at 0.15 s ArmL is at 25 and LegL at -22.
    s.clips["Walk"] =
        clip(0.6f, true, "", {{0, 0}, {0.15f, 0.025f}, {0.3f, 0}, {0.45f, 0.025f}, {0.6f, 0}},
             {{0, 0}, {0.15f, 25}, {0.45f, -25}, {0.6f, 0}}, {{0, 0}, {0.15f, -25}, {0.45f, 25}, {0.6f, 0}},
             {{0, 0}, {0.15f, -22}, {0.45f, 22}, {0.6f, 0}}, {{0, 0}, {0.15f, 22}, {0.45f, -22}, {0.6f, 0}},
             {{0, 0}, {0.3f, 3}, {0.6f, 0}}, {{0, 1}}, 1);
    // Two hops, 0.13 high at 0.2 s and 0.07 at 0.6 s. Each track ends at the value Idle starts
    // from, so the change of clip does not show.
    s.clips["Happy"] = clip(
        1.0f, false, "Idle", {{0, 0}, {0.2f, 0.13f}, {0.4f, 0}, {0.6f, 0.07f}, {0.8f, 0}, {1, 0}},
        {{0, 0}, {0.15f, -150}, {0.5f, -130}, {0.8f, -150}, {1, 0}},
        {{0, 0}, {0.15f, 150}, {0.5f, 130}, {0.8f, 150}, {1, 0}}, {{0, 0}, {0.2f, -10}, {0.4f, 0}, {1, 0}},
        {{0, 0}, {0.2f, 10}, {0.4f, 0}, {1, 0}}, {{0, 0}, {0.3f, 10}, {0.6f, -10}, {1, 0}},
        {{0, 1}, {0.1f, 0.92f}, {0.25f, 1.06f}, {0.45f, 1}, {1, 1}}, 1);
    // Both arms turn the same way, by up to 7 around -35 and 35; the last argument, 0, makes the
    // legs invisible.
    s.clips["IdleCar"] =
        clip(2.4f, true, "", {{0, 0}}, {{0, -35}, {0.6f, -42}, {1.2f, -35}, {1.8f, -28}, {2.4f, -35}},
             {{0, 35}, {0.6f, 28}, {1.2f, 35}, {1.8f, 42}, {2.4f, 35}}, {{0, 0}}, {{0, 0}},
             {{0, 0}, {0.6f, 4}, {1.8f, -4}, {2.4f, 0}}, {{0, 1}}, 0);
    return s;
}

eng::AnimSet makeOff() {
    eng::AnimSet s;
    s.defaultState = "Idle";
    s.clips["Idle"] =
        clip(1.0f, true, "", {{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 0}}, {{0, 1}}, 1);
    return s;
}
}  // namespace

const eng::AnimSet& CharacterSetOn() {
    static const eng::AnimSet s = makeOn();
    return s;
}
const eng::AnimSet& CharacterSetOff() {
    static const eng::AnimSet s = makeOff();
    return s;
}

// ---- figure ----

eng::SceneObject* BuildFigure(eng::SceneObject* parent, const std::string& name, const CharacterLook& look,
                              eng::Vec3 pos, bool touchable) {
    auto* o = eng::object(parent, {.name = name, .pos = pos});
    // The clips move this child, not `o`, so a walk can set the position of `o` while a clip
    // plays, and the touch box stays put during a hop.
    auto* fig = eng::object(o, {.name = "Figure"});
    auto part = [&](const char* n, const eng::Picture& pic, eng::Vec3 p, eng::Vec2 size, eng::Vec2 pivot,
                    bool flip, int order) {
        auto* po = eng::object(fig, {.name = n, .pos = p});
        eng::sprite(po, {.picture = pic, .size = size, .pivot = pivot, .flipX = flip, .order = order});
    };
    part("LegL", look.leg, {-0.055f, 0.23f, 0}, {0.11f, 0.24f}, eng::kTop, false, 1);
    part("LegR", look.leg, {0.055f, 0.23f, 0}, {0.11f, 0.24f}, eng::kTop, true, 1);
    // Spans y 0.19 to 0.49 and is drawn over the legs, whose tops are at 0.23, so the joint stays
    // covered when they swing.
    part("Body", look.body, {0, 0.19f, 0}, {0.3f, 0.3f}, eng::kBottom, false, 2);
    part("ArmL", look.arm, {-0.13f, 0.44f, 0}, {0.085f, 0.23f}, eng::kTop, false, 3);
    part("ArmR", look.arm, {0.13f, 0.44f, 0}, {0.085f, 0.23f}, eng::kTop, true, 3);
    part("Head", look.head, {0, 0.41f, 0}, {0.36f, 0.36f}, eng::kBottom, false, 4);
    // Sits on `o` because the track paths begin with "Figure", its child.
    o->Add<eng::Animator>();
    if (touchable) eng::box(o, {.center = {0, 0.38f}, .size = {0.42f, 0.8f}, .tag = "Player"});
    return o;
}

void WireFigure(A_Animation* a) {
    eng::SceneObject* o = a->object();
    a->ma_anim = o->Get<eng::Animator>();
    a->ma_controller = {&CharacterSetOff(), &CharacterSetOn()};
    a->Bind();
}
