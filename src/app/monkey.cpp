// The monkey: a random child and a child with purpose, the invariants, the soft-lock watch and
// the per-level coverage.
#include "app/monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <set>

#include "frame/fader.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/instrument.h"
#include "frame/particle.h"
#include "frame/prefs.h"
#include "frame/touch.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "services_bridge/desktop_standins.h"

using nlohmann::json;

namespace monkey {

// ---------------------------------------------------------------- soft-lock watch

std::vector<std::string> SoftLockWatch::Observe(const Observation& o) {
    std::vector<std::string> v;
    auto secs = [](float s) { return std::to_string(int(std::lround(s))) + " s"; };
    if (o.progressKnown && o.progress != last_) {
        last_ = o.progress;
        noProgress_ = 0;
        reportedProgress_ = false;
    }
    // Only time with touch on counts: a lock with touch off is the touch-off check's.
    if (o.touch && o.dialog.empty() && !o.fading) noProgress_ += o.dt;
    if (noProgress_ > kNoProgressSeconds && !reportedProgress_) {
        reportedProgress_ = true;
        v.push_back("no progress for " + secs(noProgress_) + " with touch on (soft lock): " + last_);
    }
    if (!o.dialog.empty()) {
        dialog_ += o.dt;
    } else {
        dialog_ = 0;
        reportedDialog_ = false;
    }
    if (dialog_ > (o.dialog == "gate" ? kGateSeconds : kDialogSeconds) && !reportedDialog_) {
        reportedDialog_ = true;
        v.push_back("dialog " + o.dialog + " showing for " + secs(dialog_) + " of taps (soft lock)");
    }
    if (o.fading) {
        fade_ += o.dt;
    } else {
        fade_ = 0;
        reportedFade_ = false;
    }
    if (fade_ > kFadeSeconds && !reportedFade_) {
        reportedFade_ = true;
        v.push_back("fade not ended after " + secs(fade_) + " (soft lock)");
    }
    return v;
}

bool ErrorOnPurpose(const std::string& line) {
    // The quit confirmation's "keep playing" answer, and the coin offer asking for its rewarded
    // advertisement: both logged at error level by design.
    return line == "pressed the button Continue" || line == "---------- Reward 200 ----------";
}

json CoverageJson(const Coverage& c) {
    json j = json::object();
    for (int i = 0; i < kLevelCount; ++i) {
        std::string n = LevelName(E_Level(i));
        auto it = c.levels.find(n);
        LevelCount k = it == c.levels.end() ? LevelCount{} : it->second;
        j[n] = {{"entered", k.entered}, {"finished", k.finished}, {"left", k.left}};
    }
    return j;
}

namespace {

// Levels whose task ends in a salute; the others are finished by the way on they offer.
bool SaluteLevel(const std::string& l) {
    return l != "Start" && l != "ChoiseCar" && l != "Tuning" && l != "Map";
}
bool WayOn(const std::string& from, const std::string& to) {
    if (from == "Start") return to == "ChoiseCar";
    if (from == "ChoiseCar") return to == "Tuning";
    if (from == "Tuning") return to == "Map";
    if (from == "Map") return to == "Road" || to == "Petrol" || to == "STO" || to == "Snack" || to == "Wash";
    return false;
}

bool isExit(const json& t) {
    const std::string c = t["component"], d = t["detail"];
    if (c == "C_BuyCoinButton" || c == "C_CoinShop") return true;
    return c == "C_Button" && (d == "backStart" || d == "backGarage" || d == "backRoad" || d == "site" ||
                               d == "coin" || d == "quit" || d == "sound");
}
bool isTouchable(const json& t) { return t["tag"] == "Input" || t["tag"] == "Player"; }
bool isButton(const json& t) {
    const std::string c = t["component"];
    return c.rfind("C_Button", 0) == 0 || c == "C_SnackIcon" || c == "C_KassaButton" || c == "C_KeyKapot" ||
           c == "C_CarKapot" || c == "C_WireClik" || c == "C_CharacterStart" || c == "C_CharacterRoad" ||
           c == "C_WheelChange" || c == "C_CleanOBJ" || c == "C_DogKassa" || c == "C_Petrol";
}
eng::Vec2 at(const json& t) { return {t["x"].get<float>(), t["y"].get<float>()}; }
bool contains(const json& t, eng::Vec2 p, float pad = 0) {
    return std::fabs(p.x - t["x"].get<float>()) <= t["w"].get<float>() / 2 + pad &&
           std::fabs(p.y - t["y"].get<float>()) <= t["h"].get<float>() / 2 + pad;
}

// How long before a no-progress report the child tries everything on screen.
constexpr float kTryLead = 10;

class Run_ {
public:
    Run_(Host& h, Kind k, unsigned long long seed, Coverage& c)
        : host_(h), kind_(k), g_(seed), seed_(seed), cov_(c) {}
    Result run(long long n, const std::function<bool()>& reached = {});
    bool keepOffExits_ = false;

private:
    float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(g_); }
    size_t pick(size_t n) { return n ? size_t(uni(0, 1) * float(n)) % n : 0; }
    bool chance(float p) { return uni(0, 1) < p; }
    eng::Scene& scene() { return host_.scene(); }
    C_GameMananger* gm() { return C_GameMananger::mc_this; }
    eng::Vec2 screenOf(eng::Vec2 w) { return scene().camera.WorldToScreen({w.x, w.y, 0}); }
    eng::Vec2 worldOf(eng::Vec2 s) {
        eng::Vec3 v = scene().camera.ScreenToWorld(s);
        return {v.x, v.y};
    }

