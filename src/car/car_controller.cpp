// The car roster: choice of car, the garage switch and per-level placement of the chosen car.
#include "car/car_controller.h"

#include "car/car.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/frame_hooks.h"
#include "frame/instrument.h"
#include "frame/touch.h"
#include "platform/motion.h"

// Keeps the list of cars and one chosen car, and places that car for each level. f_Init publishes
// the roster through mc_this and picks the first car; f_InitCar then brings all cars back to a
// hidden, neutral state, and the placement methods show the chosen one where a level needs it.
// m_idCar and c_choiseCar describe the same choice and must change together. Garage switches and
// the drive into the wash run as sequences, which f_InitCar stops. Apart from f_Init and
// f_InitCar, the methods that place or switch cars expect at least one car in the list.
C_CarController* C_CarController::mc_this = nullptr;

// The hooks capture nothing and look up mc_this at each call, so they stay valid after the roster
// is gone and do nothing before f_Init has set it.
C_CarController::C_CarController() {
    // The frame's garage buttons and coin counter reach the roster through its hooks.
    Hooks().nextCar = [](int _direction) {
        if (mc_this) mc_this->f_NextCar(_direction);
    };
    Hooks().recatCar = [] {
        if (mc_this && mc_this->c_choiseCar) mc_this->c_choiseCar->f_RecatCar();
    };
    Hooks().chosenCarId = [] { return mc_this ? mc_this->m_idCar : 0; };
}

eng::Color ChosenCarColor(eng::Color whenNone) {
    const C_CarController* cars = C_CarController::mc_this;
    return cars && cars->c_choiseCar ? cars->c_choiseCar->c_drawinfo.mc_colorCar : whenNone;
}

// Unlike ChosenCarColor, this takes the paint job into account through C_Car::f_GetColor.
eng::Color ChosenCarLookColor(eng::Color whenNone) {
    const C_CarController* cars = C_CarController::mc_this;
    return cars && cars->c_choiseCar ? cars->c_choiseCar->f_GetColor() : whenNone;
}

C_CarController::~C_CarController() {
    // f_Init keeps the first roster registered, so another one being destroyed must not clear the
    // pointer.
    if (mc_this == this) mc_this = nullptr;
}

// Searches the scene's components instead of reading mc_this, so it also finds a roster whose
// f_Init has not run yet.
C_CarController* FindCarController() {
    eng::Scene* scene = eng::Scene::current();
    if (!scene) return nullptr;
    for (eng::Component* c : scene->allComponents())
        if (auto* cc = dynamic_cast<C_CarController*>(c)) return cc;
    return nullptr;
}

namespace {

void idleDriver(C_CarController* cc, bool show) {
    if (cc->c_characterCar) cc->c_characterCar->f_Init(show);
}

}  // namespace

// Made for steps of one: with four cars -1 becomes 3 and 4 becomes 0. A longer jump past an end
// lands on the opposite end car, without counting the remainder.
int C_CarController::wrapId(int id) const {
    int n = int(c_car.size());
    if (id < 0) return n - 1;
    if (id >= n) return 0;
    return id;
}

void C_CarController::f_Init() {
    if (!mc_this) mc_this = this;
    m_idCar = 0;
    c_choiseCar = c_car.empty() ? nullptr : c_car[0];
    f_InitCar();
    idleDriver(this, false);
}

void C_CarController::f_InitCar() {
    // A drive-in or a garage switch belongs to the level being left: it must not move the car
    // the next level places.
    STOP_SEQ(IEActivWash);
    STOP_SEQ(IENextCar);
    for (C_Car* car : c_car) {
        // f_SetStartRoad may have moved a car under the road's parent; the placements that follow
        // expect it under the roster again.
        car->object()->SetParent(object(), false);
        car->f_Init();
    }
}

void C_CarController::f_StartChoiseCar() {
    for (int i = 0; i < int(c_car.size()); ++i) {
        C_Car* car = c_car[i];
        if (car->mg_colorBody) car->mg_colorBody->SetActive(false);
        car->f_SetNakleyka({}, 0);
        car->f_SetTaxiHead({});
        if (i == m_idCar)
            car->f_ActivCar({0, -0.5f}, 1, true);
        else
            car->f_ActivCar({-3.2f, -0.5f}, 1, false);
    }
    c_choiseCar = c_car[m_idCar];
    idleDriver(this, false);
}

