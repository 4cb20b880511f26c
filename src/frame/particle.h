// Celebration effects: sparkles, salutes (with balloons when asked) and the flying coins.
#pragma once

#include <vector>

#include "platform/components.h"

class C_CoinParticle;

// A balloon effect: its child balloons rise from below the screen, swaying, over and over
// while the object is shown; each time it is shown they start again from below.
class BalloonFloat : public eng::Component {
public:
    float speed = 0.45f;    // world units per second upward
    float sway = 0.07f;     // sideways swing in world units
    float bottom = -1.35f;  // start height (below the screen), world y
    float top = 1.4f;       // height at which a balloon starts again from below, world y

    void OnEnable() override;
    void Update(float dt) override;
    CLASS_NAME(BalloonFloat);

private:
    struct Rise {
        eng::SceneObject* o;
        float baseX, phase, speed;
    };
    std::vector<Rise> rises_;
    float t_ = 0;
};

class C_Particle : public eng::Component {
public:
    std::vector<eng::ParticleEmitter*> mp_particleStar;  // the star pool
    // The same emitters' end-of-burst settings, gathered at start-up (hide or stay per use).
    std::vector<eng::ParticleEmitter*> mp_starMain;
    std::vector<eng::SceneObject*> mt_transStar;       // the stars' placements, same order
    std::vector<eng::SceneObject*> mg_particleBallon;  // one balloon effect per star
    C_CoinParticle* c_coinParticle = nullptr;
    static C_Particle* mc_this;

    ~C_Particle() override;
    void f_Init();
    // Hides every star and balloon, stops the salute, resets the flying coins.
    void f_InitParticle();
    // A sparkle at a world point.
    void f_Clik(eng::Vec2 _pos);
    // Four or five bursts of every star at random spots, with balloons when asked.
    void f_Salute(bool _ballon);
    // Salutes played since the start (the driver counts a level's wins by them).
    long long saluteCount = 0;
    void f_SetCoin(eng::Vec2 _pos, bool _allCoin);
    eng::Seq IESalute(int _count);
    CLASS_NAME(C_Particle);
};
