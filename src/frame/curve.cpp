// Motion curves with two or three keys.
#include "frame/curve.h"

eng::Curve C_Curve::f_GetCurve(float _start, float _done) {
    eng::Curve c;
    c.AddKey(0, _start);
    c.AddKey(1, _done);
    return c;
}

eng::Curve C_Curve::f_GetCurve(float _start, float _centr, float _done, float _timeCentr) {
    eng::Curve c;
    c.AddKey(0, _start);
    // With values 1, 3, 0 and _timeCentr 0.25 the curve holds 1 at time 0, 3 at 0.25 and 0 at 1.
    c.AddKey(_timeCentr, _centr);
    c.AddKey(1, _done);
    return c;
}
