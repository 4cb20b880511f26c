// The game scene's assembly: every builder the game scene calls, in one place.
// Each builder lives beside the code it builds for (its folder's *_scene.cpp).
#pragma once

#include "frame/level.h"

class C_Prefs;
class C_Sound;
class C_Help;
class C_Particle;
class C_UI;
class C_CoinMananger;
class C_CarController;
class C_ProblemController;
class C_Draw;
class C_GameMananger;

// Depth layers (larger z is farther from the viewer; the camera is at -10 and sees to +10).
namespace layer {
inline constexpr float kFar = 8;         // level backgrounds
inline constexpr float kLevel = 0;       // level content
inline constexpr float kTool = -2;       // a held tool
inline constexpr float kUI = -5;         // screen buttons
inline constexpr float kCoins = -5.5f;   // coin counter and flying coins
inline constexpr float kHelp = -6;       // hint finger and arrows
inline constexpr float kParticle = -4;   // sparkles and salutes
inline constexpr float kDialog = -9.5f;  // services stand-in dialogs, grown-up gate
inline constexpr float kFader = -9;      // the fader
}  // namespace layer

struct FrameServices {
    C_Prefs* prefs = nullptr;
    C_Help* help = nullptr;
    C_Particle* particle = nullptr;
    C_UI* ui = nullptr;
    C_CoinMananger* coins = nullptr;
};

// src/frame/frame_scene.cpp
FrameServices BuildFrameServices(eng::SceneObject* root);
// src/frame/sound_scene.cpp
C_Sound* BuildSound(eng::SceneObject* root);
// src/car/car_scene.cpp: the roster; fills prefs->s_carInfo with each car's price and open flag.
C_CarController* BuildCars(eng::SceneObject* root, C_Prefs* prefs);
// src/car/problem_scene.cpp
C_ProblemController* BuildProblems(eng::SceneObject* root);
// src/levels/garage_road/tuning/draw_scene.cpp
C_Draw* BuildDraw(eng::SceneObject* root);

// The faults each car of the roster carries: the body shop's groups of c_carProblem
// (src/levels/workshop/sto/sto_faults_scene.cpp) and the wash's groups of c_carProblemWash
// (src/levels/care/wash/wash_faults_scene.cpp). Called after BuildCars.
void AddBodyShopFaults(C_CarController* cars);
void AddWashFaults(C_CarController* cars);

// One per level, in its folder's <level>_scene.cpp; `parent` is the levels' common root.
A_Level* BuildLevelStart(eng::SceneObject* parent);
A_Level* BuildLevelChoiseCar(eng::SceneObject* parent);
A_Level* BuildLevelTuning(eng::SceneObject* parent);
A_Level* BuildLevelMap(eng::SceneObject* parent);
A_Level* BuildLevelRoad(eng::SceneObject* parent);
A_Level* BuildLevelPetrol(eng::SceneObject* parent);
A_Level* BuildLevelSTO(eng::SceneObject* parent);
A_Level* BuildLevelSTODno(eng::SceneObject* parent);
A_Level* BuildLevelSTOKapot(eng::SceneObject* parent);
A_Level* BuildLevelWash(eng::SceneObject* parent);
A_Level* BuildLevelClean(eng::SceneObject* parent);
A_Level* BuildLevelSnack(eng::SceneObject* parent);
A_Level* BuildLevelWheelChange(eng::SceneObject* parent);
A_Level* BuildLevelWheelLatka(eng::SceneObject* parent);
A_Level* BuildLevelKassa(eng::SceneObject* parent);

// src/services_bridge/logo_scene.cpp: the logo scene that runs first; it asks for scene 1
// (the game scene) through eng::App().LoadScene(1) when it is done.
void BuildLogoScene(eng::Scene& scene);

// True when the command line asked to start over (--reset-progress): C_Prefs.m_clear for this run.
bool ResetProgressRequested();
void SetResetProgressRequested(bool on);

// Builds the whole game scene into `scene` (services, cars, fifteen levels) and answers the
// game manager; Start() has not run yet. Fails (answers null) when authored data is broken.
C_GameMananger* BuildGameScene(eng::Scene& scene);
