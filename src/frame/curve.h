// The one factory of motion curves.
#pragma once

#include "platform/curve.h"

class C_Curve {
public:
    static eng::Curve f_GetCurve(float _start, float _done);
    // Note the order: the middle key's value comes second and its time last.
    static eng::Curve f_GetCurve(float _start, float _centr, float _done, float _timeCentr);
};
