// The puncture repair: the tools in their fixed order, the glue spots, the hand tool's spot and
// the patches.
#include "levels/care/wheel_latka/wheel_latka.h"

#include <cmath>

#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/fader.h"
#include "frame/target_lamp.h"
#include "frame/ui.h"
#include "platform/motion.h"

namespace {

// Runs the bench as a fixed sequence: three tools, each unlocked when the problem group of the one
// before is done, then two patches in either order. A button press reaches f_Clik, which hands out
// a tool. While dragged, the glue tube and the hand tool look for a problem under them through
// f_Ray and call its f_Work. They report through game::DoneWork only when their whole group checks
// as done. The static mc_latka is the shared link by which tools reach the level, so f_Activ must
// have set it before their groups can count as finished.
bool groupDone(int g) { return C_MG_WheelLatka::mc_latka && C_MG_WheelLatka::mc_latka->f_ChekProblem(g); }

// The collider's explicit owner wins, and a component of type T on the collider's own object is
// the fallback for boxes whose owner is unset or of another type.
template <class T>
T* ownerOf(eng::BoxCollider* c) {
    if (!c) return nullptr;
    if (auto* t = dynamic_cast<T*>(c->owner)) return t;
    return c->object()->Get<T>();
}

// The quaternion (0, 0, t, 1) of an angle in degrees.
float degreesToQuatZ(float deg) { return std::tan(deg * eng::kPi / 360.0f); }

// A quaternion z for w = 1, not degrees: by the inverse of degreesToQuatZ, 0.4 is 2 * atan(0.4),
// about 43.6 degrees.
constexpr float kNoznizuTilt = 0.4f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// C_MG_WheelLatka

C_MG_WheelLatka* C_MG_WheelLatka::mc_latka = nullptr;

C_MG_WheelLatka::~C_MG_WheelLatka() {
    // Cleared only by the bench that holds it, so destroying another instance leaves the
    // registered one reachable.
    if (mc_latka == this) mc_latka = nullptr;
}

A_Level* C_MG_WheelLatka::f_Activ() {
    if (!mc_latka) mc_latka = this;
    c_carProblem->f_Init();
    c_carProblem->f_ActivProblem(false);
    // Group 0 opens with the level. Groups 1 and 2 wait until f_Clik hands out their tool.
    c_carProblem->f_ActivProblem(0);
    A_LevelInstrument::mc_this = this;
    f_InitInstrument();
    object()->SetActive(true);
    sound::Music(4);
    START_SEQ(IEActiv());
    return this;
}

std::vector<eng::Vec2> C_MG_WheelLatka::f_GetPosProblem(int _group) const {
    return c_carProblem->f_GetPosProblem(_group);
}

bool C_MG_WheelLatka::f_ChekProblem(int _group) const { return c_carProblem->f_ChekProblem(_group); }

// Covers slots 0 to 2, the tools picked by button. The patches in slots 3 and 4 are switched on
// directly once the last tool is done.
void C_MG_WheelLatka::buttons(bool _show) {
    for (int i = 0; i < 3 && i < int(c_buttonInstruments.size()); ++i) f_ActivButton(i, _show);
}

// The buttons go away while a tool is out, so a second one can't be picked. f_DoneWorkInstrumet
// brings them back.
void C_MG_WheelLatka::take(int _slot) {
    f_ActivInstrument(_slot, true);
    buttons(false);
}

// A tool is handed out only if the group before it is done and its own is not. Pressing
// instrument_2 while group 1 is unfinished, for example, points the hint at button 1 instead.
// Every path that hands out nothing must call touch::Gate(true) itself, as no tool will start and
// open it.
void C_MG_WheelLatka::f_Clik(E_Instrument _enum) {
    hint::Stop();
    switch (_enum) {
        case E_Instrument::instrument_0:
            if (f_ChekProblem(0))
                touch::Gate(true);
            else
                take(0);
            break;
        case E_Instrument::instrument_1:
            if (!f_ChekProblem(0)) {
                hint::Tap(f_GetPosButton(0));
                touch::Gate(true);
            } else if (f_ChekProblem(1)) {
                touch::Gate(true);
            } else {
                c_carProblem->f_ActivProblem(1);
                take(1);
            }
            break;
        case E_Instrument::instrument_2:
            if (!f_ChekProblem(1)) {
                hint::Tap(f_GetPosButton(1));
                touch::Gate(true);
            } else if (f_ChekProblem(2)) {
                touch::Gate(true);
            } else {
                c_carProblem->f_ActivProblem(2);
                take(2);
            }
            break;
        default:
            touch::Gate(true);
            break;
    }
}

void C_MG_WheelLatka::f_DoneWorkInstrumet(int _idInstrument) {
    if (_idInstrument <= 2) {
        f_ActivInstrument(_idInstrument, false);
        c_buttonInstruments.at(size_t(_idInstrument))->f_SetCheck(true);
        // After the last tool the buttons stay hidden and both patches come out together.
        if (_idInstrument == 2) {
            a_instrument.at(3)->f_Activ(true);
            a_instrument.at(4)->f_Activ(true);
        } else {
            buttons(true);
        }
        return;
    }
    // Each patch's report lands here, and the finish waits for both flags. The first patch placed
    // therefore changes nothing, whichever it is.
    if (a_instrument.at(3)->m_done && a_instrument.at(4)->m_done) {
        particle::Salute(false);
        START_SEQ(IEDone());
    }
}

void C_MG_WheelLatka::f_DoneFader() {
    object()->SetActive(false);
    if (mf_wheelBack) mf_wheelBack();
}

// Buttons appear 0.1 s apart and touch opens half a second after the last pause, about 0.8 s in
// all.
eng::Seq C_MG_WheelLatka::IEActiv() {
    for (int i = 0; i < 3; ++i) {
        f_ActivButton(i, true);
        co_await eng::Seconds{0.1f};
    }
    ui::Button(15, true);
    co_await eng::Seconds{0.5f};
    touch::Gate(true);
    hint::Tap(f_GetPosButton(0));
}

eng::Seq C_MG_WheelLatka::IEDone() {
    ui::Button(15, false);
    co_await eng::Seconds{2};
    // The callback keeps a bare this, so the bench has to outlive the fade.
    C_Fader::mc_this->f_Show([this] { f_DoneFader(); }, false);
}

eng::Seq C_MG_WheelLatka::IEDiactiv() {
    ui::Button(E_Button::sound, false);
    co_await eng::NextFrame{};
}

// ---------------------------------------------------------------------------------------------
// C_Cley

void C_Cley::f_Init() {
    C_Touch::f_Init();
    mp_emission = mp_particle;
    if (mp_emission) mp_emission->emitting = false;
    object()->localRotation = 0;
}

void C_Cley::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    // Ends a tilt still running from the last release, so that two sequences don't turn the tube
    // at once.
    StopAllSeq();
    hint::Stop();
    if (C_MG_WheelLatka::mc_latka) hint::Arrows(C_MG_WheelLatka::mc_latka->f_GetPosProblem(1));
    START_SEQ(IETilt(true));
}

