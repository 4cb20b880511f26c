// Level WheelLatka: the tyre bench in the middle of the wheel change. The petrol rag cleans the
// dirt off the tyre, the glue tube covers the marked spots, the hand tool in its frame works the
// puncture, and the two patches are pressed onto their marks; then the mended wheel goes back.
#pragma once

#include <functional>

#include "frame/instrument.h"

class C_CarProblem;
class C_MG_WheelLatka;

// The level that lends the bench its wheel (the wheel change, built just before the bench): it
// takes the bench when the bench is built and sets the bench's mf_wheelBack. The bench knows it
// only by this, so the wheel change may include the bench and not the other way round.
class A_WheelBenchOwner {
public:
    virtual ~A_WheelBenchOwner() = default;
    virtual void f_SetBench(C_MG_WheelLatka* _bench) = 0;
};
class C_TargetLamp;
class C_ProblemNoznizu;

// The glue tube: tips over while held and pours glue onto the spots under its nozzle.
class C_Cley : public A_Instrument {
public:
    eng::ParticleEmitter* mp_particle = nullptr;  // the glue stream
    eng::ParticleEmitter* mp_emission = nullptr;  // its emission switch, taken in f_Init

    static constexpr float kTilt = 120.0f;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    eng::Seq IETilt(bool _forward);

    CLASS_NAME(C_Cley);
    std::string driverDetail() const override { return "instrument_1"; }
};

// One glue spot: its glue picture grows opaque as glue is poured on it (2.5 s).
class C_CleyProblem : public A_Problem {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    eng::BoxCollider* mc_collider = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;

    CLASS_NAME(C_CleyProblem);
};

// The hand tool: shown inside its own frame; once it touches its spot it works there by itself.
class C_Noznizu : public A_Instrument {
public:
    C_ProblemNoznizu* c_problem = nullptr;
    eng::Animator* ma_anim = nullptr;  // "Work" and "Idle"
    eng::SceneObject* mt_frame = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    void f_DoneWork();
    eng::Seq IEWork();

    CLASS_NAME(C_Noznizu);
    std::string driverDetail() const override { return "instrument_2"; }
};

// The spot the hand tool works: a blinking target, then the worked look fading in over 5 s.
class C_ProblemNoznizu : public A_Problem {
public:
    C_Noznizu* c_noznizu = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;  // the blinking target
    eng::SpriteRenderer* ms_workSprite = nullptr;      // the worked spot
    eng::ParticleEmitter* mp_particle = nullptr;
    eng::ParticleEmitter* mp_emission = nullptr;

    void f_Init() override;
    void f_ActivTarget(bool _activ);
    void f_Activ(bool _activ) override;
    bool f_Work() override;
    eng::Seq IETarget();
    eng::Seq IEWork();

    CLASS_NAME(C_ProblemNoznizu);
};

// One patch, pressed onto its mark.
class C_Latka : public A_Instrument {
public:
    C_TargetLamp* c_target = nullptr;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override { return false; }
    eng::Seq IEUsed();

    CLASS_NAME(C_Latka);
};

class C_MG_WheelLatka : public A_LevelInstrument {
public:
    // Hands the mended wheel back to the wheel change (which sets it when it joins its bench).
    std::function<void()> mf_wheelBack;
    C_CarProblem* c_carProblem = nullptr;  // 0 dirt, 1 glue spots, 2 the hand tool's spot
    static C_MG_WheelLatka* mc_latka;

    ~C_MG_WheelLatka() override;
    A_Level* f_Activ() override;
    std::vector<eng::Vec2> f_GetPosProblem(int _group) const;
    bool f_ChekProblem(int _group) const;
    void f_Clik(E_Instrument _enum) override;
    void f_DoneWorkInstrumet(int _idInstrument) override;
    void f_DoneFader();
    eng::Seq IEActiv() override;
    eng::Seq IEDone();
    eng::Seq IEDiactiv() override;

    CLASS_NAME(C_MG_WheelLatka);

private:
    void take(int _slot);
    void buttons(bool _show);
};
