// The synthesiser: recipe parsing, rendering, the clip registry with its worker threads, and
// WAV export. The recipe format is described in assets/sound/README.md.
#include "platform/synth/synth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "platform/audio.h"
#include "platform/synth/loudness.h"
#include "platform/threads.h"

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTwoPi = float(2 * kPi);
constexpr float kSr = float(kSampleRate);

// ---------------------------------------------------------------- recipe model

// A breakpoint line: value at time 0, then value@time points; held after the last one.
struct Env {
    std::vector<std::pair<float, float>> pts;  // (time, value)
    bool set() const { return !pts.empty(); }
    float at(float t, bool expo) const {
        if (pts.empty()) return 0;
        if (t <= pts.front().first) return pts.front().second;
        for (size_t i = 1; i < pts.size(); ++i) {
            if (t < pts[i].first) {
                const auto& [t0, v0] = pts[i - 1];
                const auto& [t1, v1] = pts[i];
                float u = (t - t0) / std::max(1e-6f, t1 - t0);
                if (expo && v0 > 0 && v1 > 0) return v0 * std::pow(v1 / v0, u);
                return v0 + (v1 - v0) * u;
            }
        }
        return pts.back().second;
    }
    void scaleValues(float k) {
        for (auto& p : pts) p.second *= k;
    }
};

enum class Wave { Sine, Triangle, Square, Saw, Noise, Crackle };

struct Layer {
    Wave wave = Wave::Sine;
    float at = 0;
    float dur = -1;  // < 0: to the end of the clip (sustained across the seam in a loop)
    Env f;           // pitch in Hz (crackle: events per second)
    Env amp;         // level, linear
    float attack = 0.005f, release = 0.005f;
    float decay = 0;  // exponential decay time constant, 0 = none
    float gain = 1;
    Env lp, hp, bp;
    float q = 0.707f;
    float vibRate = 0, vibDepth = 0;    // Hz, semitones
    float tremRate = 0, tremDepth = 0;  // Hz, 0..1
    float duty = 0.5f;
    float fmRatio = 0, fmIndex = 0, fmDecay = 0;
    std::vector<std::pair<float, int>> vowels;  // (time, vowel index)
    int repeat = 1;
    float every = 0, jitter = 0, vary = 0, fall = 1;
    // Music instruments only.
    float legato = 0.9f;
    int steps = 0;  // steps per beat for this instrument's pattern (0 = the tune's)
    bool fixedPitch = false;
};

struct Track {
    std::string inst;
    Layer layer;
    std::vector<std::string> tokens;
    std::vector<std::string> fill;  // replaces the pattern's last steps of the tune
    int stepsPerBeat = 2;
    // The step at s of a tune of `total` steps.
    const std::string& at(int s, int total) const {
        int fs = total - int(fill.size());
        return s >= fs ? fill[size_t(s - fs)] : tokens[size_t(s % int(tokens.size()))];
    }
};

struct Recipe {
    bool music = false;
    bool loop = false;
    float length = 0;
    float trim = 0;      // LU above or below the loudness of its class
    float busy = 0;      // seconds its source counts as playing (0: all of it)
    float target = -16;  // the loudness (LUFS) the clip is normalised to, before the trim
    float xfade = 0.06f;
    float room = 0;  // how much of a small room's reverberation is mixed in (0 = dry)
    uint32_t seed = 1;
    std::vector<Layer> layers;
    // Music.
    float tempo = 0;
    int bars = 0, meter = 4, steps = 2;
    std::map<std::string, Layer> insts;
    std::vector<Track> tracks;
};

// ---------------------------------------------------------------- parsing

struct ParseError {
    std::string msg;
};

[[noreturn]] void fail(const std::string& msg) { throw ParseError{msg}; }

float num(const std::string& s, const char* what) {
    if (s.empty()) fail(std::string("missing number for ") + what);
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v))
        fail(std::string("bad number '") + s + "' for " + what);
    return v;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// "220" or "220,440@0.2,330@0.5"
Env parseEnv(const std::string& s, const char* what, bool positive) {
    Env e;
    float last = -1;
    for (const std::string& part : split(s, ',')) {
        auto at = part.find('@');
        float t = at == std::string::npos ? (e.pts.empty() ? 0.0f : -1.0f) : num(part.substr(at + 1), what);
        if (t < 0) fail(std::string("point '") + part + "' of " + what + " needs @time");
        if (t < last) fail(std::string("times of ") + what + " must not go backwards");
        float v = num(part.substr(0, at), what);
        if (positive && v <= 0) fail(std::string(what) + " must be above 0");
        if (v < 0) fail(std::string(what) + " must not be negative");
        e.pts.push_back({t, v});
        last = t;
    }
    return e;
}

int vowelIndex(const std::string& v) {
    static const char* names[] = {"a", "e", "i", "o", "u"};
    for (int i = 0; i < 5; ++i)
        if (v == names[i]) return i;
    fail("unknown vowel '" + v + "' (a, e, i, o, u)");
}

bool parseWave(const std::string& w, Wave& out) {
    static const std::pair<const char*, Wave> waves[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"saw", Wave::Saw},   {"noise", Wave::Noise},       {"crackle", Wave::Crackle}};
    for (auto& [n, v] : waves)
        if (w == n) {
            out = v;
            return true;
        }
    return false;
}

void pair2(const std::string& v, float& a, float& b, const char* what) {
    auto p = split(v, ',');
    if (p.size() != 2) fail(std::string(what) + " takes rate,depth");
    a = num(p[0], what);
    b = num(p[1], what);
    if (a < 0 || b < 0) fail(std::string(what) + " must not be negative");
}

