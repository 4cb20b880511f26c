// Coins: the balance and its counter, buying the car on show, the flying coins and the
// coin panel with its rewarded offer.
#include "frame/coins.h"

#include <algorithm>
#include <cmath>

#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/frame_hooks.h"
#include "frame/prefs.h"
#include "frame/ui.h"
#include "platform/builder.h"
#include "platform/motion.h"
#include "services_bridge/tarvix.h"

C_CoinMananger* C_CoinMananger::mc_this = nullptr;

namespace {

// A flight curve from a to b that bends through a random middle point near a.
eng::Curve FlightCurve(float from, float to) {
    float middle = eng::Random::Float(from - 0.4f, from + 0.4f);
    float middleTime = eng::Random::Float(0.2f, 0.5f);
    return C_Curve::f_GetCurve(from, middle, to, middleTime);
}

eng::Vec2 TargetPos() { return C_CoinMananger::mc_this ? C_CoinMananger::mc_this->f_GetPos() : eng::Vec2{}; }

// Coins about to fly, put in the balance now; answers how many went in.
int CreditFlying(int coin) {
    return C_CoinMananger::mc_this ? C_CoinMananger::mc_this->f_AddCoinFlying(coin) : 0;
}

void Landed(int coin, bool work) {
    if (coin > 0 && C_CoinMananger::mc_this) C_CoinMananger::mc_this->f_CoinLanded(coin, work);
}

}  // namespace

// ---- C_CoinMananger ----

C_CoinMananger::~C_CoinMananger() {
    if (mc_this == this) mc_this = nullptr;
}

void C_CoinMananger::f_Init() {
    if (!mc_this) mc_this = this;
    if (c_shop) c_shop->f_Activ(false);
    object()->SetActive(false);
    m_countCoin = C_Prefs::f_GetCoin();
    m_countCoinFlying = 0;
}

void C_CoinMananger::f_Activ(bool _collider) {
    if (m_countCoin <= 0) return;
    if (mg_button) mg_button->SetActive(_collider);
    m_countCoinAnimation = 0;
    object()->SetActive(true);
    STOP_SEQ(IEAddCoin);
    START_SEQ(IEAddCoin());
}

void C_CoinMananger::f_AddCoin(int _coin, bool _work) {
    m_countCoinAnimation = f_ShownCoin();
    long long sum = (long long)m_countCoin + _coin;
    m_countCoin = int(std::clamp<long long>(sum, 0, kMaxCoin));
    // Coins spent while others are in the air: the counter never runs below nothing.
    m_countCoinFlying = std::min(m_countCoinFlying, m_countCoin);
    C_Prefs::f_SetCoin(m_countCoin);
    if (_work) {
        object()->SetActive(true);
        STOP_SEQ(IEAddCoin);
        START_SEQ(IEAddCoin());
    }
}

void C_CoinMananger::f_TrayBayCar() {
    int idCar = Hooks().chosenCarId ? Hooks().chosenCarId() : 0;
    int price = C_Prefs::mc_this->f_GetCarInfo(idCar).m_coin;
    if (m_countCoin >= price) {
        f_AddCoin(-price, true);
        particle::Salute(true);
        C_Prefs::mc_this->f_SetBayCar(idCar, true);
        game::ReactToClik(idCar);
    } else if (object()->activeInHierarchy()) {
        STOP_SEQ(IENeedCoin);
        START_SEQ(IENeedCoin());
    }
    touch::Gate(true);
}

int C_CoinMananger::f_AddCoinFlying(int _coin) {
    if (_coin <= 0) return 0;
    const int before = m_countCoin;
    m_countCoin = int(std::min<long long>((long long)m_countCoin + _coin, kMaxCoin));
    C_Prefs::f_SetCoin(m_countCoin);
    const int added = m_countCoin - before;
    m_countCoinFlying += added;
    return added;
}

void C_CoinMananger::f_CoinLanded(int _coin, bool _work) {
    if (_coin <= 0) return;
    // Coins landing while the counter runs carry the run on from the number it shows, so
    // coins landing together run it up once.
    m_countCoinAnimation = SEQ_RUNNING(IEAddCoin) ? m_countCoinText : f_ShownCoin();
    m_countCoinFlying = std::max(0, m_countCoinFlying - _coin);
    if (_work) object()->SetActive(true);
    if (!object()->activeInHierarchy()) return;
    STOP_SEQ(IEAddCoin);
    START_SEQ(IEAddCoin());
}

eng::Vec2 C_CoinMananger::f_GetPos() const {
    return mt_transTarget ? mt_transTarget->position().xy() : object()->position().xy();
}

void C_CoinMananger::f_SetText(int _coin) {
    m_countCoinText = _coin;
    if (mt_text) mt_text->text = std::to_string(_coin);
}

