// Sequences are stopped and asked for by their method's name, which the compiler checks. Built
// twice: as it is it must build; with CCT_PROBE_WRONG (a stop of a method the component does
// not have, as a rename would leave behind) it must not.
#include "platform/scene.h"

struct C_Probe : eng::Component {
    eng::Seq IEWork() { co_await eng::NextFrame{}; }
    void f_Start() { START_SEQ(IEWork()); }
#ifdef CCT_PROBE_WRONG
    void f_Stop() { STOP_SEQ(IEWrok); }
#else
    void f_Stop() { STOP_SEQ(IEWork); }
#endif
};