    // Finger steps; each runs frames and checks everything after each.
    void down(eng::Vec2 w) {
        pos_ = screenOf(w);
        down_ = true;
        eng::TouchPhase p = eng::TouchPhase::Began;
        step(&p);
    }
    void move(eng::Vec2 w) {
        pos_ = screenOf(w);
        eng::TouchPhase p = eng::TouchPhase::Moved;
        step(&p);
    }
    void up() {
        down_ = false;
        eng::TouchPhase p = eng::TouchPhase::Ended;
        step(&p);
    }
    void hold(float seconds) {
        for (int i = 0, k = int(seconds / dt()); i < k && !stop(); ++i) step(nullptr);
    }
    void glide(eng::Vec2 from, eng::Vec2 to, float seconds) {
        int steps = std::max(2, int(seconds / dt()));
        for (int i = 1; i <= steps && !stop(); ++i) move(from + (to - from) * (float(i) / float(steps)));
    }
    float dt() const { return 1.0f / 60.0f; }
    // Whether a point lies on a way out (a back button, the shop, the site, the quit button).
    bool onExit(eng::Vec2 w) {
        for (eng::BoxCollider* b : scene().ActiveColliders()) {
            auto* owner = b->owner;
            if (!owner) continue;
            std::string c = owner->className(), d = owner->driverDetail();
            json t = {{"component", c}, {"detail", d}};
            if (!isExit(t)) continue;
            eng::SceneObject* o = b->object();
            eng::Vec3 sc = o->lossyScale();
            eng::Vec2 ctr = o->TransformPoint(b->center);
            if (std::fabs(w.x - ctr.x) <= b->size.x * std::fabs(sc.x) / 2 + 0.05f &&
                std::fabs(w.y - ctr.y) <= b->size.y * std::fabs(sc.y) / 2 + 0.05f)
                return true;
        }
        return false;
    }
    bool stop() const { return !violations_.empty(); }
    void step(const eng::TouchPhase* p);
    void after();

    // Gestures.
    // `sparingExits`: a child with purpose mostly keeps off the ways out (back, shop, site).
    void randomGesture(bool sparingExits = false);
    void purposeGesture();
    // Before a no-progress report: tries each thing on screen that may take a touch (the ways out
    // left aside) until one takes it.
    void tryEverything();
    void note(const char* what, eng::Vec2 a, eng::Vec2 b = {}) {
        if (trace_) std::fprintf(stderr, "[monkey]    %s %.2f %.2f -> %.2f %.2f\n", what, a.x, a.y, b.x, b.y);
    }
    void tapAt(eng::Vec2 w) {
        note("tap", w);
        down(w);
        step(nullptr);
        up();
    }
    void dragBetween(eng::Vec2 a, eng::Vec2 b, float seconds) {
        note("drag", a, b);
        down(a);
        glide(a, b, seconds);
        hold(0.1f);
        up();
    }
    // Holds the tool under the finger over each goal in turn (its working point on the goal).
    void workTool(eng::Vec2 grip, const std::vector<eng::Vec2>& goals, float each);
    void pause() { hold(uni(0.05f, 0.6f)); }

    // Level helpers.
    bool road(const json& s);
    bool map(const json& s);
    bool followHint(const json& s);
    void generic(const json& s);
    // Takes a thing and brings it to something that may take it (or where a thing was).
    void dragToGoal(const json& m, const std::vector<eng::Vec2>& places);

