// The coin balance and its counter, the flying coins and the coin panel.
#pragma once

#include <vector>

#include "frame/button.h"
#include "platform/components.h"

class C_CoinParticle;
class C_CoinShop;

// Holds the balance (stored at once), runs the counter up or down to it, buys the car on
// show, and shakes the counter red when the balance is too small. Its object is the counter.
// A flying coin is in the balance from the moment it is earned; the counter shows the balance
// without the coins still in the air and runs up as each one lands.
class C_CoinMananger : public eng::Component {
public:
    eng::TextLabel* mt_text = nullptr;           // the counter's number
    eng::SceneObject* mt_trans = nullptr;        // the counter's placement (swells when it shakes)
    eng::SceneObject* mt_transTarget = nullptr;  // where flying coins land (the counter's coin)
    eng::SceneObject* mg_button = nullptr;       // shown in the garage, hidden on the road
    C_CoinShop* c_shop = nullptr;                // the coin panel
    int m_countCoin = 0;                         // 0..99999
    int m_countCoinAnimation = 0;                // where the counter's run starts
    int m_countCoinText = 0;                     // the number the counter shows
    int m_countCoinFlying = 0;                   // coins of the balance still in the air, 0..m_countCoin
    static C_CoinMananger* mc_this;

    static constexpr int kMaxCoin = 99999;

    ~C_CoinMananger() override;
    // Closes the panel, hides the counter and reads the stored balance.
    void f_Init();
    // Shows the counter running up from 0 (only with a balance above 0).
    void f_Activ(bool _collider);
    void f_AddCoin(int _coin, bool _work);
    // Puts coins that are about to fly in the balance at once (stored) and keeps them off the
    // counter until they land; answers how many went in (the balance stops at kMaxCoin).
    int f_AddCoinFlying(int _coin);
    // Flying coins reached the counter (or their flight was cut short): a shown counter runs up
    // to them; _work shows a hidden one first.
    void f_CoinLanded(int _coin, bool _work);
    // What the counter comes to rest at: the balance without the coins in the air.
    int f_ShownCoin() const { return m_countCoin - m_countCoinFlying; }
    // The price button: buys the car on show, or shakes the counter when coins are short.
    void f_TrayBayCar();
    eng::Vec2 f_GetPos() const;
    void f_SetText(int _coin);
    eng::Seq IEAddCoin();
    eng::Seq IENeedCoin();
    CLASS_NAME(C_CoinMananger);
};

// One flying coin. The coin it carries is in the balance from take-off; landing, or a flight
// cut short (its object hidden, a level switch), lets the counter show it.
class C_CoinParticleMuve : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;  // the coin's placement
    C_CoinParticle* c_owner = nullptr;     // the effect the coin belongs to, told when it is done
    int m_coin = 0;                        // the coin in the air (already in the balance), 0 or 1

    void f_Init();
    // Takes off from a world point with one coin, put in the balance at once.
    void f_Activ(eng::Vec2 _pos);
    // Ends the flight where it is: its coin, if any, goes onto the counter.
    void f_Land(bool _work);
    void OnDisable() override;
    eng::Seq IEMuve(eng::Vec2 _pos);
    CLASS_NAME(C_CoinParticleMuve);
};

// The flying-coin effect: one coin per request, or kBurstCoin coins at once. Every coin flies
// on its own from take-off to the counter, so a coin in the air is never cut short or taken
// over by a later request (only by a level switch, which hides the effect). Every coin asked for
// is in the balance at once, whatever becomes of its flight: when every coin of the pool is in
// the air the pool grows, up to kMaxCoin, and past that a coin goes straight onto the counter.
// The effect's object hides itself once its last coin is done.
class C_CoinParticle : public eng::Component {
public:
    std::vector<eng::SceneObject*> mg_coin;
    std::vector<C_CoinParticleMuve*> c_coinParticleMuves;  // element i moves coin i
    bool m_allCoin = false;

    static constexpr int kBurstCoin = 8;  // the all-at-once flight, and the pool at start-up
    static constexpr int kMaxCoin = 16;   // the most coins the pool grows to

    // Adds a flying coin to the pool, hidden; nullptr once the pool holds kMaxCoin.
    C_CoinParticleMuve* f_AddCoinObject();
    void f_Init();
    void f_Activ(eng::Vec2 _pos, bool _allCoin);
    // A coin has landed and gone: hides the effect when no other coin is shown.
    void f_CoinDone();
    CLASS_NAME(C_CoinParticle);
};

// The coin panel; its own touch target is the panel's background, which closes it.
class C_CoinShop : public C_Touch {
public:
    std::vector<C_Button*> c_button;

    void f_Activ(bool _activ);
    void f_Down(eng::Vec2 _pos) override;
    eng::Seq IEActiv();
    CLASS_NAME(C_CoinShop);
};

// The panel's rewarded offer: squashes its inner picture instead of the whole button. While no
// advertisement is to be had, a clock covers the offer's screen, its dots going out as the wait
// runs down; a press then only shakes the clock. When the wait is over the clock pops away and
// the offer bounces with a sparkle.
class C_BuyCoinButton : public C_Button {
public:
    eng::SceneObject* mt_boutton = nullptr;
    eng::SceneObject* mt_clock = nullptr;            // shown while waiting
    eng::SceneObject* mt_clockHand = nullptr;        // turns while waiting
    std::vector<eng::SpriteRenderer*> ms_clockDots;  // the wait left: lit dots, clockwise from the top
    eng::SpriteRenderer* ms_face = nullptr;          // the offer's picture, dimmed while waiting

    void f_Down(eng::Vec2 _pos) override;
    void f_ActivButton(bool _activ) override;
    eng::Seq IEClick() override;
    void f_DoneClik() override;
    void Update(float dt) override;
    // Asks the services how long the wait is and shows it.
    void f_ReadWait();
    bool waiting() const { return m_wait > 0; }
    CLASS_NAME(C_BuyCoinButton);

private:
    eng::Seq IEReady();
    eng::Seq IEShakeClock();
    void showWait();
    float m_wait = 0, m_period = 0, m_poll = 0, m_handAngle = 0;
};
