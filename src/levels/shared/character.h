// The start screen's figures: the character who walks to the car and gets in (also standing in
// the garage and in the paint shop), and the idle driver who sits in the chosen car on other
// levels. Plus the figure builder every scene uses to make such a character out of parts.
#pragma once

#include <vector>

#include "frame/instrument.h"

// A character that stands by, cheers when tapped, and on the start screen walks into the car.
class C_CharacterStart : public A_Animation {
public:
    eng::Vec3 m_startPos{};                      // where the character stands
    eng::SceneObject* mt_startParent = nullptr;  // the object it belongs to while standing
    eng::SceneObject* mt_car = nullptr;          // the car it gets into

    void f_Init(bool _activ) override;
    void f_Down(eng::Vec2 _pos) override;
    eng::Seq IEMuve();

    CLASS_NAME(C_CharacterStart);
};

// The driver that sits in the chosen car: element n of mt_parent is the seat in car n.
class C_CharacterCarIdle : public A_Animation {
public:
    std::vector<eng::SceneObject*> mt_parent;

    void f_Init(bool _activ) override;

    CLASS_NAME(C_CharacterCarIdle);
};

// Which pictures a figure is made of (one folder per look).
struct CharacterLook {
    eng::Picture head, body, arm, leg;
};
// The child in the orange shirt (start screen, garage) and the mechanic in blue overalls.
CharacterLook KidLook();
CharacterLook MechanicLook();

// The two animation sets of every figure: 0 while switched off (stands still), 1 while on
// ("Idle", "Walk", "Happy", "IdleCar"). They live as long as the program.
const eng::AnimSet& CharacterSetOff();
const eng::AnimSet& CharacterSetOn();

// Builds a figure of about 0.75 units, feet at the object's origin, with its animator and,
// when touchable, a touch box tagged "Player". The caller adds its A_Animation component and
// calls WireFigure on it.
eng::SceneObject* BuildFigure(eng::SceneObject* parent, const std::string& name, const CharacterLook& look,
                              eng::Vec3 pos, bool touchable = true);
// Wires an A_Animation on a figure made by BuildFigure: animator, sets, touch box.
void WireFigure(A_Animation* a);
