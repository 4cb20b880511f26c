// The car and its parts: body bounce, wheels and jets, smoke, sign, sticker, seats, detector.
#include "car/car.h"

#include <cmath>

#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/instrument.h"
#include "platform/motion.h"

// ---------------------------------------------------------------- C_BodyWork

void C_BodyWork::f_Init() {
    // A stopped IEWork never reaches its own reset of m_work, so the flag is cleared here;
    // otherwise f_Work would refuse every later bounce.
    m_work = false;
    STOP_SEQ(IEWork);
    if (mt_trans) mt_trans->localPosition = {0, 0, 0};
    f_Shadow(1);
}

void C_BodyWork::f_Work(bool _repeat) {
    // A driving car calls this on each step, so a call during a bounce is dropped, whatever its
    // _repeat. A repeating bounce asked for during a single one starts with the first call after
    // that one ends.
    if (m_work) return;
    // NOTE: a body that is not in the scene cannot run its bounce; leaving m_work unset keeps it
    // free to bounce once it is shown again.
    if (!object()->activeInHierarchy()) return;
    m_work = true;
    START_SEQ(IEWork(_repeat));
}

eng::Seq C_BodyWork::IEWork(bool _repeat) {
    eng::Curve height = C_Curve::f_GetCurve(0, 0.015f, 0, 0.5f);
    eng::Curve shadow = C_Curve::f_GetCurve(1, 0.98f, 1, 0.5f);
    const float rate = _repeat ? 1.5f : 2.5f;
    // The curves live in the coroutine's frame, which lasts through the wait, so the lambda may
    // hold them by reference.
    co_await eng::Motion(rate, [&](float step) {
        if (mt_trans) mt_trans->localPosition = {0, height.Evaluate(step), 0};
        f_Shadow(shadow.Evaluate(step));
    });
    // The repeating bounce starts its successor and leaves m_work set, so f_Work cannot add a
    // second one. It goes on until f_Init stops it.
    if (_repeat) {
        START_SEQ(IEWork(true));
        co_return;
    }
    m_work = false;
}

void C_BodyWork::f_Shadow(float _scale) {
    if (mt_shadow) mt_shadow->localScale = {_scale, _scale, 1};
}

// ---------------------------------------------------------------- C_BodyWorkFly

void C_BodyWorkFly::f_Init() {
    ac_curve = C_Curve::f_GetCurve(0, 0.01f, 0, 0.5f);
    ac_scale = C_Curve::f_GetCurve(1, 0.99f, 1, 0.5f);
    m_time = 0;
    m_speed = 0.7f;
    if (mt_trans) mt_trans->localPosition = {0, 0, 0};
    f_Shadow(1);
}

void C_BodyWorkFly::f_Work(bool _repeat) {
    // Here m_work tells which of the two bobs was chosen last. Returning on the same value keeps
    // m_time running; without that, a call on each driving step would hold the body at the start
    // of its cycle.
    if (_repeat == m_work) return;
    m_speed = _repeat ? 1.5f : 0.7f;
    ac_curve = C_Curve::f_GetCurve(0, _repeat ? 0.02f : 0.01f, 0, 0.5f);
    ac_scale = C_Curve::f_GetCurve(1, _repeat ? 0.98f : 0.99f, 1, 0.5f);
    m_work = _repeat;
    m_time = 0;
}

void C_BodyWorkFly::Update(float dt) {
    if (!mt_trans || ac_curve.empty()) return;
    m_time += m_speed * dt;
    // The curve has the same height at both ends, so jumping back to 0 does not show. A cycle
    // takes 1 / m_speed seconds: about 1.43 at 0.7 and 0.67 at 1.5.
    if (m_time > 1) m_time = 0;
    mt_trans->localPosition = {0, ac_curve.Evaluate(m_time), 0};
}

// ---------------------------------------------------------------- wheels and jets

void C_Wheel::f_Rotate(float _speed) {
    // The angle is added for one frame, so this must be called once per frame while the car rolls.
    // Speed 3 at 1/60 second gives -5 degrees.
    if (mt_trans) mt_trans->localRotation += -100.0f * _speed * eng::Dt();
}

// Until this has run, f_Rotate can scale the jet but has no emitter to switch.
void C_WheelFly::f_Init() { mp_emmision = mp_particle; }

