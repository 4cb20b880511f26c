// Level WheelChange: the roadside wheel change after a breakdown. The jack lifts the car, the
// wrench takes the three bolts off, the flat wheel falls off and goes to the tyre bench, the mended
// wheel comes back, the bolt carrier brings three new bolts, the wrench tightens them and the jack
// lets the car down again. The four actors switch each other on through the level's
// f_ReactToClik(int); the road waits underneath.
#pragma once

#include <vector>

#include "frame/instrument.h"
#include "levels/care/wheel_latka/wheel_latka.h"

class C_CarLookView;
class C_TargetLamp;
class C_BoltMuve;
class C_BoltWheel;

// The car that the jack lifts: the chosen car's own body (facing left, with its paint job) on
// the level's wheels, the flat front one and a sound rear one.
class C_CarWheelChange : public eng::Component {
public:
    eng::SceneObject* mt_car = nullptr;
    eng::SpriteRenderer* ms_paint = nullptr;  // the body's colour layer
    C_CarLookView* c_look = nullptr;          // the chosen car's body, fitted to the front wheel
    eng::SceneObject* mt_rearWheel = nullptr;
    eng::Curve ac_muve;  // the car's local height for a lift progress 0..1

    // The colour of the chosen car (C_CarController's c_choiseCar), or a teal when none is chosen.
    static eng::Color f_ChosenColor();
    // Dresses the car as the chosen car: its body and paint job, the rear wheel under its arch.
    void f_Paint();

    CLASS_NAME(C_CarWheelChange);
};

// The jack: dragged under the car's jacking point, then pumped by its handle to lift the car and,
// after the new bolts are tight, pumped again to lower it.
class C_Domkrat : public A_Instrument {
public:
    C_CarWheelChange* c_car = nullptr;
    std::vector<eng::SceneObject*> mt_domkrat;  // moving parts; 0 and 2 end the line, 3 the handle
    std::vector<eng::Curve> ac_rotate;          // one angle curve per part over the lift progress
    eng::LineRenderer* ml_line = nullptr;       // the screw between part 0 and part 2
    C_TargetLamp* c_target = nullptr;
    eng::SceneObject* mt_arrow = nullptr;
    eng::SceneObject* mt_targteMuve = nullptr;  // the pump point
    bool m_used = false;
    bool m_up = true;
    float m_step = 0;
    bool m_upDrag = true;

    static constexpr float kStroke = 19.0f;  // handle angle that ends a half stroke
    static constexpr float kPumpRate = 0.5f;

    void f_Init() override;
    void f_DoneActiv() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override { return false; }
    void f_SetWorkDown();
    void f_WorkDomkrat();
    eng::Seq IEUsed();
    eng::Seq IEArrow();  // the pump arrow's pop-in
    void Update(float dt) override;

    CLASS_NAME(C_Domkrat);

private:
    void pump(float fingerY);
};

// The wheel wrench: unscrews the old bolts and tightens the new ones.
class C_KeyWheel : public A_Instrument {
public:
    C_BoltMuve* c_boltMuve = nullptr;
    std::vector<C_BoltWheel*> c_boltWheel;  // exactly three
    eng::Curve ac_rotate;                   // angle of the wrench and the bolt over a turn
    int m_count = -1;

    void f_Init() override;
    void f_DoneActiv() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    void f_ActivHelp();
    void f_StartWorkDone();
    void f_ActivBolt();
    eng::Seq IEWork(C_BoltWheel* _bolt);

    CLASS_NAME(C_KeyWheel);
};

// The bolt carrier: brings one new bolt to an empty hole per trip.
class C_BoltMuve : public A_Instrument {
public:
    C_KeyWheel* c_key = nullptr;

    void f_Init() override;
    void f_DoneActiv() override;  // a drag hint to the first empty hole
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override { return false; }

    CLASS_NAME(C_BoltMuve);
};

// One bolt of the wheel: tight, loose, an empty hole, or a new bolt waiting for the wrench.
class C_BoltWheel : public A_Problem {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::BoxCollider* mc_collider = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;  // 0 tight, 1 loose, 2 new and not yet tight
    eng::Vec3 m_startPos{};

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;  // empties the hole
    void f_Work(float _angle, bool _done);
    void f_SetBolt();
    eng::Seq IEDrop();

    CLASS_NAME(C_BoltWheel);
    // "tight", "loose", "hole" or "new": what the driver's targets show of this bolt.
    std::string driverDetail() const override;

    int image = 0;  // the picture shown: 0..2, or -1 for none (an empty hole)

private:
    void setImage(int _id);
};

// The wheel: tapped off the car while flat, dragged back onto its mount once mended.
class C_WheelChange : public C_Touch {
public:
    eng::Vec3 m_startPos{};
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;  // 0 flat, 1 mended
    C_TargetLamp* c_target = nullptr;
    bool m_broken = true;

    // Where the mended wheel waits, in the world.
    static constexpr eng::Vec2 kWaitPos{1, 0};

    void f_Init() override;
    void f_Activ();
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    void f_Ray();
    eng::Seq IEFall();
    eng::Seq IEActiv();
    eng::Seq IEReturn();
    eng::Seq IEUsed();

    CLASS_NAME(C_WheelChange);
    std::string driverDetail() const override { return m_broken ? "flat" : "mended"; }
};

class C_MG_WheelChange : public A_Level, public A_WheelBenchOwner {
public:
    C_MG_WheelLatka* c_mg_wheelLatka = nullptr;
    C_Domkrat* c_domkrat = nullptr;
    C_KeyWheel* c_key = nullptr;
    C_WheelChange* c_wheel = nullptr;

    void f_Init() override;
    A_Level* f_Activ() override;
    void f_ReactToClik(int _id) override;
    void f_DoneFader();
    void f_SetBench(C_MG_WheelLatka* _bench) override;
    void f_ReturnLatks();
    eng::Seq IEActiv() override;
    eng::Seq IEWin();
    eng::Seq IEDiactiv() override;

    CLASS_NAME(C_MG_WheelChange);
};
