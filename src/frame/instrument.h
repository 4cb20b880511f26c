// Tools, faults, tool levels, tool buttons and touchable characters: the shared bases of every
// level that is played by dragging tools onto the car.
#pragma once

#include <array>
#include <vector>

#include "frame/button.h"
#include "frame/level.h"
#include "frame/touch.h"

// The kinds of tool button. The workshop tools are numbered per level.
enum class E_Instrument : int {
    taxiHead = 0,
    color = 1,
    nakleyka = 2,
    instrument_0 = 3,
    instrument_1 = 4,
    instrument_2 = 5,
    instrument_3 = 6,
};
const char* InstrumentName(E_Instrument e);

// Character animations; the name of each value is the animator state (trigger) that plays it.
enum class E_Animation : int { Idle = 0, Walk = 1, Happy = 2, IdleCar = 3 };
const char* AnimationName(E_Animation e);

class A_Problem;

// A draggable tool. It pops in at m_startPos, follows the finger in front of the scene while held,
// and flies back to m_startPos when let go.
class A_Instrument : public C_Touch {
public:
    eng::SceneObject* mt_ray = nullptr;  // the working point (a child object)
    eng::Vec3 m_startPos{};              // rest position in the parent's coordinates
    bool m_done = false;                 // free for the concrete tools

    void f_Down(eng::Vec2 _pos) override;  // removes any hint
    void f_Drag(eng::Vec2 _pos) override;  // follows the finger at depth -2
    void f_Up(eng::Vec2 _pos) override;    // starts IEReturn

    virtual void f_Activ(bool _activ);
    virtual eng::Seq IEActiv();
    virtual void f_DoneActiv() {}
    virtual eng::Seq IEDiactiv();
    virtual eng::Seq IEReturn();
    // Asked at the end of the fly-back: true when the tool's job is finished (it stays untouchable).
    virtual bool f_Return() = 0;
    // Tests the working point against the faults; the base answers false.
    virtual bool f_Ray() { return false; }

    // For the concrete tools' f_Ray: the nearest collider under the working point along +z
    // (20 units), when it is tagged "Problem"; otherwise null. The tool's own box is skipped.
    eng::BoxCollider* f_RayProblem() const;
    // The fault of type T under the working point, or null.
    template <class T>
    T* f_RayProblemOf() const {
        eng::BoxCollider* hit = f_RayProblem();
        if (!hit) return nullptr;
        if (auto* t = dynamic_cast<T*>(hit->owner)) return t;
        return hit->object()->Get<T>();
    }

    CLASS_NAME(A_Instrument);
};

// A fault on the car. Not touchable; its target box is tagged "Problem" so tools can find it.
class A_Problem : public eng::Component {
public:
    bool m_done = false;

    // Not done, and hidden.
    virtual void f_Init();
    virtual void f_Activ(bool _activ) = 0;
    // One frame of work by a tool; true while work is going on.
    virtual bool f_Work() = 0;

    CLASS_NAME(A_Problem);
};

class C_ButtonInstrument;

// A level played with tool buttons and tools. The level in use sets mc_this to itself when it
// starts; tools and tool buttons report to it.
class A_LevelInstrument : public A_Level {
public:
    std::vector<C_ButtonInstrument*> c_buttonInstruments;
    std::vector<A_Instrument*> a_instrument;
    static A_LevelInstrument* mc_this;

    ~A_LevelInstrument() override;

    virtual void f_DoneWorkInstrumet(int /*_idInstrument*/) {}
    virtual void f_Clik(E_Instrument /*_enum*/) {}
    virtual void f_ChoiseInstrument(E_Instrument /*_enum*/, bool /*_choise*/) {}

    eng::Vec2 f_GetPosButton(int _idButton) const;
    void f_ActivButton(int _idButton, bool _activ);
    void f_ActivInstrument(int _idInstrument, bool _activ);
    void f_DiactivInstrument();
    void f_InitInstrument();

    CLASS_NAME(A_LevelInstrument);
};

// A tool button: a round button with a wiggling icon and, optionally, a check mark.
class C_ButtonInstrument : public C_ActivButton {
public:
    eng::SpriteRenderer* ms_sr = nullptr;   // check-mark holder; may be empty
    std::array<eng::Picture, 2> ms_sprite;  // 0 without the mark, 1 with it
    eng::SceneObject* mt_icon = nullptr;
    E_Instrument e_enum = E_Instrument::instrument_0;

    void f_Init() override;
    void f_SetCheck(bool _activ);
    void f_Down(eng::Vec2 _pos) override;
    void f_DoneClik() override;
    void f_ActivButton(bool _activ) override;
    void f_DoneActiv() override;
    eng::Seq IEIconWork();

    CLASS_NAME(C_ButtonInstrument);
    std::string driverDetail() const override { return InstrumentName(e_enum); }
};

// A touchable animated character with two animation sets: 0 while switched off, 1 while on.
class A_Animation : public C_Touch {
public:
    eng::Animator* ma_anim = nullptr;
    std::array<const eng::AnimSet*, 2> ma_controller{};

    using C_Touch::f_Init;
    virtual void f_Init(bool _activ);
    virtual void f_SetAnimation(E_Animation _enum);

    CLASS_NAME(A_Animation);
};
