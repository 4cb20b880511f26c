// Background life: drifting clouds, idle wobbles, background objects that bounce when poked,
// and a fan that spins up when poked.
#pragma once

#include <vector>

#include "platform/components.h"

// Clouds drifting left across the sky; one that leaves on the left comes back in on the right.
class C_Sky : public eng::Component {
public:
    std::vector<eng::SceneObject*> mt_cloud;
    // x: left limit, y: right edge where clouds come back in, z..w: height band (parent's coordinates).
    float m_pos[4] = {-2.6f, 2.6f, 0.3f, 0.9f};
    std::vector<float> m_speed;  // made when the sky first runs

    void Update(float dt) override;
    CLASS_NAME(C_Sky);

private:
    void start();
    void respawn(eng::SceneObject* cloud);
    bool started_ = false;
};

// A decoration that breathes and rocks slightly, never quite the same way twice.
class C_PlayAnim : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::Curve ac_scale;  // the first wobble's curves are authored; empty means at rest
    eng::Curve ac_rotate;
    float m_step = 0;

    void Update(float dt) override;
    CLASS_NAME(C_PlayAnim);
};

// A background object that gives a little bounce when the level pokes it.
class C_BGObjects : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;

    virtual void f_Init();
    virtual void f_Clik();
    virtual eng::Seq IEClik();
    CLASS_NAME(C_BGObjects);
};

// A fan that turns all the time and spins up for a second when poked.
class C_BGObjectsFan : public C_BGObjects {
public:
    float m_speed = 90;       // degrees per second, clockwise when positive
    float m_offsetSpeed = 1;  // current speed factor, 1 at rest

    void f_Init() override;
    void f_Clik() override;
    eng::Seq IEClik() override;
    void Update(float dt) override;
    CLASS_NAME(C_BGObjectsFan);
};
