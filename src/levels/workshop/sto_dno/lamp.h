// The underbody's lamp task: two broken lamps are dragged into a trash bag, two new lamps into
// their sockets, and the broken wire is mended in the wire puzzle. C_Lamp stands in the level's
// tool list but is not dragged: it runs the task and reports like a tool whose group is done.
#pragma once

#include <array>

#include "frame/instrument.h"

class C_BrokenLampMuve;
class C_LampaWork;
class C_TargetLamp;
class C_WireDno;
class C_WireClik;
class C_WireFrame;

class C_Lamp : public A_Instrument {
public:
    std::array<C_BrokenLampMuve*, 2> c_brokenLamp{};
    C_WireDno* c_wire = nullptr;
    C_WireClik* c_wireClik = nullptr;
    std::array<C_LampaWork*, 2> c_lamp{};  // entry 0 is brought first
    C_WireFrame* c_frame = nullptr;
    std::array<A_Problem*, 3> a_problem{};  // the two broken lamps, then the wire
    bool m_doneLamp = false;                // both broken lamps are in the bag
    bool m_doneWire = false;                // the wire puzzle is solved
    int _count = 0;  // lamps thrown away (up to 2), then counted down as new ones are fitted

    void f_Init() override;
    // true starts the task; false does nothing, so putting the tools away leaves it alone.
    void f_Activ(bool _activ) override;
    // A broken lamp dropped into the bag, or a new lamp fitted.
    void f_BrokenLamp();
    void f_DoneWire();
    void f_ActivWire();
    void f_SetDone(int _id);
    bool f_Return() override;
    eng::Seq IEWait();
    CLASS_NAME(C_Lamp);

private:
    void f_CheckDone();
    // The arrow hint over the broken lamps still in place and, if asked, the broken wire.
    void f_HintLeft(bool _withWire);
};

// The fault record of one broken lamp; the lamp is thrown away, not worked by a tool.
class C_BrokenLamp : public A_Problem {
public:
    void f_Activ(bool _activ) override;
    bool f_Work() override { return false; }
    CLASS_NAME(C_BrokenLamp);
};

// The bag the broken lamps are thrown into. Its box is tagged "TrashBag".
class C_TrashBag : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;

    void f_Init();
    void f_Activ(bool _show);
    // Shown or on its way in; false as soon as it leaves.
    bool f_Shown() const { return shown_; }
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();
    CLASS_NAME(C_TrashBag);

private:
    bool shown_ = false;  // the bag is shown or on its way in (false as soon as it leaves)
};

// A broken lamp the player drags into the bag.
class C_BrokenLampMuve : public C_Touch {
public:
    C_Lamp* c_lamp = nullptr;
    eng::SceneObject* mt_startParent = nullptr;
    eng::Vec3 m_startPos{};
    C_TrashBag* c_trashBag = nullptr;
    bool m_work = true;  // still in place

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray();
    eng::Seq IEUsed();
    eng::Seq IEReturn();
    CLASS_NAME(C_BrokenLampMuve);

private:
    // The bag leaves, unless the other broken lamp is still dropping into it or is held.
    void f_BagLeaves();
};

// A new lamp: pops in at its waiting place and is dragged into its socket (a box tagged
// "TrashBag" on the socket), where it blinks twice.
class C_LampaWork : public C_Touch {
public:
    C_Lamp* c_lamp = nullptr;
    eng::SceneObject* mt_startParent = nullptr;  // where it waits
    eng::SceneObject* mt_doneParent = nullptr;   // its socket
    eng::SpriteRenderer* ms_light = nullptr;     // the light, dark but for the blinks
    C_TargetLamp* c_targetLamp = nullptr;        // the socket's marker

    void f_Init() override;
    void f_Activ();
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray();
    eng::Seq IEActiv();
    eng::Seq IEUsed();
    eng::Seq IEReturn();
    CLASS_NAME(C_LampaWork);
};