// Reads "wave key=value ..." into a layer.
Layer parseLayer(const std::vector<std::string>& words, size_t first, bool instrument) {
    Layer L;
    if (first >= words.size()) fail("missing wave (sine, triangle, square, saw, noise, crackle)");
    if (!parseWave(words[first], L.wave))
        fail("unknown wave or command '" + words[first] +
             "' (waves: sine, triangle, square, saw, noise, crackle)");
    for (size_t i = first + 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        auto eq = w.find('=');
        if (eq == std::string::npos || eq == 0) fail("expected key=value, got '" + w + "'");
        std::string k = w.substr(0, eq), v = w.substr(eq + 1);
        auto nonneg = [&](const char* what) {
            float x = num(v, what);
            if (x < 0) fail(std::string(what) + " must not be negative");
            return x;
        };
        // NOTE: times are bounded like a clip's length: a sounding is rendered whole, so an
        // absurd one would not fit in memory (or in the sample counter).
        auto seconds = [&](const char* what) {
            float x = nonneg(what);
            if (x > 120) fail(std::string(what) + " must be at most 120 seconds");
            return x;
        };
        if (k == "at")
            L.at = seconds("at");
        else if (k == "dur") {
            L.dur = seconds("dur");
            if (L.dur <= 0) fail("dur must be above 0");
        } else if (k == "f") {
            L.f = parseEnv(v, "f", true);
            L.fixedPitch = true;
        } else if (k == "amp")
            L.amp = parseEnv(v, "amp", false);
        else if (k == "a")
            L.attack = seconds("a");
        else if (k == "r")
            L.release = seconds("r");
        else if (k == "decay")
            L.decay = seconds("decay");
        else if (k == "gain")
            L.gain = nonneg("gain");
        else if (k == "lp")
            L.lp = parseEnv(v, "lp", true);
        else if (k == "hp")
            L.hp = parseEnv(v, "hp", true);
        else if (k == "bp")
            L.bp = parseEnv(v, "bp", true);
        else if (k == "q") {
            L.q = num(v, "q");
            if (L.q <= 0.05f || L.q > 40) fail("q must be between 0.05 and 40");
        } else if (k == "vib")
            pair2(v, L.vibRate, L.vibDepth, "vib");
        else if (k == "trem") {
            pair2(v, L.tremRate, L.tremDepth, "trem");
            if (L.tremDepth > 1) fail("trem depth must be at most 1");
        } else if (k == "duty") {
            L.duty = num(v, "duty");
            if (L.duty <= 0.02f || L.duty >= 0.98f) fail("duty must be between 0.02 and 0.98");
        } else if (k == "fm") {
            auto p = split(v, ',');
            if (p.size() < 2 || p.size() > 3) fail("fm takes ratio,index[,decay]");
            L.fmRatio = num(p[0], "fm");
            L.fmIndex = num(p[1], "fm");
            if (p.size() == 3) L.fmDecay = num(p[2], "fm");
            if (L.fmRatio <= 0 || L.fmIndex < 0 || L.fmDecay < 0) fail("fm values out of range");
        } else if (k == "vowel") {
            L.vowels.clear();
            for (const std::string& part : split(v, ',')) {
                auto at = part.find('@');
                float t = at == std::string::npos ? (L.vowels.empty() ? 0.0f : -1.0f)
                                                  : num(part.substr(at + 1), "vowel");
                if (t < 0) fail("vowel point '" + part + "' needs @time");
                if (!L.vowels.empty() && t < L.vowels.back().first) fail("vowel times must not go backwards");
                L.vowels.push_back({t, vowelIndex(part.substr(0, at))});
            }
        } else if (k == "repeat") {
            float n = num(v, "repeat");
            if (n < 1 || n > 200 || n != std::floor(n)) fail("repeat must be a whole number from 1 to 200");
            L.repeat = int(n);
        } else if (k == "every")
            L.every = seconds("every");
        else if (k == "jitter")
            L.jitter = seconds("jitter");
        else if (k == "vary")
            L.vary = nonneg("vary");
        else if (k == "fall")
            L.fall = nonneg("fall");
        else if (instrument && k == "legato") {
            L.legato = num(v, "legato");
            if (L.legato <= 0 || L.legato > 4) fail("legato must be above 0 and at most 4");
        } else if (instrument && k == "steps") {
            float n = num(v, "steps");
            if (n < 1 || n > 8 || n != std::floor(n)) fail("steps must be a whole number from 1 to 8");
            L.steps = int(n);
        } else
            fail("unknown key '" + k + "'");
    }
    if (L.wave == Wave::Crackle && !L.f.set()) fail("crackle needs f=events per second");
    return L;
}

// Note name (C4, F#5, Bb3) to Hz.
bool noteFreq(const std::string& s, float& hz) {
    if (s.size() < 2) return false;
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char c = s[0];
    if (c < 'A' || c > 'G') return false;
    int semi = base[c - 'A'];
    size_t i = 1;
    if (s[i] == '#') {
        ++semi;
        ++i;
    } else if (s[i] == 'b') {
        --semi;
        ++i;
    }
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '8') return false;
    int midi = (s[i] - '0' + 1) * 12 + semi;
    hz = 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
    return true;
}

Recipe parseRecipe(const std::string& text, const std::string& file) {
    Recipe R;
    std::string line;
    int lineNo = 0;
    bool any = false;
    try {
        // Lines and words are split by hand: a string stream per line costs more than the rest
        // of the parse (it shows at start-up in the browser build).
        for (size_t at = 0; at < text.size();) {
            size_t eol = text.find('\n', at);
            if (eol == std::string::npos) eol = text.size();
            line.assign(text, at, eol - at);
            at = eol + 1;
            ++lineNo;
            // A comment starts with a '#' at the start of a word (F#5 is a note).
            for (size_t h = 0; h < line.size(); ++h)
                if (line[h] == '#' && (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1])))) {
                    line.erase(h);
                    break;
                }
            std::vector<std::string> words;
            for (size_t i = 0; i < line.size();) {
                auto space = [&](size_t k) { return std::isspace(static_cast<unsigned char>(line[k])) != 0; };
                while (i < line.size() && space(i)) ++i;
                size_t w = i;
                while (i < line.size() && !space(i)) ++i;
                if (i > w) words.emplace_back(line, w, i - w);
            }
            if (words.empty()) continue;
            any = true;
            const std::string& cmd = words[0];
            auto one = [&](const char* what) {
                if (words.size() != 2) fail(std::string(what) + " takes one value");
                return num(words[1], what);
            };
            if (cmd == "length") {
                R.length = one("length");
                if (R.length <= 0.01f || R.length > 120) fail("length must be between 0.01 and 120 seconds");
            } else if (cmd == "loop") {
                if (words.size() != 1) fail("loop takes no value");
                R.loop = true;
            } else if (cmd == "trim") {
                R.trim = one("trim");
                if (R.trim > 2 || R.trim < -2) fail("trim must be between -2 and 2 LU");
            } else if (cmd == "peak") {
                fail("peak is no longer set by hand: clips are normalised by loudness (use trim)");
            } else if (cmd == "busy") {
                R.busy = one("busy");
                if (R.busy < 0.01f || R.busy > 120) fail("busy must be between 0.01 and 120 seconds");
            } else if (cmd == "xfade") {
                R.xfade = one("xfade");
                if (R.xfade < 0.005f || R.xfade > 1) fail("xfade must be between 0.005 and 1 seconds");
            } else if (cmd == "room") {
                R.room = one("room");
                if (R.room < 0 || R.room > 1) fail("room must be between 0 and 1");
            } else if (cmd == "seed") {
                float v = one("seed");
                if (v < 0 || v > 1e6f || v != std::floor(v))
                    fail("seed must be a whole number from 0 to 1000000");
                R.seed = uint32_t(v);
            } else if (cmd == "tempo") {
                R.tempo = one("tempo");
                if (R.tempo < 40 || R.tempo > 240) fail("tempo must be between 40 and 240");
                R.music = true;
            } else if (cmd == "bars" || cmd == "meter" || cmd == "steps") {
                float v = one(cmd.c_str());
                if (v < 1 || v > 64 || v != std::floor(v)) fail(cmd + " must be a whole number from 1 to 64");
                (cmd == "bars" ? R.bars : cmd == "meter" ? R.meter : R.steps) = int(v);
            } else if (cmd == "inst") {
                if (words.size() < 3) fail("inst takes a name and a wave");
                R.insts[words[1]] = parseLayer(words, 2, true);
            } else if (cmd == "seq" || cmd == "fill") {
                if (words.size() < 3 || words[1].back() != ':') fail(cmd + " takes 'NAME:' and then steps");
                std::string name = words[1].substr(0, words[1].size() - 1);
                auto it = R.insts.find(name);
                if (it == R.insts.end()) fail("seq for unknown inst '" + name + "'");
                Track* t = nullptr;
                for (auto& tr : R.tracks)
                    if (tr.inst == name) t = &tr;
                if (!t) {
                    R.tracks.push_back({name, it->second, {}, {}, 0});
                    t = &R.tracks.back();
                }
                for (size_t i = 2; i < words.size(); ++i) {
                    if (words[i] == "|") continue;
                    (cmd == "fill" ? t->fill : t->tokens).push_back(words[i]);
                    // Checked here so the error can name the line.
                    const std::string& tok = words[i];
                    if (tok == "." || tok == "-" || tok == "x" || tok == "o") continue;
                    for (const std::string& n : split(tok, '+')) {
                        float hz;
                        if (!noteFreq(n, hz))
                            fail("bad step '" + tok + "' (note like C5, chord C4+E4, ., -, x, o)");
                    }
                }
            } else {
                R.layers.push_back(parseLayer(words, 0, false));
            }
        }
        lineNo = 0;  // what follows is about the whole file
        if (!any) fail("empty recipe");
        if (!R.music && (!R.insts.empty() || !R.tracks.empty())) fail("inst and seq lines need a tempo");
        if (R.busy > 0 && (R.loop || R.music)) fail("busy is for clips that play once");
        if (R.music) {
            if (R.bars == 0) fail("music needs bars");
            if (R.tracks.empty()) fail("music needs at least one seq");
            if (!R.layers.empty()) fail("music takes inst and seq lines, not plain layers");
            R.loop = true;
            R.length = R.bars * R.meter * 60.0f / R.tempo;
            if (R.length > 120) fail("the tune is longer than 120 seconds");
            for (auto& t : R.tracks) {
                t.stepsPerBeat = t.layer.steps ? t.layer.steps : R.steps;
                int total = R.bars * R.meter * t.stepsPerBeat;
                int n = int(t.tokens.size());
                if (n == 0 || total % n != 0)
                    fail("seq " + t.inst + " has " + std::to_string(n) +
                         " steps, which does not divide the tune's " + std::to_string(total));
                if (t.tokens.front() == ".") fail("seq " + t.inst + " starts with a hold");
                if (int(t.fill.size()) > total / 2) fail("fill " + t.inst + " is longer than half the tune");
            }
            // NOTE: tunes are rendered after start-up; one that cannot sound is refused here,
            // where the error still names the file and stops the start.
            bool sounds = false;
            for (const Track& t : R.tracks) {
                const Layer& L = t.layer;
                bool audible =
                    L.gain > 0 && (!L.amp.set() || std::any_of(L.amp.pts.begin(), L.amp.pts.end(),
                                                               [](auto& p) { return p.second > 0; }));
                auto sounding = [](const std::string& k) { return k != "." && k != "-"; };
                bool plays = std::any_of(t.tokens.begin(), t.tokens.end(), sounding) ||
                             std::any_of(t.fill.begin(), t.fill.end(), sounding);
                sounds = sounds || (audible && plays);
            }
            if (!sounds) fail("no seq has a step that sounds: the tune renders silence");
        } else {
            if (R.length <= 0) fail("missing length");
            if (R.busy > R.length) fail("busy is longer than the clip");
            if (R.layers.empty()) fail("no layers");
            for (auto& L : R.layers)
                if (L.at >= R.length) fail("a layer starts after the clip ends");
        }
    } catch (const ParseError& e) {
        throw ParseError{file + (lineNo ? ":" + std::to_string(lineNo) : std::string()) + ": " + e.msg};
    }
    return R;
}

