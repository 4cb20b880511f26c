// Passengers and pedestrians: boarding, riding, getting out, the customer's walk-in, strolling.
#include "levels/shared/character_road.h"

#include <cmath>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "platform/motion.h"

namespace {

// A seat to walk to: the chosen car is out on the road with a seat left.
bool seatFree() {
    C_Car* car = cars::Chosen();
    return car && car->m_idParent > 0 && car->object()->activeInHierarchy();
}

void sparkleAbove(eng::SceneObject* o) { particle::Clik(o->position().xy() + eng::Vec2{0, 0.15f}); }

}  // namespace

// ---- C_CharacterRoad ----

void C_CharacterRoad::f_Init() {
    m_done = false;
    // Stopped before the reset, or a walk still under way would go on moving the figure
    // afterwards.
    StopAllSeq();
    A_Animation::f_Init(false);
    if (mt_startParent) object()->SetParent(mt_startParent, false);
}

void C_CharacterRoad::f_SetPos(float _x, float _scale) {
    m_pos = _x;
    f_OnOffCollider(false);
    A_Animation::f_Init(true);
    eng::SceneObject* o = object();
    if (mt_startParent) o->SetParent(mt_startParent, false);
    o->localScale = {_scale, _scale, 1};
    // Depth is minus x, so figures side by side get different depths: x -1.2 gives z 1.2.
    o->localPosition = {_x, 0, -_x};
}

void C_CharacterRoad::f_Down(eng::Vec2 /*_pos*/) {
    hint::Stop();
    // Off while a sequence runs, so a second tap cannot start another beside it; IEHappy turns it
    // on again at its end.
    f_OnOffCollider(false);
    sound::CharacterReact();
    // NOTE: with no free seat waiting (a figure at a counter, or a full car) a tap only cheers it up:
    // taking a seat that is not there would hand out a seat index below 0.
    if (!seatFree()) {
        START_SEQ(IEHappy());
        return;
    }
    START_SEQ(IEMuveFromCar());
}

eng::Seq C_CharacterRoad::IEHappy() {
    f_SetAnimation(E_Animation::Happy);
    sparkleAbove(object());
    co_await eng::Seconds{1.0f};
    f_SetAnimation(E_Animation::Idle);
    f_OnOffCollider(true);
}

eng::Seq C_CharacterRoad::IEMuveFromCar() {
    eng::SceneObject* o = object();
    f_SetAnimation(E_Animation::Happy);
    sparkleAbove(o);
    co_await eng::Seconds{1.0f};

    C_Car* car = cars::Chosen();
    // World x, as the figure is still under its home parent. It is read once, so the walk ends
    // where the car was at this moment; with no car the figure walks on the spot.
    float target = car ? car->f_GetCarPos().x : o->position().x;
    eng::Curve curve = C_Curve::f_GetCurve(o->position().x, target);
    f_SetAnimation(E_Animation::Walk);
    co_await eng::Motion(0.7f, [&](float step) {
        sound::MuveCharacter();
        eng::Vec3 p = o->position();
        o->setPosition({curve.Evaluate(step), p.y, p.z});
    });
    sound::StopCharacter();
    co_await eng::Seconds{0.5f};

    if (!seatFree()) {  // the last seat went to someone else meanwhile
        f_SetAnimation(E_Animation::Happy);
        co_return;
    }
    // No wait may come between the seatFree check and this call, or another passenger could take
    // the seat in between.
    o->SetParent(C_CarController::mc_this->f_GetParentCharacter(), false);
    o->localPosition = {0, 0, 0};
    o->localScale = {1, 1, 1};
    f_SetAnimation(E_Animation::IdleCar);
    sound::Play(6, false);
    if (car) car->f_RecatCar();
    sparkleAbove(o);
    game::ReactToClik(0);
}

void C_CharacterRoad::f_Finish(float _x, float _depth) {
    eng::SceneObject* o = object();
    // With true the figure keeps its world place as it leaves the seat; depth is then replaced,
    // while x and y stay as the start of the walk.
    if (mt_startParent) o->SetParent(mt_startParent, true);
    // The figure is drawn facing left, so a negative x scale turns it to the right.
    o->localScale = {-0.6f, 0.6f, 1};
    o->localPosition = {o->localPosition.x, o->localPosition.y, _depth};
    START_SEQ(IEFinish(_x));
}

eng::Seq C_CharacterRoad::IEFinish(float _x) {
    eng::SceneObject* o = object();
    co_await eng::Seconds{0.5f};
    f_SetAnimation(E_Animation::Walk);
    eng::Curve curve = C_Curve::f_GetCurve(o->localPosition.x, _x);
    co_await eng::Motion(0.7f, [&](float step) {
        sound::MuveCharacter();
        // Local x here, unlike the walk to the car; y becomes 0.01 on the first step, whatever
        // height the figure got out at.
        o->localPosition = {curve.Evaluate(step), 0.01f, o->localPosition.z};
    });
    sound::StopCharacter();
    sound::CharacterReact();
    f_SetAnimation(E_Animation::Happy);
    // Set before the report, so it is already true when the level hears code 1.
    m_done = true;
    sparkleAbove(o);
    game::ReactToClik(1);
}

eng::Seq C_CharacterRoad::IEMuveFromTable() {
    eng::SceneObject* o = object();
    eng::Curve curve = C_Curve::f_GetCurve(o->position().x, 0);
    f_SetAnimation(E_Animation::Walk);
    co_await eng::Motion(0.7f, [&](float step) {
        sound::MuveCharacter();
        eng::Vec3 p = o->position();
        o->setPosition({curve.Evaluate(step), p.y, p.z});
    });
    f_SetAnimation(E_Animation::Happy);
}

eng::Vec2 C_CharacterRoad::f_GetPos() const { return object()->position().xy(); }

// ---- C_CharacterEmpty ----

void C_CharacterEmpty::f_Init(float _x) {
    m_waitFlip = true;
    m_startPos = _x;
    object()->localPosition = {_x, 0, 0};
    object()->localScale = {-0.7f, 0.7f, 1};
}

void C_CharacterEmpty::Update(float dt) {
    eng::SceneObject* o = object();
    bool facingLeft = o->localScale.x > 0;
    o->localPosition.x += (facingLeft ? -0.1f : 0.1f) * dt;
    float dx = o->localPosition.x - m_startPos, dy = o->localPosition.y;
    float d = std::sqrt(dx * dx + dy * dy);
    // m_waitFlip allows one turn per pass: at 0.1 per second the figure may still be beyond 1.5 on
    // the frame after a turn and would turn straight back. Coming within 0.1 of the start arms the
    // next turn, so from start 0 it turns near 1.5, then near -1.5.
    if (m_waitFlip && d > 1.5f) {
        m_waitFlip = false;
        o->localScale = facingLeft ? eng::Vec3{-0.7f, 0.7f, 1} : eng::Vec3{0.7f, 0.7f, 1};
    } else if (!m_waitFlip && d < 0.1f) {
        m_waitFlip = true;
    }
}
