// Body faults: each frame of work lowers the fault's opacity or length; at 0.2 it is gone.
#include "levels/shared/sto_problems.h"

#include "frame/calls.h"

namespace {

constexpr float kGone = 0.2f;  // a fault at or below this much is done

// Ends a fault: a sparkle where it was, done, hidden.
void finish(A_Problem* p) {
    particle::Clik(p->object()->position().xy());
    p->m_done = true;
    p->object()->SetActive(false);
}

// One frame of fading at `rate` opacity per second; false on the frame that finishes it.
bool fade(A_Problem* p, eng::SpriteRenderer* sr, float rate) {
    float a = sr->tint.a - rate * eng::Dt();
    sr->tint = {1, 1, 1, a};
    if (a > kGone) return true;
    finish(p);
    return false;
}

}  // namespace

void C_Dent::f_Init() {
    ms_spriteRenderer->tint = {1, 1, 1, 1};
    A_Problem::f_Init();
}

void C_Dent::f_Activ(bool _activ) { object()->SetActive(_activ); }

bool C_Dent::f_Work() { return fade(this, ms_spriteRenderer, 0.4f); }

void C_Crack::f_Init() {
    mt_trans->localScale = {1, 1, 1};
    A_Problem::f_Init();
}

void C_Crack::f_Activ(bool _activ) { object()->SetActive(_activ); }

bool C_Crack::f_Work() {
    float x = mt_trans->localScale.x - 0.5f * eng::Dt();
    mt_trans->localScale = {x, 1, 1};
    if (x > kGone) return true;
    finish(this);
    return false;
}

void C_Mud::f_Init() {
    ms_spriteRenderer->tint = {1, 1, 1, 1};
    int k = 0;
    if (!ms_sprite.empty()) {
        k = eng::Random::Int(0, int(ms_sprite.size()));
        ms_spriteRenderer->picture = ms_sprite[k];
    }
    if (mc_collider) {
        if (k == 0) {
            mc_collider->size = {0.35f, 0.2f};
            mc_collider->center = {-0.05f, 0};
        } else {
            mc_collider->size = {0.18f, 0.18f};
            mc_collider->center = {0, 0};
        }
    }
    A_Problem::f_Init();
}

void C_Mud::f_Activ(bool _activ) { object()->SetActive(_activ); }

bool C_Mud::f_Work() { return fade(this, ms_spriteRenderer, 0.6f); }
