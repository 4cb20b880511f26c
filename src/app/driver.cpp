// The automation driver: commands, the state object, touches in world coordinates, the monkey.
#include "app/driver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "app/monkey.h"
#include "car/car_controller.h"
#include "frame/fader.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/instrument.h"
#include "frame/prefs.h"
#include "frame/sound.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/garage_road/road/road.h"
#include "platform/app_services.h"
#include "platform/settings.h"
#include "services_bridge/desktop_standins.h"

using nlohmann::json;

namespace {

enum class Outcome { Ok, Failed, Malformed, Quit };

struct Result {
    Outcome outcome = Outcome::Ok;
    std::string error;
    json extra = json::object();
};

Result ok() { return {}; }
Result fail(std::string m) { return {Outcome::Failed, std::move(m), json::object()}; }
Result malformed(std::string m) { return {Outcome::Malformed, std::move(m), json::object()}; }

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}
// A whole number; one beyond what a long long holds is malformed, not the nearest one.
bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' && errno != ERANGE;
}

// A count of frames from a count worked out in seconds. NOTE: saturates instead of overflowing,
// so "wait 1e30" really waits and "until level X 1e30" really looks, rather than ending at once.
long long frameCount(double n) {
    constexpr double kMost = 1e15;  // about 500 000 years of frames at 60 a second
    if (!(n > 0)) return 0;
    return n >= kMost ? (long long)kMost : (long long)n;
}