eng::Seq C_CoinMananger::IEAddCoin() {
    eng::Curve curve = C_Curve::f_GetCurve(float(m_countCoinAnimation), float(f_ShownCoin()));
    m_countCoinAnimation = f_ShownCoin();
    co_await eng::Motion(4, [&](float step) { f_SetText(int(curve.Evaluate(step))); });
}

eng::Seq C_CoinMananger::IENeedCoin() {
    eng::Curve scale = C_Curve::f_GetCurve(1, 1.2f, 1, 0.5f);
    eng::Curve colour = C_Curve::f_GetCurve(1, 0.5f, 1, 0.5f);
    co_await eng::Motion(2, [&](float step) {
        float v = scale.Evaluate(step);
        if (mt_trans) mt_trans->localScale = {v, v, 1};
        float c = colour.Evaluate(step);
        if (mt_text) mt_text->color = {1, c, c, 1};
    });
    touch::Gate(true);
}

// ---- C_CoinParticleMuve ----

void C_CoinParticleMuve::f_Init() { object()->SetActive(false); }

void C_CoinParticleMuve::f_Activ(eng::Vec2 _pos) {
    f_Land(true);  // a coin still in the air is not lost by taking off again
    sound::Play(10, false);
    eng::SceneObject* coin = mt_trans ? mt_trans : object();
    coin->setPosition({_pos, coin->position().z});
    object()->SetActive(true);
    m_coin = CreditFlying(1);
    START_SEQ(IEMuve(_pos));
}

void C_CoinParticleMuve::f_Land(bool _work) {
    STOP_SEQ(IEMuve);
    const int coin = m_coin;
    m_coin = 0;
    Landed(coin, _work);
}

void C_CoinParticleMuve::OnDisable() {
    f_Land(false);
    // Hidden with the effect, it is free for the next flight.
    object()->SetActive(false);
}

eng::Seq C_CoinParticleMuve::IEMuve(eng::Vec2 _pos) {
    eng::SceneObject* coin = mt_trans ? mt_trans : object();
    eng::Vec2 target = TargetPos();
    eng::Curve x = FlightCurve(_pos.x, target.x);
    eng::Curve y = FlightCurve(_pos.y, target.y);
    co_await eng::Motion(1, [&](float step) {
        coin->setPosition({x.Evaluate(step), y.Evaluate(step), coin->position().z});
    });
    const int landed = m_coin;
    m_coin = 0;
    Landed(landed, true);
    co_await eng::Seconds{0.2f};
    object()->SetActive(false);
    if (c_owner) c_owner->f_CoinDone();
}

// ---- C_CoinParticle ----

C_CoinParticleMuve* C_CoinParticle::f_AddCoinObject() {
    if (int(mg_coin.size()) >= kMaxCoin || mg_coin.size() != c_coinParticleMuves.size()) return nullptr;
    const int i = int(mg_coin.size());
    auto* c = eng::object(object(), {.name = "Coin" + std::to_string(i), .active = false});
    eng::sprite(c, {.picture = "frame/coin.svg", .size = {0.2f, 0.2f}, .order = i});
    auto* muve = c->Add<C_CoinParticleMuve>();
    muve->mt_trans = c;
    muve->c_owner = this;
    mg_coin.push_back(c);
    c_coinParticleMuves.push_back(muve);
    return muve;
}

void C_CoinParticle::f_Init() {
    // Hiding the coins lets the counter show every coin still in the air (their OnDisable).
    object()->SetActive(false);
    for (eng::SceneObject* coin : mg_coin) {
        coin->SetActive(false);
        coin->localPosition = {0, 0, 0};
    }
}

void C_CoinParticle::f_Activ(eng::Vec2 _pos, bool _allCoin) {
    m_allCoin = _allCoin;
    object()->SetActive(true);
    // The all-at-once flight is kBurstCoin coins taking off together, each a flight of its own
    // on a coin that is not in the air: a coin already flying keeps its way to the counter.
    const int asked = _allCoin ? kBurstCoin : 1;
    int straight = 0;
    for (int k = 0; k < asked; ++k) {
        C_CoinParticleMuve* free = nullptr;
        for (size_t i = 0; i < mg_coin.size() && i < c_coinParticleMuves.size() && !free; ++i)
            if (!mg_coin[i]->activeSelf()) free = c_coinParticleMuves[i];
        if (!free) free = f_AddCoinObject();
        if (free)
            free->f_Activ(_pos);
        else
            ++straight;
    }
    if (straight == 0) return;
    // NOTE: kMaxCoin coins in the air at once: these skip the flight, not the counter.
    eng::LogWarning("flying coins: all " + std::to_string(mg_coin.size()) +
                    " in the air; coins going straight onto the counter: " + std::to_string(straight));
    sound::Play(10, false);
    Landed(CreditFlying(straight), true);
}

