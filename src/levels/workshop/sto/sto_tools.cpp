// The body shop's tools.
#include "levels/workshop/sto/sto_tools.h"

#include <algorithm>

#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "levels/shared/sto_problems.h"
#include "platform/motion.h"

// Lets the three dragged tools find the fault under their working point, work it and report a
// finished group. f_Down shows the hints for the tool's group, f_Drag calls f_Ray, which works a
// fault of the matching type and switches the effects, and f_Up ends them. The group ids 0, 1 and
// 2 must match those under which dents, cracks and dirt were added to the car. The ray starts at
// mt_ray, or at the tool itself when that is null, and a nearest box without the Problem tag
// yields nothing, even if a fault lies behind it.
eng::BoxCollider* RayProblemBox(A_Instrument* tool, float length) {
    eng::SceneObject* from = tool->mt_ray ? tool->mt_ray : tool->object();
    eng::RayHit hit = tool->object()->scene()->Raycast(from->position(), length, {.skip = tool->mc_collider});
    if (!hit || hit.collider->object()->tag != "Problem") return nullptr;
    return hit.collider;
}

C_CarProblem* ChosenCarProblems() {
    C_CarController* cars = C_CarController::mc_this;
    if (!cars || !cars->c_choiseCar) return nullptr;
    return cars->c_choiseCar->c_carProblem;
}

void HintOnGroup(C_CarProblem* problems, int _id) {
    if (problems) hint::Arrows(problems->f_GetPosProblem(_id));
}

namespace {

// Group _id of the chosen car is done: the level hears of it and the tool's job is over.
bool reportIfDone(int _id) {
    C_CarProblem* problems = ChosenCarProblems();
    // No chosen car counts as not done, so the level hears only of a group that a real fault list
    // confirms.
    if (!problems || !problems->f_ChekProblem(_id)) return false;
    game::DoneWork(_id);
    return true;
}

// One frame of work on the fault of type T under the tool; true when it counted.
template <class T>
bool workUnder(A_Instrument* tool, float length) {
    T* fault = RayFault<T>(tool, length);
    // A fault whose f_Work returns false counts like no fault at all, so the caller stops its
    // effects in both cases.
    return fault && fault->f_Work();
}

}  // namespace

// ---------------------------------------------------------------- C_Hammer

void C_Hammer::f_Init() {
    C_Touch::f_Init();
    mt_hamer->localRotation = 0;
    mg_particle->SetActive(false);
}

void C_Hammer::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    m_work = false;
    HintOnGroup(ChosenCarProblems(), 0);
}

void C_Hammer::f_Drag(eng::Vec2 _pos) {
    // The ray is cast before the new position is passed on; the torch and the rag do it the other
    // way round.
    f_Ray();
    A_Instrument::f_Drag(_pos);
}

void C_Hammer::f_Up(eng::Vec2 _pos) {
    A_Instrument::f_Up(_pos);
    f_StopWork();
}

// Also runs on each drag that finds no dent, so it must do no harm when nothing is running. The
// rotation is reset because a swing stopped half-way would leave the head tilted.
void C_Hammer::f_StopWork() {
    m_work = false;
    STOP_SEQ(IEWork);
    mt_hamer->localRotation = 0;
    mg_particle->SetActive(false);
}

bool C_Hammer::f_Return() { return reportIfDone(0); }

bool C_Hammer::f_Ray() {
    if (workUnder<C_Dent>(this, 40)) {
        // Drags keep coming while the hammer is on a dent; without this flag each one would start
        // the swing anew.
        if (!m_work) {
            START_SEQ(IEWork());
            m_work = true;
        }
    } else {
        f_StopWork();
    }
    return false;
}

eng::Seq C_Hammer::IEWork() {
    // The head turns from 0 to -20 and back. At a rate of 2 per second that takes half a second,
    // so with the pause below a blow comes about every 0.7 s.
    eng::Curve swing = C_Curve::f_GetCurve(0, -20, 0, 0.7f);
    co_await eng::Motion(2, eng::RotationOf(mt_hamer, swing));
    sound::Play(18, false);
    // NOTE: the effect bursts when it becomes active, so every blow shows it afresh.
    mg_particle->SetActive(false);
    mg_particle->SetActive(true);
    co_await eng::Seconds{0.2f};
    // Each blow starts the next, so the hammering lasts until f_StopWork ends it.
    START_SEQ(IEWork());
}

// ---------------------------------------------------------------- C_Svarka

void C_Svarka::f_Init() {
    C_Touch::f_Init();
    mp_light = mp_particleLight;
    mp_star = mp_particleStar;
    // Needs both switches set above, since f_Emission writes through them.
    f_Emission(false);
}

void C_Svarka::f_Emission(bool _on) {
    mp_light->emitting = _on;
    mp_star->emitting = _on;
}

void C_Svarka::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    HintOnGroup(ChosenCarProblems(), 1);
}

void C_Svarka::f_Drag(eng::Vec2 _pos) {
    // Only the height is limited: a finger at y 1.4 is passed on as 0.6, one at -1.3 as -1.
    A_Instrument::f_Drag({_pos.x, std::clamp(_pos.y, -1.0f, 0.6f)});
    f_Ray();
}

void C_Svarka::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    f_Emission(false);
}

bool C_Svarka::f_Return() { return reportIfDone(1); }

bool C_Svarka::f_Ray() {
    if (workUnder<C_Crack>(this, 20)) {
        // The glow's own switch remembers whether welding was already going on, so this test must
        // come before f_Emission turns it on, or the sound would not start.
        if (!mp_light->emitting) sound::Play(19, true);
        f_Emission(true);
    } else {
        sound::StopOther();
        f_Emission(false);
    }
    return false;
}

// ---------------------------------------------------------------- C_Trapka

void C_Trapka::f_Init() { C_Touch::f_Init(); }

void C_Trapka::f_Down(eng::Vec2 _pos) {
    m_workTrapka = false;
    A_Instrument::f_Down(_pos);
    HintOnGroup(ChosenCarProblems(), 2);
}

void C_Trapka::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_Trapka::f_Up(eng::Vec2 _pos) {
    m_workTrapka = false;
    sound::StopOther();
    A_Instrument::f_Up(_pos);
}

bool C_Trapka::f_Return() { return reportIfDone(2); }

bool C_Trapka::f_Ray() {
    if (workUnder<C_Mud>(this, 20)) {
        if (!m_workTrapka) {
            sound::Play(20, true);
            m_workTrapka = true;
        }
    } else {
        // Clearing the flag lets the sound start again at the next contact.
        m_workTrapka = false;
        sound::StopOther();
    }
    return false;
}
