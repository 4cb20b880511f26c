// The garage: one car of the roster on show, arrows to scroll, the lock and price of a closed
// car, the choose button of an open one.
#pragma once

#include "frame/level.h"
#include "levels/shared/character.h"

// The lock shown over a closed car: pops in and wobbles once.
class C_Castle : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;

    void f_Init();
    void f_Activ();
    eng::Seq IEActiv();

    CLASS_NAME(C_Castle);
};

class C_MG_ChoiseCar : public A_Level {
public:
    C_Castle* c_castle = nullptr;
    eng::TextLabel* mt_text = nullptr;  // the price label
    C_CharacterStart* c_character = nullptr;

    void f_Init() override;
    A_Level* f_Activ() override;
    void f_ReactToClik() override;
    void f_ReactToClik(int _id) override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    eng::Seq IEReactToClik(bool _openCar);

    CLASS_NAME(C_MG_ChoiseCar);
};