void C_WheelFly::f_Rotate(float _speed) {
    // The sign is dropped, so a car moving left has lit jets too. Speed 3 gives full size, speed 1
    // gives 1 / 1.5 = 0.67 with the flame on, and 0 shrinks the jet to nothing and stops the
    // flame.
    float a = std::fabs(_speed);
    bool emit;
    if (a > 1) {
        if (mt_trans) mt_trans->localScale = {1, 1, 1};
        emit = true;
    } else {
        if (mt_trans) mt_trans->localScale = {a / 1.5f, a / 1.5f, 1};
        emit = a != 0;
    }
    if (mp_emmision) mp_emmision->emitting = emit;
}

// ---------------------------------------------------------------- detector

void C_CarDetect::f_Activ(bool _on) {
    // Hidden whether the detector goes on or off, so a crash effect from an earlier trip does not
    // show at the start of the next.
    if (mg_particle) mg_particle->SetActive(false);
    object()->SetActive(_on);
}

void C_CarDetect::OnTriggerEnter(eng::BoxCollider* other) {
    eng::SceneObject* o = other->object();
    if (o->tag == "Problem") {
        // Hiding the obstacle takes it off the road, so one obstacle counts as one hit.
        o->SetActive(false);
        if (mg_particle) mg_particle->SetActive(true);
        game::ReactToClik();
    } else if (o->tag == "CoinRoad") {
        particle::Coin(o->position().xy(), false);
        o->SetActive(false);
    }
}

// ---------------------------------------------------------------- decorations

void C_AntenaCar::Update(float dt) {
    if (!mt_trans) return;
    m_time += 0.2f * dt;
    // m_time starts at 1, so the first frame with time in it already draws a sway. At 0.2 per
    // second each sway lasts five seconds, and every curve begins and ends at 0, so a new random
    // angle joins without a jump.
    if (m_time > 1) {
        ac_rotate = C_Curve::f_GetCurve(0, float(eng::Random::Int(-20, 20)), 0, 0.5f);
        m_time = 0;
    }
    mt_trans->localRotation = ac_rotate.empty() ? 0.0f : ac_rotate.Evaluate(m_time);
}

void C_BallonCar::Update(float dt) {
    if (!mt_trans) return;
    m_time += 0.2f * dt;
    // Same five-second cycle as the antenna. Width grows by 10 to 20 percent while height shrinks
    // by as much, and both curves return to 1 before new values are drawn.
    if (m_time > 1) {
        ac_scaleX = C_Curve::f_GetCurve(1, eng::Random::Float(1.1f, 1.2f), 1, 0.5f);
        ac_scaleY = C_Curve::f_GetCurve(1, eng::Random::Float(0.8f, 0.9f), 1, 0.5f);
        m_time = 0;
    }
    if (ac_scaleX.empty()) return;
    mt_trans->localScale = {ac_scaleX.Evaluate(m_time), ac_scaleY.Evaluate(m_time), 1};
}

// ---------------------------------------------------------------- C_Car

void C_Car::f_Init() {
    // Leaves the car hidden with its extras off; f_ActivCar or f_ActivCarRoad must place it again.
    // The body is not reset here but in those two calls.
    object()->SetActive(false);
    f_ActivCharacter(false);
    if (c_carDetect) c_carDetect->f_Activ(false);
    f_SetPetrol(false);
    if (mt_trans) mt_trans->localScale = {1, 1, 1};
    if (!mp_smoke.empty()) mp_emission = mp_smoke;
    f_SmokeWork(false);
    if (c_carProblem) c_carProblem->f_Init();
    if (c_carProblemWash) c_carProblemWash->f_Init();
}

void C_Car::f_ActivCar(eng::Vec2 _pos, float _scale, bool _activ) {
    mt_trans->localScale = {_scale, _scale, 1};
    mt_trans->localPosition = {_pos.x, _pos.y, 0};
    // Ends a bounce left over from the previous place, so the next f_Work is not refused.
    c_bodyWork->f_Init();
    object()->SetActive(_activ);
}

void C_Car::f_ActivCarRoad(eng::Vec2 _pos, bool _activ) {
    // Frees all seats for the new trip: f_GetParentCharacter counts down from here.
    m_idParent = int(mt_parentCharacter.size());
    mt_trans->localScale = {0.7f, 0.7f, 1};
    mt_trans->localPosition = {_pos.x, _pos.y, -8};
    c_bodyWork->f_Init();
    object()->SetActive(_activ);
    f_ActivCharacter(true);
}

