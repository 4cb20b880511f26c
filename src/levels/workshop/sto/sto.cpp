// The body shop level: choosing a tool, finishing a kind of fault, winning.
#include "levels/workshop/sto/sto.h"

#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/particle.h"
#include "frame/scenery.h"
#include "frame/sound.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/shared/character.h"
#include "levels/workshop/sto/crane.h"
#include "levels/workshop/sto/sto_tools.h"

namespace {

constexpr int kGroups = 3;  // dents, cracks, dirt: group, tool and button share the index

void touchOn() {
    if (C_TouchController::mc_this) C_TouchController::mc_this->f_DoneTouch(true);
}

void soundSwitch(bool show) {
    if (C_UI::mc_this) C_UI::mc_this->f_ActivButton(int(E_Button::sound), show);
}

// 0, 1, 2 for the three workshop tool kinds, -1 for anything else.
int groupOf(E_Instrument e) {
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
    if (C_Sound::mc_this) C_Sound::mc_this->f_SetBG(3);
    if (C_CarController::mc_this) C_CarController::mc_this->f_ActivSTO();
    StartSeq("IEActiv", IEActiv());
    return this;
}

eng::Seq C_MG_STO::IEActiv() {
    for (int i = 0; i < kGroups; ++i) {
        f_ActivButton(i, true);
        co_await eng::Seconds{0.1f};
    }
    soundSwitch(true);
    f_BG_Obj();
    touchOn();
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
        if (!problems || problems->f_ChekProblem(id)) {
            touchOn();
            return;
        }
        f_ActivInstrument(id, true);
        problems->f_ActivProblem(id);
        touchOn();
    }
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, false);
}

void C_MG_STO::f_DoneWorkInstrumet(int _idInstrument) {
    f_DiactivInstrument();
    C_CarProblem* problems = ChosenCarProblems();
    int done = 0;
    for (int i = 0; i < kGroups; ++i)
        if (problems && problems->f_ChekProblem(i)) ++done;
    if (done == kGroups) {
        StartSeq("IEWin", IEWin());
        return;
    }
    c_buttonInstruments.at(_idInstrument)->f_SetCheck(true);
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, true);
    if (problems) problems->f_ActivProblem(true);
    touchOn();
}

eng::Seq C_MG_STO::IEWin() {
    if (C_Particle::mc_this) C_Particle::mc_this->f_Salute(false);
    soundSwitch(false);
    if (C_CarController::mc_this && C_CarController::mc_this->c_choiseCar)
        C_CarController::mc_this->c_choiseCar->f_RecatCar();
    co_await eng::Seconds{2};
    if (C_GameMananger::mc_this) C_GameMananger::mc_this->f_ChoiseLevel(E_Level::STODno);
}

eng::Seq C_MG_STO::IEDiactiv() {
    if (C_Help::mc_this) C_Help::mc_this->f_StopHelp();
    f_DiactivInstrument();
    for (int i = 0; i < kGroups; ++i) f_ActivButton(i, false);
    soundSwitch(false);
    co_await eng::NextFrame{};
}