    Host& host_;
    Kind kind_;
    std::mt19937_64 g_;
    unsigned long long seed_;
    Coverage& cov_;
    bool down_ = false;
    eng::Vec2 pos_{};
    long long gestures_ = 0;
    json violations_ = json::array();
    std::set<std::string> seenKinds_;
    std::set<std::string> visited_;
    SoftLockWatch watch_;
    std::vector<std::string>& shown_ = cov_.shown;
    std::string& used_ = cov_.used;
    long long& salutes_ = cov_.salutes;
    long long frames_ = 0;
    std::vector<std::string> errors_;  // lines logged since the last check (from any thread)
    std::mutex errorsMu_;
    C_Touch* lastHeld_ = nullptr;
    long long touchesTaken_ = 0;
    // Purpose: the current road trip hits its first obstacle (a breakdown) or steers clear.
    bool hitMode_ = false;
    bool tripHit_ = false;
    std::map<std::string, eng::Vec2> gone_;  // where targets were seen last (places to put things back)
    std::map<std::string, eng::Vec2> lastSeen_;
    std::string placesOf_;  // the level the places above belong to
    long long sinceFinish_ = 0;
    bool tried_ = false;                                       // tryEverything ran in this stall
    int triedTargets_ = 0;                                     // and this many targets took no touch
    bool trace_ = std::getenv("CCT_MONKEY_TRACE") != nullptr;  // one line per purposeful gesture
};

void Run_::step(const eng::TouchPhase* p) {
    host_.touchFrame(p, pos_, down_);
    after();
}

void Run_::after() {
    ++frames_;
    std::string lvl = host_.levelName();
    if (!lvl.empty()) visited_.insert(lvl);
    std::vector<std::string> v;
    {
        std::lock_guard lock(errorsMu_);
        for (auto& e : errors_) v.push_back("error logged: " + e);
        errors_.clear();
    }

    if (gm()) {
        if (gm()->usedLevelIndex() < 0) v.push_back("no level in use");
        int coins = C_Prefs::f_GetCoin();
        if (coins < 0 || coins > 99999)
            v.push_back("coin balance " + std::to_string(coins) + " out of 0..99999");
        for (int i = 0; i < 4; ++i) {
            float n = C_Prefs::f_GetTimeProgress(E_Problem(i));
            if (!(n >= 0 && n <= 1))
                v.push_back(std::string("need ") + ProblemName(E_Problem(i)) + " = " + std::to_string(n) +
                            " out of 0..1");
        }
    }
    std::string dialog = eng::App().gateShowing() ? "gate" : standins::CurrentDialog();
    if (C_TouchController::mc_this) {
        // A dialog of the services or the grown-up gate holds touch off legitimately: its time
        // counts towards the dialog check instead.
        if (!dialog.empty()) C_TouchController::mc_this->gateOffTime = 0;
        float off = C_TouchController::mc_this->gateOffTime;
        if (off > 30) v.push_back("touch gate off for " + std::to_string(int(off)) + " s (soft lock)");
    }

    // Coverage: levels shown and hidden, wins (a salute), and the way on of the other levels.
    if (gm()) {
        std::vector<std::string> shown;
        for (int i = 0; i < kLevelCount; ++i)
            if (gm()->a_level[size_t(i)] && gm()->a_level[size_t(i)]->object()->activeInHierarchy())
                shown.push_back(LevelName(E_Level(i)));
        for (auto& l : shown)
            if (std::find(shown_.begin(), shown_.end(), l) == shown_.end()) {
                ++cov_.levels[l].entered;
                if (l == "Road" && used_ != "WheelChange" && used_ != "STOKapot") {
                    hitMode_ = chance(0.5f);
                    tripHit_ = false;
                }
            }
        for (auto& l : shown_)
            if (std::find(shown.begin(), shown.end(), l) == shown.end()) ++cov_.levels[l].left;
        shown_ = shown;
        if (lvl != used_) {
            if (WayOn(used_, lvl)) ++cov_.levels[used_].finished, sinceFinish_ = 0;
            if (used_ == "WheelChange" || used_ == "STOKapot") tripHit_ = true;
            used_ = lvl;
        }
        long long s = C_Particle::mc_this ? C_Particle::mc_this->saluteCount : 0;
        if (salutes_ >= 0 && s > salutes_) {
            std::string who =
                std::find(shown.begin(), shown.end(), "WheelLatka") != shown.end() ? "WheelLatka" : lvl;
            if (SaluteLevel(who)) ++cov_.levels[who].finished, sinceFinish_ = 0;
        }
        salutes_ = s;
    }

    Observation o;
    o.dt = dt();
    o.touch = C_TouchController::mc_this && C_TouchController::mc_this->m_clik;
    o.fading = C_Fader::mc_this && C_Fader::mc_this->fading();
    o.dialog = dialog;
    // The task's own state: the level, what shows, what can be touched and its details, the
    // balance and the needs. Sampled every sixth frame (it walks every target).
    o.progressKnown = frames_ % 6 == 0;
    // A touch the game takes counts as progress too: a lock is where nothing moves on and
    // nothing takes the finger.
    C_Touch* held = C_TouchController::mc_this ? C_TouchController::mc_this->c_touch : nullptr;
    if (held && held != lastHeld_) ++touchesTaken_;
    lastHeld_ = held;
    if (o.progressKnown) {
        std::string p = "level " + (lvl.empty() ? std::string("none") : lvl);
        for (auto& l : shown_) p += " " + l;
        std::vector<std::string> ts;
        for (eng::BoxCollider* b : scene().ActiveColliders()) {
            eng::Component* owner = b->owner;
            ts.push_back(b->object()->name + (owner ? std::string(":") + owner->driverDetail() : ""));
        }
        std::sort(ts.begin(), ts.end());
        p += "; targets";
        for (auto& t : ts) p += " " + t;
        if (gm()) {
            p += "; coins " + std::to_string(C_Prefs::f_GetCoin());
            for (int i = 0; i < 4; ++i) p += " " + std::to_string(C_Prefs::f_GetTimeProgress(E_Problem(i)));
        }
        p += "; touches taken " + std::to_string(touchesTaken_);
        o.progress = p;
    }
    if (watch_.NoProgressSeconds() == 0) tried_ = false;
    for (auto& m : watch_.Observe(o)) {
        // What it saw: the task state, shortened.
        std::string said = m.size() > 400 ? m.substr(0, 400) + "..." : m;
        if (tried_ && m.rfind("no progress", 0) == 0)
            said +=
                " (tried: none of the " + std::to_string(triedTargets_) + " things on screen took a touch)";
        v.push_back(said);
    }

    for (auto& m : v) {
        std::string kind = m.substr(0, m.find_first_of("0123456789:"));
        if (seenKinds_.insert(kind).second && violations_.size() < 50)
            violations_.push_back({{"frame", scene().frame()},
                                   {"level", lvl},
                                   {"what", m},
                                   {"seed", seed_},
                                   {"gesture", gestures_ + 1},
                                   {"kind", kind_ == Kind::purpose ? "purpose" : "random"}});
    }
    if (eng::App().quitRequested) {  // the child confirmed quitting: start playing again
        eng::App().quitRequested = false;
        eng::App().quitCode = 0;
    }
}

void Run_::workTool(eng::Vec2 grip, const std::vector<eng::Vec2>& goals, float each) {
    note("tool", grip, goals.empty() ? eng::Vec2{} : goals[0]);
    down(grip);
    move(grip);
    auto* tool = C_TouchController::mc_this ? dynamic_cast<A_Instrument*>(C_TouchController::mc_this->c_touch)
                                            : nullptr;
    eng::Vec2 finger = grip;
    for (eng::Vec2 goal : goals) {
        if (stop() || !down_) break;
        eng::Vec2 want = goal;
        if (tool && tool->mt_ray) {
            for (int k = 0; k < 3; ++k) {
                eng::Vec3 r = tool->mt_ray->position();
                want = {goal.x - (r.x - finger.x), goal.y - (r.y - finger.y)};
                glide(finger, want, 0.25f);
                finger = want;
                eng::Vec3 r2 = tool->mt_ray->position();
                if (std::hypot(r2.x - goal.x, r2.y - goal.y) < 0.02f) break;
            }
        } else {
            glide(finger, want, 0.3f);
            finger = want;
        }
        // Small circles over the fault, as a child scrubs.
        for (float t = 0; t < each && !stop(); t += 0.25f) {
            move(finger + eng::Vec2{uni(-0.03f, 0.03f), uni(-0.03f, 0.03f)});
            hold(0.25f);
        }
    }
    up();
}

void Run_::randomGesture(bool sparingExits) {
    if (trace_) std::fprintf(stderr, "[monkey]    random\n");
    // Children go for what looks touchable: about a third of the gestures start (and of the
    // drags end) on or near something that takes touches, the rest anywhere on the screen.
    auto point = [&] {
        const eng::Camera& cam = scene().camera;
        return worldOf({uni(0, float(cam.width)), uni(0, float(cam.height))});
    };
    auto aimed = [&] {
        std::vector<eng::BoxCollider*> boxes;
        for (eng::BoxCollider* b : scene().ActiveColliders())
            if (!b->isTrigger && b->object()->tag != "Untagged") boxes.push_back(b);
        if (boxes.empty() || uni(0, 1) < 0.65f) return point();
        eng::BoxCollider* b = boxes[pick(boxes.size())];
        eng::SceneObject* o = b->object();
        eng::Vec3 sc = o->lossyScale();
        eng::Vec2 c = o->TransformPoint(b->center);
        return eng::Vec2{c.x + uni(-0.6f, 0.6f) * b->size.x * std::fabs(sc.x),
                         c.y + uni(-0.6f, 0.6f) * b->size.y * std::fabs(sc.y)};
    };
    float r = uni(0, 1);
    eng::Vec2 start = aimed();
    if (sparingExits || keepOffExits_)
        for (int k = 0; k < 20 && onExit(start); ++k) start = aimed();
    down(start);
    if (r < 0.5f) {         // tap
    } else if (r < 0.6f) {  // double tap: small children tap twice on what they like
        up();
        hold(uni(0.1f, 2.5f));
        down(start);
    } else if (r < 0.9f) {  // drag
        glide(start, aimed(), uni(0.2f, 1.5f));
    } else {  // long press
        hold(uni(0.5f, 2.0f));
    }
    up();
    hold(uni(0.05f, 1.0f));
}

bool Run_::followHint(const json& s) {
    const std::string kind = s["hint"];
    const json& pts = s["hint_points"];
    if (kind == "none" || pts.empty()) return false;
    const json& ts = s["targets"];
    auto touchableAt = [&](eng::Vec2 p) -> const json* {
        const json* best = nullptr;
        float bestD = 0.45f;
        for (auto& t : ts) {
            if (!isTouchable(t) || isExit(t)) continue;
            float d = contains(t, p) ? 0 : std::hypot(p.x - t["x"].get<float>(), p.y - t["y"].get<float>());
            if (d < bestD || (d == 0 && best && t["z"].get<float>() < (*best)["z"].get<float>())) {
                best = &t;
                bestD = d;
            }
        }
        return best;
    };
    eng::Vec2 a{pts[0][0].get<float>(), pts[0][1].get<float>()};
    if (kind == "tap") {
        tapAt(a);
        return true;
    }
    if (kind == "drag" && pts.size() >= 2) {
        eng::Vec2 b{pts[1][0].get<float>(), pts[1][1].get<float>()};
        const json* t = touchableAt(a);
        if (std::hypot(b.x - a.x, b.y - a.y) < 0.5f) {
            // A short stroke (a pump handle, a lever): worked a few times back and forth.
            note("stroke", a, b);
            // The hint shows one way from the lever's rest; the stroke goes past it both ways.
            eng::Vec2 lo = a - (b - a) * 0.8f;
            down(a);
            glide(a, b, 0.2f);
            for (int k = 0; k < 4 && !stop(); ++k) {
                hold(0.4f);
                glide(b, lo, 0.3f);
                hold(0.4f);
                glide(lo, b, 0.3f);
            }
            up();
        } else if (t && t->contains("work")) {
            workTool(at(*t), {b}, 2.4f);
        } else {
            // Something to bring somewhere: take it where the finger starts.
            eng::Vec2 from = t && !contains(*t, a, 0.05f) ? at(*t) : a;
            dragBetween(from, b + (from - a), uni(0.4f, 0.8f));
        }
        return true;
    }
    // Arrows point at goals or at what to take: take something there, or bring something there.
    eng::Vec2 p{pts[pick(pts.size())][0].get<float>(), pts[pick(pts.size())][1].get<float>()};
    p = {pts[pick(pts.size())][0].get<float>(), pts[pick(pts.size())][1].get<float>()};
    const json* under = touchableAt(p);
    std::vector<const json*> goals, movers;
    for (auto& t : ts) {
        if (t["tag"] == "TrashBag" || t["tag"] == "Problem") goals.push_back(&t);
        if (isTouchable(t) && !isExit(t) && !isButton(t) && (!under || &t != under)) movers.push_back(&t);
    }
    float r = uni(0, 1);
    if (under && r < 0.3f) {
        tapAt(at(*under));
    } else if (under && !isButton(*under) && !goals.empty() && r < 0.65f) {
        dragBetween(at(*under), at(*goals[pick(goals.size())]), uni(0.3f, 0.6f));
    } else if (!movers.empty()) {
        const json* m = movers[pick(movers.size())];
        if (m->contains("work"))
            workTool(at(*m), {p}, 2.4f);
        else
            dragBetween(at(*m), p, uni(0.3f, 0.6f));
    } else {
        tapAt(p);
    }
    return true;
}

void Run_::dragToGoal(const json& m, const std::vector<eng::Vec2>& places) {
    const std::string name = m["name"];
    const std::string suffix = name.substr(name.find('_') + 1);
    eng::Vec2 from = at(m);
    note("take", from);
    std::set<std::string> before;
    for (eng::BoxCollider* b : scene().ActiveColliders()) before.insert(b->object()->name);
    down(from);
    hold(0.1f);
    // What takes it may show only now that it is held (a filler opening for the nozzle, a bin
    // popping in): what opened up is where it goes.
    json s = host_.state();
    std::vector<std::pair<std::string, eng::Vec2>> to, same, opened;
    for (auto& t : s["targets"]) {
        const std::string n = t["name"], c = t["component"];
        if (n == name || isExit(t)) continue;
        bool goal = t["tag"] == "TrashBag" || t["tag"] == "Problem" || c.find("Target") != std::string::npos;
        if (!goal) continue;
        if (!before.count(n)) opened.push_back({n, at(t)});
        to.push_back({n, at(t)});
        // The same colour or kind as what is held (a blue wire to the blue outlet).
        if (n.find('_') != std::string::npos && n.substr(n.find('_') + 1) == suffix)
            same.push_back({n, at(t)});
    }
    for (auto& p : places) to.push_back({"", p});
    std::pair<std::string, eng::Vec2> dest = {"", {uni(-1.2f, 1.2f), uni(-0.8f, 0.8f)}};
    if (!opened.empty() && chance(0.8f))
        dest = opened[pick(opened.size())];
    else if (!same.empty() && chance(0.7f))
        dest = same[pick(same.size())];
    else if (!to.empty())
        dest = to[pick(to.size())];
    eng::Vec2 finger = from;
    glide(finger, dest.second, uni(0.3f, 0.7f));
    finger = dest.second;
    // A goal may still be sliding in: follow it.
    for (int k = 0; k < 3 && !dest.first.empty() && !stop(); ++k) {
        eng::Vec2 now = finger;
        for (eng::BoxCollider* b : scene().ActiveColliders())
            if (b->object()->name == dest.first) now = b->object()->TransformPoint(b->center);
        if (std::hypot(now.x - finger.x, now.y - finger.y) < 0.03f) break;
        glide(finger, now, 0.15f);
        finger = now;
    }
    hold(0.1f);
    up();
}

bool Run_::map(const json& s) {
    const json& ts = s["targets"];
    // A need that is due: its button.
    for (auto& [need, v] : s["needs"].items())
        if (v.get<float>() >= 1)
            for (auto& t : ts)
                if (t["component"] == "C_ButtonMiniGame" && t["detail"] == need) {
                    tapAt(at(t));
                    return true;
                }
    if (chance(0.1f)) return false;
    // Otherwise a trip: a destination on screen, tapped twice.
    float left = s["screen"]["left"], right = s["screen"]["right"];
    std::vector<const json*> go;
    for (auto& t : ts)
        if (t["component"] == "C_ButtonMapTaxi" && t["x"].get<float>() > left + 0.2f &&
            t["x"].get<float>() < right - 0.2f && std::fabs(t["y"].get<float>()) < 0.85f)
            go.push_back(&t);
    if (go.empty()) return false;
    eng::Vec2 p = at(*go[pick(go.size())]);
    tapAt(p);
    hold(uni(0.6f, 1.2f));
    tapAt(p);
    return true;
}

bool Run_::road(const json& s) {
    const json& ts = s["targets"];
    // Passengers first: they walk to the car when tapped.
    for (auto& t : ts)
        if (t["component"] == "C_CharacterRoad") {
            tapAt(at(t));
            return true;
        }
    const json* det = nullptr;
    for (auto& t : ts)
        if (t["component"] == "C_CarDetect") det = &t;
    if (!det) return false;
    // Steer: read the nearest obstacle ahead and take the free lane (or, on a trip meant to
    // break down, the lane it stands in).
    float cx = (*det)["x"], cw = (*det)["w"];
    // The detector rides about 0.23 below the lane's obstacles: halfway between the two lanes
    // it is the one or the other.
    float upper = 0.03f, lower = -0.35f;
    for (auto& t : ts)
        if (t["component"] == "C_Barriers") (t["detail"] == "0" ? upper : lower) = t["y"].get<float>();
    int lane = (*det)["y"].get<float>() > (upper + lower) / 2 - 0.23f ? 0 : 1;
    const json* ahead = nullptr;
    for (auto& t : ts)
        if (t["component"] == "C_Barriers" && t["x"].get<float>() + 0.3f > cx - cw / 2 &&
            (!ahead || t["x"].get<float>() < (*ahead)["x"].get<float>()))
            ahead = &t;
    if (!ahead) return false;
    const std::string d = (*ahead)["detail"];
    if (d.empty()) return false;
    int obstacle = d == "0" ? 0 : 1;
    int want = hitMode_ && !tripHit_ ? obstacle : 1 - obstacle;
    if (want != lane && (*ahead)["x"].get<float>() - cx < 1.6f) {
        tapAt({0, want == 0 ? 0.6f : -0.85f});
        hold(0.4f);  // the car takes a moment to change lanes
        return true;
    }
    return false;
}

void Run_::generic(const json& s) {
    const json& ts = s["targets"];
    std::vector<const json*> buttons, movers, tools, goals, exits;
    for (auto& t : ts) {
        if (isExit(t)) {
            exits.push_back(&t);
            continue;
        }
        if (t["tag"] == "TrashBag" || t["tag"] == "Problem") goals.push_back(&t);
        if (!isTouchable(t)) continue;
        if (t["w"].get<float>() * t["h"].get<float>() > 3) continue;  // a whole panel: no thing to take
        if (t.contains("work"))
            tools.push_back(&t);
        else if (isButton(t))
            buttons.push_back(&t);
        else
            movers.push_back(&t);
    }
    // Where taken-away things were: a new one goes there.
    std::vector<eng::Vec2> places;
    for (auto& [n, p] : gone_) places.push_back(p);
    // Now and then a way out: a child leaves a level half done, too.
    if (!exits.empty() && !keepOffExits_ && chance(sinceFinish_ > 500 ? 0.05f : 0.004f)) {
        tapAt(at(*exits[pick(exits.size())]));
        return;
    }
    float r = uni(0, 1);
    if (!tools.empty() && (r < 0.35f || (movers.empty() && buttons.empty()))) {
        std::vector<eng::Vec2> work;
        std::vector<const json*> gs = goals;
        std::shuffle(gs.begin(), gs.end(), g_);
        for (size_t i = 0; i < gs.size() && i < 4; ++i) work.push_back(at(*gs[i]));
        if (!work.empty()) {
            workTool(at(*tools[pick(tools.size())]), work, 2.4f);
            return;
        }
        // Nothing marked to work on (foam, drops): sweep the tool over the car in a row.
        float y = uni(-0.6f, 0.3f);
        for (float x = -0.9f; x <= 0.91f; x += 0.3f) work.push_back({x, y});
        if (chance(0.5f)) std::reverse(work.begin(), work.end());
        workTool(at(*tools[pick(tools.size())]), work, 0.3f);
        return;
    }
    if (!movers.empty() && (r < 0.7f || buttons.empty())) {
        dragToGoal(*movers[pick(movers.size())], places);
        return;
    }
    if (!buttons.empty()) {
        tapAt(at(*buttons[pick(buttons.size())]));
        return;
    }
    randomGesture();
}

// Drops the targets that something nearer the viewer covers at their centre (a frame over the
// level holds a blocker in front of everything behind it): a child touches what is on top.
void uncovered(json& s) {
    json& ts = s["targets"];
    json keep = json::array();
    for (auto& t : ts) {
        eng::Vec2 c = at(t);
        bool covered = false;
        for (auto& u : ts)
            if (&u != &t && u["z"].get<float>() < t["z"].get<float>() - 1e-4f && contains(u, c) &&
                u["tag"] != "Problem" && u["tag"] != "TrashBag" && u["tag"] != "CoinRoad")
                covered = true;
        if (!covered) keep.push_back(t);
    }
    ts = keep;
}

void Run_::purposeGesture() {
    json s = host_.state();
    uncovered(s);
    if (trace_) {
        std::string ts;
        for (auto& t : s["targets"])
            if (t["tag"] != "CoinRoad" && t["component"] != "C_Barriers")
                ts += " " + t["name"].get<std::string>() + ":" + t["detail"].get<std::string>();
        std::fprintf(stderr, "[monkey] #%lld %s touch %d hint %s %s |%s\n", gestures_ + 1,
                     s["level"].is_null() ? "-" : s["level"].get<std::string>().c_str(),
                     int(s["touch"].get<bool>()), s["hint"].get<std::string>().c_str(),
                     s["hint_points"].dump().c_str(), ts.c_str());
    }
    // Remember where things were, and which went away since.
    std::map<std::string, eng::Vec2> now;
    for (auto& t : s["targets"])
        if (isTouchable(t) && !isButton(t)) now[t["name"].get<std::string>()] = at(t);
    for (auto& [n, p] : lastSeen_)
        if (!now.count(n)) gone_[n] = p;
    for (auto& [n, p] : now) gone_.erase(n);
    lastSeen_ = now;
    std::string lvl = s["level"].is_null() ? "" : s["level"].get<std::string>();
    if (lvl != placesOf_) gone_.clear(), placesOf_ = lvl;

    // A dialog over the game: taps find its buttons (the overlay reads them itself).
    if (!s["dialog"].is_null() || chance(sinceFinish_ > 600 ? 0.2f : 0.1f)) {
        randomGesture(true);
        return;
    }
    // Touch is off: the game is showing something; watch it.
    if (!s["touch"].get<bool>() && lvl != "Road" && chance(0.9f)) {
        hold(0.3f);
        --gestures_;  // looking is no gesture
        return;
    }
    if (lvl == "Road" && road(s)) {
        return;
    }
    if (lvl == "Road") {
        // Nothing to steer yet: look a moment, then perhaps tap the road (the dark overlay waits
        // for one).
        hold(0.1f);
        if (chance(0.08f))
            tapAt({uni(-1, 1), 0.6f});
        else
            --gestures_;  // looking is no gesture
        return;
    }
    if (lvl == "Map" && map(s)) return;
    if (chance(0.95f) && followHint(s)) {
        pause();
        return;
    }
    // No hint: a child with purpose often waits a moment for the game to show what to do.
    if (s["hint"] == "none" && chance(0.4f)) {
        for (int i = 0; i < int(4.0f / dt()) && !stop(); ++i) {
            step(nullptr);
            if (C_Help::mc_this && !C_Help::mc_this->hintPoints().empty()) break;
        }
        --gestures_;  // looking is no gesture
        return;
    }
    generic(s);
    pause();
}

void Run_::tryEverything() {
    // A minute with nothing moving on may be a child who touched nothing that works (random taps
    // miss a small tool for a long while): first every thing that may take a touch gets one, and
    // only when none takes it is the stall a lock. A touch the game takes counts as progress.
    tried_ = true;
    triedTargets_ = 0;
    json s = host_.state();
    uncovered(s);
    if (trace_)
        std::fprintf(stderr, "[monkey]    trying everything after %.0f s\n", watch_.NoProgressSeconds());
    for (auto& t : s["targets"]) {
        if (stop()) return;
        if (!isTouchable(t) || isExit(t)) continue;
        ++triedTargets_;
        down(at(t));
        bool taken = C_TouchController::mc_this && C_TouchController::mc_this->c_touch;
        hold(0.2f);
        up();
        hold(0.5f);
        if (taken) return;
    }
}

Result Run_::run(long long n, const std::function<bool()>& reached) {
    eng::SetLogHook([this](const char* level, const std::string& line) {
        if (std::string(level) != "error" || ErrorOnPurpose(line)) return;
        std::lock_guard lock(errorsMu_);
        errors_.push_back(line);
    });
    for (; gestures_ < n && !stop(); ++gestures_) {
        if (reached && reached()) break;
        ++sinceFinish_;
        if (!tried_ && watch_.NoProgressSeconds() > SoftLockWatch::kNoProgressSeconds - kTryLead) {
            tryEverything();
            continue;
        }
        if (kind_ == Kind::random)
            randomGesture();
        else
            purposeGesture();
    }
    if (down_) up();
    eng::SetLogHook(nullptr);
    Result r;
    r.gestures = gestures_;
    r.violations = violations_;
    r.visited.assign(visited_.begin(), visited_.end());
    return r;
}

}  // namespace

Result Run(Host& host, Kind kind, long long n, unsigned long long seed, Coverage& coverage) {
    Run_ r(host, kind, seed, coverage);
    return r.run(n);
}

Result PlayUntil(Host& host, long long n, unsigned long long seed, const std::function<bool()>& reached) {
    Coverage c;
    Run_ r(host, Kind::purpose, seed, c);
    r.keepOffExits_ = true;
    return r.run(n, reached);
}

}  // namespace monkey
