// The fuel station: the chosen car drives up to the pump, the player plugs the nozzle into its
// filler, the pump counts up litres and price, and the car drives off to the cash desk.
#pragma once

#include <vector>

#include "frame/level.h"
#include "frame/touch.h"

class C_Car;

// The pump nozzle. Rests in its holder turned away; taken, it turns towards the car and can be
// dragged within the pump's reach; let go over the open filler it plugs in, anywhere else it
// flies back.
class C_GunPetrol : public C_Touch {
public:
    eng::SceneObject* mg_cord = nullptr;          // the hose, shown while the nozzle is out
    eng::ParticleEmitter* mp_particle = nullptr;  // the fuel flow
    eng::ParticleEmitter* mp_emmision = nullptr;  // its emission switch, taken in f_Init
    eng::Vec3 m_startPos{};                       // local position in the holder
    eng::SceneObject* mt_ray = nullptr;           // the nozzle tip
    std::vector<eng::Vec2> m_posGunWork;          // local position when plugged in, per car id

    // How far the nozzle can be pulled down and up (world y).
    static constexpr float kMinY = -0.38f, kMaxY = 1.0f;
    // The nozzle's turn in the holder and in the hand (degrees).
    static constexpr float kRestTurn = -45.0f, kHeldTurn = 45.0f;

    void f_Init() override;
    void f_Activ(bool _activ);
    void f_ActivHelp();
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    void f_Return(bool _done);

    eng::Seq IEHelp();
    eng::Seq IEWork();              // plugging into the filler
    eng::Seq IEReturn(bool _done);  // back to the holder

    CLASS_NAME(C_GunPetrol);

private:
    eng::Vec2 workPos() const;
};

// The fuel station level.
class C_MG_Petrol : public A_Level {
public:
    C_GunPetrol* c_gun = nullptr;
    eng::TextLabel* mt_oilText = nullptr;   // litres
    eng::TextLabel* mt_coinText = nullptr;  // price
    std::vector<float> m_posPetrol;         // the car's stop x, per car id

    // Where the car comes from and goes to, and how fast it rolls (the step rate).
    static constexpr float kCarOffX = 3.2f, kCarRate = 0.5f;
    static constexpr float kFillRate = 0.15f;
    static constexpr int kLitres = 100, kBillMin = 20, kBillMaxExcluded = 50, kFuelCost = 10;

    A_Level* f_Activ() override;
    void f_ReactToClik() override;  // the nozzle is in place
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    eng::Seq IEWork();  // filling, paying and driving off
    void f_SetText(int _oil, int _coin);

    // The bill of the last filling (also handed to the cash desk).
    int m_bill = 0;
    float stopX() const;

    CLASS_NAME(C_MG_Petrol);
};

// The chosen car (or null before the roster is up).
C_Car* PetrolCar();
// The chosen car's id, clamped to a table of `n` entries (0 for an empty table).
int PetrolCarIndex(size_t n);

// A hose drawn as a sagging chain of line pieces from the pump's outlet to the nozzle. While it
// is shown the resting hose picture is hidden, and the other way round.
class C_PetrolHose : public eng::Component {
public:
    eng::SceneObject* mt_from = nullptr;                // the pump's outlet
    eng::SceneObject* mt_to = nullptr;                  // the nozzle's hose collar
    eng::SceneObject* mg_rest = nullptr;                // the resting hose picture
    std::vector<eng::LineRenderer*> m_outline, m_core;  // the same pieces, wide dark and narrow
    float m_length = 1.6f;                              // the hose's length (sets the sag)

    void Update(float dt) override;
    void OnEnable() override;
    void OnDisable() override;
    CLASS_NAME(C_PetrolHose);

    // The hose's point at t (0 at the outlet, 1 at the nozzle).
    eng::Vec3 f_Point(float _t) const;
};
