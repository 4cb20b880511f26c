// The underbody's two dragged tools: the brush scrubs the dirt, the oil can oils the dry joints.
#pragma once

#include "frame/instrument.h"

class C_Schetka : public A_Instrument {
public:
    eng::SceneObject* mt_shetka = nullptr;  // the brush head, jiggled sideways while scrubbing
    eng::ParticleEmitter* mp_particle = nullptr;
    eng::ParticleEmitter* mp_emission = nullptr;  // its emission switch, taken in f_Init
    bool m_work = false;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Return() override;
    bool f_Ray() override;
    eng::Seq IEWork();
    CLASS_NAME(C_Schetka);

private:
    void f_StopWork();
};

class C_Oil : public A_Instrument {
public:
    eng::ParticleEmitter* mp_particle = nullptr;
    eng::ParticleEmitter* mp_emission = nullptr;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Return() override;
    bool f_Ray() override;
    CLASS_NAME(C_Oil);
};
