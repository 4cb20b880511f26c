// The synthesiser: recipe parsing, rendering, the clip registry with its worker threads, and
// WAV export. The recipe format is described in assets/sound/README.md.
#include "platform/synth/synth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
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
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool any = false;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            // A comment starts with a '#' at the start of a word (F#5 is a note).
            for (size_t h = 0; h < line.size(); ++h)
                if (line[h] == '#' && (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1])))) {
                    line.erase(h);
                    break;
                }
            std::istringstream ls(line);
            std::vector<std::string> words;
            for (std::string w; ls >> w;) words.push_back(w);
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

void renderMusic(const Recipe& R, std::vector<float>& out, const std::atomic<bool>* stop) {
    double beat = 60.0 / R.tempo;
    long n = long(std::lround(R.bars * R.meter * beat * kSr));
    out.assign(size_t(n), 0.0f);
    std::vector<float> buf;
    uint32_t noteNo = 0;
    for (const Track& t : R.tracks) {
        int total = R.bars * R.meter * t.stepsPerBeat;
        double step = beat / t.stepsPerBeat;
        for (int s = 0; s < total; ++s) {
            const std::string& tok = t.at(s, total);
            if (tok == "." || tok == "-") continue;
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
                renderLayer(inst, h, chordLevel, true, ++noteNo * 2246822519u + 7u, buf,
                            int(std::lround(dur * kSr)), stop);
                mix(out, buf, start, true);
            }
            if (stop && stop->load()) return;
        }
    }
}

// Removes the clip's rumble below about 25 Hz with a second-order high-pass. A loop is filtered
// round twice so that the filter's state joins at the seam.
void lowCut(std::vector<float>& s, bool loop) {
    if (s.empty()) return;
    Svf hp;
    hp.set(25.0f, 0.707f);
    float lo, ba, hi;
    // In place: a loop's first round only sets the filter's state.
    if (loop)
        for (float v : s) hp.run(v, lo, ba, hi);
    for (float& v : s) {
        hp.run(v, lo, ba, hi);
        v = hi;
    }
}

// Removes what is left of the clip's mean: a loop loses a constant (which keeps its seam), a
// clip that fades in and out loses a bell-shaped bump (which keeps its silent edges).
void removeMean(std::vector<float>& s, bool loop) {
    if (s.empty()) return;
    double sum = 0;
    for (float v : s) sum += v;
    if (loop) {
        float m = float(sum / double(s.size()));
        for (float& v : s) v -= m;
        return;
    }
    const double n = double(s.size());
    double wsum = 0;
    for (size_t i = 0; i < s.size(); ++i) wsum += 0.5 - 0.5 * std::cos(2 * kPi * double(i) / n);
    if (wsum <= 0) return;
    double c = sum / wsum;
    for (size_t i = 0; i < s.size(); ++i) s[i] -= float(c * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / n)));
}

// The loudest a clip may peak.
constexpr float kClipCeiling = 0.891f;  // -1 dBFS
// How much the limiter may take off a clip's peaks to bring it to its loudness.
constexpr float kMaxLimitDb = 10.0f;

