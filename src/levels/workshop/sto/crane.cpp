// The crane hook: legs of 2 to 10 s between random spots of its box, one axis at a time.
#include "levels/workshop/sto/crane.h"

#include "frame/curve.h"

void C_CraneSto::f_Init() {
    mt_trans->localPosition = {eng::Random::Float(1, 2), 2, 0};
    m_time = 1;
    m_speed = eng::Random::Float(0.1f, 0.5f);
}

void C_CraneSto::f_Reset() {
    eng::Vec3 p = mt_trans->localPosition;
    m_vertical = eng::Random::Int(0, 4);
    if (m_vertical != 0) {
        ac_muveY = C_Curve::f_GetCurve(p.y, p.y);
        ac_muveX = C_Curve::f_GetCurve(p.x, eng::Random::Float(1, 2));
    } else {
        ac_muveX = C_Curve::f_GetCurve(p.x, p.x);
        ac_muveY = C_Curve::f_GetCurve(p.y, eng::Random::Float(1, 2));
    }
    m_time = 0;
    m_speed = eng::Random::Float(0.1f, 0.5f);
}

void C_CraneSto::Update(float dt) {
    m_time += m_speed * dt;
    if (m_time > 1) f_Reset();
    mt_trans->localPosition = {ac_muveX.Evaluate(m_time), ac_muveY.Evaluate(m_time), -0.1f};
}
