// The level contract and the level identities.
#pragma once

#include "platform/components.h"

enum class E_Level : int {
    Start = 0,
    ChoiseCar,
    Tuning,
    Map,
    Road,
    Petrol,
    STO,
    STODno,
    STOKapot,
    Wash,
    Clean,
    Snack,
    WheelChange,
    WheelLatka,
    Kassa,
};
inline constexpr int kLevelCount = 15;
const char* LevelName(E_Level e);
// -1 when the name is not a level.
int LevelFromName(const std::string& name);

// Base of every level; its component sits on the level's root object.
class A_Level : public eng::Component {
public:
    // Reset to idle and hidden; the base makes the level's root object inactive.
    virtual void f_Init();
    // Bring the level up; answers the level itself.
    virtual A_Level* f_Activ() = 0;
    // The screen buttons play and closeFrame.
    virtual void f_ReactToClik() {}
    // A touch on one of the level's own elements.
    virtual void f_ReactToClik(int /*_id*/) {}
    virtual eng::Seq IEActiv() = 0;
    virtual eng::Seq IEDiactiv() = 0;
    CLASS_NAME(A_Level);
};

// A level that has nothing in it yet: shows its root and lets touch through.
class C_EmptyLevel : public A_Level {
public:
    explicit C_EmptyLevel(E_Level e) : e_(e) {}
    A_Level* f_Activ() override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    E_Level level() const { return e_; }

private:
    E_Level e_;
};