// One JSON line. NOTE: text from the command line (a command, a file name) may hold bytes that are
// not UTF-8; they are written as U+FFFD instead of stopping the program.
std::string jsonLine(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

const char* kEngineClasses[] = {"SpriteRenderer",  "BoxCollider", "TextLabel", "LineRenderer", "Animator",
                                "ParticleEmitter", "AudioSource", "AspectFit", "ScreenBars",   "Component"};
bool isEngineClass(const char* n) {
    for (const char* e : kEngineClasses)
        if (std::string(e) == n) return true;
    return false;
}

class Driver : public monkey::Host {
public:
    explicit Driver(Runtime& rt) : rt_(rt) {}

    Result Run(const std::vector<std::string>& w);
    json State();
    // Beside frames the host runs itself (the page's frame clock): `goto` of a level reached by
    // play only plays up to the switch into it, and the host's own frames play the switch.
    bool besideHostFrames = false;

private:
    C_GameMananger* gm() { return rt_.game(); }
    // One frame with the finger's current touch (if any).
    void frame(eng::TouchPhase* phase = nullptr);
    void frames(long long n) {
        for (long long i = 0; i < n && !eng::App().quitRequested; ++i) frame();
    }
    eng::Vec2 toScreen(float x, float y) { return scene().camera.WorldToScreen({x, y, 0}); }
    Result monkey(long long n, unsigned long long seed, monkey::Kind kind);
    // The repair levels of a breakdown open only from the road: a trip is started, its
    // passengers get in, the drive starts and the car breaks down into `detour`.
    Result gotoBreakdown(E_Level detour);
    // The tyre bench opens only with the flat wheel taken off: a breakdown into the wheel change,
    // which the child with purpose then plays (jack, pump, bolts, wheel) until the bench shows.
    Result gotoTyreBench();
    std::string dialogName();
    // A point of a command: "@TARGET" (one word) or "X Y" (two), read from w[i]; i moves past it.
    // False with `err` set when the words are no point (malformed) or the target is absent or
    // ambiguous (`failed` set).
    bool point(const std::vector<std::string>& w, size_t& i, eng::Vec2& out, std::string& err, bool& failed);
    // The targets that a reference names; `err` describes a reference that cannot name any.
    json findTargets(const std::string& ref, std::string& err);
    // Runs frames until `cond` holds, at most S seconds; false when it never held.
    template <class F>
    bool until(float seconds, F cond);

    Runtime& rt_;
    bool down_ = false;
    eng::Vec2 pos_;              // screen
    monkey::Coverage coverage_;  // of every monkey run so far

    // monkey::Host
    eng::Scene& scene() override { return rt_.current(); }
    void touchFrame(const eng::TouchPhase* phase, eng::Vec2 screen, bool down) override {
        pos_ = screen;
        down_ = down;
        eng::TouchPhase ph = phase ? *phase : eng::TouchPhase::Stationary;
        frame(phase ? &ph : nullptr);
    }
    nlohmann::json state() override { return State(); }
    std::string levelName() override;
};

void Driver::frame(eng::TouchPhase* phase) {
    eng::Scene& s = scene();
    s.touches.clear();
    if (phase)
        s.touches.push_back({0, *phase, pos_});
    else if (down_)
        s.touches.push_back({0, eng::TouchPhase::Stationary, pos_});
    long long before = rt_.sceneChanges;
    rt_.Frame(rt_.opt.dt);
    // Rasterise what shows on screen now and then, as a window would, and every frame while
    // pictures are on their way (the fader waits for them).
    if (rt_.sceneChanges != before || scene().frame() % 30 == 1 || eng::App().picturesMissing > 0)
        rt_.Render();
    scene().touches.clear();
}

std::string Driver::levelName() {
    if (!gm() || gm()->usedLevelIndex() < 0) return "";
    return LevelName(E_Level(gm()->usedLevelIndex()));
}

std::string Driver::dialogName() {
    std::string d = eng::App().gateShowing() ? "gate" : standins::CurrentDialog();
    return d.empty() ? "none" : d;
}

// A target reference: "@NAME", "@NAME:DETAIL", optionally "/N" (the N-th of several, from 0, in the
// order `state` lists them) and "+DX,DY" (an offset in world units). NAME is a component (as
// `state` names it) or an object name.
json Driver::findTargets(const std::string& ref, std::string& err) {
    json hits = json::array();
    std::string r = ref.substr(1);
    float dx = 0, dy = 0;
    if (size_t plus = r.find('+'); plus != std::string::npos) {
        std::string off = r.substr(plus + 1);
        r = r.substr(0, plus);
        size_t comma = off.find(',');
        if (comma == std::string::npos || !parseFloat(off.substr(0, comma), dx) ||
            !parseFloat(off.substr(comma + 1), dy)) {
            err = "target " + ref + ": the offset is not +DX,DY";
            return hits;
        }
    }
    long long index = -1;
    if (size_t slash = r.find('/'); slash != std::string::npos) {
        if (!parseInt(r.substr(slash + 1), index) || index < 0) {
            err = "target " + ref + ": the index after / is not a whole number";
            return hits;
        }
        r = r.substr(0, slash);
    }
    std::string name = r, detail;
    bool hasDetail = false;
    if (size_t colon = r.find(':'); colon != std::string::npos) {
        name = r.substr(0, colon);
        detail = r.substr(colon + 1);
        hasDetail = true;
    }
    if (name.empty()) {
        err = "target " + ref + ": no name after @";
        return hits;
    }
    json all = State()["targets"];
    for (auto& t : all)
        if ((t["component"] == name || t["name"] == name) && (!hasDetail || t["detail"] == detail)) {
            t["x"] = t["x"].get<float>() + dx;
            t["y"] = t["y"].get<float>() + dy;
            hits.push_back(t);
        }
    if (index >= 0) {
        if (index >= (long long)hits.size()) return json::array();
        return json::array({hits[size_t(index)]});
    }
    return hits;
}

bool Driver::point(const std::vector<std::string>& w, size_t& i, eng::Vec2& out, std::string& err,
                   bool& failed) {
    failed = false;
    if (i >= w.size()) {
        err = "a point is missing";
        return false;
    }
    if (w[i][0] == '@') {
        json hits = findTargets(w[i], err);
        if (!err.empty()) return false;
        if (hits.size() != 1) {
            failed = true;
            if (hits.empty()) {
                err = "no target " + w[i] + " on screen (level " +
                      (levelName().empty() ? "none" : levelName()) + ")";
            } else {
                err = "target " + w[i] + " is ambiguous: " + std::to_string(hits.size()) + " targets match (";
                for (size_t k = 0; k < hits.size() && k < 6; ++k)
                    err += (k ? ", " : "") + hits[k]["name"].get<std::string>() + " " +
                           hits[k]["component"].get<std::string>() + ":" +
                           hits[k]["detail"].get<std::string>();
                err += "); name one with :DETAIL or /N";
            }
            return false;
        }
        out = {hits[0]["x"].get<float>(), hits[0]["y"].get<float>()};
        ++i;
        return true;
    }
    if (i + 1 >= w.size() || !parseFloat(w[i], out.x) || !parseFloat(w[i + 1], out.y)) {
        err = "a point is X Y or @TARGET";
        return false;
    }
    i += 2;
    return true;
}

template <class F>
bool Driver::until(float seconds, F cond) {
    long long n = frameCount(std::ceil(seconds / rt_.opt.dt));
    for (long long i = 0; i <= n; ++i) {
        if (cond()) return true;
        if (eng::App().quitRequested) break;
        frame();
    }
    return false;
}

json Driver::State() {
    eng::Scene& s = scene();
    json j;
    std::string lvl = levelName();
    j["level"] = lvl.empty() ? json(nullptr) : json(lvl);
    json shown = json::array();
    if (gm())
        for (int i = 0; i < kLevelCount; ++i)
            if (gm()->a_level[size_t(i)] && gm()->a_level[size_t(i)]->object()->activeInHierarchy())
                shown.push_back(LevelName(E_Level(i)));
    j["shown_levels"] = shown;
    j["touch"] = C_TouchController::mc_this ? C_TouchController::mc_this->m_clik : false;
    j["fading"] = C_Fader::mc_this ? C_Fader::mc_this->fading() : false;
    j["coins"] = gm() ? C_Prefs::f_GetCoin() : eng::Settings::Get().GetInt("Coin");
    json needs;
    for (int i = 0; i < 4; ++i) needs[ProblemName(E_Problem(i))] = C_Prefs::f_GetTimeProgress(E_Problem(i));
    j["needs"] = needs;
    j["sound"] =
        C_Sound::mc_this ? C_Sound::mc_this->m_sound : (eng::Settings::Get().GetInt("Sound", 1) != 0);
    // Per clip: asked for, played, dropped (both of its sources busy).
    json sounds = json::object();
    if (C_Sound::mc_this)
        for (const auto& [name, n] : C_Sound::mc_this->f_Counts())
            sounds[name] = {{"requested", n.requested}, {"played", n.played}, {"dropped", n.dropped}};
    j["sounds"] = sounds;
    json cars = json::array();
    if (C_Prefs::mc_this)
        for (auto& c : C_Prefs::mc_this->s_carInfo) cars.push_back(c.m_openCar);
    j["cars_open"] = cars;
    j["chosen_car"] = C_CarController::mc_this ? C_CarController::mc_this->m_idCar : 0;
    j["frame"] = s.frame();
    j["time"] = s.time();
    j["hint"] = C_Help::mc_this ? C_Help::mc_this->hintKind() : "none";
    // Frames a window presented with a picture in view that was not ready yet (should stay 0).
    j["frames_missing_pictures"] = rt_.backend.stats().missingShownFrames;
    json hp = json::array();
    if (C_Help::mc_this)
        for (eng::Vec2 p : C_Help::mc_this->hintPoints()) hp.push_back({p.x, p.y});
    j["hint_points"] = hp;
    std::string d = eng::App().gateShowing() ? "gate" : standins::CurrentDialog();
    j["dialog"] = d.empty() ? json(nullptr) : json(d);
    float a = s.camera.aspect();
    j["screen"] = {{"left", -a}, {"right", a}, {"top", 1}, {"bottom", -1}};
    json targets = json::array();
    for (eng::BoxCollider* b : s.ActiveColliders()) {
        eng::SceneObject* o = b->object();
        eng::Component* owner = b->owner;
        if (!owner)
            for (eng::Component* c : o->components())
                if (!isEngineClass(c->className())) {
                    owner = c;
                    break;
                }
        eng::Vec2 c = o->TransformPoint(b->center);
        eng::Vec3 sc = o->lossyScale();
        json t = {{"name", o->name},
                  {"component", owner ? owner->className() : "BoxCollider"},
                  {"detail", owner ? owner->driverDetail() : ""},
                  {"tag", o->tag},
                  {"x", c.x},
                  {"y", c.y},
                  {"w", b->size.x * std::fabs(sc.x)},
                  {"h", b->size.y * std::fabs(sc.y)},
                  {"z", o->position().z},
                  {"kind", "box"}};
        // A tool's working point: where it finds the faults it works on.
        if (auto* tool = dynamic_cast<A_Instrument*>(owner); tool && tool->mt_ray) {
            eng::Vec3 r = tool->mt_ray->position();
            t["work"] = {{"x", r.x}, {"y", r.y}};
        }
        targets.push_back(std::move(t));
    }
    // Flat touch areas that levels test points against themselves (the wash's body mud and foam).
    for (eng::Component* area : s.allComponents()) {
        eng::Vec2 c, size;
        if (!area->enabled || !area->object()->activeInHierarchy() || !area->driverArea(c, size)) continue;
        eng::SceneObject* o = area->object();
        eng::Component* owner = nullptr;
        for (eng::Component* k : o->components())
            if (k != area && !isEngineClass(k->className())) {
                owner = k;
                break;
            }
        targets.push_back({{"name", o->name},
                           {"component", owner ? owner->className() : area->className()},
                           {"detail", owner ? owner->driverDetail() : ""},
                           {"tag", o->tag},
                           {"x", c.x},
                           {"y", c.y},
                           {"w", size.x},
                           {"h", size.y},
                           {"z", o->position().z},
                           {"kind", "area"}});
    }
    j["targets"] = targets;
    if (!coverage_.empty()) j["monkey"] = monkey::CoverageJson(coverage_);
    return j;
}

Result Driver::monkey(long long n, unsigned long long seed, monkey::Kind kind) {
    monkey::Result m = monkey::Run(*this, kind, n, seed, coverage_);
    Result res;
    res.extra["gestures"] = m.gestures;
    res.extra["levels_visited"] = m.visited;
    res.extra["violations"] = m.violations;
    res.extra["levels"] = monkey::CoverageJson(coverage_);
    if (!m.violations.empty()) {
        const json& v = m.violations[0];
        res.outcome = Outcome::Failed;
        res.error = "monkey found " + std::to_string(m.violations.size()) +
                    " broken invariant(s): " + v["what"].get<std::string>() + " (seed " +
                    std::to_string(seed) + ", gesture " + std::to_string(v["gesture"].get<long long>()) +
                    ", level " + v["level"].get<std::string>() + ")";
    }
    return res;
}

Result Driver::gotoBreakdown(E_Level detour) {
    const std::string want = LevelName(detour);
    gm()->f_ChoiseLevel(E_Level::Road);
    auto touchOn = [] { return C_TouchController::mc_this && C_TouchController::mc_this->m_clik; };
    if (!until(15, [&] { return levelName() == "Road" && C_MG_Road::mc_this && touchOn(); }))
        return fail("goto " + want + ": the road did not open (the level is " + levelName() + ")");
    C_MG_Road* road = C_MG_Road::mc_this;
    // The passengers are tapped and walk to the car; the dark overlay then waits for a tap.
    auto tap = [&](eng::Vec2 p) {
        pos_ = toScreen(p.x, p.y);
        down_ = true;
        eng::TouchPhase b = eng::TouchPhase::Began, e = eng::TouchPhase::Ended;
        frame(&b);
        frame();
        down_ = false;
        frame(&e);
    };
    for (int k = 0; k < 60 * 25 && !road->m_muve && levelName() == "Road"; ++k) {
        bool tapped = false;
        if (touchOn() && k % 20 == 0) {
            json ts = State()["targets"];
            for (auto& t : ts)
                if (t["component"] == "C_CharacterRoad") {
                    tap({t["x"].get<float>(), t["y"].get<float>()});
                    tapped = true;
                    break;
                }
            if (!tapped && road->ms_srHelp && road->ms_srHelp->enabled) tap({0, 0.6f});
        }
        frame();
    }
    if (!road->m_muve) return fail("goto " + want + ": the trip did not start");
    // The breakdown, as an obstacle hit makes it, into the repair level asked for.
    road->m_nextDetour = int(detour);
    road->f_ReactToClik();
    if (besideHostFrames) return ok();
    // The level comes in under the fader's full cover, a second and a bit after the breakdown. In
    // a window the cover then stays on while the level's pictures are rasterised, for as long as
    // the fader's hold allows, before it lifts.
    if (!until(5, [&] { return levelName() == want; }))
        return fail("goto " + want + ": the breakdown did not open it (the level is " + levelName() + ")");
    if (!until(C_Fader::kMaxHold + 1, [] { return !(C_Fader::mc_this && C_Fader::mc_this->fading()); }))
        return fail("goto " + want + ": the fader's cover did not lift");
    return ok();
}

Result Driver::gotoTyreBench() {
    // The wheel change is played here whoever runs the frames; only the switch to the bench may
    // be left to the host.
    bool beside = besideHostFrames;
    besideHostFrames = false;
    Result r = gotoBreakdown(E_Level::WheelChange);
    besideHostFrames = beside;
    if (r.outcome != Outcome::Ok) return r;
    A_Level* bench = gm()->a_level[size_t(E_Level::WheelLatka)];
    auto shown = [&] { return bench && bench->object()->activeInHierarchy(); };
    auto fading = [] { return C_Fader::mc_this && C_Fader::mc_this->fading(); };
    // Beside the host's frames: until the fade to the bench has begun (or the bench is there, when
    // one long gesture held the whole fade).
    monkey::Result m =
        monkey::PlayUntil(*this, 400, 1, [&] { return beside ? fading() || shown() : shown() && !fading(); });
    if (beside && (fading() || shown()) && m.violations.empty()) return ok();
    if (!shown())
        return fail("goto WheelLatka: the wheel change was not played to the tyre bench (level " +
                    levelName() + ")");
    if (!m.violations.empty()) return fail("goto WheelLatka: " + m.violations[0]["what"].get<std::string>());
    return ok();
}

Result Driver::Run(const std::vector<std::string>& w) {
    const std::string& c = w[0];
    auto need = [&](size_t n) { return w.size() == n + 1; };
    auto bad = [&](const std::string& usage) { return malformed("usage: " + usage); };
    float f[5];
    long long iv;
    if (c == "frames") {
        if (!need(1) || !parseInt(w[1], iv) || iv < 0) return bad("frames N (a whole number)");
        frames(iv);
        return ok();
    }
    if (c == "wait") {
        if (!need(1) || !parseFloat(w[1], f[0]) || f[0] < 0) return bad("wait SECONDS");
        frames(frameCount(std::ceil(f[0] / rt_.opt.dt - 1e-6)));
        return ok();
    }
    // A command's points, "X Y" or "@TARGET" each, then `extra` numbers. Targets are found before
    // the finger moves; an absent or ambiguous one fails the command, a malformed one is refused.
    std::vector<eng::Vec2> pts;
    auto points = [&](size_t n, size_t extra, const std::string& usage, Result& r) {
        size_t i = 1;
        for (size_t k = 0; k < n; ++k) {
            eng::Vec2 p;
            std::string err;
            bool failed = false;
            if (!point(w, i, p, err, failed)) {
                r = failed ? fail(err) : malformed("usage: " + usage + (err.empty() ? "" : " (" + err + ")"));
                return false;
            }
            pts.push_back(p);
        }
        if (w.size() != i + extra) {
            r = bad(usage);
            return false;
        }
        for (size_t k = 0; k < extra; ++k)
            if (!parseFloat(w[i + k], f[k])) {
                r = bad(usage);
                return false;
            }
        return true;
    };
    if (c == "down" || c == "move") {
        Result r;
        if (c == "move" && !down_) return fail("move without a finger down");
        if (c == "down" && down_) return fail("down while the finger is already down");
        if (!points(1, 0, c + " X Y | " + c + " @TARGET", r)) return r;
        pos_ = toScreen(pts[0].x, pts[0].y);
        eng::TouchPhase ph = c == "down" ? eng::TouchPhase::Began : eng::TouchPhase::Moved;
        down_ = true;
        frame(&ph);
        return ok();
    }
    if (c == "aim") {
        // Moves the finger so that the held tool's working point comes onto the point.
        Result r;
        if (!points(1, 0, "aim X Y | aim @TARGET", r)) return r;
        if (!down_) return fail("aim without a finger down");
        auto* tool = C_TouchController::mc_this
                         ? dynamic_cast<A_Instrument*>(C_TouchController::mc_this->c_touch)
                         : nullptr;
        if (!tool || !tool->mt_ray) return fail("aim: the finger holds no tool");
        // The tool follows the finger from its first move on: a second step corrects the first.
        for (int k = 0; k < 4; ++k) {
            eng::Vec3 ray = tool->mt_ray->position();
            if (k > 0 && std::hypot(ray.x - pts[0].x, ray.y - pts[0].y) < 0.005f) break;
            eng::Vec3 finger = scene().camera.ScreenToWorld(pos_);
            pos_ = toScreen(pts[0].x - (ray.x - finger.x), pts[0].y - (ray.y - finger.y));
            eng::TouchPhase ph = eng::TouchPhase::Moved;
            frame(&ph);
        }
        return ok();
    }
    if (c == "up") {
        if (!need(0)) return bad("up");
        if (!down_) return fail("up without a finger down");
        down_ = false;
        eng::TouchPhase ph = eng::TouchPhase::Ended;
        frame(&ph);
        return ok();
    }
    if (c == "tap") {
        Result r;
        if (!points(1, 0, "tap X Y | tap @TARGET", r)) return r;
        if (down_) return fail("tap while the finger is down");
        pos_ = toScreen(pts[0].x, pts[0].y);
        down_ = true;
        eng::TouchPhase b = eng::TouchPhase::Began, e = eng::TouchPhase::Ended;
        frame(&b);
        frame();
        down_ = false;
        frame(&e);
        return ok();
    }
    if (c == "drag") {
        Result r;
        const char* usage = "drag X1 Y1 X2 Y2 SECONDS (either point may be @TARGET)";
        // A goal that shows only once something is picked up (a filler that opens for the nozzle)
        // is looked for again after the finger went down.
        std::string lateGoal;
        if (w.size() == 4 && w[2].size() > 1 && w[2][0] == '@') {
            std::string err;
            json hits = findTargets(w[2], err);
            if (err.empty() && hits.empty()) {
                lateGoal = w[2];
                std::vector<std::string> w2 = w;
                w2[2] = "0";
                w2.insert(w2.begin() + 3, "0");
                size_t i = 1;
                eng::Vec2 p;
                bool failed = false;
                if (!point(w2, i, p, err, failed)) return failed ? fail(err) : bad(usage);
                pts = {p, {0, 0}};
                if (!parseFloat(w[3], f[0])) return bad(usage);
            }
        }
        if (lateGoal.empty() && !points(2, 1, usage, r)) return r;
        if (f[0] < 0) return bad(usage);
        if (down_) return fail("drag while the finger is down");
        eng::Vec2 from = pts[0], to = pts[1];
        pos_ = toScreen(from.x, from.y);
        down_ = true;
        eng::TouchPhase b = eng::TouchPhase::Began, m = eng::TouchPhase::Moved, e = eng::TouchPhase::Ended;
        frame(&b);
        if (!lateGoal.empty()) {
            std::vector<std::string> w2 = {"", lateGoal};
            size_t i = 1;
            std::string err;
            bool failed = false;
            if (!point(w2, i, to, err, failed)) {
                down_ = false;
                frame(&e);
                return fail(err + ", not even once the finger was down");
            }
        }
        long long steps = std::max(1LL, frameCount(std::ceil(f[0] / rt_.opt.dt - 1e-6)));
        for (long long i = 1; i <= steps; ++i) {
            float t = float(i) / float(steps);
            pos_ = toScreen(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            frame(&m);
        }
        down_ = false;
        frame(&e);
        return ok();
    }
    if (c == "repeat") {
        // repeat N COMMAND [; COMMAND ...]: the commands N times in turn; the first failure ends it.
        if (w.size() < 3 || !parseInt(w[1], iv) || iv < 0 || iv > 1000000 || w[2] == ";")
            return bad("repeat N COMMAND [; COMMAND ...]");
        std::vector<std::vector<std::string>> cmds(1);
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i] == ";") {
                cmds.emplace_back();
                continue;
            }
            cmds.back().push_back(w[i]);
        }
        for (auto& one : cmds)
            if (one.empty() || one[0] == "repeat" || one[0] == "monkey" || one[0] == "quit")
                return bad("repeat N COMMAND [; COMMAND ...] (no empty, repeat, monkey or quit command)");
        for (long long k = 0; k < iv; ++k)
            for (auto& one : cmds) {
                Result inner = Run(one);
                if (inner.outcome != Outcome::Ok) {
                    inner.error = "repeat " + std::to_string(k + 1) + " of " + w[1] + ": " + inner.error;
                    return inner;
                }
            }
        return ok();
    }
    if (c == "state") {
        if (!need(0)) return bad("state");
        Result r;
        r.extra["state"] = State();
        return r;
    }
    if (c == "screenshot") {
        if (!need(1)) return bad("screenshot FILE");
        std::string err;
        if (!rt_.backend.Screenshot(scene(), w[1], err)) return fail(err);
        return ok();
    }
    if (c == "expect") {
        if (w.size() < 3 && !(w.size() == 2 && w[1] == "covered"))
            return bad("expect level NAME | coins N | need NAME V | touch on|off | dialog NAME|none");
        const std::string& what = w[1];
        if (what == "level" && need(2)) {
            if (LevelFromName(w[2]) < 0) return bad("expect level NAME: " + w[2] + " is not a level");
            std::string l = levelName();
            if (l != w[2])
                return fail("expected level " + w[2] + ", but the level is " + (l.empty() ? "none" : l));
            return ok();
        }
        if (what == "coins" && need(2)) {
            if (!parseInt(w[2], iv)) return bad("expect coins N");
            int coins = C_Prefs::f_GetCoin();
            if (coins != iv)
                return fail("expected " + w[2] + " coins, but the balance is " + std::to_string(coins));
            return ok();
        }
        if (what == "need" && need(3)) {
            int idx = -1;
            for (int i = 0; i < 4; ++i)
                if (w[2] == ProblemName(E_Problem(i))) idx = i;
            if (idx < 0 || !parseFloat(w[3], f[0])) return bad("expect need fuel|repair|snack|wash V");
            float v = C_Prefs::f_GetTimeProgress(E_Problem(idx));
            if (std::fabs(v - f[0]) > 0.001f)
                return fail("expected need " + w[2] + " " + w[3] + ", but it is " + std::to_string(v));
            return ok();
        }
        if (what == "touch" && need(2) && (w[2] == "on" || w[2] == "off")) {
            bool on = C_TouchController::mc_this && C_TouchController::mc_this->m_clik;
            if (on != (w[2] == "on"))
                return fail(std::string("expected touch ") + w[2] + ", but it is " + (on ? "on" : "off"));
            return ok();
        }
        if (what == "dialog" && need(2)) {
            if (!isOneOf(w[2], {"none", "reward", "rate", "quit", "gate"}))
                return bad("expect dialog none|reward|rate|quit|gate");
            std::string d = dialogName();
            if (d != w[2]) return fail("expected dialog " + w[2] + ", but it is " + d);
            return ok();
        }
        if (what == "car" && need(3) && (w[3] == "open" || w[3] == "closed")) {
            if (!parseInt(w[2], iv)) return bad("expect car N open|closed");
            if (!C_Prefs::mc_this || iv < 0 || iv >= (long long)C_Prefs::mc_this->s_carInfo.size())
                return fail("there is no car " + w[2]);
            bool open = C_Prefs::mc_this->s_carInfo[size_t(iv)].m_openCar;
            if (open != (w[3] == "open"))
                return fail("expected car " + w[2] + " " + w[3] + ", but it is " +
                            (open ? "open" : "closed"));
            return ok();
        }
        if (what == "chosen" && need(2)) {
            if (!parseInt(w[2], iv)) return bad("expect chosen N");
            int chosen = C_CarController::mc_this ? C_CarController::mc_this->m_idCar : -1;
            if (chosen != iv)
                return fail("expected car " + w[2] + " chosen, but it is car " + std::to_string(chosen));
            return ok();
        }
        if (what == "sound" && need(2) && (w[2] == "on" || w[2] == "off")) {
            bool on =
                C_Sound::mc_this ? C_Sound::mc_this->m_sound : eng::Settings::Get().GetInt("Sound", 1) != 0;
            if (on != (w[2] == "on"))
                return fail(std::string("expected sound ") + w[2] + ", but it is " + (on ? "on" : "off"));
            return ok();
        }
        if (what == "hint" && need(2)) {
            if (!isOneOf(w[2], {"none", "tap", "drag", "arrows"}))
                return bad("expect hint none|tap|drag|arrows");
            std::string h = C_Help::mc_this ? C_Help::mc_this->hintKind() : "none";
            if (h != w[2]) return fail("expected hint " + w[2] + ", but it is " + h);
            return ok();
        }
        if (what == "covered" && need(1)) {
            // Every level entered, finished and left by the monkeys of this run.
            std::string missing;
            json cov = monkey::CoverageJson(coverage_);
            for (auto& [lvl, k] : cov.items())
                for (const char* field : {"entered", "finished", "left"})
                    if (k[field].get<long long>() == 0) missing += " " + lvl + " (never " + field + ")";
            if (!missing.empty()) return fail("the monkeys did not cover every level:" + missing);
            return ok();
        }
        if (what == "target" && (need(2) || (need(3) && w[3] == "absent")) && w[2].size() > 1 &&
            w[2][0] == '@') {
            std::string err;
            json hits = findTargets(w[2], err);
            if (!err.empty()) return malformed("usage: expect target @TARGET [absent] (" + err + ")");
            if (need(2) && hits.empty())
                return fail("expected target " + w[2] + ", but there is none (level " +
                            (levelName().empty() ? "none" : levelName()) + ")");
            if (need(3) && !hits.empty())
                return fail("expected no target " + w[2] + ", but " + std::to_string(hits.size()) + " match");
            return ok();
        }
        return bad(
            "expect level NAME | coins N | need NAME V | touch on|off | dialog NAME|none | hint KIND | "
            "car N open|closed | chosen N | target @TARGET [absent] | covered");
    }
    if (c == "until") {
        const char* usage = "until level NAME S | touch on|off S | target @TARGET S | dialog NAME|none S";
        if (!need(3) || !parseFloat(w[3], f[0]) || f[0] < 0) return bad(usage);
        const std::string& what = w[1];
        const std::string& v = w[2];
        if (what == "level") {
            if (LevelFromName(v) < 0) return bad("until level NAME SECONDS: " + v + " is not a level");
            if (until(f[0], [&] { return levelName() == v; })) return ok();
            return fail("level " + v + " not reached within " + w[3] + " s (the level is " +
                        (levelName().empty() ? "none" : levelName()) + ")");
        }
        if (what == "touch") {
            if (v != "on" && v != "off") return bad(usage);
            auto on = [] { return C_TouchController::mc_this && C_TouchController::mc_this->m_clik; };
            if (until(f[0], [&] { return on() == (v == "on"); })) return ok();
            return fail("touch not " + v + " within " + w[3] + " s (level " +
                        (levelName().empty() ? "none" : levelName()) + ")");
        }
        if (what == "target") {
            if (v.size() < 2 || v[0] != '@') return bad(usage);
            std::string err;
            findTargets(v, err);
            if (!err.empty()) return malformed("usage: " + std::string(usage) + " (" + err + ")");
            if (until(f[0], [&] { return !findTargets(v, err).empty(); })) return ok();
            return fail("no target " + v + " within " + w[3] + " s (level " +
                        (levelName().empty() ? "none" : levelName()) + ")");
        }
        if (what == "dialog") {
            if (!isOneOf(v, {"none", "reward", "rate", "quit", "gate"}))
                return bad("until dialog none|reward|rate|quit|gate SECONDS");
            if (until(f[0], [&] { return dialogName() == v; })) return ok();
            return fail("dialog " + v + " not shown within " + w[3] + " s (the dialog is " + dialogName() +
                        ")");
        }
        return bad(usage);
    }
    if (c == "answer") {
        if (!need(2)) return bad("answer reward finished|closed | rate N | quit yes|no | gate pass|fail");
        const std::string& k = w[1];
        const std::string& v = w[2];
        if (k == "gate") {
            if (v != "pass" && v != "fail") return bad("answer gate pass|fail");
            if (!eng::App().gateShowing()) return fail("no grown-up gate is showing");
            eng::App().GateAnswer(v == "pass");
            frame();
            return ok();
        }
        if (k == "reward" && v != "finished" && v != "closed") return bad("answer reward finished|closed");
        if (k == "quit" && v != "yes" && v != "no") return bad("answer quit yes|no");
        // The stand-in's rate dialog answers 1 to 5 stars or 99 for "later"; no rating is below 1.
        if (k == "rate" && (!parseInt(v, iv) || iv < 1 || iv > 999999999))
            return bad("answer rate N (a whole number from 1 to 999999999)");
        if (k != "reward" && k != "quit" && k != "rate")
            return bad("answer reward finished|closed | rate N | quit yes|no | gate pass|fail");
        if (standins::CurrentDialog() != k) return fail("no " + k + " dialog is showing");
        if (!standins::Answer(k, v)) return fail("the " + k + " dialog did not take " + v);
        // Answers come back through the main-thread queue: give them a few frames.
        for (int i = 0; i < 3; ++i) frame();
        return ok();
    }
    if (c == "seed") {
        if (!need(1) || !parseInt(w[1], iv) || iv < 0) return bad("seed N (a whole number, 0 or more)");
        // Reseeds the one random generator: what follows no longer depends on the draws made so far.
        eng::Random::Seed((unsigned long long)iv);
        return ok();
    }
    if (c == "goto") {
        if (!need(1)) return bad("goto LEVEL");
        int l = LevelFromName(w[1]);
        if (l < 0) return bad("goto LEVEL: " + w[1] + " is not a level");
        if (!gm()) return fail("the game scene is not running yet");
        // As if the player had come the usual way: no screen button of the old level stays.
        if (C_UI::mc_this) C_UI::mc_this->f_InitButton();
        if (l == int(E_Level::WheelChange) || l == int(E_Level::STOKapot)) return gotoBreakdown(E_Level(l));
        if (l == int(E_Level::WheelLatka)) return gotoTyreBench();
        gm()->f_ChoiseLevel(E_Level(l));
        return ok();
    }
    if (c == "monkey") {
        const char* usage = "monkey N [SEED] [random|purpose]";
        if (w.size() < 2 || w.size() > 4 || !parseInt(w[1], iv) || iv < 0) return bad(usage);
        long long seed = 1;
        monkey::Kind kind = monkey::Kind::random;
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "random" || w[i] == "purpose") {
                if (i + 1 != w.size()) return bad(usage);
                kind = w[i] == "purpose" ? monkey::Kind::purpose : monkey::Kind::random;
            } else if (i != 2 || !parseInt(w[i], seed) || seed < 0) {
                return bad(usage);
            }
        }
        return monkey(iv, (unsigned long long)seed, kind);
    }
    if (c == "quit") {
        if (!need(0)) return bad("quit");
        return {Outcome::Quit, "", json::object()};
    }
    return malformed("unknown command '" + c + "'");
}

