// The game scene: services, the car roster, the fifteen levels, the fader and the touch dispatcher.
#include "app/game_scene.h"

#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/coins.h"
#include "frame/fader.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/particle.h"
#include "frame/prefs.h"
#include "frame/sound.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/garage_road/tuning/draw.h"
#include "platform/builder.h"

// Hangs four branches under the scene root in turn: the manager with its touch controller, the
// services, the levels and the fader. Each part built is stored in a field of the manager, which
// is how callers reach it afterwards. Errors are gathered along the way and judged once at the
// end, so a single run reports them together.
C_GameMananger* BuildGameScene(eng::Scene& scene) {
    scene.MakeCurrent();
    // Must come before the first builder, so that the count read at the end covers this build
    // alone.
    eng::ResetPictureErrors();
    eng::SceneObject* root = scene.root();

    auto* game = eng::object(root, {.name = "GameMananger"});
    auto* gm = game->Add<C_GameMananger>();
    game->Add<C_TouchController>();

    auto* services = eng::object(root, {.name = "Services"});
    FrameServices frame = BuildFrameServices(services);
    gm->c_prefs = frame.prefs;
    gm->c_help = frame.help;
    gm->c_particle = frame.particle;
    gm->c_ui = frame.ui;
    gm->c_coinMananger = frame.coins;
    gm->c_sound = BuildSound(services);
    C_CarController* cars = BuildCars(services, frame.prefs);
    gm->c_carController = cars;
    // The fault builders add to the roster, so the cars have to exist by now.
    AddBodyShopFaults(cars);
    AddWashFaults(cars);
    gm->c_problemController = BuildProblems(services);
    gm->c_draw = BuildDraw(services);

    auto* levels = eng::object(root, {.name = "Levels"});
    // The order must follow E_Level: slot i is filled by builders[i] and reported as E_Level(i). A
    // kLevelCount raised without a new entry here leaves a null pointer, which the loop below
    // would call.
    A_Level* (*builders[kLevelCount])(eng::SceneObject*) = {
        BuildLevelStart,  BuildLevelChoiseCar, BuildLevelTuning,      BuildLevelMap,        BuildLevelRoad,
        BuildLevelPetrol, BuildLevelSTO,       BuildLevelSTODno,      BuildLevelSTOKapot,   BuildLevelWash,
        BuildLevelClean,  BuildLevelSnack,     BuildLevelWheelChange, BuildLevelWheelLatka, BuildLevelKassa};
    for (int i = 0; i < kLevelCount; ++i) gm->a_level[size_t(i)] = builders[i](levels);

    // The fader: a black sprite above everything, sized to the widest screen.
    auto* fader = eng::object(root, {.name = "Fader", .pos = {0, 0, layer::kFader}});
    gm->c_fader = fader->Add<C_Fader>();
    gm->c_fader->m_spRen = eng::sprite(
        fader, {.picture = "frame/fader.svg", .size = {6.0f, 2.2f}, .tint = {0, 0, 0, 0}, .plain = true});
    gm->c_fader->m_spRen->keepReady = true;  // it covers the screen the moment a level switch starts

    bool ok = eng::PictureErrors() == 0;
    // Goes through all the slots instead of stopping at the first gap, so each missing level gets
    // its own log line.
    for (int i = 0; i < kLevelCount; ++i)
        if (!gm->a_level[size_t(i)]) {
            eng::LogError(std::string("level ") + LevelName(E_Level(i)) + " was not built");
            ok = false;
        }
    if (!ok) {
        eng::LogError("the game scene has broken authored data; see the errors above");
        return nullptr;
    }
    return gm;
}
