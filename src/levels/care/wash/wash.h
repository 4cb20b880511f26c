// The wash bay: the chosen car rolls in muddy; the sponge, the rinse hose and the dryer work the
// body in that order and the wheel brush cleans the wheels at any time. When all four are done
// the bay's big brushes sweep over the car and the interior cleaning opens.
#pragma once

#include <vector>

#include "frame/instrument.h"

class C_BGObjects;

// One of the bay's big brushes: spins and sprays while it sweeps there and back.
class C_BrushWash : public eng::Component {
public:
    eng::Animator* ma_anim = nullptr;
    eng::ParticleEmitter* mp_particle = nullptr;
    eng::ParticleEmitter* mp_emmision = nullptr;  // the emission switch, taken in f_Init
    eng::Vec2 m_muve{};                           // x: resting local x, y: the local x it sweeps to
    eng::SceneObject* mt_trans = nullptr;

    void f_Init();
    void f_Work(bool _activ);
    eng::Seq IEWork();
    CLASS_NAME(C_BrushWash);
};

class C_MG_Wash : public A_LevelInstrument {
public:
    std::vector<C_BGObjects*> c_bg_obj;
    std::vector<C_BrushWash*> c_brush;
    int m_count = 0;

    void f_Init() override;
    A_Level* f_Activ() override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    eng::Seq IEWin();
    void f_Clik(E_Instrument _enum) override;
    void f_DoneWorkInstrumet(int _idInstrument) override;
    void f_ReactToClik() override;
    CLASS_NAME(C_MG_Wash);

private:
    void f_TakeInstrument(int _id);
};