void C_Cley::f_Drag(eng::Vec2 _pos) {
    object()->setPosition({_pos.x - 0.5f, _pos.y - 0.2f, -2});
    // Tested after the move, so the ray works from this drag's position.
    bool on = f_Ray();
    if (mp_emission) mp_emission->emitting = on;
}

bool C_Cley::f_Ray() {
    if (eng::BoxCollider* hit = f_RayProblem()) {
        if (auto* spot = ownerOf<C_CleyProblem>(hit)) spot->f_Work();
        // The emitter still holds the previous drag's state, because f_Drag updates it after this
        // returns. The sound thus starts once on first contact, not on each drag.
        if (mp_emission && !mp_emission->emitting) sound::Play(37, true);
        return true;
    }
    sound::StopOther();
    return false;
}

void C_Cley::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    if (mp_emission) mp_emission->emitting = false;
    // Must come before the tilt back and the base call, or it would cancel the sequences started
    // there.
    StopAllSeq();
    START_SEQ(IETilt(false));
    A_Instrument::f_Up(_pos);
}

bool C_Cley::f_Return() {
    if (groupDone(1)) game::DoneWork(1);
    return false;
}

// Both directions share one curve from 0 to kTilt; the release plays it backwards. A rate of 5
// takes about 0.2 s.
eng::Seq C_Cley::IETilt(bool _forward) {
    auto turn = eng::RotationOf(object(), C_Curve::f_GetCurve(0, kTilt));
    if (_forward)
        co_await eng::Motion(5, turn, {.endInSameFrame = true});
    else
        co_await eng::MotionDown(5, turn, {.endInSameFrame = true});
}

// ---------------------------------------------------------------------------------------------
// C_CleyProblem

void C_CleyProblem::f_Init() {
    m_done = false;
    if (ms_spriteRenderer) ms_spriteRenderer->tint = {1, 1, 1, 0};
    if (mc_collider) mc_collider->enabled = false;
}

void C_CleyProblem::f_Activ(bool _activ) {
    if (mc_collider) mc_collider->enabled = _activ;
}

