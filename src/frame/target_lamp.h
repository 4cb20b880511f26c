// The pulsing marker that shows where a dragged object belongs.
#pragma once

#include "platform/components.h"

class C_TargetLamp : public eng::Component {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;  // only its opacity changes; always white

    // Shows (and starts pulsing from opacity 0) or hides the marker. Callers pass maxStep 1.
    void f_Activ(bool show, float maxStep);
    void f_SetWork(float v);
    eng::Seq IEActiv(float maxStep);

    CLASS_NAME(C_TargetLamp);
};
