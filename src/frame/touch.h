// Touch dispatch: one finger at a time, handed to the touchable it went down on.
#pragma once

#include "platform/components.h"

// Base of everything touchable.
class C_Touch : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;     // this object's placement (set by Bind)
    eng::BoxCollider* mc_collider = nullptr;  // its touch target; may be empty

    // Wires mt_trans to the object and mc_collider to its box, if any. Scene builders call it
    // after adding the box.
    void Bind();

    virtual void f_Init();  // base: make the object inactive
    virtual void f_Down(eng::Vec2 /*_pos*/) {}
    virtual void f_Drag(eng::Vec2 /*_pos*/) {}
    virtual void f_Up(eng::Vec2 /*_pos*/) {}
    void f_OnOffCollider(bool _activ);
    CLASS_NAME(C_Touch);
};

class C_TouchController : public eng::Component {
public:
    bool m_clik = false;
    C_Touch* c_touch = nullptr;
    int m_fingerId = -1;
    static C_TouchController* mc_this;

    C_TouchController();
    ~C_TouchController() override;
    void f_DoneTouch(bool _activTouch);
    // Holds the gate off from outside the game (a dialog over it): while held, what the game asks
    // of the gate is kept, not applied, and the last request takes effect when the hold ends.
    void f_Hold(bool _hold);
    void Update(float dt) override;
    CLASS_NAME(C_TouchController);

    // Frame time for which the gate has been off in a row (the monkey's soft-lock check).
    float gateOffTime = 0;

private:
    bool downTest(eng::Vec2 screen);
    bool m_hold = false;
    bool m_heldWant = false;  // what the game last asked for while held
};