// A look-ahead peak limiter over the whole clip (it may look both ways, the clip is there):
// the gain each sample needs, held over a window of +-3 ms, let go of slowly (60 ms), then
// smoothed by an average over the same window, which never exceeds what a sample needs.
// A loop is treated as a circle, so the seam stays smooth.
void limit(std::vector<float>& s, float ceiling, bool loop) {
    const long n = long(s.size());
    const long w = std::min(long(0.003f * kSr), std::max(1L, n / 4));
    auto needAt = [&](long i) {
        float a = std::fabs(s[size_t(i)]);
        return a > ceiling ? ceiling / a : 1.0f;
    };
    bool any = false;
    for (long i = 0; i < n && !any; ++i) any = needAt(i) < 1.0f;
    if (!any) return;
    auto idx = [&](long i) -> long {
        if (loop) return ((i % n) + n) % n;
        return std::clamp(i, 0L, n - 1);
    };
    // The smallest need within +-w of each sample (a sliding minimum).
    // Most samples need nothing; only the neighbourhoods of peaks are visited.
    std::vector<float> held(size_t(n), 1.0f);
    for (long i = 0; i < n; ++i) {
        float need = needAt(i);
        if (need >= 1.0f) continue;
        for (long j = i - w; j <= i + w; ++j) {
            long k = idx(j);
            held[size_t(k)] = std::min(held[size_t(k)], need);
        }
    }
    // Let go slowly: run forward (round twice in a loop).
    const float rel = 1.0f - std::exp(-1.0f / (0.06f * kSr));
    float g = 1.0f;
    for (int pass = 0; pass < (loop ? 2 : 1); ++pass)
        for (long i = 0; i < n; ++i) {
            g = std::min(held[size_t(i)], g + (1.0f - g) * rel);
            held[size_t(i)] = g;
        }
    // Average over +-w: every held value in the window saw the sample's own need. A running sum
    // over the window (beyond the edges of a clip that does not loop, its edge values stand).
    double sum = 0;
    for (long j = -w; j <= w; ++j) sum += held[size_t(idx(j))];
    for (long i = 0; i < n; ++i) {
        float gain = float(sum / double(2 * w + 1));
        s[size_t(i)] = std::clamp(s[size_t(i)] * gain, -ceiling, ceiling);
        sum += double(held[size_t(idx(i + w + 1))]) - double(held[size_t(idx(i - w))]);
    }
}

void finish(const Recipe& R, std::vector<float>& s, const std::string& file) {
    for (float v : s)
        if (!std::isfinite(v)) throw ParseError{file + ": renders samples that are not numbers"};
    lowCut(s, R.loop);
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak < 1e-6f) throw ParseError{file + ": renders silence"};
    if (!R.loop) {
        // Cut where the sound has died away to 60 dB below its peak (no earlier than 10 ms).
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
    }
    peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    // Normalised by loudness to its class; peaks that would pass the ceiling are limited (by
    // at most kMaxLimitDb, beyond which the clip stays quieter than its class).
    // Limiting takes a little loudness away, so a second round makes up for it.
    const float maxGain = kClipCeiling * std::pow(10.0f, kMaxLimitDb / 20.0f) / peak;
    float total = 1;
    for (int round = 0; round < 2; ++round) {
        double lufs = IntegratedLoudness(s, kSampleRate);
        float k = float(std::pow(10.0, (R.target + R.trim - lufs) / 20.0));
        k = std::min(k, maxGain / total);
        if (round > 0 && std::fabs(k - 1) < 0.01f) break;
        total *= k;
        for (float& v : s) v *= k;
        limit(s, kClipCeiling, R.loop);
    }
    removeMean(s, R.loop);
    // Taking the mean away may lift a limited peak a hair past the ceiling.
    float after = 0;
    for (float v : s) after = std::max(after, std::fabs(v));
    if (after > kClipCeiling)
        for (float& v : s) v *= kClipCeiling / after;
}

// A small, soft room: four damped combs into two all-passes. A loop is run round three times so
// the reverberation leaving its end comes back in at its start.
void addRoom(std::vector<float>& s, float mix, bool loop) {
    if (mix <= 0 || s.empty()) return;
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
    const float combMs[4] = {29.7f, 37.1f, 41.1f, 43.7f};
    for (int k = 0; k < 4; ++k) combs[k].buf.assign(size_t(combMs[k] * kSr / 1000), 0.0f);
    AllPass aps[2];
    aps[0].buf.assign(size_t(5.0f * kSr / 1000), 0.0f);
    aps[1].buf.assign(size_t(1.7f * kSr / 1000), 0.0f);
    // The tail dies away within about a second, so a long loop needs one pass less.
    int passes = !loop ? 1 : s.size() < size_t(3 * kSr) ? 3 : 2;
    // The wet signal is darkened (a one-pole low-pass near 3.5 kHz) so hats do not hiss on.
    const float lpK = 1.0f - std::exp(-2.0f * float(kPi) * 3500.0f / kSr);
    float lpState = 0;
    // In place: each sample is read before the last pass writes it.
    for (int pass = 0; pass < passes; ++pass)
        for (size_t n = 0; n < s.size(); ++n) {
            float dry = s[n], x = dry * 0.25f, wet = 0;
            for (Comb& c : combs) wet += c.run(x);
            for (AllPass& a : aps) wet = a.run(wet);
            lpState += lpK * (wet - lpState);
            if (pass == passes - 1) s[n] = dry + mix * lpState;
        }
}

