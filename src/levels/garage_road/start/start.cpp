// The start screen's behaviour.
#include "levels/garage_road/start/start.h"

#include <algorithm>

#include "car/car.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/motion.h"

// ---- C_CarStart ----

void C_CarStart::f_Init() {
    mt_trans->SetActive(false);
    mt_trans->localScale = {1, 1, 1};
    if (mp_smoke) mp_smoke->emitting = false;
}

// Position and size are set while the car is still hidden, so it first shows in its place and not
// where an earlier run left it. It is drawn nearer the viewer than the door, which can't hide it,
// so IEWork calls this only once the door is up.
void C_CarStart::f_ActivCar() {
    float s = m_scale[0];
    mt_trans->localScale = {s, s, 1};
    mt_trans->localPosition = m_posCar[0];
    c_bodyWork->f_Init();
    mt_trans->SetActive(true);
}

// IEMuve calls this on each step of a drive, so the smoke is on while the car moves and f_StopCar
// ends it. The wheels get the same 3 per call, whatever distance was covered.
void C_CarStart::f_MuveCar(eng::Vec3 _pos, float _scale) {
    if (mp_smoke) mp_smoke->emitting = true;
    c_bodyWork->f_Work(true);
    f_WorkWheel(3);
    mt_trans->localPosition = _pos;
    mt_trans->localScale = {_scale, _scale, 1};
}

void C_CarStart::f_WorkWheel(float _speed) {
    for (C_Wheel* w : c_wheel) w->f_Rotate(_speed);
}

void C_CarStart::f_StopCar() {
    c_bodyWork->f_Init();
    if (mp_smoke) mp_smoke->emitting = false;
}

// _id must be a valid index in both m_posCar and m_scale. The curves start from where the car is
// now, so the second drive goes on from the end of the first without a jump.
eng::Seq C_CarStart::IEMuve(int _id) {
    eng::Vec3 target = m_posCar[_id];
    eng::Curve x = C_Curve::f_GetCurve(mt_trans->localPosition.x, target.x);
    eng::Curve y = C_Curve::f_GetCurve(mt_trans->localPosition.y, target.y);
    eng::Curve s = C_Curve::f_GetCurve(mt_trans->localScale.x, m_scale[_id]);
    co_await eng::Motion(0.7f, [&](float step) {
        f_MuveCar({x.Evaluate(step), y.Evaluate(step), mt_trans->localPosition.z}, s.Evaluate(step));
    });
    // Puts the car exactly on the end point, z included, which the motion leaves as it was.
    mt_trans->localPosition = target;
    f_StopCar();
}

// ---- C_DorStart ----

void C_DorStart::f_Init() { ms_sr->size = {ms_sr->size.x, 1}; }

eng::Seq C_DorStart::IEActiv(bool _open) {
    eng::Curve h = C_Curve::f_GetCurve(ms_sr->size.y, _open ? 0.0f : 1.0f);
    co_await eng::Motion(1.5f, [&](float step) { ms_sr->size = {ms_sr->size.x, h.Evaluate(step)}; });
}

// ---- C_RollerDoorLook ----

void C_RollerDoorLook::Update(float) {
    if (!c_door || !c_door->ms_sr || !mt_upper || !mt_lower) return;
    float up = std::clamp(1 - c_door->ms_sr->size.y, 0.0f, 1.0f) * m_height;
    // With size.y at 0.25 and m_height 1, up is 0.75: the lower half rises by 0.75, the upper by
    // only 0.5, its own height.
    mt_upper->localPosition.y = m_upperY + std::min(up, m_height / 2);
    mt_lower->localPosition.y = m_lowerY + up;
}

// ---- C_MG_Start ----

A_Level* C_MG_Start::f_Activ() {
    // An earlier IEActiv leaves the tint changed and the cover hidden, so both are restored here.
    ms_preloader->tint = {1, 1, 1, 1};
    ms_preloader->object()->SetActive(true);
    c_character->f_Init(false);
    c_dor->f_Init();
    c_car->f_Init();
    touch::Gate(false);
    object()->SetActive(true);
    c_character->f_Init(true);
    sound::Music(0);
    START_SEQ(IEActiv());
    return this;
}

void C_MG_Start::f_ReactToClik() {
    touch::Gate(false);
    for (int slot : {0, 1, 2, 4, 14}) ui::Button(slot, false);
    START_SEQ(IEWork());
}

eng::Seq C_MG_Start::IEActiv() {
    co_await eng::Seconds{1.5f};
    co_await eng::MotionDown(1, [&](float step) { ms_preloader->tint = {step, step, step, 1}; });
    ms_preloader->object()->SetActive(false);
    ui::Button(E_Button::play, true);
    co_await eng::Seconds{0.1f};
    ui::Button(E_Button::site, true);
    co_await eng::Seconds{0.1f};
    ui::Button(E_Button::coin, true);
    co_await eng::Seconds{0.1f};
    ui::Button(E_Button::quit, true);
    if (C_TouchController::mc_this) C_TouchController::mc_this->m_clik = true;
}

eng::Seq C_MG_Start::IEWork() {
    c_character->f_SetAnimation(E_Animation::Happy);
    co_await START_SEQ_ON(c_dor, IEActiv(true));
    c_car->f_ActivCar();
    co_await START_SEQ_ON(c_car, IEMuve(1));
    // Not awaited, so the door rolls down while the character's own sequence runs.
    START_SEQ_ON(c_dor, IEActiv(false));
    co_await START_SEQ_ON(c_character, IEMuve());
    co_await eng::Seconds{1};
    co_await START_SEQ_ON(c_car, IEMuve(2));
    game::ChoiseLevel(E_Level::ChoiseCar);
}

eng::Seq C_MG_Start::IEDiactiv() { co_await eng::Seconds{0.2f}; }