// ---------------------------------------------------------------- rendering

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9e3779b9u) {
        if (!s) s = 1;
    }
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float uni() { return (next() >> 8) * (1.0f / 16777216.0f); }  // 0..1
    float bi() { return uni() * 2 - 1; }
};

// State-variable filter (trapezoidal), stable at any cutoff.
struct Svf {
    float ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1.414f;
    void set(float fc, float q) {
        fc = std::clamp(fc, 10.0f, kSr * 0.45f);
        float g = float(std::tan(kPi * fc / kSr));
        k = 1.0f / q;
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns low, band (unity peak) and high.
    void run(float v0, float& low, float& band, float& high) {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1 * k;
        high = v0 - k * v1 - v2;
    }
};

// Vowel formants (a childlike, cartoon voice: placed a little higher than an adult's).
const float kFormants[5][3] = {
    {900, 1400, 3000},  // a
    {550, 2200, 3100},  // e
    {380, 2700, 3400},  // i
    {560, 950, 2900},   // o
    {400, 850, 2700},   // u
};
const float kFormantGain[3] = {1.0f, 0.7f, 0.35f};

float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Renders one sounding of a layer into out[0..n). `edges` applies the attack and release ramps
// (a sustained loop layer has none). `hz` overrides the pitch when above 0 (music notes).
void renderLayer(const Layer& L, float hz, float level, bool edges, uint32_t seed, std::vector<float>& out,
                 int n, const std::atomic<bool>* stop) {
    out.assign(std::max(0, n), 0.0f);
    if (n <= 0) return;
    Rng rng(seed);
    Svf lp, hp, bp, fmt[3];
    float durS = n / kSr;
    double phase = 0, mphase = 0;
    float crackle = 0;
    const int kCtl = 16;  // control rate: filters and envelopes re-read every 16 samples
    float fNow = 440, ampNow = 1, vibMul = 1, tremMul = 1, fmIdx = L.fmIndex;
    float fmts[3] = {0, 0, 0};
    // The decay runs as a per-sample factor; slow modulations are read at the control rate.
    float decayEnv = 1;
    const float decayStep = L.decay > 0 ? std::exp(-1.0f / (L.decay * kSr)) : 1.0f;
    const float vibRate = L.vibRate, tremRate = L.tremRate;
    for (int i = 0; i < n; ++i) {
        if (stop && (i & 4095) == 0 && stop->load(std::memory_order_relaxed)) return;
        float t = i / kSr;
        if (i % kCtl == 0) {
            fNow = hz > 0 ? hz : (L.f.set() ? L.f.at(t, true) : 440.0f);
            ampNow = L.amp.set() ? L.amp.at(t, false) : 1.0f;
            if (L.vibDepth > 0)
                vibMul = std::pow(2.0f, L.vibDepth * float(std::sin(2 * kPi * vibRate * t)) / 12.0f);
            if (L.tremDepth > 0)
                tremMul = 1 - L.tremDepth * (0.5f - 0.5f * float(std::cos(2 * kPi * tremRate * t)));
            if (L.fmDecay > 0) fmIdx = L.fmIndex * std::exp(-t / L.fmDecay);
            if (L.lp.set()) lp.set(L.lp.at(t, true), L.q);
            if (L.hp.set()) hp.set(L.hp.at(t, true), 0.707f);
            if (L.bp.set()) bp.set(L.bp.at(t, true), L.q);
            if (!L.vowels.empty()) {
                // Glide between vowels from one point to the next.
                int a = L.vowels.front().second, b = a;
                float u = 0;
                for (size_t j = 0; j < L.vowels.size(); ++j) {
                    if (t >= L.vowels[j].first) {
                        a = b = L.vowels[j].second;
                        u = 0;
                        if (j + 1 < L.vowels.size()) {
                            float t0 = L.vowels[j].first, t1 = L.vowels[j + 1].first;
                            float glide = std::min(0.04f, (t1 - t0) * 0.5f);
                            if (t > t1 - glide) {
                                b = L.vowels[j + 1].second;
                                u = (t - (t1 - glide)) / std::max(1e-4f, glide);
                            }
                        }
                    }
                }
                for (int k = 0; k < 3; ++k) {
                    fmts[k] = kFormants[a][k] + (kFormants[b][k] - kFormants[a][k]) * u;
                    fmt[k].set(fmts[k], 6.0f + 2.0f * k);
                }
            }
        }
        float f = fNow * vibMul;
        float dt = f / kSr;
        float p = float(phase);
        float s = 0;
        switch (L.wave) {
            case Wave::Sine:
                if (L.fmIndex > 0) {
                    s = std::sin(kTwoPi * p + fmIdx * std::sin(kTwoPi * float(mphase)));
                    mphase += dt * L.fmRatio;
                    mphase -= std::floor(mphase);
                } else {
                    s = std::sin(kTwoPi * p);
                }
                break;
            case Wave::Triangle:
                s = p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
                break;
            case Wave::Saw:
                s = 2 * p - 1 - polyBlep(p, std::min(dt, 0.5f));
                break;
            case Wave::Square: {
                float d = L.duty;
                s = p < d ? 1.0f : -1.0f;
                float q = p - d;
                if (q < 0) q += 1;
                s += polyBlep(p, std::min(dt, 0.5f)) - polyBlep(q, std::min(dt, 0.5f));
                break;
            }
            case Wave::Noise:
                s = rng.bi();
                break;
            case Wave::Crackle:
                if (rng.uni() < f / kSr) crackle += rng.bi() * (0.4f + 0.6f * rng.uni()) * 3.0f;
                crackle *= 0.85f;
                s = crackle;
                break;
        }
        phase += dt;
        if (phase >= 1) phase -= std::floor(phase);
        if (L.hp.set()) {
            float lo, ba, hi;
            hp.run(s, lo, ba, hi);
            s = hi;
        }
        if (L.lp.set()) {
            float lo, ba, hi;
            lp.run(s, lo, ba, hi);
            s = lo;
        }
        if (L.bp.set()) {
            float lo, ba, hi;
            bp.run(s, lo, ba, hi);
            s = ba;
        }
        if (!L.vowels.empty()) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) {
                float lo, ba, hi;
                fmt[k].run(s, lo, ba, hi);
                sum += ba * kFormantGain[k];
            }
            s = sum;
        }
        float a = level * L.gain * ampNow * decayEnv * tremMul;
        decayEnv *= decayStep;
        if (edges) {
            if (L.attack > 0 && t < L.attack) a *= t / L.attack;
            float left = durS - t;
            if (L.release > 0 && left < L.release) a *= std::max(0.0f, left / L.release);
        }
        out[i] = s * a;
    }
}