std::vector<std::string> words(const std::string& line) {
    std::string s = line.substr(0, line.find('#'));
    std::istringstream in(s);
    std::vector<std::string> w;
    std::string x;
    while (in >> x) w.push_back(x);
    return w;
}

}  // namespace

int RunScript(Runtime& rt, const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << file << ": cannot open the script\n";
        return 2;
    }
    Driver d(rt);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        auto w = words(line);
        if (w.empty()) continue;
        if (rt.failed()) {
            std::cerr << file << ":" << n << ": the game could not start (see the errors above)\n";
            return 1;
        }
        Result r = d.Run(w);
        if (r.outcome == Outcome::Quit) return eng::App().quitRequested ? eng::App().quitCode : 0;
        if (r.outcome == Outcome::Malformed) {
            std::cerr << file << ":" << n << ": " << r.error << "\n";
            return 2;
        }
        if (r.outcome == Outcome::Failed) {
            std::cerr << file << ":" << n << ": " << r.error << "\n";
            if (r.extra.contains("violations")) std::cerr << jsonLine(r.extra) << "\n";
            return 1;
        }
        if (w[0] == "state") std::cout << jsonLine(r.extra["state"]) << std::endl;
        if (w[0] == "monkey") {
            json m = {{"ok", true}};
            m.update(r.extra);
            std::cout << jsonLine(m) << std::endl;
        }
        if (eng::App().quitRequested) return eng::App().quitCode;
        if (rt.failed()) return 1;
    }
    return 0;
}

