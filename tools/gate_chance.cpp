// How often random taps get through the grown-up gate: opens the gate in the real game (headless)
// again and again, lets the driver's monkey play on it until it closes, and counts the openings
// that let the address out. Prints one JSON line.
//
// Usage: gate_chance [--openings N] [--seed S] [--dt SECONDS]
// The monkey aims about a third of its gestures at something that takes touches; while the gate
// shows, that is its keys (and the held-off game beneath).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "app/driver.h"
#include "app/runtime.h"
#include "platform/app_services.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/tarvix.h"

namespace {

// Runs one driver command; true when it answered ok.
bool Drive(Runtime& rt, const std::string& command) {
    std::istringstream in(command + "\n");
    std::ostringstream out;
    RunDrive(rt, in, out);
    return out.str().rfind("{\"ok\":true", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    long long openings = 100000;
    unsigned long long seed = 1;
    float dt = 0.1f;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--openings"))
            openings = std::atoll(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (!std::strcmp(argv[i], "--dt"))
            dt = float(std::atof(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: gate_chance [--openings N] [--seed S] [--dt SECONDS]\n");
            return 2;
        }
    }
    RunOptions o;
    o.headless = true;
    o.width = 480;
    o.height = 270;
    o.dt = dt;
    o.seed = seed;
    o.seeded = true;
    Runtime rt;
    if (!rt.Boot(o)) return 1;
    if (!Drive(rt, "until level Start 30")) {
        std::fprintf(stderr, "[error] the game did not reach its start screen\n");
        return 1;
    }
    long long passes = 0, gestures = 0, opened = 0;
    unsigned long long gestureSeed = seed * 1000003ull;
    for (; opened < openings; ++opened) {
        // Whatever else the monkey opened beneath closes first, so the gate is what shows.
        for (int i = 0; i < 10 && !standins::CurrentDialog().empty() && standins::CurrentDialog() != "gate";
             ++i) {
            standins::Back();
            Drive(rt, "frames 3");
        }
        const size_t before = eng::App().openedURLs.size();
        TarvixExtra::ShowSite();
        Drive(rt, "frames 1");
        if (standins::CurrentDialog() != "gate") {
            std::fprintf(stderr, "[error] the gate did not open (the dialog is '%s')\n",
                         standins::CurrentDialog().c_str());
            return 1;
        }
        while (eng::App().gateShowing()) {
            Drive(rt, "monkey 1 " + std::to_string(gestureSeed++));
            ++gestures;
        }
        passes += eng::App().openedURLs.size() > before;
    }
    std::printf(
        "{\"openings\":%lld,\"passes\":%lld,\"chance\":%.6g,\"gestures\":%lld,\"seed\":%llu,\"dt\":%g}\n",
        opened, passes, opened ? double(passes) / double(opened) : 0.0, gestures, seed, double(dt));
    return 0;
}