void C_CarController::f_NextCar(int _direction) {
    // The choice changes at once, before the cars move, so other code sees the new car during the
    // whole switch.
    m_idCar = wrapId(m_idCar + _direction);
    c_choiseCar = c_car[m_idCar];
    START_SEQ(IENextCar(_direction));
}

int C_CarController::f_GetIdCarMuve(int _direction) const {
    // Steps back from the new choice to the car that is leaving. With four cars, going +1 from 3
    // selects 0; here 0 - 1 wraps to 3, the car to drive out.
    return wrapId(_direction < 0 ? m_idCar + 1 : m_idCar - 1);
}

eng::Seq C_CarController::IENextCar(int _direction) {
    // Both cars are held in locals, so the sequence keeps moving the same pair even if the choice
    // changes while it waits.
    C_Car* out = c_car[f_GetIdCarMuve(_direction)];
    C_Car* in = c_choiseCar;
    const bool right = _direction >= 0;
    eng::Curve curveOut = C_Curve::f_GetCurve(0, right ? 3.2f : -3.2f);
    eng::Curve curveIn = C_Curve::f_GetCurve(right ? -3.2f : 3.2f, 0);
    const float wheel = right ? 3.0f : -3.0f;
    in->f_ActivCar({right ? -3.2f : 3.2f, -0.5f}, 1, true);
    game::ReactToClik();
    sound::Play(4, false);

    co_await eng::Motion(0.7f, [&](float step) {
        out->f_MuveCar(curveOut.Evaluate(step), wheel);
        in->f_MuveCar(curveIn.Evaluate(step), wheel);
    });
    sound::StopOther();
    game::ReactToClik(m_idCar);
    // f_Init hides the car that left; the one that arrived only stops its bounce, smoke and
    // wheels.
    out->f_Init();
    in->f_StopCar();
    co_await eng::Seconds{1};
    // Reached only when the switch runs to its end; f_InitCar can stop the sequence before this.
    touch::Gate(true);
}

void C_CarController::f_ActivTuning() { c_choiseCar->f_ActivCar({0, -0.5f}, 1, true); }

void C_CarController::f_ActivPetrol() {
    // Only places the car at the left, at 1.3 size; nothing in this method drives it to the pump.
    c_choiseCar->f_ActivCar({-3.2f, -0.5f}, 1.3f, true);
    idleDriver(this, true);
}

void C_CarController::f_ActivSTO() {
    if (c_choiseCar->c_carProblem) c_choiseCar->c_carProblem->f_ActivProblem(true);
    c_choiseCar->f_ActivCar({0, -0.55f}, 1.2f, true);
    idleDriver(this, false);
}

void C_CarController::f_ActivWash() {
    idleDriver(this, false);
    c_choiseCar->f_ActivWash();
    // Higher than in the other levels: the tool buttons stand on the floor below the wheels.
    c_choiseCar->f_ActivCar({-3.2f, -0.4f}, 1, true);
    START_SEQ(IEActivWash());
}

eng::Seq C_CarController::IEActivWash() {
    sound::Play(4, false);
    eng::Curve curve = C_Curve::f_GetCurve(-3.2f, 0);
    C_Car* car = c_choiseCar;
    co_await eng::Motion(0.7f, [&](float step) { car->f_MuveCar(curve.Evaluate(step), 3); });
    car->f_StopCar();
}

void C_CarController::f_SetStartRoad() {
    idleDriver(this, true);
    C_Car* car = c_choiseCar;
    // Must come before the placement, since f_ActivCarRoad sets a position local to the parent.
    if (mt_parentRoad) car->object()->SetParent(mt_parentRoad, false);
    // One unit left of the screen's left edge, in the world: the road parent may sit anywhere.
    float left = -object()->scene()->camera.aspect() - 1;
    // At 1920 by 1080 left is -1.78 - 1 = -2.78; under an unscaled, unrotated parent at x = 5 the
    // local x becomes -7.78.
    float x = mt_parentRoad ? mt_parentRoad->InverseTransformPoint({left, 0}).x : left;
    car->f_ActivCarRoad({x, 0.9f}, true);
}

void C_CarController::f_MuveRoad(eng::Vec2 _worldPos) { c_choiseCar->f_MuveCarRoad(_worldPos); }

// Null when the car has no seat list; otherwise each call uses up a seat until f_ActivCarRoad
// frees them.
eng::SceneObject* C_CarController::f_GetParentCharacter() { return c_choiseCar->f_GetParentCharacter(); }
