// The car layer's services, each call checking once that its service is there.
#include "car/car_calls.h"

#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"

namespace cars {
// Null has two causes: no roster in the scene, or a roster without cars.
C_Car* Chosen() { return C_CarController::mc_this ? C_CarController::mc_this->c_choiseCar : nullptr; }
// 0 is also the first car's number, so use Chosen() to tell whether there is a car.
int ChosenId() { return C_CarController::mc_this ? C_CarController::mc_this->m_idCar : 0; }
void ActivSTO() {
    // Only the service is checked. The roster's placement methods use c_choiseCar directly, so it
    // must hold a car by then.
    if (auto* s = C_CarController::mc_this) s->f_ActivSTO();
}
void ActivWash() {
    if (auto* s = C_CarController::mc_this) s->f_ActivWash();
}
void ActivPetrol() {
    if (auto* s = C_CarController::mc_this) s->f_ActivPetrol();
}
void RecatChosen() {
    // Going through Chosen() covers a missing roster and an empty one alike.
    if (C_Car* car = Chosen()) car->f_RecatCar();
}
}  // namespace cars

namespace problems {
void AddProgress(E_Problem e, float count) {
    if (auto* s = C_ProblemController::mc_this) s->f_AddProgressProblem(e, count);
}
void ActivButton(bool on) {
    if (auto* s = C_ProblemController::mc_this) s->f_ActivButton(on);
}
void FinishRoad() {
    if (auto* s = C_ProblemController::mc_this) s->f_FinishRoad();
}
void Clik(E_Problem e) {
    if (auto* s = C_ProblemController::mc_this) s->f_Clik(e);
}
}  // namespace problems