namespace {

// The answer to one command as a JSON object; `stop` when the run ends with it (exit code in `code`).
json answerLine(Driver& d, Runtime& rt, const std::vector<std::string>& w, bool& stop, int& code) {
    stop = false;
    code = 0;
    if (rt.failed()) {
        stop = true;
        code = 1;
        return json{{"ok", false}, {"error", "the game could not start (see its log)"}};
    }
    Result r = d.Run(w);
    json ans;
    if (r.outcome == Outcome::Ok || r.outcome == Outcome::Quit) {
        ans = {{"ok", true}};
        if (r.extra.contains("state"))
            ans.update(r.extra["state"]);
        else
            ans.update(r.extra);
    } else {
        ans = {{"ok", false}, {"error", r.error}};
        if (!r.extra.empty()) ans.update(r.extra);
        ans["ok"] = false;
    }
    if (r.outcome == Outcome::Quit) {
        stop = true;
    } else if (eng::App().quitRequested) {
        stop = true;
        code = eng::App().quitCode;
    }
    return ans;
}

}  // namespace

int RunDrive(Runtime& rt, std::istream& in, std::ostream& out) {
    Driver d(rt);
    std::string line;
    while (std::getline(in, line)) {
        auto w = words(line);
        if (w.empty()) continue;
        bool stop = false;
        int code = 0;
        out << jsonLine(answerLine(d, rt, w, stop, code)) << std::endl;
        if (stop) return code;
    }
    return 0;
}

struct DriveSession::Impl {
    explicit Impl(Runtime& r) : rt(r), d(r) {}
    Runtime& rt;
    Driver d;
};

DriveSession::DriveSession(Runtime& rt) : p_(new Impl(rt)) {}
DriveSession::~DriveSession() { delete p_; }

void DriveSession::SetBesideHostFrames(bool on) { p_->d.besideHostFrames = on; }

std::string DriveSession::Line(const std::string& line) {
    auto w = words(line);
    if (w.empty()) return "";
    if (ended_) return jsonLine(json{{"ok", false}, {"error", "the run has ended"}});
    bool stop = false;
    int code = 0;
    json ans = answerLine(p_->d, p_->rt, w, stop, code);
    if (stop) {
        ended_ = true;
        ans["ended"] = true;
        ans["exit_code"] = code;
    }
    return jsonLine(ans);
}
