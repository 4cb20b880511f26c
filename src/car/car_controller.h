// The car roster: the chosen car, the garage's drive-through switch between cars and the
// placement of the chosen car for every level that shows it.
#pragma once

#include <vector>

#include "frame/game_service.h"
#include "platform/components.h"

class C_Car;
class A_Animation;

// The body colour of the chosen car, or `whenNone` while no car is chosen (levels built on
// their own, in tests). Pictures that stand for the child's car elsewhere are tinted with it.
eng::Color ChosenCarColor(eng::Color whenNone);
// The colour the chosen car shows from afar, its paint job included (C_Car::f_GetColor).
eng::Color ChosenCarLookColor(eng::Color whenNone);

class C_CarController : public A_GameService {
public:
    std::vector<C_Car*> c_car;  // the roster, in car-id order
    int m_idCar = 0;
    C_Car* c_choiseCar = nullptr;
    // The idle driver (the start screen's C_CharacterCarIdle): f_Init(true) seats and shows it in
    // the chosen car, f_Init(false) hides it. Wired by the start screen's scene builder; may stay
    // empty.
    A_Animation* c_characterCar = nullptr;
    eng::SceneObject* mt_parentRoad = nullptr;  // the cars' parent on the road
    static C_CarController* mc_this;

    C_CarController();
    ~C_CarController() override;
    void f_Init() override;
    // Every car back under the controller, reset and hidden.
    void f_InitCar();
    void f_InitLevel() override { f_InitCar(); }
    void f_StartChoiseCar();
    void f_NextCar(int _direction);
    // The id of the car leaving the garage in a switch of _direction.
    int f_GetIdCarMuve(int _direction) const;
    eng::Seq IENextCar(int _direction);
    void f_ActivTuning();
    void f_ActivPetrol();
    void f_ActivSTO();
    void f_ActivWash();
    eng::Seq IEActivWash();
    void f_SetStartRoad();
    void f_MuveRoad(eng::Vec2 _worldPos);
    eng::SceneObject* f_GetParentCharacter();

    CLASS_NAME(C_CarController);

private:
    int wrapId(int id) const;
};

// The roster of the scene being built (for other scene builders that wire themselves to the
// cars, e.g. the idle driver's seats); null when the cars are not built yet.
C_CarController* FindCarController();
