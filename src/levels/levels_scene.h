// Every level's scene builder, and the level pieces the game scene builds beside the services.
#pragma once

namespace eng {
class SceneObject;
}

class A_Level;
class C_CarController;
class C_Draw;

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
