// The car layer's scene builders.
#pragma once

namespace eng {
class SceneObject;
}

class C_Prefs;
class C_CarController;
class C_ProblemController;

// src/car/car_scene.cpp: the roster; fills prefs->s_carInfo with each car's price and open flag.
C_CarController* BuildCars(eng::SceneObject* root, C_Prefs* prefs);
// src/car/problem_scene.cpp
C_ProblemController* BuildProblems(eng::SceneObject* root);