// Progress is kept in the sprite's alpha, so a spot left half covered resumes where it stopped.
// Each call adds 0.4 per second of frame time: at 60 frames a second that is about 0.0067, or some
// 150 calls to fill. Returns true while the spot needs more glue.
bool C_CleyProblem::f_Work() {
    if (m_done) return false;
    float a = ms_spriteRenderer->tint.a + 0.4f * eng::Dt();
    ms_spriteRenderer->tint = {1, 1, 1, a < 1 ? a : 1};
    if (a < 1) return true;
    // A finished spot drops out of the ray, which can then find its neighbours.
    if (mc_collider) mc_collider->enabled = false;
    particle::Clik(object()->position().xy());
    m_done = true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// C_Noznizu

void C_Noznizu::f_Init() {
    // Stopped first, so that no leftover pop or work sequence overwrites the scale and position
    // reset below.
    StopAllSeq();
    if (mt_frame) {
        mt_frame->localScale = {0, 0, 1};
        mt_frame->SetActive(false);
    }
    C_Touch::f_Init();
    object()->localScale = {0, 0, 1};
    object()->localPosition = m_startPos;
    object()->localRotation = eng::quatZToDegrees(kNoznizuTilt);
    if (ma_anim) ma_anim->SetTrigger("Idle");
}

void C_Noznizu::f_Activ(bool _activ) {
    if (mt_frame) mt_frame->SetActive(true);
    A_Instrument::f_Activ(_activ);
}

// Frame first, then tool, each growing past full size to 1.1 and settling at 1. Touch and the
// collider come on only after both, so the tool can't be grabbed half grown.
eng::Seq C_Noznizu::IEActiv() {
    sound::Clik(5);
    eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    if (mt_frame) {
        co_await eng::Motion(3, eng::ScaleOf(mt_frame, pop));
    }
    co_await eng::Motion(3, eng::ScaleOf(object(), pop));
    touch::Gate(true);
    f_OnOffCollider(true);
    f_DoneActiv();
    particle::Clik(object()->position().xy());
}

eng::Seq C_Noznizu::IEDiactiv() {
    if (!mt_frame) co_return;
    // The tool sits in the frame and goes with it; the frame runs the shrink so it lives on once
    // this tool's own sequences stop.
    co_await eng::MotionDown(3, [&](float v) { mt_frame->localScale = {v, v, 1}; }, {.endInSameFrame = true});
    mt_frame->SetActive(false);
}

void C_Noznizu::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    if (c_problem) c_problem->f_ActivTarget(true);
}

void C_Noznizu::f_Drag(eng::Vec2 _pos) {
    object()->setPosition({_pos.x - 0.1f, _pos.y + 0.25f, -2});
    f_Ray();
}

void C_Noznizu::f_Up(eng::Vec2 _pos) {
    if (c_problem) c_problem->f_ActivTarget(false);
    A_Instrument::f_Up(_pos);
}

// One contact is enough: the drag ends here and the work runs by itself. Touch and the collider go
// off first because m_done stays false until the spot's fade ends, so it alone would not bar a
// second start.
bool C_Noznizu::f_Ray() {
    if (f_RayProblem() && c_problem && !c_problem->m_done) {
        touch::Gate(false);
        f_OnOffCollider(false);
        c_problem->f_Work();
        sound::Play(38, true);
        START_SEQ(IEWork());
    }
    return false;
}

// One step of the working wobble: a second's move to a random point within 0.2 of the spot on each
// axis. The turn is blended as quaternion z, where -1 to 1 means -90 to 90 degrees.
eng::Seq C_Noznizu::IEWork() {
    if (ma_anim) ma_anim->SetTrigger("Work");
    eng::SceneObject* t = object();
    const eng::Vec3 from = t->position();
    const eng::Vec3 spot = c_problem ? c_problem->object()->position() : from;
    const eng::Vec2 to{spot.x + eng::Random::Float(-0.2f, 0.2f), spot.y + eng::Random::Float(-0.2f, 0.2f)};
    const float r0 = degreesToQuatZ(t->localRotation), r1 = eng::Random::Float(-1, 1);
    eng::Curve cx = C_Curve::f_GetCurve(from.x, to.x), cy = C_Curve::f_GetCurve(from.y, to.y);
    eng::Curve cr = C_Curve::f_GetCurve(r0, r1);
    co_await eng::Motion(1, [&](float step) {
        t->setPosition({cx.Evaluate(step), cy.Evaluate(step), from.z});
        t->localRotation = eng::quatZToDegrees(cr.Evaluate(step));
    });
    // Restarts itself from wherever this step ended, and goes on until f_DoneWork stops it.
    START_SEQ(IEWork());
}

void C_Noznizu::f_DoneWork() {
    if (ma_anim) ma_anim->SetTrigger("Idle");
    // The wobble has to stop before IEReturn starts, or both would move the tool.
    STOP_SEQ(IEWork);
    sound::StopOther();
    object()->localRotation = 0;
    START_SEQ(IEReturn());
}

