// The services above the frame that the game manager starts and resets.
#pragma once

#include "platform/scene.h"

// A service the game manager starts and resets that lives above the frame (the car roster, the
// problem controller, the painting canvas): the frame starts it without knowing its class.
class A_GameService : public eng::Component {
public:
    // Once, when the scene starts.
    virtual void f_Init() = 0;
    // At every level switch, after the levels' own f_Init.
    virtual void f_InitLevel() {}
};
