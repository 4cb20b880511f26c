// The root of the game frame: starts the services in order and switches levels.
#pragma once

#include <array>

#include "frame/game_service.h"
#include "frame/level.h"

class C_Sound;
class C_Prefs;
class C_UI;
class C_CoinMananger;
class C_Fader;
class C_Particle;
class C_Help;

class C_GameMananger : public eng::Component {
public:
    C_Sound* c_sound = nullptr;
    C_Prefs* c_prefs = nullptr;
    C_UI* c_ui = nullptr;
    C_CoinMananger* c_coinMananger = nullptr;
    C_Fader* c_fader = nullptr;
    A_GameService* c_carController = nullptr;
    C_Particle* c_particle = nullptr;
    C_Help* c_help = nullptr;
    A_GameService* c_problemController = nullptr;
    A_GameService* c_draw = nullptr;
    std::array<A_Level*, kLevelCount> a_level{};
    A_Level* a_usedLevel = nullptr;
    E_Level e_choiseLevel = E_Level::Start;
    static C_GameMananger* mc_this;

    ~C_GameMananger() override;
    // The scene starts: services in order, then level Start without a fade.
    void Start();
    void f_ChoiseLevel(E_Level _enum);
    void f_DoneFader();
    void f_InitLevel();
    void f_SetUsedLevel(A_Level* _level);
    eng::Seq IEDoneLevel();
    // The E_Level index of a_usedLevel, or -1.
    int usedLevelIndex() const;
    CLASS_NAME(C_GameMananger);
};
