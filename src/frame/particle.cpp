// Celebration effects: the sparkle, the salute with its repeated bursts and balloons, and the
// hand-off to the flying coins.
#include "frame/particle.h"

#include <cmath>

#include "frame/calls.h"
#include "frame/coins.h"

// Plays bursts from one pool of stars in two ways: f_Clik lets a single star hide itself after its
// burst, while f_Salute keeps them all shown so that IESalute can replay them. The star and
// emitter lists are matched by index, and f_InitParticle stops the salute and hides the pool.
// BalloonFloat works on its own, moving its child balloons on every update.
C_Particle* C_Particle::mc_this = nullptr;

C_Particle::~C_Particle() {
    if (mc_this == this) mc_this = nullptr;
}

namespace {
// A random spot in the 4 x 1.6 box around the stars' parent.
eng::Vec3 SaluteSpot() {
    float x = eng::Random::Float(-2, 2);
    float y = eng::Random::Float(-0.8f, 0.8f);
    return {x, y, 0};
}
}  // namespace

void C_Particle::f_Init() {
    if (!mc_this) mc_this = this;
    mp_starMain = mp_particleStar;
    f_InitParticle();
}

void C_Particle::f_InitParticle() {
    // A burst still waiting in IESalute would otherwise play after the stars are put away.
    STOP_SEQ(IESalute);
    for (size_t i = 0; i < mt_transStar.size(); ++i) {
        if (i < mg_particleBallon.size()) mg_particleBallon[i]->SetActive(false);
        mt_transStar[i]->SetActive(false);
    }
    if (c_coinParticle) c_coinParticle->f_Init();
}

void C_Particle::f_Clik(eng::Vec2 _pos) {
    if (mt_transStar.empty()) return;
    int i = eng::Random::Int(0, int(mt_transStar.size()));
    eng::SceneObject* star = mt_transStar[i];
    // Hidden and shown again so that a star picked twice in a row starts afresh at the new spot.
    star->SetActive(false);
    star->setPosition({_pos, star->position().z});
    mp_starMain[i]->stopAction = eng::ParticleEmitter::StopAction::Disable;
    star->SetActive(true);
    sound::SetParticle();
}

void C_Particle::f_Salute(bool _ballon) {
    ++saluteCount;
    for (size_t i = 0; i < mt_transStar.size(); ++i) {
        mp_starMain[i]->stopAction = eng::ParticleEmitter::StopAction::None;
        // The balloons outlast the bursts: IESalute leaves them alone, and they go with
        // f_InitParticle or with a salute without balloons.
        if (i < mg_particleBallon.size()) mg_particleBallon[i]->SetActive(_ballon);
        eng::SceneObject* star = mt_transStar[i];
        star->localPosition = SaluteSpot();
        // NOTE: a star still shown from an earlier salute would not burst on being shown.
        if (star->activeSelf())
            mp_particleStar[i]->Play();
        else
            star->SetActive(true);
    }
    sound::StopOther();
    sound::Play(12, false);
    // The first burst has already been started above, so n = 3 adds IESalute(3), (2) and (1), four
    // bursts in total.
    int n = eng::Random::Int(3, 5);
    START_SEQ(IESalute(n));
}

eng::Seq C_Particle::IESalute(int _count) {
    co_await eng::Seconds{eng::Random::Float(0.5f, 0.9f)};
    for (size_t i = 0; i < mt_transStar.size(); ++i) {
        mt_transStar[i]->localPosition = SaluteSpot();
        mp_particleStar[i]->Play();
    }
    --_count;
    if (_count > 0) START_SEQ(IESalute(_count));
}

void C_Particle::f_SetCoin(eng::Vec2 _pos, bool _allCoin) {
    if (c_coinParticle) c_coinParticle->f_Activ(_pos, _allCoin);
}

// ---- BalloonFloat ----

void BalloonFloat::OnEnable() {
    t_ = 0;
    rises_.clear();
    const auto& kids = object()->children();
    for (size_t i = 0; i < kids.size(); ++i) {
        eng::SceneObject* b = kids[i];
        Rise r{b, b->localPosition.x, eng::Random::Float(0, 6.28f), speed * eng::Random::Float(0.8f, 1.2f)};
        rises_.push_back(r);
        // Staggered so the balloons do not rise in a row.
        eng::Vec3 p = b->position();
        // With the default bottom the third balloon (i = 2) starts at -1.35 - 0.9 = -2.25, or up
        // to 0.2 lower.
        b->setPosition({p.x, bottom - 0.45f * float(i) - eng::Random::Float(0, 0.2f), p.z});
    }
}

void BalloonFloat::Update(float dt) {
    t_ += dt;
    for (Rise& r : rises_) {
        eng::Vec3 p = r.o->position();
        float y = p.y + r.speed * dt;
        if (y > top) y = bottom;
        r.o->setPosition({p.x, y, p.z});
        float s = std::sin(t_ * 1.7f + r.phase);
        // Written after setPosition so that the sway decides the final x; measured from baseX, it
        // swings 0.07 either way by default and does not add up over frames.
        r.o->localPosition.x = r.baseX + sway * s;
        r.o->localRotation = 7 * s;
    }
}
