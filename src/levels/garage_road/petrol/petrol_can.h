// The petrol can and the petrol rag of the puncture repair: the can pours onto the rag until it
// is soaked, then the rag wipes the dirt off the tyre.
#pragma once

#include "frame/instrument.h"

class C_CarProblem;
class C_PetrolTrapka;

// The petrol can: pops in beside the rag, is tapped, tips over and pours until the rag is soaked,
// tips back and shrinks away, and then hands the rag to the player.
class C_Petrol : public C_Touch {
public:
    C_PetrolTrapka* c_trapka = nullptr;
    eng::ParticleEmitter* mp_particle = nullptr;  // the pouring stream
    eng::ParticleEmitter* mp_emission = nullptr;  // its emission switch, taken in f_Init
    eng::Vec3 m_startPos{};                       // local rest position

    static constexpr float kPourTurn = 120.0f;  // degrees the can tips to pour

    void f_Init() override;
    void f_Activ(bool _activ);
    void f_Down(eng::Vec2 _pos) override;
    eng::Seq IEActiv();    // pop-in
    eng::Seq IEWork();     // tip, pour, tip back
    eng::Seq IEDiactiv();  // shrink, then the rag's turn

    CLASS_NAME(C_Petrol);
};

// The petrol rag, tool slot 0 of the puncture repair. Its wet overlay grows more opaque as the can
// pours; dragged over the tyre it wipes the dirt spots of fault group 0.
class C_PetrolTrapka : public A_Instrument {
public:
    C_Petrol* c_petrol = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;  // the wet-rag overlay
    bool m_workTrapka = false;                         // the wiping sound is on
    // The tyre's fault groups (the puncture repair level's c_carProblem); group 0 is the dirt.
    C_CarProblem* c_carProblem = nullptr;

    static constexpr float kSoakRate = 0.2f;  // overlay alpha per second of pouring

    void f_Init() override;
    void f_DoneActiv() override;
    // One frame of soaking; true once the rag is soaked (the overlay is left as it was).
    bool f_Work();
    void f_StartWork();
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Return() override;
    bool f_Ray() override;

    CLASS_NAME(C_PetrolTrapka);
    std::string driverDetail() const override { return "instrument_0"; }
};

// Builds the rag with its wet overlay and working point, and its can with the pouring stream, as
// children of `_parent` (the can pours down to its parent's y = 0, so put the parent's origin just
// above the rag). Both start hidden; the level wires c_carProblem and lists the rag as tool 0.
C_PetrolTrapka* BuildPetrolRag(eng::SceneObject* _parent, eng::Vec3 _ragPos, eng::Vec3 _canPos);