void C_Car::f_RecatCar() {
    sound::Clik(1);
    c_bodyWork->f_Work(false);
}

void C_Car::f_MuveCar(float _x, float _speedWheel) {
    // Meant to be called on each step of a drive: the smoke and bounce calls return early once
    // they are on, while the wheels need every call to keep turning.
    f_SmokeWork(true);
    c_bodyWork->f_Work(true);
    mt_trans->localPosition = {_x, mt_trans->localPosition.y, 0};
    f_WorkWheel(_speedWheel);
}

void C_Car::f_MuveCarRoad(eng::Vec2 _worldPos) {
    // Marks the car as being in the upper lane, so f_MuveUpDown(true) does nothing until the car
    // has gone down.
    m_up = true;
    c_bodyWork->f_Work(true);
    f_SmokeWork(true);
    // Takes a world position, unlike f_MuveCar, and keeps the car's depth.
    mt_trans->setPosition({_worldPos.x, _worldPos.y, mt_trans->position().z});
    f_WorkWheel(3);
}

void C_Car::f_MuveCarRoad() {
    if (c_carDetect) c_carDetect->f_Activ(true);
    c_bodyWork->f_Work(true);
    f_SmokeWork(true);
    f_WorkWheel(3);
}

void C_Car::f_MuveUpDown(bool _up) {
    if (_up == m_up) return;
    sound::Play(9, false);
    // The running lane change must stop first, or two sequences would write the same height.
    STOP_SEQ(IEMuveUpDown);
    m_up = _up;
    START_SEQ(IEMuveUpDown(_up ? 0.9f : 0.55f));
}

eng::Seq C_Car::IEMuveUpDown(float _targetY) {
    // Starts from the present height, so a change of mind halfway stays smooth: turned back at
    // 0.7, the car goes from 0.7 to 0.55.
    eng::Curve curve = C_Curve::f_GetCurve(mt_trans->localPosition.y, _targetY);
    co_await eng::Motion(3, [&](float step) { mt_trans->localPosition.y = curve.Evaluate(step); });
}

void C_Car::f_StopCar() {
    // A repeating bounce ends only through f_Init; f_Work(false) would be dropped while it runs.
    c_bodyWork->f_Init();
    f_SmokeWork(false);
    f_WorkWheel(0);
}

void C_Car::f_SmokeWork(bool _on) {
    if (mp_smoke.empty()) return;
    if (mp_emission.size() != mp_smoke.size()) mp_emission = mp_smoke;
    // The first emitter stands for all of them, so they must be switched together through this
    // method.
    if (mp_emission[0]->emitting == _on) return;
    for (eng::ParticleEmitter* e : mp_emission) e->emitting = _on;
}

void C_Car::f_WorkWheel(float _speed) {
    for (C_Wheel* w : c_wheel) w->f_Rotate(_speed);
}

void C_Car::f_SetTaxiHead(const eng::Picture& _sprite) {
    STOP_SEQ(IETaxiHead);
    // Size 0 hides the sign. With an empty picture no sequence starts and it stays hidden;
    // otherwise IETaxiHead grows it past full size to 1.1 and back to 1.
    mt_taxiHead->localScale = {0, 0, 1};
    ms_taxiHeadSR->picture = _sprite;
    if (!_sprite.empty()) START_SEQ(IETaxiHead());
}

eng::Seq C_Car::IETaxiHead() {
    particle::Clik(mt_taxiHead->position().xy());
    eng::Curve curve = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_taxiHead, curve));
}

void C_Car::f_SetNakleyka(const eng::Picture& _sprite, int _id) {
    ms_nakleyka->picture = _sprite;
    // Clearing the sticker ends here, without sparkle, sound or bounce; f_StartChoiseCar relies on
    // this when it resets the whole roster.
    if (_sprite.empty()) return;
    particle::Clik(mt_trans->position().xy() + eng::Vec2{0, 0.15f});
    f_RecatCar();
    if (_id < 0 || _id >= int(m_posNakleyka.size())) {
        eng::LogWarning("C_Car " + object()->name + ": no sticker position " + std::to_string(_id) +
                        "; the sticker keeps its place");
        return;
    }
    eng::SceneObject* s = ms_nakleyka->object();
    s->localPosition = {m_posNakleyka[_id].x, m_posNakleyka[_id].y, s->localPosition.z};
}

