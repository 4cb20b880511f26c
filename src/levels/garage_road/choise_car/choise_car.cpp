// The garage's behaviour: which buttons and whether the lock show for the car on show.
#include "levels/garage_road/choise_car/choise_car.h"

#include <string>

#include "car/car_controller.h"
#include "frame/coins.h"
#include "frame/curve.h"
#include "frame/help.h"
#include "frame/prefs.h"
#include "frame/sound.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/motion.h"

namespace {
void button(E_Button b, bool on) {
    if (C_UI::mc_this) C_UI::mc_this->f_ActivButton(int(b), on);
}
}  // namespace

// ---- C_Castle ----

void C_Castle::f_Init() { mt_trans->SetActive(false); }

void C_Castle::f_Activ() {
    mt_trans->localScale = {0, 0, 1};
    mt_trans->SetActive(true);
    StartSeq("IEActiv", IEActiv());
}

eng::Seq C_Castle::IEActiv() {
    eng::Curve scale = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, scale));
    eng::Curve turn = C_Curve::f_GetCurve(0, eng::Random::Float(-0.2f, 0.2f), 0, 0.5f);
    co_await eng::Motion(3, [&](float step) {
        mt_trans->localRotation = eng::quatZToDegrees(turn.Evaluate(step));
    });
}

// ---- C_MG_ChoiseCar ----

void C_MG_ChoiseCar::f_Init() {
    A_Level::f_Init();
    c_castle->f_Init();
}

A_Level* C_MG_ChoiseCar::f_Activ() {
    C_TouchController::mc_this->f_DoneTouch(false);
    C_CarController::mc_this->f_StartChoiseCar();
    object()->SetActive(true);
    c_character->f_Init(true);
    if (C_Sound::mc_this) C_Sound::mc_this->f_SetBG(1);
    StartSeq("IEActiv", IEActiv());
    return this;
}

void C_MG_ChoiseCar::f_ReactToClik() {
    button(E_Button::price, false);
    button(E_Button::choiseCar, false);
    c_castle->f_Init();
}

void C_MG_ChoiseCar::f_ReactToClik(int _id) {
    S_CarInfo info = C_Prefs::mc_this->f_GetCarInfo(_id);
    mt_text->text = std::to_string(info.m_coin);
    StartSeq("IEReactToClik", IEReactToClik(info.m_openCar));
}

eng::Seq C_MG_ChoiseCar::IEActiv() {
    if (C_CoinMananger::mc_this) C_CoinMananger::mc_this->f_Activ(true);
    button(E_Button::arrowLeft, true);
    button(E_Button::arrowRight, true);
    f_ReactToClik(C_CarController::mc_this->m_idCar);
    co_await eng::Seconds{0.1f};
    button(E_Button::backStart, true);
    C_TouchController::mc_this->m_clik = true;
}

eng::Seq C_MG_ChoiseCar::IEReactToClik(bool _openCar) {
    c_character->f_SetAnimation(E_Animation::Happy);
    if (_openCar) {
        button(E_Button::price, false);
        c_castle->f_Init();
        co_await eng::Seconds{0.3f};
        button(E_Button::choiseCar, true);
    } else {
        button(E_Button::choiseCar, false);
        co_await eng::Seconds{0.3f};
        button(E_Button::price, true);
        c_castle->f_Activ();
    }
}

eng::Seq C_MG_ChoiseCar::IEDiactiv() {
    StopSeq("IEReactToClik");
    if (C_Help::mc_this) C_Help::mc_this->f_StopHelp();
    for (E_Button b : {E_Button::arrowLeft, E_Button::arrowRight, E_Button::backStart, E_Button::price,
                       E_Button::choiseCar})
        button(b, false);
    co_await eng::Seconds{0.5f};
    c_castle->f_Init();
    if (C_CoinMananger::mc_this) C_CoinMananger::mc_this->f_Init();
}
