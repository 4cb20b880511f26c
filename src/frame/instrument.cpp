// Tools, faults, tool levels, tool buttons and touchable characters.
#include "frame/instrument.h"

#include "frame/calls.h"
#include "frame/curve.h"
#include "platform/motion.h"

namespace {

const char* const kInstrumentNames[] = {"taxiHead",     "color",        "nakleyka",    "instrument_0",
                                        "instrument_1", "instrument_2", "instrument_3"};
const char* const kAnimationNames[] = {"Idle", "Walk", "Happy", "IdleCar"};

eng::SceneObject* placement(const C_Touch* t) { return t->mt_trans ? t->mt_trans : t->object(); }

}  // namespace

const char* InstrumentName(E_Instrument e) {
    int i = int(e);
    return i >= 0 && i < 7 ? kInstrumentNames[i] : "";
}

const char* AnimationName(E_Animation e) {
    int i = int(e);
    return i >= 0 && i < 4 ? kAnimationNames[i] : "";
}

// ---------------------------------------------------------------- A_Instrument

void A_Instrument::f_Activ(bool _activ) {
    f_OnOffCollider(false);
    eng::SceneObject* t = placement(this);
    if (_activ) {
        // NOTE: f_ActivInstrument takes every tool away before it brings one in; when that tool was
        // already shown, the shrink just started would hide it at the end of its pop-in (and its
        // pop-in would never switch touch back on).
        STOP_SEQ(IEDiactiv);
        t->localPosition = m_startPos;
        object()->SetActive(true);
        START_SEQ(IEActiv());
        return;
    }
    if (object()->activeInHierarchy()) {
        START_SEQ(IEDiactiv());
    } else if (object()->activeSelf()) {
        // NOTE: a tool under a hidden level cannot run its shrink; it is put away at once.
        t->localScale = {0, 0, 1};
        object()->SetActive(false);
    }
}

eng::Seq A_Instrument::IEActiv() {
    eng::SceneObject* t = placement(this);
    eng::Curve curve = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(t, curve));
    f_OnOffCollider(true);
    f_DoneActiv();
    particle::Clik(t->position().xy());
    touch::Gate(true);
}

eng::Seq A_Instrument::IEDiactiv() {
    eng::SceneObject* t = placement(this);
    co_await eng::MotionDown(3,
                             [&](float step) {
                                 t->localScale = {step, step, 1};
                             },
                             {.endInSameFrame = true});
    object()->SetActive(false);
}

void A_Instrument::f_Down(eng::Vec2) { hint::Stop(); }

void A_Instrument::f_Drag(eng::Vec2 _pos) { placement(this)->setPosition({_pos.x, _pos.y, -2}); }

void A_Instrument::f_Up(eng::Vec2) { START_SEQ(IEReturn()); }

eng::Seq A_Instrument::IEReturn() {
    eng::SceneObject* t = placement(this);
    sound::Play(3, false);
    f_OnOffCollider(false);
    eng::Curve cx = C_Curve::f_GetCurve(t->localPosition.x, m_startPos.x);
    eng::Curve cy = C_Curve::f_GetCurve(t->localPosition.y, m_startPos.y);
    co_await eng::Motion(4, eng::LocalXYOf(t, cx, cy));
    t->localPosition = m_startPos;
    eng::Curve pulse = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    co_await eng::Motion(5, eng::ScaleOf(t, pulse));
    // NOTE: a tool whose report of its finished job made the level put it away keeps its box off;
    // taken again while it shrinks, it would report once more and the level would put away the
    // next tool in the middle of its pop-in (which then never switches touch back on).
    if (!f_Return() && !SEQ_RUNNING(IEDiactiv)) f_OnOffCollider(true);
}

eng::BoxCollider* A_Instrument::f_RayProblem() const {
    eng::SceneObject* from = mt_ray ? mt_ray : object();
    eng::Scene* scene = object()->scene();
    // The tool's own box would be the nearest hit: it is left out of the test.
    eng::RayHit hit = scene->Raycast(from->position(), 20, {.skip = mc_collider});
    if (!hit || hit.collider->object()->tag != "Problem") return nullptr;
    return hit.collider;
}

