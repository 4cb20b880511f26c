// The calls levels make on the car layer's services (the car roster and the problem controller),
// each written once. Like frame/calls.h: each does nothing while its service is not in the scene,
// and an answer is then empty (null, 0).
#pragma once

class C_Car;
enum class E_Problem : int;

namespace cars {
C_Car* Chosen();     // the chosen car, or null
int ChosenId();      // the chosen car's number in the roster, 0 without a roster
void ActivSTO();     // the chosen car drives into the body shop (C_CarController::f_ActivSTO)
void ActivWash();    // ... into the wash
void ActivPetrol();  // ... up to the pump
void RecatChosen();  // the chosen car is set up again after a level changed it (C_Car::f_RecatCar)
}  // namespace cars

namespace problems {
// Moves a need's progress (C_ProblemController::f_AddProgressProblem); -2 marks it met.
void AddProgress(E_Problem e, float count);
void ActivButton(bool on);  // shows or hides the needs' buttons
void FinishRoad();          // a trip is over: the needs grow
void Clik(E_Problem e);     // a need's button was tapped: its level opens
}  // namespace problems
