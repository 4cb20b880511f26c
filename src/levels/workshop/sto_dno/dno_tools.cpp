// The brush and the oil can of the underbody. Both work the C_Mud patches of their own group of
// the underside's fault list.
#include "levels/workshop/sto_dno/dno_tools.h"

#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "levels/shared/sto_problems.h"
#include "levels/workshop/sto/sto_tools.h"
#include "levels/workshop/sto_dno/sto_dno.h"
#include "platform/motion.h"

namespace {

// Drives the brush and the oil can over the underside's fault list, which is null while no
// underbody level is set. f_Down points out the patches of the tool's group, 0 for the brush and 1
// for the oil can, f_Drag passes the position on and then lets f_Ray work the patch below, and
// f_Up ends sound and effects. f_Return reports the group under the same id, so hint and report
// must stay in step.
C_CarProblem* underside() { return C_MG_STODno::mc_dno ? C_MG_STODno::mc_dno->c_carProblem : nullptr; }

bool reportIfDone(int _id) {
    C_CarProblem* problems = underside();
    if (!problems || !problems->f_ChekProblem(_id)) return false;
    game::DoneWork(_id);
    return true;
}

bool workMudUnder(A_Instrument* tool) {
    C_Mud* mud = RayFault<C_Mud>(tool, 20);
    return mud && mud->f_Work();
}

}  // namespace

// ---------------------------------------------------------------- C_Schetka

void C_Schetka::f_Init() {
    C_Touch::f_Init();
    mp_emission = mp_particle;
    mp_emission->emitting = false;
    mt_shetka->localPosition = {0, 0, 0};
}

void C_Schetka::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    m_work = false;
    HintOnGroup(underside(), 0);
}

void C_Schetka::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_Schetka::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    f_StopWork();
}

// Leaves the sound alone, so f_Up and f_Ray stop it themselves. The head is put back because a
// jiggle cut short could leave it up to 0.05 to one side.
void C_Schetka::f_StopWork() {
    m_work = false;
    STOP_SEQ(IEWork);
    mp_emission->emitting = false;
    mt_shetka->localPosition = {0, 0, 0};
}

bool C_Schetka::f_Return() { return reportIfDone(0); }

bool C_Schetka::f_Ray() {
    if (workMudUnder(this)) {
        // Sound, particles and jiggle start once per contact; later drags on the patch leave them
        // running.
        if (!m_work) {
            sound::Play(21, true);
            mp_emission->emitting = true;
            START_SEQ(IEWork());
            m_work = true;
        }
    } else {
        sound::StopOther();
        f_StopWork();
    }
    return false;
}

eng::Seq C_Schetka::IEWork() {
    // One round goes to -0.05 and back, then to 0.05 and back; at a rate of 3 per second each side
    // takes a third of a second.
    for (float side : {-0.05f, 0.05f}) {
        eng::Curve jiggle = C_Curve::f_GetCurve(0, side, 0, 0.5f);
        // The lambda refers to jiggle, which lives until this pass of the loop ends, so the motion
        // has to be awaited here.
        co_await eng::Motion(3, [&](float step) {
            mt_shetka->localPosition = {jiggle.Evaluate(step), 0, 0};
        });
    }
    // Begins the next round; f_StopWork is what ends the scrubbing.
    START_SEQ(IEWork());
}

// ---------------------------------------------------------------- C_Oil

void C_Oil::f_Init() {
    C_Touch::f_Init();
    mp_emission = mp_particle;
    mp_emission->emitting = false;
}

void C_Oil::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    HintOnGroup(underside(), 1);
}

void C_Oil::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_Oil::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    mp_emission->emitting = false;
}

bool C_Oil::f_Return() { return reportIfDone(1); }

bool C_Oil::f_Ray() {
    if (workMudUnder(this)) {
        // Tested before the switch goes on below, so the sound starts only when contact begins,
        // not on every drag.
        if (!mp_emission->emitting) sound::Play(22, true);

        mp_emission->emitting = true;
    } else {
        sound::StopOther();
        mp_emission->emitting = false;
    }
    return false;
}