// Adds `src` into `dst` starting at `start`; in a loop everything past the end wraps to the start.
void mix(std::vector<float>& dst, const std::vector<float>& src, long start, bool wrap) {
    long n = long(dst.size()), m = long(src.size());
    if (n == 0) return;
    if (wrap) start = ((start % n) + n) % n;
    long i = 0;
    while (i < m) {
        long j = start + i;
        if (j >= n) {
            if (!wrap) return;
            j %= n;
        }
        long run = std::min(m - i, n - j);
        for (long k = 0; k < run; ++k) dst[size_t(j + k)] += src[size_t(i + k)];
        i += run;
    }
}

// Whole cycles over the loop, so a modulation joins itself at the seam.
float loopRateScale(float rate, float loopS) {
    if (rate <= 0 || loopS <= 0) return 1;
    float cycles = std::max(1.0f, std::round(rate * loopS));
    return cycles / loopS / rate;
}

// How far past its length a clip that does not loop may ring on (cut where it has died away).
constexpr float kRingOutSeconds = 2.0f;

void renderEffect(const Recipe& R, std::vector<float>& out, const std::atomic<bool>* stop) {
    long n = std::max(1L, long(std::lround(R.length * kSr)));
    // A clip that does not loop rings out: decaying layers sound until they have died away and
    // the room's tail follows; finish() cuts the clip where it has gone quiet.
    out.assign(size_t(R.loop ? n : n + long(kRingOutSeconds * kSr)), 0.0f);
    Rng rng(R.seed);
    std::vector<float> buf;
    long xf = std::min(n / 2, long(R.xfade * kSr));
    for (size_t li = 0; li < R.layers.size(); ++li) {
        const Layer& L = R.layers[li];
        for (int r = 0; r < L.repeat; ++r) {
            float start = L.at + r * L.every + (L.jitter > 0 ? rng.uni() * L.jitter : 0.0f);
            float level = std::pow(L.fall, float(r));
            float pitchMul = L.vary > 0 ? std::pow(2.0f, rng.bi() * L.vary / 12.0f) : 1.0f;
            uint32_t seed = R.seed * 7919u + uint32_t(li) * 104729u + uint32_t(r) * 15485863u;
            long s0 = long(std::lround(start * kSr));
            Layer inst = L;
            if (pitchMul != 1) inst.f.scaleValues(pitchMul);
            if (R.loop && L.dur < 0) {
                // Sustained through the seam: render past the end and cross-fade the overrun
                // into the beginning.
                float sv = loopRateScale(L.vibRate, R.length);
                float st = loopRateScale(L.tremRate, R.length);
                Layer m = inst;
                m.vibRate *= sv;
                m.tremRate *= st;
                renderLayer(m, 0, level, false, seed, buf, int(n + xf), stop);
                // The two halves of the fade may be alike (a steady tone) or unrelated (noise);
                // their correlation sets the gains so the level holds through the fade either way.
                double dot = 0, eHead = 0, eTail = 0;
                for (long i = 0; i < xf; ++i) {
                    double h = buf[size_t(i)], t = buf[size_t(n + i)];
                    dot += h * t;
                    eHead += h * h;
                    eTail += t * t;
                }
                float rho = eHead > 0 && eTail > 0 ? float(dot / std::sqrt(eHead * eTail)) : 0.0f;
                rho = std::clamp(rho, 0.0f, 1.0f);
                for (long i = 0; i < n; ++i) {
                    float v = buf[size_t(i)];
                    if (i < xf) {
                        float wIn = float(i) / float(xf), wOut = 1 - wIn;
                        float norm = std::sqrt(wIn * wIn + wOut * wOut + 2 * rho * wIn * wOut);
                        v = (v * wIn + buf[size_t(n + i)] * wOut) / norm;
                    }
                    out[size_t(i)] += v;
                }
            } else {
                float dur = L.dur > 0 ? L.dur : R.length - start;
                // 8 time constants: 70 dB down, past where finish() cuts the clip.
                if (L.dur <= 0 && L.decay > 0) dur = std::max(dur, std::min(8.0f * L.decay, kRingOutSeconds));
                long len = long(std::lround(dur * kSr));
                renderLayer(inst, 0, level, true, seed, buf, int(len), stop);
                mix(out, buf, s0, R.loop);
            }
            if (stop && stop->load()) return;
        }
    }
}

// The notes of one step of a track: sounds them into `out`; `noteNo` numbers the notes (it
// seeds each one's noise and random variation).
void renderStep(const Recipe& R, const Track& t, int s, std::vector<float>& out, std::vector<float>& buf,
                uint32_t& noteNo, const std::atomic<bool>* stop) {
    const double beat = 60.0 / R.tempo;
    const int total = R.bars * R.meter * t.stepsPerBeat;
    const double step = beat / t.stepsPerBeat;
    const std::string& tok = t.at(s, total);
    if (tok == "." || tok == "-") return;
    int len = 1;
    while (s + len < total && t.at(s + len, total) == ".") ++len;
    float level = tok == "o" ? 0.5f : 1.0f;
    std::vector<float> freqs;
    if (tok != "x" && tok != "o")
        for (const std::string& nm : split(tok, '+')) {
            float hz = 0;
            noteFreq(nm, hz);
            freqs.push_back(hz);
        }
    if (freqs.empty()) freqs.push_back(0);
    float gate = float(len * step) * t.layer.legato;
    float dur = gate + t.layer.release;
    if (t.layer.dur > 0) dur = t.layer.dur;  // drums: a fixed length
    Layer inst = t.layer;
    inst.release = std::min(t.layer.release, dur);
    long start = long(std::lround(s * step * kSr));
    for (float hz : freqs) {
        // A drum keeps its own pitch line; a hit on a tuned instrument sounds an A.
        float h = t.layer.fixedPitch ? 0.0f : (hz > 0 ? hz : 440.0f);
        float chordLevel = level / std::sqrt(float(freqs.size()));
        renderLayer(inst, h, chordLevel, true, ++noteNo * 2246822519u + 7u, buf, int(std::lround(dur * kSr)),
                    stop);
        mix(out, buf, start, true);
    }
}

// The loudest a clip may peak.
constexpr float kClipCeiling = 0.891f;  // -1 dBFS
// How much the limiter may take off a clip's peaks to bring it to its loudness.
constexpr float kMaxLimitDb = 10.0f;

