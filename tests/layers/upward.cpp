// Built as if it were a file of the frame layer: including a header of the car layer (above the
// frame) must not build. The layers_upward_include_fails test expects this file to fail.
#include "car/car.h"
