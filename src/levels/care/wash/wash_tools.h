// The wash bay's tools and what they work on: the sponge lays foam over the body mud, the rinse
// hose washes the foam off and leaves drops, the dryer dries the drops, and the wheel brush
// scrubs the mud off each wheel.
#pragma once

#include <string>
#include <vector>

#include "frame/instrument.h"

class C_CarProblem;

// A flat touch shape for point tests (body mud, foam bubbles). These live apart from the box
// colliders, so they never stand in the way of the touch rays or the wheel brush's ray. The
// shape's tag is its object's tag.
class C_TouchShape : public eng::Component {
public:
    eng::Vec2 center{0, 0};
    eng::Vec2 size{1, 1};
    bool Contains(eng::Vec2 world) const;
    bool driverArea(eng::Vec2& centre, eng::Vec2& worldSize) const override;
    CLASS_NAME(C_TouchShape);
};

// The first shape on an active object under `world` whose tag is `tag`; null when none.
// Shapes of other tags at the point are passed over, so foam lying on the mud does not hide it.
C_TouchShape* PointTest(const eng::Scene* scene, eng::Vec2 world, const std::string& tag);

// The chosen car's dirt.
C_CarProblem* ChosenCarWash();

// One foam bubble. Its shape is tagged "TrashBag", by which the hose finds it.
class C_Bubble : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;

    void f_Init(eng::SceneObject* _parent);
    void f_Activ(eng::SceneObject* _parent, eng::Vec2 _point);
    eng::Seq IEWork();  // breathes while shown
    CLASS_NAME(C_Bubble);
};

// One water drop.
class C_Kaply : public eng::Component {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;

    void f_Init();
    void f_Activ(eng::Vec2 _point);
    void f_Work(float _alpha);
    CLASS_NAME(C_Kaply);
};

// Mud on the body: fades away under the foam once the sponge is done.
class C_MudCorpus : public A_Problem {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;
    eng::Seq IEWork();
    CLASS_NAME(C_MudCorpus);
};

// Mud on one wheel: scrubbed off by the wheel brush.
class C_MudWheel : public A_Problem {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override;
    CLASS_NAME(C_MudWheel);
};

class C_MochalkaWash : public A_Instrument {
public:
    std::vector<C_Bubble*> c_bubble;
    eng::SceneObject* mt_startParent = nullptr;
    bool m_sound = false;
    int m_count = 0;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    CLASS_NAME(C_MochalkaWash);
};

class C_Smuvach : public A_Instrument {
public:
    eng::SceneObject* mg_water = nullptr;
    std::vector<C_Bubble*> c_bubble;
    eng::SceneObject* mt_bubbleParent = nullptr;
    std::vector<C_Kaply*> c_kaply;
    int m_count = 0;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    CLASS_NAME(C_Smuvach);
};

class C_Syshulka : public A_Instrument {
public:
    eng::SceneObject* mg_air = nullptr;
    std::vector<C_Kaply*> c_kaply;
    float m_step = 1;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    CLASS_NAME(C_Syshulka);
};

class C_SchetkaWash : public A_Instrument {
public:
    eng::SceneObject* mt_shetka = nullptr;
    eng::ParticleEmitter* mp_particle = nullptr;
    eng::ParticleEmitter* mp_emission = nullptr;  // the emission switch, taken in f_Init
    bool m_work = false;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    eng::Seq IEWork();  // the head jiggles while scrubbing
    CLASS_NAME(C_SchetkaWash);

private:
    void f_StopWork();
};