// A small, soft room: four damped combs into two all-passes, the wet signal darkened (a one-pole
// low-pass near 3.5 kHz) so hats do not hiss on.
struct Room {
    struct Comb {
        std::vector<float> buf;
        size_t i = 0;
        float damp = 0;
        float run(float x) {
            float y = buf[i];
            damp = y * 0.6f + damp * 0.4f;
            buf[i] = x + damp * 0.72f;
            if (++i == buf.size()) i = 0;
            return y;
        }
    };
    struct AllPass {
        std::vector<float> buf;
        size_t i = 0;
        float run(float x) {
            float b = buf[i];
            float y = b - 0.5f * x;
            buf[i] = x + 0.5f * b;
            if (++i == buf.size()) i = 0;
            return y;
        }
    };
    Comb combs[4];
    AllPass aps[2];
    float lpK = 1.0f - std::exp(-2.0f * float(kPi) * 3500.0f / kSr), lpState = 0;
    Room() {
        const float combMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
        for (int k = 0; k < 4; ++k) combs[k].buf.assign(size_t(combMs[k] * kSr / 1000), 0.0f);
        aps[0].buf.assign(size_t(5.0f * kSr / 1000), 0.0f);
        aps[1].buf.assign(size_t(1.7f * kSr / 1000), 0.0f);
    }
    float wet(float dry) {
        float x = dry * 0.25f, w = 0;
        for (Comb& c : combs) w += c.run(x);
        for (AllPass& a : aps) w = a.run(w);
        lpState += lpK * (w - lpState);
        return lpState;
    }
};

// Renders a recipe into samples, a piece at a time when asked to: the notes (a tune's one step
// after another), the room, and the finish that every clip gets (no rumble, the loudness of its
// class, peaks limited, no DC). Each pass over the samples can stop at a deadline and go on from
// there, so a build without threads renders a tune in slices of a frame; run without a deadline
// it is the whole rendering. Within the clip every pass works in place.
//
// The finish: rumble below about 25 Hz is removed with a second-order high-pass (a loop is
// filtered round twice, so the filter's state joins at the seam); a clip that does not loop is
// cut where it has died away; the clip is normalised by loudness to its class and peaks that
// would pass the ceiling are limited (by at most kMaxLimitDb; limiting takes a little loudness
// away, so a second round makes up for it); what is left of the mean goes (a loop loses a
// constant, which keeps its seam; a clip that fades in and out a bell-shaped bump, which keeps
// its silent edges).
//
// The limiter looks both ways (the clip is there): the gain each sample needs, held over a
// window of +-3 ms, let go of slowly (60 ms), then smoothed by an average over the same window,
// which never exceeds what a sample needs. A loop is treated as a circle, so the seam stays
// smooth.
std::atomic<RenderFault> g_fault{nullptr};
std::atomic<WorkerProbe> g_probe{nullptr};

void probe(WorkerPoint where, const std::string& tune, const std::atomic<bool>& stop) {
    if (WorkerProbe p = g_probe.load()) p(where, tune, stop);
}

class Renderer {
public:
    using Clock = std::chrono::steady_clock;

    Renderer(const Recipe& R, const std::string& file, const std::atomic<bool>* stop)
        : R_(R), file_(file), stop_(stop) {}

    // Works until `until`; true once the samples are complete or the work was stopped.
    bool Step(Clock::time_point until) {
        if (RenderFault fault = g_fault.load()) fault(file_);
        until_ = until;
        for (;;) {
            if (stopped()) return true;
            switch (stage_) {
                case Notes:
                    if (!notes()) return false;
                    stage_ = RoomPass;
                    break;
                case RoomPass:
                    if (R_.room > 0) {
                        if (!room()) return false;
                    }
                    stage_ = Finite;
                    break;
                case Finite:
                    if (!through(s.size(), [&](size_t i) {
                            if (!std::isfinite(s[i]))
                                throw ParseError{file_ + ": renders samples that are not numbers"};
                        }))
                        return false;
                    stage_ = LowCut;
                    hp_.set(25.0f, 0.707f);
                    pass_ = R_.loop ? 0 : 1;  // a loop's first round only sets the filter's state
                    break;
                case LowCut: {
                    float lo, ba, hi;
                    for (; pass_ < 2; ++pass_)
                        if (!through(s.size(), [&](size_t i) {
                                hp_.run(s[i], lo, ba, hi);
                                if (pass_ == 1) s[i] = hi;
                            }))
                            return false;
                    stage_ = Edges;
                    break;
                }
                case Edges:
                    edges();
                    stage_ = Loud;
                    break;
                case Loud: {
                    if (!throughChunks(s.size(), [&](size_t i, size_t n) { meter_.Add(&s[i], n); }))
                        return false;
                    double lufs = meter_.Integrated();
                    meter_ = LoudnessMeter(kSampleRate);
                    k_ = float(std::pow(10.0, (R_.target + R_.trim - lufs) / 20.0));
                    k_ = std::min(k_, maxGain_ / total_);
                    if (round_ > 0 && std::fabs(k_ - 1) < 0.01f) {
                        stage_ = MeanSum;
                        break;
                    }
                    total_ *= k_;
                    stage_ = Scale;
                    break;
                }
                case Scale:
                    if (!through(s.size(), [&](size_t i) { s[i] *= k_; })) return false;
                    stage_ = Limit;
                    limitStage_ = 0;
                    any_ = false;
                    break;
                case Limit:
                    if (!limit()) return false;
                    stage_ = ++round_ < 2 ? Loud : MeanSum;
                    break;
                case MeanSum:
                    if (!through(s.size(), [&](size_t i) {
                            sum_ += s[i];
                            wsum_ += bump(i);
                        }))
                        return false;
                    stage_ = MeanSub;
                    break;
                case MeanSub: {
                    if (s.empty()) {
                        stage_ = Done;
                        break;
                    }
                    const double m = sum_ / double(s.size()), c = wsum_ > 0 ? sum_ / wsum_ : 0.0;
                    if (!through(s.size(), [&](size_t i) {
                            s[i] -= R_.loop ? float(m) : float(c * bump(i));
                            peak_ = std::max(peak_, std::fabs(s[i]));
                        }))
                        return false;
                    // Taking the mean away may lift a limited peak a hair past the ceiling.
                    k_ = peak_ > kClipCeiling ? kClipCeiling / peak_ : 1.0f;
                    stage_ = Last;
                    break;
                }
                case Last:
                    if (k_ != 1.0f && !through(s.size(), [&](size_t i) { s[i] *= k_; })) return false;
                    stage_ = Done;
                    break;
                case Done:
                    return true;
            }
        }
    }
    bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    std::vector<float> s;  // the samples

private:
    enum Stage { Notes, RoomPass, Finite, LowCut, Edges, Loud, Scale, Limit, MeanSum, MeanSub, Last, Done };
    static constexpr size_t kChunk = 4096;

    // Runs body(i) from where the pass stopped to n, a chunk at a time, until the deadline;
    // true when it is through (and the next pass starts from 0).
    template <class F>
    bool through(size_t n, F&& body) {
        while (at_ < n) {
            size_t end = std::min(n, at_ + kChunk);
            for (; at_ < end; ++at_) body(at_);
            if (at_ < n && (Clock::now() >= until_ || stopped())) return false;
        }
        at_ = 0;
        return true;
    }

    // The same, handing body(i, count) whole chunks.
    template <class F>
    bool throughChunks(size_t n, F&& body) {
        while (at_ < n) {
            size_t end = std::min(n, at_ + kChunk);
            body(at_, end - at_);
            at_ = end;
            if (at_ < n && (Clock::now() >= until_ || stopped())) return false;
        }
        at_ = 0;
        return true;
    }

