// The crane hook that drifts about above the car in the body shop.
#pragma once

#include "platform/components.h"

class C_CraneSto : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;  // the hook, moved in local coordinates
    eng::Curve ac_muveX, ac_muveY;         // the current leg
    float m_time = 0;                      // progress through the leg, 0..1
    float m_speed = 0;                     // progress per second
    int m_vertical = 0;                    // 0: the current leg is vertical

    void f_Init();
    // Starts a new leg from where the hook is: three in four go sideways, one up or down.
    void f_Reset();
    void Update(float dt) override;
    CLASS_NAME(C_CraneSto);
};
