// Saved progress: the coin balance, the sound switch, the open cars and the four needs,
// each written through to the settings store at once.
#include "frame/prefs.h"

#include <algorithm>
#include <string>

#include "platform/settings.h"

C_Prefs* C_Prefs::mc_this = nullptr;

C_Prefs::~C_Prefs() {
    if (mc_this == this) mc_this = nullptr;
}

const char* ProblemName(E_Problem e) {
    static const char* names[] = {"fuel", "repair", "snack", "wash"};
    int i = int(e);
    return i >= 0 && i < 4 ? names[i] : "";
}

namespace {
std::string CarKey(int idCar) { return "Car_" + std::to_string(idCar); }
eng::Settings& Store() { return eng::Settings::Get(); }
}  // namespace

void C_Prefs::f_Init() {
    if (!mc_this) mc_this = this;
    if (m_clear) Store().DeleteAll();
    // Only the balance decides whether this is the first run. NOTE: the first-run values go only
    // where nothing is stored: a save whose balance was damaged (of the wrong kind, out of range)
    // loses that value alone, and keeps its cars, needs and sound switch.
    if (!Store().HasKey("Coin")) {
        f_SetCoin(10);
        for (E_Problem e : {E_Problem::fuel, E_Problem::repair, E_Problem::snack, E_Problem::wash})
            if (!Store().HasKey(ProblemName(e))) f_SetTimeProgress(e, 0);
        if (!Store().HasKey("Sound")) f_SetSound(true);
        for (int n = 0; n < int(s_carInfo.size()); ++n)
            if (!Store().HasKey(CarKey(n))) f_SetBayCar(n, s_carInfo[n].m_openCar);
    }
    f_KeepInRange();
    for (int n = 0; n < int(s_carInfo.size()); ++n) s_carInfo[n].m_openCar = f_GetCarBay(n);
}

// A hand-edited or damaged save may hold values no game run writes (a negative balance, a need
// of 7): they are brought back into range once, with one warning, and everything else is kept.
void C_Prefs::f_KeepInRange() {
    std::string fixedKeys;
    auto note = [&](const std::string& k) { fixedKeys += (fixedKeys.empty() ? "" : ", ") + k; };
    int coin = f_GetCoin();
    if (coin < 0 || coin > 99999) {
        f_SetCoin(std::clamp(coin, 0, 99999));
        note("Coin");
    }
    for (E_Problem e : {E_Problem::fuel, E_Problem::repair, E_Problem::snack, E_Problem::wash}) {
        float v = f_GetTimeProgress(e);
        if (!(v >= 0 && v <= 1)) {
            f_SetTimeProgress(e, v > 1 ? 1.0f : 0.0f);
            note(ProblemName(e));
        }
    }
    int sound = Store().GetInt("Sound", 1);
    if (sound != 0 && sound != 1) {
        f_SetSound(true);
        note("Sound");
    }
    for (int n = 0; n < int(s_carInfo.size()); ++n) {
        // A save that lost a car's key (damaged, or written by hand) gives that car its first-run
        // value, so the free car can never end up locked.
        if (!Store().HasKey(CarKey(n))) {
            if (s_carInfo[size_t(n)].m_openCar) {
                Store().SetInt(CarKey(n), 1);
                note(CarKey(n));
            }
            continue;
        }
        int v = Store().GetInt(CarKey(n));
        if (v != 0 && v != 1) {
            Store().SetInt(CarKey(n), 1);
            note(CarKey(n));
        }
    }
    if (!fixedKeys.empty())
        eng::LogWarning("settings file " +
                        (Store().path().empty() ? std::string("(in memory)") : Store().path()) +
                        ": values out of range were corrected: " + fixedKeys);
}

int C_Prefs::f_GetCoin() { return Store().GetInt("Coin"); }
void C_Prefs::f_SetCoin(int _coin) { Store().SetInt("Coin", _coin); }

float C_Prefs::f_GetTimeProgress(E_Problem _enum) { return Store().GetFloat(ProblemName(_enum)); }
void C_Prefs::f_SetTimeProgress(E_Problem _enum, float _count) {
    Store().SetFloat(ProblemName(_enum), _count);
}

bool C_Prefs::f_GetSound() { return Store().GetInt("Sound") != 0; }
void C_Prefs::f_SetSound(bool _activ) { Store().SetInt("Sound", _activ ? 1 : 0); }

bool C_Prefs::f_GetCarBay(int _idCar) { return Store().GetInt(CarKey(_idCar)) != 0; }

void C_Prefs::f_SetBayCar(int _idCar, bool _bay) {
    if (_idCar >= 0 && _idCar < int(s_carInfo.size())) s_carInfo[_idCar].m_openCar = _bay;
    Store().SetInt(CarKey(_idCar), _bay ? 1 : 0);
}

S_CarInfo C_Prefs::f_GetCarInfo(int _id) {
    if (_id < 0 || _id >= int(s_carInfo.size())) {
        eng::LogWarning("C_Prefs: no car " + std::to_string(_id) + " in the car table of " +
                        std::to_string(s_carInfo.size()));
        return S_CarInfo{};
    }
    return s_carInfo[_id];
}