    bool notes() {
        if (!R_.music) {
            renderEffect(R_, s, stop_);
            return true;
        }
        if (track_ == 0 && stepNo_ == 0 && s.empty()) {
            double beat = 60.0 / R_.tempo;
            s.assign(size_t(std::lround(R_.bars * R_.meter * beat * kSr)), 0.0f);
        }
        for (; track_ < R_.tracks.size(); ++track_, stepNo_ = 0) {
            const Track& t = R_.tracks[track_];
            const int total = R_.bars * R_.meter * t.stepsPerBeat;
            while (stepNo_ < total) {
                renderStep(R_, t, stepNo_++, s, buf_, noteNo_, stop_);
                if (stopped() || Clock::now() >= until_) return false;
            }
        }
        std::vector<float>().swap(buf_);
        return true;
    }

    // The room runs over a loop three times (twice for a long one) so that the reverberation
    // leaving its end comes back in at its start; a sample is read before the last pass writes it.
    bool room() {
        const int passes = !R_.loop ? 1 : s.size() < size_t(3 * kSr) ? 3 : 2;
        for (; pass_ < passes; ++pass_)
            if (!through(s.size(), [&](size_t i) {
                    float w = room_.wet(s[i]);
                    if (pass_ == passes - 1) s[i] += R_.room * w;
                }))
                return false;
        pass_ = 0;
        return true;
    }

    // The clip's peak (it must sound), the cut where a clip that does not loop has died away
    // to 60 dB below its peak (no earlier than 10 ms) with 5 ms fades at both ends, and the
    // most gain the loudness may take.
    void edges() {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        if (peak < 1e-6f) throw ParseError{file_ + ": renders silence"};
        if (!R_.loop) {
            const float quiet = peak * 0.001f;
            size_t end = s.size();
            while (end > 0 && std::fabs(s[end - 1]) < quiet) --end;
            end = std::min(s.size(), std::max(end + size_t(0.002f * kSr), size_t(0.01f * kSr)));
            s.resize(end);
            size_t f = std::min(s.size() / 2, size_t(0.005f * kSr));
            for (size_t i = 0; i < f; ++i) {
                float w = float(i) / float(f);
                s[i] *= w;
                s[s.size() - 1 - i] *= w;
            }
            peak = 0;
            for (float v : s) peak = std::max(peak, std::fabs(v));
        }
        maxGain_ = kClipCeiling * std::pow(10.0f, kMaxLimitDb / 20.0f) / peak;
    }

    float needAt(size_t i) const {
        float a = std::fabs(s[i]);
        return a > kClipCeiling ? kClipCeiling / a : 1.0f;
    }
    long idx(long i) const {
        const long n = long(s.size());
        if (R_.loop) return ((i % n) + n) % n;
        return std::clamp(i, 0L, n - 1);
    }
    // A bell over the clip (what a clip that does not loop loses of its mean).
    double bump(size_t i) const { return 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(s.size())); }

    bool limit() {
        const long n = long(s.size());
        const long w = std::min(long(0.003f * kSr), std::max(1L, n / 4));
        switch (limitStage_) {
            case 0:  // anything to do?
                if (!through(s.size(), [&](size_t i) { any_ = any_ || needAt(i) < 1.0f; })) return false;
                if (!any_) return true;
                held_.assign(s.size(), 1.0f);
                limitStage_ = 1;
                [[fallthrough]];
            case 1:  // the smallest need within +-w of each sample (only peaks' neighbourhoods)
                if (!through(s.size(), [&](size_t i) {
                        float need = needAt(i);
                        if (need >= 1.0f) return;
                        for (long j = long(i) - w; j <= long(i) + w; ++j) {
                            long k = idx(j);
                            held_[size_t(k)] = std::min(held_[size_t(k)], need);
                        }
                    }))
                    return false;
                limitStage_ = 2;
                pass_ = R_.loop ? 0 : 1;
                g_ = 1.0f;
                [[fallthrough]];
            case 2: {  // let go slowly: run forward (round twice in a loop)
                const float rel = 1.0f - std::exp(-1.0f / (0.06f * kSr));
                for (; pass_ < 2; ++pass_)
                    if (!through(s.size(), [&](size_t i) {
                            g_ = std::min(held_[i], g_ + (1.0f - g_) * rel);
                            held_[i] = g_;
                        }))
                        return false;
                limitStage_ = 3;
                // Average over +-w: every held value in the window saw the sample's own need.
                // A running sum over the window (beyond the edges of a clip that does not loop,
                // its edge values stand).
                wsumLim_ = 0;
                for (long j = -w; j <= w; ++j) wsumLim_ += held_[size_t(idx(j))];
                [[fallthrough]];
            }
            case 3:
                if (!through(s.size(), [&](size_t i) {
                        float gain = float(wsumLim_ / double(2 * w + 1));
                        s[i] = std::clamp(s[i] * gain, -kClipCeiling, kClipCeiling);
                        wsumLim_ += double(held_[size_t(idx(long(i) + w + 1))]) -
                                    double(held_[size_t(idx(long(i) - w))]);
                    }))
                    return false;
                std::vector<float>().swap(held_);
                return true;
        }
        return true;
    }

    const Recipe& R_;
    const std::string file_;
    const std::atomic<bool>* stop_;
    Clock::time_point until_ = Clock::time_point::max();
    Stage stage_ = Notes;
    size_t at_ = 0;  // where the pass under way has got to
    int pass_ = 0;
    // Notes.
    size_t track_ = 0;
    int stepNo_ = 0;
    uint32_t noteNo_ = 0;
    std::vector<float> buf_;
    Room room_;
    Svf hp_;
    // Loudness and limiting.
    LoudnessMeter meter_{kSampleRate};
    float maxGain_ = 1, total_ = 1, k_ = 1, g_ = 1, peak_ = 0;
    int round_ = 0, limitStage_ = 0;
    bool any_ = false;
    std::vector<float> held_;
    double wsumLim_ = 0;
    // The mean.
    double sum_ = 0, wsum_ = 0;
};

void render(const Recipe& R, const std::string& file, std::vector<float>& out,
            const std::atomic<bool>* stop) {
    Renderer r(R, file, stop);
    r.Step(Renderer::Clock::time_point::max());
    out.swap(r.s);
}

// Stores rendered samples in a clip, with the part its source counts as playing.
void store(const Recipe& R, const std::vector<float>& samples, eng::AudioClip& clip) {
    clip.SetSamples(samples);
    clip.busy = R.busy > 0 ? std::min(samples.size(), size_t(std::lround(R.busy * kSr))) : 0;
}

// ---------------------------------------------------------------- registry

enum State { Pending, Rendering, Ready };

struct Entry {
    std::string name, file;
    Recipe recipe;
    eng::AudioClip clip;
    int state = Pending;  // guarded by Registry::mu
    bool wanted = false;  // asked for ahead of use: a worker renders it (guarded by Registry::mu)
};

struct Registry {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::unique_ptr<Entry>> entries;               // the loaded set, in name order
    std::vector<std::unique_ptr<Entry>> retired;               // earlier sets: their clips stay valid
    std::unordered_map<const eng::AudioClip*, Entry*> byClip;  // every entry ever made
    std::map<std::string, Entry*> byName;
    std::vector<std::thread> workers;
    TuneRendering mode = TuneRendering::Now;  // how what Prefetch asks for is rendered (guarded by mu)
    // The tunes in the order they were last asked for (the newest last), and how many of the
    // newest keep their samples (guarded by mu).
    std::vector<Entry*> recent;
    size_t keepTunes = kKeptTunes;
    // The tune being rendered in slices, on the thread that calls Pump (TuneRendering::Sliced).
    std::unique_ptr<Renderer> job;
    Entry* jobEntry = nullptr;
    std::atomic<bool> stop{false};

