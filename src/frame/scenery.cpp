// Background life: clouds, idle wobbles, poked background objects and fans.
#include "frame/scenery.h"

#include "frame/curve.h"
#include "platform/motion.h"

namespace {
constexpr float kCloudSpeedMin = 0.07f, kCloudSpeedMax = 0.13f;
constexpr float kCloudSizeMin = 0.7f, kCloudSizeMax = 1.0f;
}  // namespace

// ---- C_Sky ----

void C_Sky::start() {
    // Set before the loop so that Update runs this setup a single time. mt_cloud has to be
    // complete by then, because m_speed takes its length here and Update indexes both lists with
    // the same i.
    started_ = true;
    m_speed.assign(mt_cloud.size(), 0.0f);
    for (size_t i = 0; i < mt_cloud.size(); ++i) {
        eng::SceneObject* cloud = mt_cloud[i];
        m_speed[i] = eng::Random::Float(kCloudSpeedMin, kCloudSpeedMax);
        float r = eng::Random::Float(kCloudSizeMin, kCloudSizeMax);
        cloud->localScale = {r, r, 1};
        // Each later cloud lies a little nearer the viewer.
        cloud->localPosition = {eng::Random::Float(m_pos[0], m_pos[1]),
                                eng::Random::Float(m_pos[2], m_pos[3]), -0.01f * float(i + 1)};
    }
}

void C_Sky::Update(float dt) {
    if (!started_) start();
    for (size_t i = 0; i < mt_cloud.size(); ++i) {
        eng::SceneObject* cloud = mt_cloud[i];
        // With the default limits a cloud crosses 5.2 units, which takes about 40 seconds at speed
        // 0.13 and about 74 at 0.07.
        cloud->localPosition.x -= m_speed[i] * dt;
        if (cloud->localPosition.x < m_pos[0]) {
            float r = eng::Random::Float(kCloudSizeMin, kCloudSizeMax);
            cloud->localScale = {r, r, 1};
            m_speed[i] = eng::Random::Float(kCloudSpeedMin, kCloudSpeedMax);
            // The old z is kept, so the layering given in start survives each return.
            cloud->localPosition = {m_pos[1], eng::Random::Float(m_pos[2], m_pos[3]), cloud->localPosition.z};
        }
    }
}

// ---- C_PlayAnim ----

void C_PlayAnim::Update(float dt) {
    if (!mt_trans) return;
    // At 1.5 a second a wobble lasts about two thirds of a second before new curves are drawn.
    m_step += dt * 1.5f;
    if (m_step > 1) {
        ac_scale = C_Curve::f_GetCurve(1, eng::Random::Float(0.9f, 1.1f), 1, 0.5f);
        ac_rotate = C_Curve::f_GetCurve(0, eng::Random::Float(-0.1f, 0.1f), 0, 0.5f);
        // Back to 0 before the curves are read below, so the new pair is evaluated from its
        // beginning in this same frame.
        m_step = 0;
    }
    float v = ac_scale.empty() ? 1.0f : ac_scale.Evaluate(m_step);
    float t = ac_rotate.empty() ? 0.0f : ac_rotate.Evaluate(m_step);
    mt_trans->localScale = {v, v, 1};
    mt_trans->localRotation = eng::quatZToDegrees(t);
}

// ---- C_BGObjects ----

void C_BGObjects::f_Init() {
    if (mt_trans) mt_trans->localScale = {1, 1, 1};
}

void C_BGObjects::f_Clik() {
    STOP_SEQ(IEClik);
    // A bounce stopped halfway leaves its scale behind; the reset makes each poke start from full
    // size.
    if (mt_trans) mt_trans->localScale = {1, 1, 1};
    START_SEQ(IEClik());
}

eng::Seq C_BGObjects::IEClik() {
    eng::Curve curve = C_Curve::f_GetCurve(1, eng::Random::Float(0.9f, 1.1f), 1, 0.5f);
    co_await eng::Motion(4, eng::ScaleOf(mt_trans, curve));
}

// ---- C_BGObjectsFan ----

void C_BGObjectsFan::f_Init() { m_offsetSpeed = 1; }

void C_BGObjectsFan::f_Clik() {
    STOP_SEQ(IEClik);
    // Stopping the sequence skips its last line, so the factor has to be put back by hand.
    m_offsetSpeed = 1;
    START_SEQ(IEClik());
}

eng::Seq C_BGObjectsFan::IEClik() {
    // At a factor of 4 the default 90 degrees per second become 360.
    eng::Curve curve = C_Curve::f_GetCurve(1, 4, 1, 0.3f);
    // The lambda refers to the local curve, which stays alive in the suspended sequence until the
    // motion ends.
    co_await eng::Motion(1, [&](float step) { m_offsetSpeed = curve.Evaluate(step); });
    m_offsetSpeed = 1;
}

void C_BGObjectsFan::Update(float dt) {
    // Counter-clockwise is positive on screen, so a positive speed turns clockwise.
    if (mt_trans) mt_trans->localRotation -= m_speed * m_offsetSpeed * dt;
}
