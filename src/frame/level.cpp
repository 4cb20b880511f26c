// Level names and the level base.
#include "frame/level.h"

#include "frame/calls.h"

namespace {
// Translates level ids to names and back through one table, whose order must follow E_Level
// (Petrol is 5 and reads slot 5), and brings up levels without content.
const char* kNames[kLevelCount] = {"Start",  "ChoiseCar", "Tuning",      "Map",        "Road",
                                   "Petrol", "STO",       "STODno",      "STOKapot",   "Wash",
                                   "Clean",  "Snack",     "WheelChange", "WheelLatka", "Kassa"};
}

const char* LevelName(E_Level e) {
    int i = int(e);
    return (i >= 0 && i < kLevelCount) ? kNames[i] : "?";
}

int LevelFromName(const std::string& name) {
    for (int i = 0; i < kLevelCount; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

void A_Level::f_Init() { object()->SetActive(false); }

A_Level* C_EmptyLevel::f_Activ() {
    // Shown before the sequence starts, since IEActiv has to run on this object to open touch
    // again one frame later.
    object()->SetActive(true);
    touch::Gate(false);
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_EmptyLevel::IEActiv() {
    co_await eng::NextFrame{};
    touch::Gate(true);
}

eng::Seq C_EmptyLevel::IEDiactiv() { co_return; }