void C_CoinParticle::f_CoinDone() {
    for (eng::SceneObject* coin : mg_coin)
        if (coin->activeSelf()) return;
    object()->SetActive(false);
}

// ---- C_CoinShop ----

void C_CoinShop::f_Activ(bool _activ) {
    if (object()->activeSelf() == _activ) {
        touch::Gate(true);
        return;
    }
    object()->SetActive(_activ);
    for (C_Button* b : c_button) b->f_Init();
    f_OnOffCollider(false);
    if (_activ) {
        touch::Gate(false);
        START_SEQ(IEActiv());
    }
}

void C_CoinShop::f_Down(eng::Vec2) { f_Activ(false); }

eng::Seq C_CoinShop::IEActiv() {
    for (C_Button* b : c_button) {
        b->f_ActivButton(true);
        co_await eng::Seconds{0.1f};
    }
    f_OnOffCollider(true);
    touch::Gate(true);
}

// ---- C_BuyCoinButton ----

void C_BuyCoinButton::f_Down(eng::Vec2 _pos) {
    C_Button::f_Down(_pos);
    sound::Clik(0);
}

eng::Seq C_BuyCoinButton::IEClick() {
    f_OnOffCollider(false);
    touch::Gate(false);
    eng::Curve curve = C_Curve::f_GetCurve(1, 0.9f, 1, 0.5f);
    co_await eng::Motion(4, eng::ScaleOf(mt_boutton, curve));
    f_OnOffCollider(true);
    f_DoneClik();
}

void C_BuyCoinButton::f_DoneClik() {
    if (m_wait > 0) {
        // Not yet: the clock shakes, and the panel stays as it is.
        START_SEQ(IEShakeClock());
        touch::Gate(true);
        return;
    }
    ui::Clik(e_enum);
}

void C_BuyCoinButton::f_ActivButton(bool _activ) {
    C_Button::f_ActivButton(_activ);
    if (_activ) f_ReadWait();
}

void C_BuyCoinButton::f_ReadWait() {
    m_wait = TarvixSupport::RewardWait();
    m_period = std::max(m_wait, TarvixSupport::RewardPeriod());
    m_poll = 0;
    if (mt_clock) {
        mt_clock->SetActive(m_wait > 0);
        mt_clock->localScale = {1, 1, 1};
    }
    showWait();
}

void C_BuyCoinButton::showWait() {
    const bool w = m_wait > 0;
    if (ms_face) ms_face->tint = w ? eng::Color{0.72f, 0.72f, 0.78f, 1} : eng::Color{1, 1, 1, 1};
    const int n = int(ms_clockDots.size());
    const int lit = w && m_period > 0 ? int(std::ceil(m_wait / m_period * float(n) - 1e-3f)) : 0;
    for (int i = 0; i < n; ++i) ms_clockDots[size_t(i)]->enabled = i >= n - lit;
}

void C_BuyCoinButton::Update(float dt) {
    if (m_wait <= 0) return;
    m_handAngle -= 180 * dt;  // half a turn a second: the clock is running
    if (mt_clockHand) mt_clockHand->localRotation = m_handAngle;
    m_poll += dt;
    if (m_poll < 0.5f) return;
    m_poll = 0;
    m_wait = TarvixSupport::RewardWait();
    showWait();
    if (m_wait <= 0) START_SEQ(IEReady());
}

eng::Seq C_BuyCoinButton::IEReady() {
    // Ready again: the clock pops away, the offer bounces and sparkles.
    sound::Clik(6);
    particle::Clik(object()->position().xy());
    eng::Curve away = C_Curve::f_GetCurve(1, 1.25f, 0, 0.3f);
    eng::Curve bounce = C_Curve::f_GetCurve(1, 1.15f, 1, 0.5f);
    co_await eng::Motion(3, [&](float step) {
        float a = std::max(0.0f, away.Evaluate(step)), b = bounce.Evaluate(step);
        if (mt_clock) mt_clock->localScale = {a, a, 1};
        if (mt_boutton) mt_boutton->localScale = {b, b, 1};
    });
    if (mt_clock) {
        mt_clock->SetActive(false);
        mt_clock->localScale = {1, 1, 1};
    }
    if (mt_boutton) mt_boutton->localScale = {1, 1, 1};
}

eng::Seq C_BuyCoinButton::IEShakeClock() {
    // NOTE: not a motion: a shake over 0.4 s of frame time that ends early if the clock goes.
    float t = 0;
    while (t < 0.4f && mt_clock) {
        t += eng::Dt();
        mt_clock->localRotation = 14 * std::sin(t * 40) * (1 - t / 0.4f);
        co_await eng::NextFrame{};
    }
    if (mt_clock) mt_clock->localRotation = 0;
}