    ~Registry() { stopWorkers(); }
    void stopWorkers() {
        probe(WorkerPoint::Stopping, "", stop);
        {
            // Set under the lock: a worker between its look at `stop` and its wait would
            // otherwise miss the wake-up and sleep for good, and the join below with it.
            std::lock_guard lock(mu);
            stop = true;
        }
        cv.notify_all();
        for (auto& t : workers) t.join();
        workers.clear();
        stop = false;
    }
};

Registry& reg() {
    static Registry r;
    return r;
}

// Renders an entry if nobody else is; waits if someone is. Answers once it is ready (or the
// registry is stopping).
bool runJob(Renderer::Clock::time_point until, bool more = true);

void ensure(Entry* e, bool wait, bool worker = false) {
    Registry& r = reg();
    std::unique_lock lock(r.mu);
    // A tune half rendered in slices is finished at once when it is needed now.
    if (wait && r.jobEntry == e) {
        lock.unlock();
        runJob(Renderer::Clock::time_point::max(), false);
        lock.lock();
    }
    for (;;) {
        if (e->state == Ready) return;
        // A worker picked the tune before newer ones pushed it out of the kept set: rendered
        // now, it would keep its samples with nothing left to free them.
        if (worker && !e->wanted) return;
        if (e->state == Pending) break;
        if (!wait) return;
        r.cv.wait(lock);
    }
    e->state = Rendering;
    lock.unlock();
    std::vector<float> samples;
    // The samples as they are played, made without the lock: a tune's take some milliseconds,
    // and the game's thread asks whether it is ready every frame meanwhile.
    eng::AudioClip made;
    bool ok = true, failed = false;
    try {
        try {
            // Only the workers give up when the registry stops; a caller waiting for its clip does not.
            render(e->recipe, e->file, samples, worker ? &r.stop : nullptr);
        } catch (const ParseError& err) {
            // A tune, or a short clip left for after the load: it renders silence.
            eng::LogError(err.msg);
            samples.assign(1, 0.0f);
        }
        if (worker) probe(WorkerPoint::Storing, e->name, r.stop);
        store(e->recipe, samples, made);
    } catch (const std::exception& err) {
        // Out of memory, say: nothing is stored, and the next ask tries again.
        eng::LogError(e->file + ": could not render: " + err.what());
        ok = false;
        failed = true;
    }
    if (worker && r.stop.load()) ok = false;
    lock.lock();
    if (ok) {
        e->clip.samples.swap(made.samples);
        e->clip.busy = made.busy;
        e->state = Ready;
    } else {
        e->state = Pending;
        if (failed) e->wanted = false;  // a worker does not try it again until it is asked for
    }
    r.cv.notify_all();
}

// Goes on with the tune being rendered in slices (starting the newest one asked for when none
// is, and the next when it is done if `more`), until `until`; true once nothing is left to do.
// Without threads it runs on the one thread there is, which is also the one that plays sounds.
bool runJob(Renderer::Clock::time_point until, bool more) {
    Registry& r = reg();
    for (;;) {
        {
            std::lock_guard lock(r.mu);
            if (!r.job) {
                Entry* next = nullptr;
                // Short clips left for after the load come first: any tap may play one.
                for (auto& e : r.entries)
                    if (!next && !e->recipe.music && e->state == Pending && e->wanted) next = e.get();
                for (auto it = r.recent.rbegin(); it != r.recent.rend() && !next; ++it)
                    if ((*it)->state == Pending && (*it)->wanted) next = *it;
                if (!next) return true;
                next->state = Rendering;
                r.jobEntry = next;
                r.job = std::make_unique<Renderer>(next->recipe, next->file, nullptr);
            }
        }
        Entry* e = r.jobEntry;
        bool done = true, ok = true;
        std::vector<float> samples;
        try {
            done = r.job->Step(until);
            if (done) samples.swap(r.job->s);
        } catch (const ParseError& err) {
            eng::LogError(err.msg);  // the tune renders silence
            samples.assign(1, 0.0f);
        } catch (const std::exception& err) {
            // Out of memory, say: the half-made job is dropped and the next ask starts afresh.
            eng::LogError(e->file + ": could not render: " + err.what());
            ok = false;
        }
        if (!done) return false;
        std::lock_guard lock(r.mu);
        if (ok) store(e->recipe, samples, e->clip);
        e->state = ok ? Ready : Pending;
        e->wanted = false;
        r.job.reset();
        r.jobEntry = nullptr;
        r.cv.notify_all();
        if (!more) return true;
    }
}

// A worker renders the tunes asked for ahead of use (Prefetch), one at a time, and sleeps
// otherwise: a tune is rendered only once something asks for it.
void workerLoop() {
    // A tune is asked for ahead of its first play, but the frame can wait for this worker (a
    // short clip left for later, a tune asked for at once), and in the idle class nothing would
    // rescue it while other programs keep every core busy: a little below the frame, not idle.
    eng::LowerPriority("cct-tunes");
    Registry& r = reg();
    for (;;) {
        Entry* next = nullptr;
        {
            std::unique_lock lock(r.mu);
            for (;;) {
                if (r.stop) return;
                for (auto& e : r.entries)
                    if (e->state == Pending && e->wanted) {
                        next = e.get();
                        break;
                    }
                if (next) break;
                probe(WorkerPoint::Sleeping, "", r.stop);
                r.cv.wait(lock);
            }
        }
        probe(WorkerPoint::Picked, next->name, r.stop);
        ensure(next, false, true);
    }
}

// Marks a tune as asked for now, and frees the samples of the tunes asked for longest ago
// beyond the newest ones kept, unless a channel of the sound device still reads them (they go at
// a later ask). Runs on the thread that plays the sounds, which is the only one to start a clip.
void touch(Entry* e) {
    if (!e || !e->recipe.music) return;
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    std::erase(r.recent, e);
    r.recent.push_back(e);
    for (size_t i = 0; i + r.keepTunes < r.recent.size();) {
        Entry* old = r.recent[i];
        if (old->state == Rendering || (old->state == Ready && eng::Audio().Uses(old->clip))) {
            ++i;
            continue;
        }
        if (old->state == Ready) {
            std::vector<std::int16_t>().swap(old->clip.samples);
            old->state = Pending;
        }
        old->wanted = false;  // asked for and not started: no longer needed
        r.recent.erase(r.recent.begin() + long(i));
    }
}

Entry* entryOf(const eng::AudioClip* clip) {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    auto it = r.byClip.find(clip);
    return it == r.byClip.end() ? nullptr : it->second;
}

double targetFor(const std::string& name, bool loop) {
    std::string c = LoudnessClass(name, loop);
    if (c == "music") return -14;
    if (c == "click") return -18;
    if (c == "loop") return -16;
    if (c == "voice") return -16;
    return -15;  // effects that play once
}

}  // namespace

std::string LoudnessClass(const std::string& name, bool loop) {
    auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
    if (starts("music_")) return "music";
    if (starts("click_")) return "click";
    if (starts("voice_")) return "voice";
    return loop ? "loop" : "effect";
}

double TargetLoudness(const std::string& name) {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    auto it = r.byName.find(name);
    if (it == r.byName.end()) return targetFor(name, false);
    return it->second->recipe.target + it->second->recipe.trim;
}

std::vector<std::string> RequiredNames() {
    std::vector<std::string> n;
    char buf[32];
    for (int i = 0; i <= 11; ++i) {
        std::snprintf(buf, sizeof buf, "music_%02d", i);
        n.push_back(buf);
    }
    for (int i = 0; i <= 9; ++i) n.push_back("click_" + std::to_string(i));
    for (int i = 0; i <= 40; ++i) n.push_back("effect_" + std::to_string(i));
    for (int i = 0; i <= 4; ++i) n.push_back("voice_" + std::to_string(i));
    return n;
}

