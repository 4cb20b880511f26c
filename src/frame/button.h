// Buttons: the identities of the screen buttons, and the pop-in / squash / shrink behaviour every
// tappable button shares (defined in ui.cpp, beside C_UI which acts on the screen buttons).
#pragma once

#include <string>

#include "frame/touch.h"
#include "platform/curve.h"

enum class E_Button : int {
    quit = 0,
    site = 1,
    rate = 2,
    play = 4,
    arrowLeft = 5,
    arrowRight = 6,
    backStart = 7,
    price = 8,
    choiseCar = 9,
    next = 10,
    closeFrame = 11,
    backGarage = 12,
    sound = 13,
    coin = 14,
    buyCoin_2 = 17,
    backRoad = 18,
};
// "quit", "site", ... as spelled above; "" for a value that is not a button.
const char* ButtonName(E_Button e);

// The common behaviour of every button: pops in when shown, shrinks away when hidden,
// squashes when pressed and acts (f_DoneClik) once the squash has ended.
// f_Init (from C_Touch) hides the button at once.
class C_ActivButton : public C_Touch {
public:
    // Starts the press: collider off, touch gate off, squash, then f_DoneClik().
    void f_Down(eng::Vec2 _pos) override;

    // The button's action, run when the press animation has ended.
    virtual void f_DoneClik() = 0;
    // Shows (pop-in) or hides (shrink) the button.
    virtual void f_ActivButton(bool _activ);
    // The pop-in: scale 0 -> 1.1 -> 1 over 0.25 s, then f_DoneActiv() and collider on.
    virtual eng::Seq IEActiv();
    // Runs when the pop-in has ended; the base does nothing.
    virtual void f_DoneActiv() {}

    // The press: squash 1 -> 0.9 -> 1 over 0.25 s, then f_DoneClik().
    virtual eng::Seq IEClick();

    CLASS_NAME(C_ActivButton);

protected:
    // The shrink from the current scale to 0, then the object goes inactive (buttons built on
    // this one ask whether it is running).
    eng::Seq IEDiactiv();
};

// A screen button with an identity; its action is C_UI::f_Clik(e_enum).
class C_Button : public C_ActivButton {
public:
    E_Button e_enum = E_Button::quit;

    void f_Down(eng::Vec2 _pos) override;
    void f_DoneClik() override;
    CLASS_NAME(C_Button);
    std::string driverDetail() const override { return ButtonName(e_enum); }
};

// A garage arrow: a C_Button whose arrow picture slides along ac_muve once a second.
class C_ButtonArrow : public C_Button {
public:
    eng::SceneObject* mt_arrow = nullptr;
    eng::Curve ac_muve;  // authored: the arrow's local x over one second
    float m_step = 0;

    void Update(float dt) override;
    CLASS_NAME(C_ButtonArrow);
};