// ---------------------------------------------------------------- A_Problem

void A_Problem::f_Init() {
    m_done = false;
    object()->SetActive(false);
}

// ---------------------------------------------------------------- A_LevelInstrument

A_LevelInstrument* A_LevelInstrument::mc_this = nullptr;

A_LevelInstrument::~A_LevelInstrument() {
    if (mc_this == this) mc_this = nullptr;
}

eng::Vec2 A_LevelInstrument::f_GetPosButton(int _idButton) const {
    return c_buttonInstruments.at(_idButton)->object()->position().xy();
}

void A_LevelInstrument::f_ActivButton(int _idButton, bool _activ) {
    c_buttonInstruments.at(_idButton)->f_ActivButton(_activ);
}

void A_LevelInstrument::f_ActivInstrument(int _idInstrument, bool _activ) {
    f_DiactivInstrument();
    a_instrument.at(_idInstrument)->f_Activ(_activ);
}

void A_LevelInstrument::f_DiactivInstrument() {
    for (A_Instrument* i : a_instrument) i->f_Activ(false);
}

void A_LevelInstrument::f_InitInstrument() {
    for (C_ButtonInstrument* b : c_buttonInstruments) b->f_Init();
    for (A_Instrument* i : a_instrument) i->f_Init();
}

// ---------------------------------------------------------------- C_ButtonInstrument

void C_ButtonInstrument::f_Init() {
    f_SetCheck(false);
    C_Touch::f_Init();
}

void C_ButtonInstrument::f_SetCheck(bool _activ) {
    if (ms_sr) ms_sr->picture = ms_sprite[_activ ? 1 : 0];
}

void C_ButtonInstrument::f_Down(eng::Vec2 _pos) {
    C_ActivButton::f_Down(_pos);
    sound::Clik(0);
}

void C_ButtonInstrument::f_DoneClik() {
    if (A_LevelInstrument::mc_this) A_LevelInstrument::mc_this->f_Clik(e_enum);
    // NOTE: a level that took its tool hid this button, which has started its shrink; tapped again
    // while it shrinks, the level would take the tool a second time and put away the one coming in.
    if (object()->activeInHierarchy() && !SEQ_RUNNING(IEDiactiv)) f_OnOffCollider(true);
}

void C_ButtonInstrument::f_ActivButton(bool _activ) {
    if (mt_icon) {
        mt_icon->localScale = {1, 1, 1};
        mt_icon->localRotation = 0;
    }
    C_ActivButton::f_ActivButton(_activ);
}

void C_ButtonInstrument::f_DoneActiv() {
    START_SEQ(IEIconWork());
    f_OnOffCollider(true);
}

eng::Seq C_ButtonInstrument::IEIconWork() {
    if (!mt_icon) co_return;
    eng::Curve scale = C_Curve::f_GetCurve(1, 0.9f, 1, 0.5f);
    eng::Curve turn = C_Curve::f_GetCurve(0, eng::Random::Float(-0.2f, 0.2f), 0, 0.5f);
    co_await eng::Motion(3, [&](float step) {
        float v = scale.Evaluate(step);
        mt_icon->localScale = {v, v, 1};
        mt_icon->localRotation = eng::quatZToDegrees(turn.Evaluate(step));
    });
}

// ---------------------------------------------------------------- A_Animation

void A_Animation::f_Init(bool _activ) {
    object()->SetActive(true);
    if (ma_anim) ma_anim->SetSet(ma_controller[_activ ? 1 : 0]);
    object()->SetActive(_activ);
    f_OnOffCollider(_activ);
}

void A_Animation::f_SetAnimation(E_Animation _enum) {
    if (ma_anim) ma_anim->SetTrigger(AnimationName(_enum));
}