bool LoadRecipes(const std::string& dir, std::string& error, TuneRendering tunes, ShortClips shortClips) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir + ": sound recipe folder not found";
        return false;
    }
    std::vector<std::unique_ptr<Entry>> fresh;
    for (const std::string& name : RequiredNames()) {
        std::string path = (fs::path(dir) / (name + ".snd")).string();
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            error = path + ": missing sound recipe";
            return false;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        auto e = std::make_unique<Entry>();
        e->name = name;
        e->file = path;
        e->clip.name = name;
        try {
            e->recipe = parseRecipe(ss.str(), path);
        } catch (const ParseError& err) {
            error = err.msg;
            return false;
        }
        e->recipe.target = float(targetFor(name, e->recipe.loop));
        fresh.push_back(std::move(e));
    }
    // Short clips first, then the tunes in number order (the start screen's tune is needed first).
    std::stable_partition(fresh.begin(), fresh.end(), [](const auto& e) { return !e->recipe.music; });

    // The short clips are rendered before the new set replaces the old one, so a recipe that
    // fails to render loses nothing either.
    std::vector<Entry*> shortOnes;
    for (auto& e : fresh)
        if (!e->recipe.music) shortOnes.push_back(e.get());
    // Left for later, a clip that fails to render is only logged: the set loaded before (if any)
    // is replaced at once.
    if (shortClips == ShortClips::Later && tunes != TuneRendering::Now) {
        for (Entry* e : shortOnes) e->wanted = true;
        shortOnes.clear();
    }
    std::vector<std::string> errors(shortOnes.size());
    std::atomic<size_t> next{0};
    auto renderShort = [&] {
        for (size_t i; (i = next++) < shortOnes.size();) {
            Entry* e = shortOnes[i];
            try {
                std::vector<float> samples;
                render(e->recipe, e->file, samples, nullptr);
                store(e->recipe, samples, e->clip);
                e->state = Ready;  // not shared yet
            } catch (const ParseError& err) {
                errors[i] = err.msg;
            } catch (const std::exception& err) {
                errors[i] = e->file + ": could not render: " + err.what();
            }
        }
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads: everything renders on the calling thread, each tune in slices (Pump).
    const unsigned helpers = 0;
    if (tunes == TuneRendering::Background) tunes = TuneRendering::Sliced;
#else
    unsigned hw = std::max(2u, std::thread::hardware_concurrency());
    unsigned helpers = std::min(4u, hw - 1);
#endif
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < helpers && i < shortOnes.size(); ++i) pool.emplace_back(renderShort);
    renderShort();
    for (auto& t : pool) t.join();
    for (const std::string& msg : errors)
        if (!msg.empty()) {
            error = msg;
            return false;
        }

    Registry& r = reg();
    r.stopWorkers();
    {
        std::lock_guard lock(r.mu);
        // A tune of the earlier set half rendered in slices is left as it is.
        if (r.jobEntry) r.jobEntry->state = Pending;
        r.job.reset();
        r.jobEntry = nullptr;
        for (auto& e : r.entries) r.retired.push_back(std::move(e));
        r.recent.clear();  // the earlier set's clips stay as they are
        r.entries = std::move(fresh);
        r.byName.clear();
        for (auto& e : r.entries) {
            r.byName[e->name] = e.get();
            r.byClip[&e->clip] = e.get();
        }
    }
    {
        std::lock_guard lock(r.mu);
        r.mode = tunes;
    }
    // One tune at a time is plenty: a tune is asked for a level ahead of its first play.
    if (tunes == TuneRendering::Background) r.workers.emplace_back(workerLoop);
    // The start screen's tune is the first one the game plays.
    if (tunes != TuneRendering::Now)
        if (auto it = r.byName.find("music_00"); it != r.byName.end()) Prefetch(&it->second->clip);
    return true;
}

void Prefetch(const eng::AudioClip* clip) {
    Entry* e = entryOf(clip);
    if (!e) return;
    touch(e);
    Registry& r = reg();
    {
        std::lock_guard lock(r.mu);
        if (e->state != Pending) return;
        if (r.mode != TuneRendering::Now) {
            e->wanted = true;
            r.cv.notify_all();
            return;
        }
    }
    ensure(e, true);
}

bool Pump(double seconds) {
    Registry& r = reg();
    {
        std::lock_guard lock(r.mu);
        if (r.mode != TuneRendering::Sliced) return true;
    }
    auto until = Renderer::Clock::now() + std::chrono::duration_cast<Renderer::Clock::duration>(
                                              std::chrono::duration<double>(std::max(0.0, seconds)));
    return runJob(until);
}

const eng::AudioClip* Find(const std::string& name) {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : &it->second->clip;
}

const eng::AudioClip* Clip(const std::string& name) {
    const eng::AudioClip* c = Find(name);
    if (c) WaitReady(c);
    return c;
}

void WaitReady(const eng::AudioClip* clip) {
    if (Entry* e = entryOf(clip)) {
        touch(e);
        ensure(e, true);
    }
}

void SetRenderFault(RenderFault fault) { g_fault = fault; }
void SetWorkerProbe(WorkerProbe p) { g_probe = p; }

void KeepTunes(size_t n) {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    r.keepTunes = std::max<size_t>(1, n);
}

size_t ClipBytes() {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    size_t bytes = 0;
    for (auto& e : r.entries)
        if (e->state == Ready) bytes += e->clip.samples.size() * sizeof(std::int16_t);
    return bytes;
}

bool IsReady(const eng::AudioClip* clip) {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    auto it = r.byClip.find(clip);
    return it == r.byClip.end() || it->second->state == Ready;
}

bool IsLoop(const std::string& name) {
    Registry& r = reg();
    std::lock_guard lock(r.mu);
    auto it = r.byName.find(name);
    return it != r.byName.end() && it->second->recipe.loop;
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    Registry& r = reg();
    {
        std::lock_guard lock(r.mu);
        if (r.entries.empty()) return out;
    }
    for (const std::string& n : RequiredNames())
        if (Find(n)) out.push_back(n);
    return out;
}

bool RenderText(const std::string& text, const std::string& file, eng::AudioClip& out, std::string& error) {
    try {
        Recipe R = parseRecipe(text, file);
        R.target = float(targetFor(std::filesystem::path(file).stem().string(), R.loop));
        std::vector<float> samples;
        render(R, file, samples, nullptr);
        store(R, samples, out);
    } catch (const ParseError& e) {
        error = e.msg;
        return false;
    }
    return true;
}

namespace {
void put32(std::ofstream& f, uint32_t v) {
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    f.write(reinterpret_cast<char*>(b), 4);
}
void put16(std::ofstream& f, uint16_t v) {
    unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    f.write(reinterpret_cast<char*>(b), 2);
}
bool writeWav(const std::string& path, const std::vector<int16_t>& pcm) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    uint32_t data = uint32_t(pcm.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + data);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);  // PCM
    put16(f, 1);  // mono
    put32(f, kSampleRate);
    put32(f, kSampleRate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, data);
    for (int16_t v : pcm) put16(f, uint16_t(v));
    f.flush();
    return bool(f);
}
}  // namespace

int ExportAll(const std::string& outDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names = Names();
    if (names.empty()) {
        std::fprintf(stderr, "[error] export sounds: no sound recipes are loaded\n");
        return 1;
    }
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) {
        std::fprintf(stderr, "[error] export sounds: cannot create folder %s\n", outDir.c_str());
        return 1;
    }
    for (const std::string& n : names) {
        const eng::AudioClip* c = Clip(n);
        std::string path = (fs::path(outDir) / (n + ".wav")).string();
        if (!c || !writeWav(path, c->samples)) {
            std::fprintf(stderr, "[error] export sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace synth
