// A component declares the name the driver reports once, and the compiler checks it against the
// class. Built twice: as it is it must build; with CCT_PROBE_WRONG (another class's name, as a
// copied declaration would carry) it must not.
#include "platform/scene.h"

struct C_Other : eng::Component {
    CLASS_NAME(C_Other);
};

struct C_Probe : eng::Component {
#ifdef CCT_PROBE_WRONG
    CLASS_NAME(C_Other);
#else
    CLASS_NAME(C_Probe);
#endif
};
