// The garage's behaviour: which buttons and whether the lock show for the car on show.
#include "levels/garage_road/choise_car/choise_car.h"

#include <string>

#include "car/car_controller.h"
#include "frame/calls.h"
#include "frame/coins.h"
#include "frame/curve.h"
#include "frame/prefs.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/motion.h"

// ---- C_Castle ----

void C_Castle::f_Init() { mt_trans->SetActive(false); }

// The scale drops to zero before the object is switched on, so the lock does not show at full size
// ahead of its pop-in.
void C_Castle::f_Activ() {
    mt_trans->localScale = {0, 0, 1};
    mt_trans->SetActive(true);
    START_SEQ(IEActiv());
}

// Grows from nothing past full size to 1.1 and settles at 1; only when that has finished does it
// swing to one side and back to 0. The sign of the random peak picks the side, its size the width
// of the swing.
eng::Seq C_Castle::IEActiv() {
    eng::Curve scale = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, scale));
    eng::Curve turn = C_Curve::f_GetCurve(0, eng::Random::Float(-0.2f, 0.2f), 0, 0.5f);
    co_await eng::Motion(
        3, [&](float step) { mt_trans->localRotation = eng::quatZToDegrees(turn.Evaluate(step)); });
}

// ---- C_MG_ChoiseCar ----

void C_MG_ChoiseCar::f_Init() {
    A_Level::f_Init();
    c_castle->f_Init();
}

A_Level* C_MG_ChoiseCar::f_Activ() {
    touch::Gate(false);
    C_CarController::mc_this->f_StartChoiseCar();
    object()->SetActive(true);
    c_character->f_Init(true);
    sound::Music(1);
    START_SEQ(IEActiv());
    return this;
}

void C_MG_ChoiseCar::f_ReactToClik() {
    ui::Button(E_Button::price, false);
    ui::Button(E_Button::choiseCar, false);
    c_castle->f_Init();
}

void C_MG_ChoiseCar::f_ReactToClik(int _id) {
    S_CarInfo info = C_Prefs::mc_this->f_GetCarInfo(_id);
    mt_text->text = std::to_string(info.m_coin);
    START_SEQ(IEReactToClik(info.m_openCar));
}

eng::Seq C_MG_ChoiseCar::IEActiv() {
    coins::Activ(true);
    ui::Button(E_Button::arrowLeft, true);
    ui::Button(E_Button::arrowRight, true);
    // Needs the controller's current car, which is why f_Activ calls f_StartChoiseCar before it
    // starts this sequence.
    f_ReactToClik(C_CarController::mc_this->m_idCar);
    co_await eng::Seconds{0.1f};
    ui::Button(E_Button::backStart, true);
    C_TouchController::mc_this->m_clik = true;
}

eng::Seq C_MG_ChoiseCar::IEReactToClik(bool _openCar) {
    c_character->f_SetAnimation(E_Animation::Happy);
    // The button that does not fit this car goes at once and the one that does comes 0.3 seconds
    // later, which leaves a short gap between them.
    if (_openCar) {
        ui::Button(E_Button::price, false);
        c_castle->f_Init();
        co_await eng::Seconds{0.3f};
        ui::Button(E_Button::choiseCar, true);
    } else {
        ui::Button(E_Button::choiseCar, false);
        co_await eng::Seconds{0.3f};
        ui::Button(E_Button::price, true);
        c_castle->f_Activ();
    }
}

eng::Seq C_MG_ChoiseCar::IEDiactiv() {
    // Has to come before the buttons are hidden: a reaction still in its 0.3 second wait would
    // switch the price or choose button back on, and for a closed car the lock as well.
    STOP_SEQ(IEReactToClik);
    hint::Stop();
    for (E_Button b : {E_Button::arrowLeft, E_Button::arrowRight, E_Button::backStart, E_Button::price,
                       E_Button::choiseCar})
        ui::Button(b, false);
    co_await eng::Seconds{0.5f};
    c_castle->f_Init();
    coins::Init();
}
