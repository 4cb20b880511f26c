// Built as if it were a file of the frame layer: its own headers and those of the layers below
// it build (so the upward probe fails for the include alone).
#include "frame/ui.h"
#include "platform/scene.h"
#include "services_bridge/tarvix.h"
