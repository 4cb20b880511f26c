// The start screen: a garage front with a roller door, a character and a car. After play the
// door rolls up, the car drives out, the character gets in and the car drives off to the garage.
#pragma once

#include <vector>

#include "frame/level.h"
#include "levels/shared/character.h"

class C_BodyWork;
class C_Wheel;

// The car that drives out of the garage front.
class C_CarStart : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    C_BodyWork* c_bodyWork = nullptr;
    std::vector<eng::Vec3> m_posCar;  // 0: where it is first shown; 1, 2: ends of its two drives
    std::vector<float> m_scale;       // its size at each of those positions
    std::vector<C_Wheel*> c_wheel;
    eng::ParticleEmitter* mp_smoke = nullptr;  // the exhaust; `emitting` is its emission switch

    void f_Init();
    void f_ActivCar();
    void f_MuveCar(eng::Vec3 _pos, float _scale);
    void f_WorkWheel(float _speed);
    void f_StopCar();
    eng::Seq IEMuve(int _id);

    CLASS_NAME(C_CarStart);
};

// The roller door: its sprite's height runs from 0 (rolled up) to 1 (shut).
class C_DorStart : public eng::Component {
public:
    eng::SpriteRenderer* ms_sr = nullptr;

    void f_Init();
    eng::Seq IEActiv(bool _open);

    CLASS_NAME(C_DorStart);
};

// How the roller door is drawn: its sprite's height is the door's state (C_DorStart), and the
// door's two halves slide up by as much as it has rolled up, into the garage front's lintel drawn
// in front of them (the upper half stops once it is out of sight), so the slats and the car
// painted on them keep their shape.
class C_RollerDoorLook : public eng::Component {
public:
    C_DorStart* c_door = nullptr;
    eng::SceneObject* mt_upper = nullptr;  // the halves, at their places while the door is shut
    eng::SceneObject* mt_lower = nullptr;
    float m_upperY = 0, m_lowerY = 0;
    float m_height = 1;  // the door's height in world units when shut

    void Update(float dt) override;
    CLASS_NAME(C_RollerDoorLook);
};

class C_MG_Start : public A_Level {
public:
    C_CharacterStart* c_character = nullptr;
    C_DorStart* c_dor = nullptr;
    C_CarStart* c_car = nullptr;
    eng::SpriteRenderer* ms_preloader = nullptr;  // the white cover

    A_Level* f_Activ() override;
    void f_ReactToClik() override;
    using A_Level::f_ReactToClik;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    eng::Seq IEWork();

    CLASS_NAME(C_MG_Start);
};
