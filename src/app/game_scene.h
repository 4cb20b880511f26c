// The game scene's assembly: every builder the game scene calls, in one place.
// Each builder is declared in its own layer (frame/frame_scene.h, car/car_scene.h,
// levels/levels_scene.h, services_bridge/logo_scene.h) and lives beside the code it builds for.
#pragma once

#include "car/car_scene.h"
#include "frame/depth.h"
#include "frame/frame_scene.h"
#include "frame/level.h"
#include "levels/levels_scene.h"
#include "services_bridge/logo_scene.h"

class C_GameMananger;

// Builds the whole game scene into `scene` (services, cars, fifteen levels) and answers the
// game manager; Start() has not run yet. Fails (answers null) when authored data is broken.
C_GameMananger* BuildGameScene(eng::Scene& scene);
