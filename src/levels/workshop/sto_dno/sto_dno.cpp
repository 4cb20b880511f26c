// The underbody level and the wobbling wheels of the underside.
#include "levels/workshop/sto_dno/sto_dno.h"

#include "car/car_calls.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/motion.h"

namespace {

// One number stands for a tool, its button and its problem group, so the three lists must keep the
// same order.
constexpr int kGroups = 3;

// The result is the distance from instrument_0: instrument_2 gives 2, and a value outside 0 to 2
// gives -1, so f_Clik starts no tool for it.
int groupOf(E_Instrument e) {
    int id = int(e) - int(E_Instrument::instrument_0);
    return id >= 0 && id < kGroups ? id : -1;
}

}  // namespace

// ---------------------------------------------------------------- C_DnoCar

void C_DnoCar::f_Init() { f_SetRotate(0); }

void C_DnoCar::f_Activ() { START_SEQ(IEActiv()); }

void C_DnoCar::f_SetRotate(float _v) {
    for (eng::SceneObject* w : mt_wheel) w->localRotation = eng::quatZToDegrees(_v);
}

eng::Seq C_DnoCar::IEActiv() {
    // The middle value is drawn between -0.2 and 0.2; 2 * atan(0.2) is about 22.6 degrees either
    // way. All wheels share the one curve and end at 0.
    eng::Curve wobble = C_Curve::f_GetCurve(0, eng::Random::Float(-0.2f, 0.2f), 0, 0.5f);
    co_await eng::Motion(2, [&](float step) { f_SetRotate(wobble.Evaluate(step)); });
}

// ---------------------------------------------------------------- C_MG_STODno

C_MG_STODno* C_MG_STODno::mc_dno = nullptr;

C_MG_STODno::~C_MG_STODno() {
    // Only the registered object clears the pointer, so destroying a second level leaves the first
    // one registered.
    if (mc_dno == this) mc_dno = nullptr;
}

void C_MG_STODno::f_Init() {
    if (!mc_dno) mc_dno = this;
    c_dno->f_Init();
    c_carProblem->f_Init();
    f_InitInstrument();
    A_Level::f_Init();
}

A_Level* C_MG_STODno::f_Activ() {
    A_LevelInstrument::mc_this = this;
    c_carProblem->f_ActivProblem(true);
    object()->SetActive(true);
    sound::Music(3);
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_STODno::IEActiv() {
    for (int i = 0; i < kGroups; ++i) {
        f_ActivButton(i, true);
        co_await eng::Seconds{0.1f};
    }
    ui::Button(E_Button::sound, true);
    c_dno->f_Activ();
    // Touch opens last, once the three buttons have been started 0.1 s apart.
    touch::Gate(true);
}

void C_MG_STODno::f_Clik(E_Instrument _enum) {
    int id = groupOf(_enum);
    if (id >= 0) {
        // A group already solved starts no tool: touch is given back and the buttons stay up.
        if (c_carProblem->f_ChekProblem(id)) {
            touch::Gate(true);
            return;
        }
        // Touch comes back when the tool has popped in, or when the lamp task starts.
        f_ActivInstrument(id, true);
        c_carProblem->f_ActivProblem(id);
    }
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, false);
}

void C_MG_STODno::f_DoneWorkInstrumet(int _idInstrument) {
    f_DiactivInstrument();
    int done = 0;
    // Groups can be finished in any order, so all three are counted again instead of relying on
    // the id just reported.
    for (int i = 0; i < kGroups; ++i)
        if (c_carProblem->f_ChekProblem(i)) ++done;
    if (done == kGroups) {
        // The win path returns with the buttons still down and without opening touch, so nothing
        // new is started before the map opens.
        START_SEQ(IEWin());
        return;
    }
    c_carProblem->f_ActivProblem(true);
    c_buttonInstruments.at(_idInstrument)->f_SetCheck(true);
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, true);
    touch::Gate(true);
}

eng::Seq C_MG_STODno::IEWin() {
    c_dno->f_Activ();
    particle::Salute(false);
    ui::Button(E_Button::sound, false);
    co_await eng::Seconds{2};
    problems::AddProgress(E_Problem::repair, -2);
    game::ChoiseLevel(E_Level::Map);
}

eng::Seq C_MG_STODno::IEDiactiv() {
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, false);
    ui::Button(E_Button::sound, false);
    co_await eng::NextFrame{};
}