void render(const Recipe& R, const std::string& file, std::vector<float>& out,
            const std::atomic<bool>* stop) {
    if (R.music)
        renderMusic(R, out, stop);
    else
        renderEffect(R, out, stop);
    if (stop && stop->load()) return;
    addRoom(out, R.room, R.loop);
    finish(R, out, file);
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
    bool background = false;  // a worker renders what Prefetch asks for (guarded by mu)
    // The tunes in the order they were last asked for (the newest last), and how many of the
    // newest keep their samples (guarded by mu). Without threads every tune stays.
    std::vector<Entry*> recent;
    size_t keepTunes = eng::kThreads ? kKeptTunes : SIZE_MAX;
    std::atomic<bool> stop{false};

    ~Registry() { stopWorkers(); }
    void stopWorkers() {
        stop = true;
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
void ensure(Entry* e, bool wait, bool worker = false) {
    Registry& r = reg();
    std::unique_lock lock(r.mu);
    for (;;) {
        if (e->state == Ready) return;
        if (e->state == Pending) break;
        if (!wait) return;
        r.cv.wait(lock);
    }
    e->state = Rendering;
    lock.unlock();
    std::vector<float> samples;
    bool ok = true;
    try {
        // Only the workers give up when the registry stops; a caller waiting for its clip does not.
        render(e->recipe, e->file, samples, worker ? &r.stop : nullptr);
    } catch (const ParseError& err) {
        // Only a tune can get here (short clips are rendered at load): it renders silence.
        eng::LogError(err.msg);
        samples.assign(1, 0.0f);
    }
    if (worker && r.stop.load()) ok = false;
    lock.lock();
    if (ok) {
        store(e->recipe, samples, e->clip);
        e->state = Ready;
    } else {
        e->state = Pending;
    }
    r.cv.notify_all();
}

// A worker renders the tunes asked for ahead of use (Prefetch), one at a time, and sleeps
// otherwise: a tune is rendered only once something asks for it.
void workerLoop() {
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
                r.cv.wait(lock);
            }
        }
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

bool LoadRecipes(const std::string& dir, std::string& error, bool backgroundMusic) {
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
            }
        }
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads: everything renders on the calling thread, each tune on its first play.
    const unsigned helpers = 0;
    backgroundMusic = false;
#else
    unsigned hw = std::max(2u, std::thread::hardware_concurrency());
    unsigned helpers = std::min(4u, hw - 1);
#endif
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < helpers; ++i) pool.emplace_back(renderShort);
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
        for (auto& e : r.entries) r.retired.push_back(std::move(e));
        r.recent.clear();  // the earlier set's clips stay as they are
        r.entries = std::move(fresh);
        r.byName.clear();
        for (auto& e : r.entries) {
            r.byName[e->name] = e.get();
            r.byClip[&e->clip] = e.get();
        }
    }
    r.background = backgroundMusic;
    if (backgroundMusic) {
        // One tune at a time is plenty: a tune is asked for a level ahead of its first play.
        r.workers.emplace_back(workerLoop);
        // The start screen's tune is the first one the game plays.
        if (auto it = r.byName.find("music_00"); it != r.byName.end()) Prefetch(&it->second->clip);
    }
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
        if (r.background) {
            e->wanted = true;
            r.cv.notify_all();
            return;
        }
    }
    ensure(e, true);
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
