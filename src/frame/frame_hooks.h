// What the frame asks of the layers built on top of it.
//
// The frame's buttons and coin counter must reach the car roster and the road, which sit above
// the frame and so cannot be named here. Each registers its answer when it is made; the answers
// read the registering class's current instance, so they stay right as scenes come and go. A
// hook that nobody has registered does nothing (or answers 0).
#pragma once

struct FrameHooks {
    void (*nextCar)(int _direction) = nullptr;  // the garage's arrows: the next car drives in
    void (*recatCar)() = nullptr;               // the tuning button: the chosen car is set up again
    int (*chosenCarId)() = nullptr;             // the chosen car's id (what the shop's price is for)
    void (*returnToRoad)() = nullptr;           // a roadside stop is over: the road takes the car back
};
FrameHooks& Hooks();
