// One car of the roster: its body on springs, turning wheels (or jets), exhaust smoke, taxi sign,
// sticker, fuel filler, passenger seats, road detector and its two fault containers.
//
// Every car is one scene object built by src/car/car_scene.cpp; the car-local geometry of each
// model (body size, wheel centres, filler, seats, roof sign and sticker spots) is listed in
// assets/art/car/README.md.
//
// Fault groups come from the levels that use them: their scene files add faults to a car's
// containers after the roster is built, e.g.
//     car->c_carProblem->f_AddProblem(0, "dents", dent);        // group 0 of the workshop faults
//     car->c_carProblemWash->f_AddProblem(3, "wheel mud", mud); // group 3 of the dirt
// (see C_CarProblem in car/problem_controller.h). A fault object should be a child of the car's
// body (C_Car::c_bodyWork->mt_trans) so that it bounces and scales with the car.
#pragma once

#include <vector>

#include "car/car_look.h"
#include "car/problem_controller.h"
#include "platform/components.h"

// Handed to the painting canvas: the starting brush colour and the picture painted on.
struct S_CarDrawInfo {
    eng::Color mc_colorCar{1, 1, 1, 1};
    eng::Picture ms_sprite;
};

// The body: bounces on its springs and squeezes its shadow.
class C_BodyWork : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;   // the body, moved in local height
    eng::SceneObject* mt_shadow = nullptr;  // may be absent
    bool m_work = false;                    // a bounce is running

    virtual void f_Init();
    // Starts a bounce (repeating while driving, single for a reaction) unless one is running.
    virtual void f_Work(bool _repeat);
    virtual eng::Seq IEWork(bool _repeat);
    virtual void f_Shadow(float _scale);

    CLASS_NAME(C_BodyWork);
};

// A hovering body: bobs by itself every frame, calmly at rest and strongly while driving.
class C_BodyWorkFly : public C_BodyWork {
public:
    eng::Curve ac_curve;  // hover height over one cycle
    eng::Curve ac_scale;  // shadow scale over one cycle (kept with ac_curve; not applied)
    float m_time = 0;
    float m_speed = 0.7f;

    void f_Init() override;
    void f_Work(bool _repeat) override;
    void Update(float dt) override;

    CLASS_NAME(C_BodyWorkFly);
};

class C_Wheel : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;

    virtual void f_Init() {}
    // Turns by -100 * speed * frame time degrees (positive speed turns clockwise).
    virtual void f_Rotate(float _speed);

    CLASS_NAME(C_Wheel);
};

// A jet in place of a wheel: grows with speed and emits its flame.
class C_WheelFly : public C_Wheel {
public:
    eng::ParticleEmitter* mp_particle = nullptr;
    eng::ParticleEmitter* mp_emmision = nullptr;  // the emission switch (its `emitting` flag)

    void f_Init() override;
    void f_Rotate(float _speed) override;

    CLASS_NAME(C_WheelFly);
};

// The car's trigger box on the road: hits obstacles ("Problem") and picks up coins ("CoinRoad").
class C_CarDetect : public eng::Component {
public:
    eng::SceneObject* mg_particle = nullptr;  // the crash effect

    void f_Activ(bool _on);
    void OnTriggerEnter(eng::BoxCollider* other) override;

    CLASS_NAME(C_CarDetect);
};

// An antenna that sways by itself.
class C_AntenaCar : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::Curve ac_rotate;
    float m_time = 1;

    void Update(float dt) override;
    CLASS_NAME(C_AntenaCar);
};

// A balloon that slowly squashes and stretches by itself.
class C_BallonCar : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::Curve ac_scaleX, ac_scaleY;
    float m_time = 1;

    void Update(float dt) override;
    CLASS_NAME(C_BallonCar);
};

