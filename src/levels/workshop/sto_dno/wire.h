// The wire puzzle of the underbody: a frame over the darkened screen with three rows of loose
// wire ends and a socket for each wire. Each wire goes into its own socket; after every
// connection the loose wires are dealt again to the free rows.
#pragma once

#include <array>
#include <vector>

#include "frame/instrument.h"

class C_Lamp;
class C_Wire;
class C_WireTarget;
class C_WireDno;

class C_WireFrame : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;  // the frame, scaled to pop in and out
    std::array<C_Wire*, 3> c_wire{};
    std::array<eng::SceneObject*, 3> mt_parent{};  // the rows the wire ends are dealt to
    std::vector<int> l_usedPrent;                  // the rows still free
    C_WireDno* c_wireDno = nullptr;
    C_Lamp* c_lamp = nullptr;
    eng::SpriteRenderer* ms_spriteBG = nullptr;  // black; its opacity darkens the level
    int m_count = 0;                             // wires connected

    void f_Init();
    void f_Activ(bool _open);
    // A wire went into its socket: its row is taken and the loose wires are dealt anew.
    void f_SetUSedWire(int _row);
    // true: every loose wire slides back in; false: every loose wire but _wire slides out.
    void f_DiactivWire(C_Wire* _wire, bool _activ);
    eng::Seq IEActiv(bool _open);
    CLASS_NAME(C_WireFrame);
};

// One wire end: dragged by its cable, the plug rides 0.9 to the right of the finger.
class C_Wire : public C_Touch {
public:
    C_WireFrame* c_frame = nullptr;
    C_WireTarget* c_wireTarget = nullptr;  // its own socket
    eng::SceneObject* mt_ray = nullptr;    // the plug's tip, where the drop is tested
    bool m_used = false;                   // connected (also for the length of a miss)
    int m_idParent = 0;                    // its row, taken from the free rows when connected

    void f_Init() override;
    void f_Activ(eng::SceneObject* _row);
    void f_Activ();
    void f_Diactiv();
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray();
    // The drag hint from this wire's cable to its socket.
    void f_SetHelp();
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();
    eng::Seq IEReturn();
    CLASS_NAME(C_Wire);
    std::string driverDetail() const override { return std::to_string(m_idParent); }
};

// A socket; tapping it slides its wire in again. Its box is tagged "Input".
class C_WireTarget : public C_Touch {
public:
    C_Wire* c_wire = nullptr;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_SetTarget(bool _used);
    eng::Seq IETarget();
    eng::Seq IEUsed();
    CLASS_NAME(C_WireTarget);
    std::string driverDetail() const override;
};

// The touch target on the broken wire that opens the puzzle.
class C_WireClik : public C_Touch {
public:
    C_Lamp* c_lamp = nullptr;

    void f_Down(eng::Vec2 _pos) override;
    CLASS_NAME(C_WireClik);
};

// The broken wire under the car, crackling on its own sound source.
class C_WireDno : public A_Problem {
public:
    eng::AudioSource* ma_audio = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ) override;
    bool f_Work() override { return false; }
    CLASS_NAME(C_WireDno);
};