bool C_Noznizu::f_Return() {
    if (groupDone(2)) game::DoneWork(2);
    return false;
}

// ---------------------------------------------------------------------------------------------
// C_ProblemNoznizu

void C_ProblemNoznizu::f_Init() {
    StopAllSeq();
    m_done = false;
    mp_emission = mp_particle;
    if (mp_emission) mp_emission->emitting = false;
    if (ms_workSprite) ms_workSprite->enabled = false;
    if (ms_spriteRenderer) ms_spriteRenderer->tint = {1, 1, 1, 0};
    f_Activ(false);
    A_Problem::f_Init();
}

// The old blink is stopped first, so repeated calls never run two. Switching off, or asking for a
// blink on an inactive object, leaves the target transparent.
void C_ProblemNoznizu::f_ActivTarget(bool _activ) {
    STOP_SEQ(IETarget);
    if (_activ && object()->activeInHierarchy()) {
        START_SEQ(IETarget());
    } else if (ms_spriteRenderer) {
        ms_spriteRenderer->tint = {1, 1, 1, 0};
    }
}

eng::Seq C_ProblemNoznizu::IETarget() {
    eng::Curve blink = C_Curve::f_GetCurve(0, 1, 0, 0.5f);
    // Has no end of its own; f_ActivTarget or f_Init stops it.
    for (;;) {
        co_await eng::Motion(1, [&](float step) {
            if (ms_spriteRenderer) ms_spriteRenderer->tint = {1, 1, 1, blink.Evaluate(step)};
        });
    }
}

void C_ProblemNoznizu::f_Activ(bool _activ) { object()->SetActive(_activ); }

bool C_ProblemNoznizu::f_Work() {
    START_SEQ(IEWork());
    return false;
}

eng::Seq C_ProblemNoznizu::IEWork() {
    if (ms_workSprite) {
        // Made transparent before it is enabled, so the worked look doesn't flash at full
        // strength.
        ms_workSprite->tint = {1, 1, 1, 0};
        ms_workSprite->enabled = true;
    }
    f_ActivTarget(false);
    if (mp_emission) mp_emission->emitting = true;
    // A rate of 0.2 makes the fade last 5 s.
    co_await eng::Motion(0.2f, [&](float a) {
        if (ms_workSprite) ms_workSprite->tint = {1, 1, 1, a};
    });
    if (mp_emission) mp_emission->emitting = false;
    // Set before the pause and f_DoneWork, so the group already counts as done when the tool's
    // f_Return checks it.
    m_done = true;
    particle::Clik(object()->position().xy());
    co_await eng::Seconds{1};
    if (c_noznizu) c_noznizu->f_DoneWork();
}

// ---------------------------------------------------------------------------------------------
// C_Latka

void C_Latka::f_Init() {
    m_done = false;
    C_Touch::f_Init();
    if (c_target) c_target->f_Activ(false, 1);
}

void C_Latka::f_Down(eng::Vec2) {
    sound::Clik(0);
    hint::Stop();
    if (c_target) c_target->f_Activ(true, 1);
}

void C_Latka::f_Drag(eng::Vec2 _pos) { object()->setPosition({_pos.x, _pos.y + 0.15f, -2}); }

// A patch is tested once, on release, not during the drag as the other tools are.
void C_Latka::f_Up(eng::Vec2) { f_Ray(); }

bool C_Latka::f_Ray() {
    f_OnOffCollider(false);
    bool hit = f_RayProblem() != nullptr;
    if (hit) {
        START_SEQ(IEUsed());
        if (c_target) c_target->f_Activ(false, 1);
    } else {
        if (c_target) c_target->f_Activ(false, 1);
        START_SEQ(IEReturn());
    }
    return false;
}

// Slides the patch from where it was dropped to the centre of its mark, keeping the drag depth on
// the way. Its resting depth from m_startPos is restored at the end.
eng::Seq C_Latka::IEUsed() {
    touch::Gate(false);
    eng::SceneObject* t = object();
    const eng::Vec3 from = t->position();
    const eng::Vec3 to = c_target ? c_target->object()->position() : from;
    eng::Curve cx = C_Curve::f_GetCurve(from.x, to.x), cy = C_Curve::f_GetCurve(from.y, to.y);
    co_await eng::Motion(3, [&](float step) {
        t->setPosition({cx.Evaluate(step), cy.Evaluate(step), from.z});
    });
    particle::Clik(t->position().xy());
    t->localPosition = {t->localPosition.x, t->localPosition.y, m_startPos.z};
    touch::Gate(true);
    // Must precede the report, since f_DoneWorkInstrumet reads this flag on both patches. Both
    // report as 3.
    m_done = true;
    game::DoneWork(3);
}
