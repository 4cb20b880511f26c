// The body shop's three tools: the hammer for dents, the welding torch for cracks and the rag
// for dirt. Each works the fault of its own kind under its working point while it is dragged.
#pragma once

#include "frame/instrument.h"

class C_CarProblem;

// The fault of type T under a tool's working point: the nearest box along +z within `length`,
// tagged "Problem" and carrying a T; null otherwise. The tool's own box is left out.
template <class T>
T* RayFault(A_Instrument* tool, float length);
eng::BoxCollider* RayProblemBox(A_Instrument* tool, float length);

template <class T>
T* RayFault(A_Instrument* tool, float length) {
    eng::BoxCollider* hit = RayProblemBox(tool, length);
    if (!hit) return nullptr;
    if (auto* t = dynamic_cast<T*>(hit->owner)) return t;
    return hit->object()->Get<T>();
}

// The chosen car's workshop faults.
C_CarProblem* ChosenCarProblems();
// The arrow hint over the faults of group _id of `problems` that are not done yet.
void HintOnGroup(C_CarProblem* problems, int _id);

class C_Hammer : public A_Instrument {
public:
    eng::SceneObject* mt_hamer = nullptr;     // the head, swung about z
    eng::SceneObject* mg_particle = nullptr;  // the blow effect
    bool m_work = false;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Return() override;
    bool f_Ray() override;
    eng::Seq IEWork();
    CLASS_NAME(C_Hammer);

private:
    void f_StopWork();
};

class C_Svarka : public A_Instrument {
public:
    eng::ParticleEmitter* mp_particleLight = nullptr;  // the welding glow
    eng::ParticleEmitter* mp_particleStar = nullptr;   // the sparks
    eng::ParticleEmitter* mp_light = nullptr;          // emission switches, taken in f_Init
    eng::ParticleEmitter* mp_star = nullptr;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Return() override;
    bool f_Ray() override;
    CLASS_NAME(C_Svarka);

private:
    void f_Emission(bool _on);
};

class C_Trapka : public A_Instrument {
public:
    bool m_workTrapka = false;  // the rubbing sound runs for this contact

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Return() override;
    bool f_Ray() override;
    CLASS_NAME(C_Trapka);
};