class C_Car : public eng::Component {
public:
    S_CarDrawInfo c_drawinfo;
    eng::SceneObject* mt_trans = nullptr;  // the car's root placement
    C_BodyWork* c_bodyWork = nullptr;
    std::vector<C_Wheel*> c_wheel;
    std::vector<eng::ParticleEmitter*> mp_smoke;     // may be empty
    std::vector<eng::ParticleEmitter*> mp_emission;  // emission switches, built by f_Init
    C_CarDetect* c_carDetect = nullptr;
    eng::SceneObject* mt_taxiHead = nullptr;
    eng::SpriteRenderer* ms_taxiHeadSR = nullptr;
    eng::SpriteRenderer* ms_nakleyka = nullptr;
    std::vector<eng::Vec2> m_posNakleyka;      // sticker position per sticker index (body-local)
    eng::SceneObject* mg_petrol = nullptr;     // the open fuel filler; its box is tagged "Problem"
    C_CarProblem* c_carProblem = nullptr;      // workshop faults
    C_CarProblem* c_carProblemWash = nullptr;  // dirt
    bool m_up = false;
    std::vector<eng::SceneObject*> mt_parentCharacter;  // the two passenger seats
    int m_idParent = 0;
    eng::SceneObject* mg_characterRoad = nullptr;  // may be absent
    eng::SceneObject* mg_colorBody = nullptr;      // painted-body overlay (tinted by tuning)
    // Where the idle driver (the start screen's C_CharacterCarIdle) sits in this car.
    eng::SceneObject* mt_driverSeat = nullptr;
    // The paint job over the overlay (a child of mg_colorBody): the painting canvas shows what
    // the child painted here, so it stays on the car wherever the car goes until the garage
    // hides the overlay. No picture until the canvas opens on this car.
    eng::SpriteRenderer* ms_paintLayer = nullptr;
    S_CarLook s_look;  // the car's pictures, for views that stand for it (C_CarLookView)
    // The paint job at a glance, kept by the painting canvas: the mean colour of what was painted
    // and the share of the body it covers (0 to 1).
    eng::Color m_paintColor{1, 1, 1, 1};
    float m_paintCover = 0;

    virtual void f_Init();
    virtual void f_StopCar();
    virtual void f_SmokeWork(bool _on);
    virtual void f_WorkWheel(float _speed);

    void f_ActivCar(eng::Vec2 _pos, float _scale, bool _activ);
    void f_ActivCarRoad(eng::Vec2 _pos, bool _activ);
    void f_RecatCar();
    void f_MuveCar(float _x, float _speedWheel);
    void f_MuveCarRoad(eng::Vec2 _worldPos);
    void f_MuveCarRoad();
    void f_MuveUpDown(bool _up);
    eng::Seq IEMuveUpDown(float _targetY);
    // An empty picture means none (clears the sticker / hides the sign).
    void f_SetNakleyka(const eng::Picture& _sprite, int _id);
    void f_SetTaxiHead(const eng::Picture& _sprite);
    eng::Seq IETaxiHead();
    eng::Seq IEDoneTuning();
    void f_ActivWash();
    float f_GetPetrolPos() const;
    eng::Vec2 f_GetPetrolPosVector() const;
    eng::Vec2 f_GetCarPos() const;
    void f_SetPetrol(bool _activ);
    eng::SceneObject* f_GetParentCharacter();
    void f_ActivCharacter(bool _activ);
    // The picture of the paint job while the car shows it, else empty.
    eng::Picture f_GetPaint() const;
    // The colour the car shows from afar: its paint job's where that covers most of the body,
    // else its own (for pictures that cannot carry the paint job itself, such as a front view).
    eng::Color f_GetColor() const;

    CLASS_NAME(C_Car);
};

// A hovering car: jets in place of wheels, no exhaust.
class C_CarFly : public C_Car {
public:
    std::vector<C_Wheel*> c_backWheel;  // the far-side jets; entries 0 and 1 are used

    void f_Init() override;
    void f_WorkWheel(float _speed) override;
    void f_StopCar() override;
    void f_SmokeWork(bool _on) override;

    CLASS_NAME(C_CarFly);
};

// A car with an animated part that moves only while the car drives.
class C_CarPlane : public C_Car {
public:
    eng::Animator* ma_anim = nullptr;

    void f_Init() override;
    void f_WorkWheel(float _speed) override;
    void f_StopCar() override;

    CLASS_NAME(C_CarPlane);
};