eng::Seq C_Car::IEDoneTuning() {
    f_RecatCar();
    co_await eng::Seconds{1};
    f_SmokeWork(false);
    // Dropped if the bounce from f_RecatCar were still running, hence the wait before it. This one
    // repeats after the drive too, until the body's f_Init.
    c_bodyWork->f_Work(true);
    eng::Curve curve = C_Curve::f_GetCurve(mt_trans->localPosition.x, 3.5f);
    co_await eng::Motion(0.5f, [&](float step) {
        f_WorkWheel(3);
        mt_trans->localPosition.x = curve.Evaluate(step);
    });
}

void C_Car::f_ActivWash() {
    if (c_carProblemWash) c_carProblemWash->f_ActivProblem(true);
}

// The filler must exist for this and the next call; only f_SetPetrol accepts a car without one.
float C_Car::f_GetPetrolPos() const { return mg_petrol->position().x; }
eng::Vec2 C_Car::f_GetPetrolPosVector() const { return mg_petrol->position().xy(); }
eng::Vec2 C_Car::f_GetCarPos() const { return mt_trans->position().xy(); }

void C_Car::f_SetPetrol(bool _activ) {
    if (mg_petrol) mg_petrol->SetActive(_activ);
}

eng::SceneObject* C_Car::f_GetParentCharacter() {
    if (mt_parentCharacter.empty()) return nullptr;
    if (m_idParent <= 0) {
        // Every seat is taken: the extra passenger shares the first seat instead of reading
        // outside the seat list.
        eng::LogError("C_Car " + object()->name + ": no free seat left");
        return mt_parentCharacter.front();
    }
    // Seats go out from the last to the first: with two seats m_idParent starts at 2, and the
    // calls return seat 1, then seat 0.
    --m_idParent;
    return mt_parentCharacter[m_idParent];
}

void C_Car::f_ActivCharacter(bool _activ) {
    if (mg_characterRoad) mg_characterRoad->SetActive(_activ);
}

// ---------------------------------------------------------------- variants

void C_CarFly::f_Init() {
    C_Car::f_Init();
    // C_Car::f_Init does not touch the wheels, but jets need their own f_Init to get the emission
    // switch.
    for (C_Wheel* w : c_wheel) w->f_Init();
    for (size_t i = 0; i < 2 && i < c_backWheel.size(); ++i) c_backWheel[i]->f_Init();
}

void C_CarFly::f_WorkWheel(float _speed) {
    C_Car::f_WorkWheel(_speed);
    for (size_t i = 0; i < 2 && i < c_backWheel.size(); ++i) c_backWheel[i]->f_Rotate(_speed);
}

void C_CarFly::f_StopCar() {
    // C_Car::f_StopCar is not used here because its f_WorkWheel(0) would put the jets out.
    c_bodyWork->f_Init();
    f_SmokeWork(false);
    f_WorkWheel(1);  // a parked hovering car keeps its jets lit, smaller
}

void C_CarFly::f_SmokeWork(bool) {}

void C_CarPlane::f_Init() {
    C_Car::f_Init();
    if (ma_anim) ma_anim->enabled = false;
}

void C_CarPlane::f_WorkWheel(float _speed) {
    C_Car::f_WorkWheel(_speed);
    // Any call switches the animation on, even one with speed 0.
    if (ma_anim) ma_anim->enabled = true;
}

void C_CarPlane::f_StopCar() {
    // The base must go first: it calls f_WorkWheel(0), which lands in the override above and
    // enables the animator. The next line then turns it off.
    C_Car::f_StopCar();
    if (ma_anim) ma_anim->enabled = false;
}

eng::Picture C_Car::f_GetPaint() const {
    if (!ms_paintLayer || !ms_paintLayer->enabled || !mg_colorBody || !mg_colorBody->activeSelf()) return {};
    return ms_paintLayer->picture;
}

eng::Color C_Car::f_GetColor() const {
    // A cover of exactly 0.5 already counts as painted. Once the overlay is hidden f_GetPaint is
    // empty, so the car's own colour returns although m_paintColor and m_paintCover keep their
    // values.
    return !f_GetPaint().empty() && m_paintCover >= 0.5f ? m_paintColor : c_drawinfo.mc_colorCar;
}
