// The underbody: the car seen from below with its own faults, a brush for the dirt, an oil can
// for the dry joints and the lamp-and-wiring task. Won when all three groups are done: the
// repair need drops to 0 and the taxi map opens.
#pragma once

#include <vector>

#include "frame/instrument.h"

class C_CarProblem;

// The underside picture with its wheels, which wobble now and then.
class C_DnoCar : public eng::Component {
public:
    std::vector<eng::SceneObject*> mt_wheel;

    void f_Init();
    void f_Activ();
    // Every wheel turns about z by 2 * atan(_v).
    void f_SetRotate(float _v);
    eng::Seq IEActiv();
    CLASS_NAME(C_DnoCar);
};

class C_MG_STODno : public A_LevelInstrument {
public:
    C_DnoCar* c_dno = nullptr;
    C_CarProblem* c_carProblem = nullptr;  // group 0 dirt, 1 dry joints, 2 lamps and wire
    static C_MG_STODno* mc_dno;

    ~C_MG_STODno() override;
    void f_Init() override;
    A_Level* f_Activ() override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    eng::Seq IEWin();
    void f_Clik(E_Instrument _enum) override;
    void f_DoneWorkInstrumet(int _idInstrument) override;

    CLASS_NAME(C_MG_STODno);
};
