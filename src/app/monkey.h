// The monkey: gestures of a small child against the running game, with the game's invariants and
// soft-lock detectors checked after every frame. Two kinds of child: one who taps and drags at
// random (a third of it aimed at what takes touches), and one with purpose, who mixes random
// gestures with sensible moves read from the driver's state (follows the hint finger, presses
// what is offered, works a tool over the faults, pays, steers on the road).
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace monkey {

// What a frame shows the soft-lock watch.
struct Observation {
    float dt = 0;               // frame time of the frame just run
    bool touch = false;         // the touch gate
    bool fading = false;        // the fader covers or uncovers
    std::string dialog;         // "" or what a dialog shows
    std::string progress;       // anything that changes when the game moves on (level, task state)
    bool progressKnown = true;  // false on frames where `progress` was not sampled
};

// Soft locks that hold touch on (or off) without the game moving on.
class SoftLockWatch {
public:
    static constexpr float kNoProgressSeconds = 60;  // touch on, no level switch, no task change
    static constexpr float kDialogSeconds = 60;      // a dialog showing while the child taps
    // The grown-up gate is made to be hard for a child: only its close button or three wrong sums
    // let a random child out, which takes it a minute or two of taps.
    static constexpr float kGateSeconds = 180;
    static constexpr float kFadeSeconds = 10;  // a fade that does not end (one takes 0.7 s)

    // The frame's new violations (each kind is reported once until it clears).
    std::vector<std::string> Observe(const Observation& o);
    // How long touch has been on with no progress (for the child's last try before a report).
    float NoProgressSeconds() const { return noProgress_; }

private:
    std::string last_;
    float noProgress_ = 0, dialog_ = 0, fade_ = 0;
    bool reportedProgress_ = false, reportedDialog_ = false, reportedFade_ = false;
};

// Error lines the game logs on purpose (a dialog answer, the coin offer): not a fault.
bool ErrorOnPurpose(const std::string& line);

// Per level: how often it was entered, finished (its task done: a win, or the way on it offers)
// and left.
struct LevelCount {
    long long entered = 0, finished = 0, left = 0;
};
struct Coverage {
    std::map<std::string, LevelCount> levels;
    // What the last frame seen showed, so that a run picks up where the one before stopped.
    std::vector<std::string> shown;
    std::string used;
    long long salutes = -1;
    bool empty() const { return levels.empty(); }
};
nlohmann::json CoverageJson(const Coverage& c);

// What the monkey needs of the driver.
class Host {
public:
    virtual ~Host() = default;
    virtual eng::Scene& scene() = 0;
    // One frame with finger 0 in the given phase at `screen` (no phase: held if down, else none).
    virtual void touchFrame(const eng::TouchPhase* phase, eng::Vec2 screen, bool down) = 0;
    virtual nlohmann::json state() = 0;
    virtual std::string levelName() = 0;
};

enum class Kind { random, purpose };

struct Result {
    long long gestures = 0;
    nlohmann::json violations = nlohmann::json::array();
    std::vector<std::string> visited;
};

// Runs `n` gestures from `seed`; stops at the first violation (so the state shows where it
// broke). `coverage` accumulates over runs.
Result Run(Host& host, Kind kind, long long n, unsigned long long seed, Coverage& coverage);
// The child with purpose playing until `reached` holds (checked between gestures), at most `n`
// gestures, never taking a way out: how the driver sets up a level that only play reaches.
Result PlayUntil(Host& host, long long n, unsigned long long seed, const std::function<bool()>& reached);

}  // namespace monkey
