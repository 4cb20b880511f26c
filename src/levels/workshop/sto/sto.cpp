// The body shop level: choosing a tool, finishing a kind of fault, winning.
#include "levels/workshop/sto/sto.h"

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/scenery.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/shared/character.h"
#include "levels/workshop/sto/crane.h"
#include "levels/workshop/sto/sto_tools.h"

namespace {

// Runs the choice of tool and the win for the chosen car's three groups of faults. IEActiv brings
// in the buttons, f_Clik swaps them for the picked tool, and f_DoneWorkInstrumet puts the tool
// away, then either brings the buttons back or starts IEWin. Progress is not stored here: it is
// read from the car's fault list each time.
constexpr int kGroups = 3;  // dents, cracks, dirt: group, tool and button share the index

// 0, 1, 2 for the three workshop tool kinds, -1 for anything else.
int groupOf(E_Instrument e) {
    // Relies on the three workshop kinds being consecutive: instrument_2 gives 2, while a kind
    // before instrument_0 gives a negative number and is turned away.
    int id = int(e) - int(E_Instrument::instrument_0);
    return id >= 0 && id < kGroups ? id : -1;
}

}  // namespace

void C_MG_STO::f_Init() {
    for (C_BGObjects* o : c_bg_obj) o->f_Init();
    c_character->f_Init(false);
    c_crane->f_Init();
    f_InitInstrument();
    A_Level::f_Init();
}

A_Level* C_MG_STO::f_Activ() {
    A_LevelInstrument::mc_this = this;
    object()->SetActive(true);
    c_character->f_Init(true);
    sound::Music(3);
    cars::ActivSTO();
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_STO::IEActiv() {
    // The buttons come in 0.1 s apart, so touch is let through about 0.3 s after the start, once
    // all three are there.
    for (int i = 0; i < kGroups; ++i) {
        f_ActivButton(i, true);
        co_await eng::Seconds{0.1f};
    }
    ui::Button(E_Button::sound, true);
    f_BG_Obj();
    touch::Gate(true);
}

void C_MG_STO::f_BG_Obj() {
    for (C_BGObjects* o : c_bg_obj) o->f_Clik();
    c_character->f_SetAnimation(E_Animation::Happy);
}

void C_MG_STO::f_Clik(E_Instrument _enum) {
    f_BG_Obj();
    int id = groupOf(_enum);
    if (id >= 0) {
        C_CarProblem* problems = ChosenCarProblems();
        // With no car, or with this group already done, no tool comes out; the early return leaves
        // the buttons on for another choice.
        if (!problems || problems->f_ChekProblem(id)) {
            touch::Gate(true);
            return;
        }
        f_ActivInstrument(id, true);
        problems->f_ActivProblem(id);
        touch::Gate(true);
    }
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, false);
}

void C_MG_STO::f_DoneWorkInstrumet(int _idInstrument) {
    f_DiactivInstrument();
    C_CarProblem* problems = ChosenCarProblems();
    int done = 0;
    // Counting afresh means the groups may be finished in any order and a repeated report adds
    // nothing. Without a fault list the count stays 0, so the level cannot be won.
    for (int i = 0; i < kGroups; ++i)
        if (problems && problems->f_ChekProblem(i)) ++done;
    if (done == kGroups) {
        START_SEQ(IEWin());
        return;
    }
    c_buttonInstruments.at(_idInstrument)->f_SetCheck(true);
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, true);
    if (problems) problems->f_ActivProblem(true);
    touch::Gate(true);
}

eng::Seq C_MG_STO::IEWin() {
    particle::Salute(false);
    ui::Button(E_Button::sound, false);
    cars::RecatChosen();
    // The salute gets two seconds before the level changes.
    co_await eng::Seconds{2};
    game::ChoiseLevel(E_Level::STODno);
}

eng::Seq C_MG_STO::IEDiactiv() {
    hint::Stop();
    f_DiactivInstrument();
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, false);
    ui::Button(E_Button::sound, false);
    co_await eng::NextFrame{};
}
