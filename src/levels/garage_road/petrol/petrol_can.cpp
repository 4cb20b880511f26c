// The petrol can and the petrol rag.
#include "levels/garage_road/petrol/petrol_can.h"

#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "platform/motion.h"

// ---------------------------------------------------------------------------------------------
// C_Petrol

void C_Petrol::f_Init() {
    auto* o = object();
    o->localPosition = m_startPos;
    o->localRotation = 0;
    // The can starts at no size and switched off; f_Activ switches it on and IEActiv grows it from
    // this zero.
    o->localScale = {0, 0, 1};
    o->SetActive(false);
    mp_emission = mp_particle;
    if (mp_emission) mp_emission->emitting = false;
}

void C_Petrol::f_Activ(bool _activ) {
    // Off for both directions: IEActiv turns it on once the can has full size, and a can that is
    // shrinking away can't be tapped.
    f_OnOffCollider(false);
    object()->SetActive(true);
    if (_activ)
        START_SEQ(IEActiv());
    else
        START_SEQ(IEDiactiv());
}

eng::Seq C_Petrol::IEActiv() {
    eng::Curve curve = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(object(), curve));
    f_OnOffCollider(true);
    hint::Tap(object()->position().xy());
}

void C_Petrol::f_Down(eng::Vec2) {
    // Touch stays shut through tilting, pouring and shrinking; the rag's f_StartWork opens it
    // again.
    touch::Gate(false);
    f_OnOffCollider(false);
    hint::Stop();
    START_SEQ(IEWork());
}

eng::Seq C_Petrol::IEWork() {
    auto* o = object();
    eng::Curve tilt = C_Curve::f_GetCurve(0, kPourTurn);
    eng::Curve height = C_Curve::f_GetCurve(m_startPos.y, 0);
    // One function serves both ways: run up it tips the can to 120 degrees and lowers it to its
    // parent's y = 0, run down it retraces the same path to rest.
    auto apply = [&](float step) {
        o->localRotation = tilt.Evaluate(step);
        o->localPosition = {o->localPosition.x, height.Evaluate(step), o->localPosition.z};
    };
    co_await eng::Motion(1, apply);

    sound::Play(36, true);
    // The rag decides how long the can pours: its f_Work is called once a frame until it returns
    // true.
    if (mp_emission) mp_emission->emitting = true;
    while (c_trapka && !c_trapka->f_Work()) co_await eng::NextFrame{};
    sound::StopOther();
    if (mp_emission) mp_emission->emitting = false;

    co_await eng::MotionDown(2, apply);
    f_Activ(false);
}

eng::Seq C_Petrol::IEDiactiv() {
    co_await eng::MotionDown(3, [&](float v) { object()->localScale = {v, v, 1}; });
    // The rag takes over before the can's object is switched off, as this sequence belongs to that
    // object.
    if (c_trapka) c_trapka->f_StartWork();
    object()->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// C_PetrolTrapka

void C_PetrolTrapka::f_Init() {
    C_Touch::f_Init();
    if (ms_spriteRenderer) ms_spriteRenderer->tint = {1, 1, 1, 0};
    if (c_petrol) c_petrol->f_Init();
}

void C_PetrolTrapka::f_DoneActiv() {
    // A dry rag can't be picked up; f_StartWork turns the collider on after the pouring.
    f_OnOffCollider(false);
    if (c_petrol) c_petrol->f_Activ(true);
}

bool C_PetrolTrapka::f_Work() {
    // With no overlay to fade in the rag counts as soaked, which lets the can's loop end.
    if (!ms_spriteRenderer) return true;
    // Scaled by frame time, so soaking from 0 to 1 takes about 5 seconds at 0.2 per second,
    // whatever the frame rate.
    float a = ms_spriteRenderer->tint.a + kSoakRate * eng::Dt();
    if (a > 1) {
        particle::Clik((mt_ray ? mt_ray : object())->position().xy());
        return true;
    }
    ms_spriteRenderer->tint = {1, 1, 1, a};
    return false;
}

void C_PetrolTrapka::f_StartWork() {
    touch::Gate(true);
    f_OnOffCollider(true);
    hint::Drag((mt_ray ? mt_ray : object())->position().xy(), {0, 0});
}

void C_PetrolTrapka::f_Down(eng::Vec2) {
    m_workTrapka = false;
    hint::Stop();
    if (c_carProblem) hint::Arrows(c_carProblem->f_GetPosProblem(0));
}

void C_PetrolTrapka::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

bool C_PetrolTrapka::f_Ray() {
    if (eng::BoxCollider* hit = f_RayProblem()) {
        // The fault may be the collider's owner itself or another component on the object that was
        // hit, so both are tried.
        A_Problem* dirt = dynamic_cast<A_Problem*>(hit->owner);
        if (!dirt) dirt = hit->object()->Get<A_Problem>();
        if (dirt) dirt->f_Work();
        // The flag lets the sound start once per contact and not on every drag step; leaving the
        // collider clears it, so the next contact starts it again.
        if (!m_workTrapka) {
            sound::Play(20, true);
            m_workTrapka = true;
        }
    } else {
        m_workTrapka = false;
        sound::StopOther();
    }
    return false;
}

void C_PetrolTrapka::f_Up(eng::Vec2 _pos) {
    // Lifting the rag in the middle of a wipe gets no further f_Ray from f_Drag, so the sound is
    // ended here.
    m_workTrapka = false;
    sound::StopOther();
    A_Instrument::f_Up(_pos);
}

bool C_PetrolTrapka::f_Return() {
    // Checked when the rag goes back, so the step is reported done only if fault group 0 passes.
    // The result is false either way.
    if (c_carProblem && c_carProblem->f_ChekProblem(0)) game::DoneWork(0);
    return false;
}
