// Saved progress on the settings store: the coin balance, the sound switch, which cars are
// open, the four needs; and the car table whose open flags follow the store.
#pragma once

#include <vector>

#include "platform/components.h"

enum class E_Problem : int { fuel = 0, repair = 1, snack = 2, wash = 3 };
// "fuel", "repair", "snack", "wash": also the need's key in the store.
const char* ProblemName(E_Problem e);

struct S_CarInfo {
    bool m_openCar = false;  // authored: open on a first run; then the stored value
    int m_coin = 0;          // price in coins
    int m_idCar = 0;         // number in the car roster
};

class C_Prefs : public eng::Component {
public:
    std::vector<S_CarInfo> s_carInfo;  // element n describes car n
    bool m_clear = false;              // delete every stored key at start-up
    static C_Prefs* mc_this;

    ~C_Prefs() override;
    // Registers; on a first run (no "Coin" stored) writes the first-run values; then reads
    // every car's open flag from the store.
    void f_Init();
    // Brings stored values that no run writes back into their ranges (called by f_Init).
    void f_KeepInRange();
    static int f_GetCoin();
    static void f_SetCoin(int _coin);
    static float f_GetTimeProgress(E_Problem _enum);
    static void f_SetTimeProgress(E_Problem _enum, float _count);
    bool f_GetSound();
    void f_SetSound(bool _activ);
    bool f_GetCarBay(int _idCar);
    void f_SetBayCar(int _idCar, bool _bay);
    // A copy of car _id's record (an empty record, with a warning, for a car not in the table).
    S_CarInfo f_GetCarInfo(int _id);
    CLASS_NAME(C_Prefs);
};
