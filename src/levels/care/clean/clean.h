// The interior cleaning: rubbish to sort into the toy box and the rubbish bag, then stains for
// the rag, then crumbs for the vacuum cleaner; a couple of things in the car that react to taps
// and cars passing outside. When the crumbs are gone the wash need is served.
#pragma once

#include <vector>

#include "frame/instrument.h"

class C_BodyWork;
class C_Mud;
class C_Wheel;

class C_TrashBagClean : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    bool m_toy = false;

    void f_Init();
    void f_Activ(bool _activ);
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();
    CLASS_NAME(C_TrashBagClean);
};

// A piece of rubbish, dragged to its bag.
class C_Trash : public C_Touch {
public:
    eng::SceneObject* mt_startParent = nullptr;
    eng::Vec3 m_startPos{};
    eng::SceneObject* mt_trashBag = nullptr;
    bool m_toy = false;

    void f_Init() override;
    void f_Activ();
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    eng::Seq IEActiv();
    eng::Seq IEPut();     // into the bag
    eng::Seq IEReturn();  // back to where it lay
    CLASS_NAME(C_Trash);
};

class C_TrapkaClean : public A_Instrument {
public:
    std::vector<C_Mud*> c_mud;
    bool m_workTrapka = false;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    CLASS_NAME(C_TrapkaClean);
};

class C_PulesosClean : public A_Instrument {
public:
    eng::SceneObject* mg_air = nullptr;
    std::vector<C_Mud*> c_mud;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override;
    CLASS_NAME(C_PulesosClean);
};

// Something in the car that gives a squeeze (m_wheel) or a little shift when tapped.
class C_CleanOBJ : public C_Touch {
public:
    bool m_wheel = false;

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Done();
    eng::Seq IEDone(float _speed);
    CLASS_NAME(C_CleanOBJ);
};

// A car driving to and fro outside the windows.
class C_CarClean : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    C_BodyWork* c_body = nullptr;
    std::vector<C_Wheel*> c_wheel;
    float m_speed = 0;

    void Update(float dt) override;
    CLASS_NAME(C_CarClean);

private:
    void start();
    bool started_ = false;
};

class C_MG_Clean : public A_Level {
public:
    std::vector<C_Trash*> c_trash;
    eng::SceneObject* mt_rightAnchor = nullptr;
    eng::SceneObject* mt_leftAnchor = nullptr;
    std::vector<C_TrashBagClean*> c_trashBagClean;
    C_TrapkaClean* c_trapka = nullptr;
    C_PulesosClean* c_pulesos = nullptr;
    std::vector<C_CleanOBJ*> c_cleanOBJ;
    int m_count = 0;

    void f_Init() override;
    A_Level* f_Activ() override;
    void f_ReactToClik(int _id) override;
    eng::Seq IEActiv() override;
    eng::Seq IEWait(int _index);
    eng::Seq IEDiactiv() override;
    CLASS_NAME(C_MG_Clean);
};
