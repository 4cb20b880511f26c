// The synthesiser: every clip of the game renders, at sane levels and without clipping, loops join
// without a jump, broken recipes are named in the error and lose nothing, and WAV export.
#include "platform/synth/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/mixer.h"
#include "platform/synth/loudness.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;

std::string SoundDir() { return std::string(CCT_SOURCE_ASSETS) + "/sound"; }

void LoadGameRecipes() {
    if (!synth::Names().empty()) return;
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error)) << error;
}

std::vector<float> F(const std::vector<std::int16_t>& s) {
    std::vector<float> f(s.size());
    for (size_t i = 0; i < s.size(); ++i) f[i] = s[i] / 32767.0f;
    return f;
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}
float Rms(const std::vector<float>& s) {
    double e = 0;
    for (float v : s) e += double(v) * v;
    return s.empty() ? 0.0f : float(std::sqrt(e / s.size()));
}
// The usual size of a step from one sample to the next.
float RmsStep(const std::vector<float>& s) {
    double e = 0;
    for (size_t i = 1; i < s.size(); ++i) e += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    return s.size() < 2 ? 0.0f : float(std::sqrt(e / (s.size() - 1)));
}

TEST(SynthClips, EveryNumberTheGamePlaysRendersAudibleAndUnclipped) {
    LoadGameRecipes();
    std::vector<std::string> names = synth::Names();
    EXPECT_EQ(names.size(), 68u);
    for (const std::string& n : synth::RequiredNames()) {
        const eng::AudioClip* c = synth::Clip(n);
        ASSERT_NE(c, nullptr) << n;
        ASSERT_FALSE(c->samples.empty()) << n;
        float peak = Peak(F(c->samples));
        EXPECT_LE(peak, 0.8913f) << n << " peaks above -1 dBFS";
        EXPECT_GT(peak, 0.25f) << n << " is nearly silent";
        EXPECT_GT(Rms(F(c->samples)), 0.01f) << n << " is nearly silent";
    }
}

TEST(SynthClips, LengthsFitTheirUse) {
    LoadGameRecipes();
    // Clicks sound for 30-150 ms; their tail 40-60 dB down may take them to about 0.2 s.
    for (int i = 0; i <= 9; ++i) {
        const eng::AudioClip* c = synth::Clip("click_" + std::to_string(i));
        EXPECT_GE(c->seconds(), 0.03f) << c->name;
        EXPECT_LE(c->seconds(), 0.22f) << c->name;
    }
    // The road's one-shots are short, so that the coins of a row each find a free source
    // beside the driving loop.
    struct Short {
        const char* clip;
        float most;
    };
    for (const Short& s : {Short{"effect_10", 0.17f}, Short{"effect_9", 0.4f}, Short{"effect_6", 0.4f},
                           Short{"effect_0", 0.35f}}) {
        EXPECT_LE(synth::Clip(s.clip)->seconds(), s.most) << s.clip;
    }
    // The coin and the lane change hold their source for under two frames, then ring out.
    for (const char* n : {"effect_10", "effect_9"}) EXPECT_LE(synth::Clip(n)->busySeconds(), 1.99f / 60) << n;
    std::set<size_t> tuneLengths;
    for (const std::string& n : synth::RequiredNames()) {
        const eng::AudioClip* c = synth::Clip(n);
        if (n.rfind("music_", 0) == 0) {
            // 16 bars at 100 to 130 beats a minute (three or four beats a bar).
            EXPECT_GE(c->seconds(), 16 * 3 * 60 / 130.0f) << n;
            EXPECT_LE(c->seconds(), 16 * 4 * 60 / 100.0f) << n;
            tuneLengths.insert(c->samples.size());
        }
    }
    EXPECT_GE(tuneLengths.size(), 8u) << "the tunes should not all be one shape";
    // Effects sound over the music, which plays at half volume (-6 dB).
    EXPECT_GT(synth::TargetLoudness("effect_3"), synth::TargetLoudness("music_00") - 6.0);
}

// Every clip measured as a listener would: no DC, a one-shot rings out before it ends, its
// loudness is that of its class, little energy above 8 kHz (harsh for small ears), and a body
// between 300 Hz and 4 kHz that a phone's speaker can play.
TEST(SynthClips, EveryClipIsCleanEvenAndFitsItsClass) {
    LoadGameRecipes();
    std::map<std::string, std::pair<double, double>> classRange;  // quietest, loudest
    for (const std::string& n : synth::RequiredNames()) {
        const eng::AudioClip* c = synth::Clip(n);
        const std::vector<float> s = F(c->samples);
        const bool loop = synth::IsLoop(n);
        double mean = 0;
        for (float v : s) mean += v;
        mean /= double(s.size());
        EXPECT_LT(std::fabs(mean), 0.002) << n << " carries DC";
        if (!loop) {
            float peak = Peak(s);
            std::vector<float> last(s.end() - std::min<long>(long(s.size()), 441), s.end());
            EXPECT_LE(20 * std::log10(Peak(last) / peak), -40.0f) << n << " is cut off while it rings";
        }
        double lufs = synth::IntegratedLoudness(c->samples, synth::kSampleRate);
        const std::string cls = synth::LoudnessClass(n, loop);
        double tol = cls == "music" ? 1.0 : 3.0;
        EXPECT_NEAR(lufs, synth::TargetLoudness(n), tol) << n << " (" << cls << ")";
        auto& r = classRange.try_emplace(cls, 1e9, -1e9).first->second;
        r.first = std::min(r.first, lufs);
        r.second = std::max(r.second, lufs);
        EXPECT_LE(synth::BandShare(c->samples, synth::kSampleRate, 8000, 0), 0.03)
            << n << " is harsh above 8 kHz";
        EXPECT_GE(synth::BandShare(c->samples, synth::kSampleRate, 300, 4000), 0.2)
            << n << " has little a phone's speaker can play";
    }
    // Within a class the clips are even: tunes within 1 LU, the rest within 3 LU.
    for (const auto& [cls, r] : classRange) EXPECT_LE(r.second - r.first, cls == "music" ? 1.0 : 3.0) << cls;
}

// Each tune ends on a fill that leads back to its top, and the seven town tunes (5-11) each
// have a band of their own: no instrument of one is an instrument of another.
TEST(SynthClips, TunesEndOnAFillAndTheTownTunesHaveTheirOwnBands) {
    std::map<std::string, int> owner;  // an instrument's settings -> the town tune that has it
    for (int t = 0; t <= 11; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "/music_%02d.snd", t);
        std::ifstream f(SoundDir() + name);
        ASSERT_TRUE(f) << name;
        bool fill = false;
        for (std::string line; std::getline(f, line);) {
            if (line.rfind("fill ", 0) == 0) fill = true;
            if (t < 5 || line.rfind("inst ", 0) != 0) continue;
            std::string settings = line.substr(line.find(' ', 5) + 1);
            auto [it, fresh] = owner.try_emplace(settings, t);
            EXPECT_TRUE(fresh) << name << " shares '" << settings << "' with music_" << it->second;
        }
        EXPECT_TRUE(fill) << name << " has no fill";
    }
}

// Three town tunes that a child hears as three different places: each has its own register,
// timbres and drum kit, so their spectra differ clearly. Measured in octave bands (62.5 Hz to
// 16 kHz, each band's share of the tune's energy in dB): every pair differs by 6 dB or more in
// at least three bands, and by 5 dB or more on average over the eight.
TEST(SynthClips, TheTownTunesFiveSevenAndNineSoundLikeThreePlaces) {
    LoadGameRecipes();
    auto spectrum = [](const char* name) {
        std::vector<double> b;
        for (double f = 62.5; f < 16000; f *= 2)
            b.push_back(10 * std::log10(std::max(1e-9, synth::BandShare(synth::Clip(name)->samples,
                                                                        synth::kSampleRate, f, 2 * f))));
        return b;
    };
    const char* tunes[] = {"music_05", "music_07", "music_09"};
    std::vector<std::vector<double>> spec;
    for (const char* t : tunes) spec.push_back(spectrum(t));
    for (size_t a = 0; a < 3; ++a)
        for (size_t b = a + 1; b < 3; ++b) {
            int apart = 0;
            double mean = 0;
            for (size_t k = 0; k < spec[a].size(); ++k) {
                double d = std::fabs(spec[a][k] - spec[b][k]);
                apart += d >= 6.0;
                mean += d / double(spec[a].size());
            }
            EXPECT_GE(apart, 3) << tunes[a] << " ~ " << tunes[b];
            EXPECT_GE(mean, 5.0) << tunes[a] << " ~ " << tunes[b];
        }
}

TEST(SynthRender, AFillReplacesTheLastStepsOfItsInstrument) {
    // One bar of four steps at 60 beats a minute (a second a beat): the pattern plays a hit on
    // every beat, the fill silences the last two.
    const std::string head =
        "tempo 60\nbars 2\nsteps 1\ninst tick sine f=1000 dur=0.05 decay=0.02\nseq tick: x x x x\n";
    eng::AudioClip plain, filled;
    std::string error;
    ASSERT_TRUE(synth::RenderText(head, "music_test.snd", plain, error)) << error;
    ASSERT_TRUE(synth::RenderText(head + "fill tick: - -\n", "music_test.snd", filled, error)) << error;
    auto beat = [](const eng::AudioClip& c, int b) {
        std::vector<float> s = F(c.samples);
        size_t at = size_t(b) * synth::kSampleRate;
        return Peak(std::vector<float>(s.begin() + long(at), s.begin() + long(at + 2205)));
    };
    for (int b = 0; b < 8; ++b) EXPECT_GT(beat(plain, b), 0.1f) << b;
    for (int b = 0; b < 6; ++b) EXPECT_GT(beat(filled, b), 0.1f) << b;
    EXPECT_LT(beat(filled, 6), 0.01f);
    EXPECT_LT(beat(filled, 7), 0.01f);
    // A fill longer than half the tune is refused.
    EXPECT_FALSE(synth::RenderText(head + "fill tick: x x x x x\n", "music_test.snd", filled, error));
    EXPECT_NE(error.find("half"), std::string::npos) << error;
}

TEST(SynthLoudness, MeasuresAToneAndGatesSilence) {
    // A 1 kHz sine at -20 dBFS peak measures -23 LUFS (its mean square is 3 dB under its peak,
    // and K-weighting adds almost nothing at 1 kHz); twice the amplitude is 6 LU louder.
    const int sr = synth::kSampleRate;
    std::vector<float> tone(size_t(3 * sr));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.1f * std::sin(2.0f * 3.14159265f * 1000.0f * float(i) / sr);
    EXPECT_NEAR(synth::IntegratedLoudness(tone, sr), -23.0, 0.1);
    for (float& v : tone) v *= 2;
    EXPECT_NEAR(synth::IntegratedLoudness(tone, sr), -17.0, 0.1);
    // Long silence after it is gated away (only the blocks across the edge count, a little).
    std::vector<float> withPause = tone;
    withPause.resize(size_t(9 * sr), 0.0f);
    EXPECT_NEAR(synth::IntegratedLoudness(withPause, sr), -17.0, 0.5);
    // Rumble below the K-weighting's high-pass counts for less than a tone of the same level.
    std::vector<float> rumble(size_t(3 * sr));
    for (size_t i = 0; i < rumble.size(); ++i)
        rumble[i] = 0.2f * std::sin(2.0f * 3.14159265f * 20.0f * float(i) / sr);
    EXPECT_LT(synth::IntegratedLoudness(rumble, sr), -17.0 - 6.0);
    EXPECT_LE(synth::IntegratedLoudness(std::vector<float>(size_t(sr), 0.0f), sr), -99.0);
}

TEST(SynthClips, TheLoopingEffectsAndTunesJoinWithoutAJump) {
    LoadGameRecipes();
    const std::set<int> looped = {2, 7, 13, 14, 19, 20, 21, 22, 27, 29, 30, 31, 33, 34, 36, 37, 38, 40};
    for (const std::string& n : synth::RequiredNames()) {
        bool music = n.rfind("music_", 0) == 0;
        bool effect = n.rfind("effect_", 0) == 0;
        bool wantLoop = music || (effect && looped.count(std::stoi(n.substr(7))));
        EXPECT_EQ(synth::IsLoop(n), wantLoop) << n;
        const std::vector<float> s = F(synth::Clip(n)->samples);
        if (wantLoop) {
            // The seam is no bigger a step than the clip's own steps around it.
            float seam = std::fabs(s.front() - s.back());
            EXPECT_LE(seam, std::max(0.01f, 3 * RmsStep(s))) << n << " jumps at its seam";
        } else {
            // Faded in and out: no click at either edge.
            EXPECT_LT(std::fabs(s.front()), 0.001f) << n;
            EXPECT_LT(std::fabs(s.back()), 0.001f) << n;
        }
    }
}

TEST(SynthRender, NotesRingingPastTheEndOfATuneSoundAtItsStart) {
    const char* tune =
        "tempo 120\nbars 1\n"
        "inst pad sine a=0.01 r=0.5 legato=1\n"
        "seq pad: - - - - - - - A4\n";
    eng::AudioClip c;
    std::string error;
    ASSERT_TRUE(synth::RenderText(tune, "tune.snd", c, error)) << error;
    ASSERT_EQ(c.samples.size(), size_t(2 * 44100));  // one bar of four beats at 120
    std::vector<float> all = F(c.samples);
    std::vector<float> head(all.begin(), all.begin() + 4410);
    std::vector<float> middle(all.begin() + 44100, all.begin() + 44100 + 4410);
    EXPECT_GT(Rms(head), 0.05f) << "the release tail wraps round to the start";
    EXPECT_LT(Rms(middle), 1e-6f) << "nothing sounds in the middle of the bar";
}

TEST(SynthRender, SustainedLoopLayersCrossTheSeamSmoothly) {
    // 0.13 s is not a whole number of 220 Hz cycles: a plain cut would jump.
    eng::AudioClip c;
    std::string error;
    ASSERT_TRUE(synth::RenderText("length 0.13\nloop\nsine f=220\n", "hum.snd", c, error)) << error;
    const std::vector<float> s = F(c.samples);
    float seam = std::fabs(s.front() - s.back());
    EXPECT_LE(seam, 2 * RmsStep(s));
}

// The cross-fade over the seam keeps the level steady for a tone (the two ends alike) and for
// noise (the two ends unrelated) alike.
TEST(SynthRender, SustainedLoopLayersHoldTheirLevelThroughTheSeam) {
    for (const char* layer : {"sine f=200", "noise lp=3000", "saw f=100 lp=800"}) {
        eng::AudioClip c;
        std::string error;
        std::string text = std::string("length 1.0\nloop\nxfade 0.1\n") + layer + "\n";
        ASSERT_TRUE(synth::RenderText(text, "loop.snd", c, error)) << error;
        const size_t win = 882;  // 20 ms
        const std::vector<float> all = F(c.samples);
        auto rmsAt = [&](size_t from) {
            return Rms(std::vector<float>(all.begin() + long(from), all.begin() + long(from + win)));
        };
        float steady = rmsAt(22050);
        for (size_t at = 0; at < 4410; at += win)  // through the 100 ms fade
            EXPECT_NEAR(rmsAt(at), steady, 0.2f * steady) << layer << " at sample " << at;
    }
}

TEST(SynthRender, MalformedRecipesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* where;  // expected "file:line" prefix
        const char* says;
    };
    const Case cases[] = {
        {"length 0.2\nsqare f=100\n", "bad.snd:2:", "unknown wave"},
        {"length 0.2\nsine f=100 wobble=3\n", "bad.snd:2:", "unknown key"},
        {"length 0.2\nsine f=1o0\n", "bad.snd:2:", "bad number"},
        {"length 0.2\nsine f=100,50@0.2,80@0.1\n", "bad.snd:2:", "backwards"},
        {"length 0.2\nsine f=-5\n", "bad.snd:2:", "above 0"},
        {"sine f=100\n", "bad.snd", "missing length"},
        {"# nothing but a comment\n", "bad.snd", "empty"},
        {"length 0.2\nloop 3\nsine\n", "bad.snd:2:", "loop takes no value"},
        {"tempo 120\nbars 1\ninst a sine\nseq a: C4 D4 E4\n", "bad.snd", "does not divide"},
        {"tempo 120\nbars 1\ninst a sine\nseq b: C4\n", "bad.snd:4:", "unknown inst"},
        {"tempo 120\nbars 1\ninst a sine\nseq a: C4 H4 - - - - - -\n", "bad.snd:4:", "bad step"},
        {"length 0.2\nsine f=100 gain=0\n", "bad.snd", "silence"},
        {"inst a sine\nseq a: C4\n", "bad.snd", "need a tempo"},
        {"tempo 40\nbars 64\ninst a sine\nseq a: C4\n", "bad.snd", "longer than 120"},
        // Times beyond any clip: each would be rendered whole.
        {"length 0.2\nsine f=100 dur=100000\n", "bad.snd:2:", "at most 120"},
        {"length 0.2\nsine f=100 repeat=2 every=1e30\n", "bad.snd:2:", "at most 120"},
        {"tempo 120\nbars 1\ninst a sine r=1e9\nseq a: C4\n", "bad.snd:3:", "at most 120"},
        {"length 0.2\nloop\nbusy 0.1\nsine f=100\n", "bad.snd", "clips that play once"},
        {"length 0.2\nbusy 0.3\nsine f=100\n", "bad.snd", "longer than the clip"},
    };
    for (const Case& c : cases) {
        eng::AudioClip clip;
        std::string error;
        EXPECT_FALSE(synth::RenderText(c.text, "bad.snd", clip, error)) << c.text;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A copy of the game's recipes with one file broken or taken away.
struct BrokenFolder : ::testing::Test {
    test::TempDir dir;
    void SetUp() override {
        LoadGameRecipes();
        for (const auto& e : fs::directory_iterator(SoundDir()))
            if (e.path().extension() == ".snd") fs::copy_file(e.path(), dir.path / e.path().filename());
    }
};

TEST_F(BrokenFolder, AMalformedRecipeFailsTheLoadAndKeepsTheClipsThatWereThere) {
    const eng::AudioClip* before = synth::Clip("effect_13");
    std::vector<std::int16_t> samples = before->samples;
    {
        std::ofstream f(dir.path / "effect_13.snd", std::ios::app);
        f << "sine f=100 dur=oops\n";
    }
    std::string error;
    EXPECT_FALSE(synth::LoadRecipes(dir.str(), error));
    EXPECT_NE(error.find("effect_13.snd:"), std::string::npos) << error;
    EXPECT_NE(error.find("oops"), std::string::npos) << error;
    EXPECT_EQ(synth::Clip("effect_13"), before);
    EXPECT_EQ(before->samples, samples);
}

TEST_F(BrokenFolder, AClipThatRendersSilenceFailsTheLoad) {
    const eng::AudioClip* before = synth::Clip("click_3");
    std::ofstream(dir.path / "click_3.snd", std::ios::trunc) << "length 0.1\nsine f=800 gain=0\n";
    std::string error;
    EXPECT_FALSE(synth::LoadRecipes(dir.str(), error));
    EXPECT_NE(error.find("click_3.snd"), std::string::npos) << error;
    EXPECT_NE(error.find("silence"), std::string::npos) << error;
    EXPECT_EQ(synth::Clip("click_3"), before);
}

TEST_F(BrokenFolder, ATuneThatCannotSoundFailsTheLoad) {
    // Tunes render after start-up, so their silence must be seen in the recipe itself.
    const char* tunes[] = {
        "tempo 120\nbars 1\ninst a sine\nseq a: - - - - - - - -\n",
        "tempo 120\nbars 1\ninst a sine gain=0\ninst b triangle amp=0\nseq a: C4 D4\nseq b: E4 -\n",
    };
    for (const char* tune : tunes) {
        std::ofstream(dir.path / "music_07.snd", std::ios::trunc) << tune;
        std::string error;
        EXPECT_FALSE(synth::LoadRecipes(dir.str(), error)) << tune;
        EXPECT_NE(error.find("music_07.snd"), std::string::npos) << error;
        EXPECT_NE(error.find("silence"), std::string::npos) << error;
    }
}

TEST_F(BrokenFolder, AMissingRecipeIsNamed) {
    fs::remove(dir.path / "voice_4.snd");
    std::string error;
    EXPECT_FALSE(synth::LoadRecipes(dir.str(), error));
    EXPECT_NE(error.find("voice_4.snd"), std::string::npos) << error;
    EXPECT_NE(synth::Clip("voice_4"), nullptr);

    EXPECT_FALSE(synth::LoadRecipes((dir.path / "nowhere").string(), error));
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
}

TEST_F(BrokenFolder, ReloadingKeepsEarlierClipsValid) {
    const eng::AudioClip* old = synth::Clip("music_00");
    size_t n = old->samples.size();
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(dir.str(), error)) << error;
    EXPECT_EQ(old->samples.size(), n) << "a clip a source may still hold stays alive";
    const eng::AudioClip* fresh = synth::Clip("music_00");
    EXPECT_EQ(fresh->samples, old->samples);
}

// Only the newest tunes asked for keep their samples, so the music's memory stays bounded
// however many levels are played; a freed tune renders again, the same, when it is asked for.
TEST(SynthTunes, OnlyTheNewestTunesStayInMemoryAndAFreedOneRendersTheSameAgain) {
    LoadGameRecipes();
    const eng::AudioClip* first = synth::Clip("music_05");
    const std::vector<std::int16_t> before = first->samples;
    size_t largest = 0;
    for (int t = 0; t <= 11; ++t) {
        char name[24];  // room for any int, which the compiler checks
        std::snprintf(name, sizeof name, "music_%02d", t);
        largest = std::max(largest, synth::Clip(name)->samples.size());
    }
    size_t shortClips = 0;
    for (const std::string& n : synth::Names())
        if (n.rfind("music_", 0) != 0) shortClips += synth::Find(n)->samples.size() * 2;
    EXPECT_LE(synth::ClipBytes(), shortClips + synth::kKeptTunes * largest * 2);
    EXPECT_FALSE(synth::Find("music_11")->samples.empty());
    EXPECT_FALSE(synth::Find("music_10")->samples.empty());
    EXPECT_TRUE(first->samples.empty());
    EXPECT_FALSE(synth::IsReady(first));

    synth::Prefetch(first);  // a worker renders it; WaitReady waits for that
    synth::WaitReady(first);
    EXPECT_EQ(synth::Find("music_05"), first) << "the clip keeps its place";
    EXPECT_EQ(first->samples, before);
    EXPECT_TRUE(synth::Find("music_10")->samples.empty()) << "the oldest of the kept tunes went";
}

// Without threads a tune renders in slices, a few milliseconds each, into the very samples it
// has when rendered at once; one needed now (WaitReady) is finished at once.
TEST(SynthTunes, WithoutThreadsATuneRendersInSlicesIntoTheSameSamples) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error, synth::TuneRendering::Sliced)) << error;
    const eng::AudioClip* start = synth::Find("music_00");  // asked for by the load
    EXPECT_FALSE(synth::IsReady(start));
    int slices = 0;
    while (!synth::Pump(0.002) && slices < 100000) ++slices;
    EXPECT_TRUE(synth::IsReady(start));
    EXPECT_GT(slices, 20) << "rendered in a few pieces, not in slices of a frame";

    const eng::AudioClip* tune = synth::Find("music_07");
    synth::Prefetch(tune);
    EXPECT_FALSE(synth::IsReady(tune)) << "Prefetch leaves the work to Pump";
    for (int i = 0; i < 30; ++i) synth::Pump(0.001);
    EXPECT_FALSE(synth::IsReady(tune));
    synth::WaitReady(tune);  // the rest at once
    EXPECT_TRUE(synth::IsReady(tune));

    for (const char* name : {"music_00", "music_07"}) {
        std::ifstream f(SoundDir() + "/" + name + ".snd");
        std::string text((std::istreambuf_iterator<char>(f)), {});
        eng::AudioClip whole;
        ASSERT_TRUE(synth::RenderText(text, std::string(name) + ".snd", whole, error)) << error;
        EXPECT_EQ(synth::Find(name)->samples, whole.samples) << name;
    }
}

// A renderer that throws (running out of memory, say) loses that one rendering and nothing
// more: it is logged, nobody waits for it forever, a tune needed now is silent (an empty clip)
// and the next ask renders it whole; a short clip that fails so fails the load.
std::atomic<const char*> g_faultFile{""};
std::atomic<int> g_faultCalls{0}, g_faultAfter{0};  // pieces of the file rendered before it fails
void FailFile(const std::string& file) {
    std::string failing = g_faultFile.load();
    if (!failing.empty() && file.ends_with(failing) && g_faultCalls++ >= g_faultAfter) throw std::bad_alloc();
}

struct RenderFailure : ::testing::Test {
    std::mutex mu;
    std::vector<std::string> errors;  // the log's error lines, from any thread
    void SetUp() override {
        g_faultCalls = 0;
        g_faultAfter = 0;
        eng::SetLogHook([this](const char* level, const std::string& msg) {
            std::lock_guard lock(mu);
            if (std::string(level) == "error") errors.push_back(msg);
        });
        synth::SetRenderFault(FailFile);
    }
    void TearDown() override {
        synth::SetRenderFault(nullptr);
        g_faultFile = "";
        eng::SetLogHook({});
    }
    std::vector<std::string> Errors() {
        std::lock_guard lock(mu);
        return errors;
    }
    static std::vector<std::int16_t> Whole(const char* name) {
        std::ifstream f(SoundDir() + "/" + name + ".snd");
        std::string text((std::istreambuf_iterator<char>(f)), {}), error;
        eng::AudioClip whole;
        EXPECT_TRUE(synth::RenderText(text, std::string(name) + ".snd", whole, error)) << error;
        return whole.samples;
    }
    static void PumpAll() {
        for (int slices = 0; !synth::Pump(0.002) && slices < 100000;) ++slices;
    }
};

TEST_F(RenderFailure, WithoutThreadsATuneThatFailsHalfWayIsDroppedAndRendersWholeWhenAskedAgain) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error, synth::TuneRendering::Sliced)) << error;
    const eng::AudioClip* tune = synth::Find("music_07");
    g_faultFile = "music_07.snd";
    g_faultAfter = 2;  // a few slices in
    synth::Prefetch(tune);
    PumpAll();
    EXPECT_FALSE(synth::IsReady(tune));
    EXPECT_TRUE(synth::IsReady(synth::Find("music_00"))) << "what was asked for besides still renders";
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("music_07.snd: could not render"), std::string::npos) << Errors()[0];

    synth::WaitReady(tune);  // needed now, and failing again: silence, not a hang
    EXPECT_FALSE(synth::IsReady(tune));
    EXPECT_TRUE(tune->samples.empty());
    EXPECT_EQ(Errors().size(), 2u);

    g_faultFile = "";
    synth::Prefetch(tune);
    PumpAll();
    EXPECT_TRUE(synth::IsReady(tune));
    EXPECT_EQ(tune->samples, Whole("music_07"));
}

TEST_F(RenderFailure, AWorkerThatFailsLeavesTheTuneToTheNextAsk) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error)) << error;
    const eng::AudioClip* tune = synth::Find("music_07");
    g_faultFile = "music_07.snd";
    synth::Prefetch(tune);
    // The worker's failure shows in the log (a bound, not a timing: it takes milliseconds).
    for (int i = 0; i < 3000 && Errors().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(Errors().size(), 1u) << "the worker renders what Prefetch asked for";
    EXPECT_FALSE(synth::IsReady(tune));

    synth::WaitReady(tune);  // not left waiting for the worker: renders, fails, and answers
    EXPECT_FALSE(synth::IsReady(tune));
    EXPECT_EQ(Errors().size(), 2u);

    g_faultFile = "";
    synth::WaitReady(tune);
    EXPECT_TRUE(synth::IsReady(tune));
    EXPECT_EQ(tune->samples, Whole("music_07"));
}

TEST_F(RenderFailure, AShortClipThatFailsToRenderFailsTheLoadAndKeepsTheClipsThatWereThere) {
    LoadGameRecipes();
    const eng::AudioClip* before = synth::Clip("click_3");
    std::vector<std::int16_t> samples = before->samples;
    g_faultFile = "click_3.snd";
    std::string error;
    EXPECT_FALSE(synth::LoadRecipes(SoundDir(), error));
    EXPECT_NE(error.find("click_3.snd: could not render"), std::string::npos) << error;
    EXPECT_EQ(synth::Clip("click_3"), before);
    EXPECT_EQ(before->samples, samples);
}

// Left for later at the load, the short clips render before the start screen's tune when pumped,
// and one asked for before its turn renders at once into the samples it has at load.
TEST(SynthTunes, ShortClipsLeftForLaterRenderFirstOrWhenAskedFor) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error, synth::TuneRendering::Sliced, synth::ShortClips::Later))
        << error;
    std::vector<const eng::AudioClip*> shortOnes;
    for (const std::string& n : synth::Names())
        if (n.rfind("music_", 0) != 0) shortOnes.push_back(synth::Find(n));
    ASSERT_EQ(shortOnes.size(), 56u);
    EXPECT_FALSE(synth::IsReady(shortOnes.front()));

    const eng::AudioClip* asked = synth::Clip("voice_4");
    EXPECT_TRUE(synth::IsReady(asked));
    std::ifstream f(SoundDir() + "/voice_4.snd");
    std::string text((std::istreambuf_iterator<char>(f)), {});
    eng::AudioClip whole;
    ASSERT_TRUE(synth::RenderText(text, "voice_4.snd", whole, error)) << error;
    EXPECT_EQ(asked->samples, whole.samples);

    const eng::AudioClip* start = synth::Find("music_00");
    int slices = 0;
    while (!synth::IsReady(start) && slices < 100000) {
        synth::Pump(0.002);
        ++slices;
        if (synth::IsReady(start)) {
            for (const eng::AudioClip* c : shortOnes)
                EXPECT_TRUE(synth::IsReady(c)) << "a tune before a click";
        }
    }
    EXPECT_TRUE(synth::IsReady(start));
}

// A tune that a channel of the sound device still reads (playing, or fading out after a stop)
// is not freed under it; it goes at the next ask once it is silent.
TEST(SynthTunes, ATuneStillSoundingIsNotFreed) {
    LoadGameRecipes();
    eng::MixerAudioDevice device;
    eng::SetAudio(&device);
    const eng::AudioClip* playing = synth::Clip("music_03");
    int ch = device.OpenChannel();
    device.Play(ch, *playing, true, 0.5f);
    for (const char* n : {"music_04", "music_06", "music_07"}) synth::Clip(n);
    EXPECT_FALSE(playing->samples.empty());
    std::vector<float> out(2048);
    device.mixer.MixFloat(out.data(), int(out.size()));
    device.Stop(ch);
    synth::Clip("music_08");
    EXPECT_FALSE(playing->samples.empty()) << "freed during its fade-out";
    device.mixer.MixFloat(out.data(), int(out.size()));  // 46 ms: the 15 ms fade is over
    EXPECT_FALSE(device.mixer.Sounding(ch));
    synth::Clip("music_09");
    EXPECT_TRUE(playing->samples.empty());
    eng::SetAudio(nullptr);
}

// As in a window: the sound device's thread mixes all the while, a worker renders the tunes asked
// for, and the game asks for one tune after another and plays each when it is ready. The tune
// sounding throughout is never freed though newer ones push it out of the kept set, and every
// other one is freed only once nothing reads it (the sanitizer builds also see any sample read
// while it is freed or written).
TEST(SynthTunes, TunesComeAndGoWhileTheDeviceMixesOnItsOwnThread) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error)) << error;  // with the worker
    eng::MixerAudioDevice device;
    struct Plugged {
        explicit Plugged(eng::AudioDevice* d) { eng::SetAudio(d); }
        ~Plugged() { eng::SetAudio(nullptr); }
    } plugged(&device);
    std::jthread mixing([&device](std::stop_token stop) {
        std::vector<std::int16_t> out(256);
        while (!stop.stop_requested()) device.mixer.Mix(out.data(), int(out.size()));
    });
    const eng::AudioClip* music = synth::Clip("music_00");
    int musicCh = device.OpenChannel(), ch = device.OpenChannel();
    device.Play(musicCh, *music, true, 0.5f);
    std::vector<const eng::AudioClip*> asked;
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"music_01", "music_02", "music_03"}) {
            const eng::AudioClip* tune = synth::Find(name);
            synth::Prefetch(tune);
            auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!synth::IsReady(tune) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(synth::IsReady(tune)) << name;
            device.Play(ch, *tune, false, 0.5f);  // what it was sounding fades out beside it
            asked.push_back(tune);
            for (const eng::AudioClip* c : asked)
                EXPECT_TRUE(!device.Uses(*c) || !c->samples.empty()) << c->name << " freed while sounding";
        }
    EXPECT_TRUE(device.Uses(*music));
    EXPECT_FALSE(music->samples.empty());
}

// At the program's end the tune worker may still be rendering while the statics are destroyed.
// The log's are made at the first line logged, after the sound registry in the game, and so go
// first; a worker whose rendering fails then must still find a log to write to. Here the worker
// holds the start screen's tune until the log is gone, then fails it; the test's log hook
// captures its lines by a shared pointer that a destroyed hook would free under the worker.
std::mutex g_exitMu;
std::condition_variable g_exitCv;
int g_exitStage = 0;  // 0 the worker holds its tune, 1 let go, 2 its failure was logged

void HoldThenFail(const std::string& file) {
    if (!file.ends_with("music_00.snd")) return;
    std::unique_lock lock(g_exitMu);
    g_exitCv.wait(lock, [] { return g_exitStage >= 1; });
    throw std::bad_alloc();
}

// Made after the registry and before the log's statics, it is destroyed after those and before
// the registry (which stops and joins the worker): there it lets the worker fail and waits for
// the line to reach the hook.
struct WorkerLogsAtExit {
    ~WorkerLogsAtExit() {
        std::unique_lock lock(g_exitMu);
        g_exitStage = 1;
        g_exitCv.notify_all();
        // A bound for a worker that never gets there, not a timing: it takes milliseconds.
        if (!g_exitCv.wait_for(lock, std::chrono::minutes(1), [] { return g_exitStage == 2; })) {
            std::fprintf(stderr, "the worker's line never reached the log hook\n");
            std::_Exit(3);
        }
    }
};

void QuitWhileATuneRendersAndFails() {
    synth::SetRenderFault(HoldThenFail);
    std::string error;
    if (!synth::LoadRecipes(SoundDir(), error)) std::_Exit(2);  // the worker takes the start screen's tune
    static WorkerLogsAtExit probe;
    auto lines = std::make_shared<std::vector<std::string>>();
    eng::SetLogHook([lines](const char*, const std::string& msg) {
        lines->push_back(msg);
        if (msg.find("music_00.snd: could not render") == std::string::npos) return;
        std::lock_guard lock(g_exitMu);
        g_exitStage = 2;
        g_exitCv.notify_all();
    });
    std::exit(0);
}

TEST(SynthExitDeathTest, AWorkerThatLogsWhileTheProgramEndsFindsTheLogStillThere) {
    // A fresh process, so that the registry and the log are made in the order the game makes them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitWhileATuneRendersAndFails(), ::testing::ExitedWithCode(0),
                "music_00.snd: could not render");
}

// The tune worker's two hand-overs with the other threads, each held open by the worker probe at
// the moment it can go wrong.
std::mutex g_probeMu;
std::condition_variable g_probeCv;
bool g_stopping = false;                  // Stopping was reached
std::atomic<bool> g_tookWatched{false};   // the worker took music_05: its next Sleeping is watched
std::atomic<bool> g_sleepWatched{false};  // that Sleeping came
std::string g_holdTune;                   // Picked holds this tune ...
bool g_held = false, g_letGo = false;     // ... until let go
std::string g_storeTune;                  // Storing waits for this tune ...
bool g_storing = false, g_asked = false;  // ... until the game's thread has asked about a tune
std::atomic<bool> g_askedWhileStoring{false};

// Holding the lock just before its wait, the worker waits for someone to start stopping it, then
// looks whether the stop flag changes while it still holds the lock: it must not, or the wake-up
// comes before the wait and the worker sleeps for good (with the join after it).
void WatchStopWhileAboutToSleep(synth::WorkerPoint where, const std::string& tune,
                                const std::atomic<bool>& stop) {
    std::unique_lock lock(g_probeMu);
    if (where == synth::WorkerPoint::Picked && tune == "music_05") g_tookWatched = true;
    if (where == synth::WorkerPoint::Stopping) {
        g_stopping = true;
        g_probeCv.notify_all();
    }
    if (where != synth::WorkerPoint::Sleeping || !g_tookWatched || g_sleepWatched.exchange(true)) return;
    g_probeCv.wait(lock, [] { return g_stopping; });
    // A second is far longer than setting a flag takes; a stop held back by the lock never shows.
    if (g_probeCv.wait_for(lock, std::chrono::seconds(1), [&] { return stop.load(); })) {
        std::fprintf(stderr, "the stop flag was set while the worker held the lock before its wait\n");
        std::_Exit(1);
    }
}

void StopAWorkerThatIsAboutToSleep() {
    synth::SetWorkerProbe(WatchStopWhileAboutToSleep);
    std::string error;
    if (!synth::LoadRecipes(SoundDir(), error)) std::_Exit(2);
    // The worker renders this tune and then goes to sleep, where the probe holds it; from here on
    // this thread takes the registry's lock only in the reload's stop.
    synth::Prefetch(synth::Find("music_05"));
    while (!g_sleepWatched) std::this_thread::yield();
    if (!synth::LoadRecipes(SoundDir(), error, synth::TuneRendering::Background, synth::ShortClips::Later))
        std::_Exit(2);
    synth::SetWorkerProbe(nullptr);
    std::exit(0);
}

TEST(SynthWorkerDeathTest, TheStopReachesAWorkerThatIsAboutToSleep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StopAWorkerThatIsAboutToSleep(), ::testing::ExitedWithCode(0), "");
}

void HoldPickedTune(synth::WorkerPoint where, const std::string& tune, const std::atomic<bool>&) {
    if (where != synth::WorkerPoint::Picked) return;
    std::unique_lock lock(g_probeMu);
    if (tune != g_holdTune) return;
    g_held = true;
    g_probeCv.notify_all();
    g_probeCv.wait(lock, [] { return g_letGo; });
}

struct SynthWorker : ::testing::Test {
    void TearDown() override {
        {
            std::lock_guard lock(g_probeMu);
            g_letGo = g_asked = true;
        }
        g_probeCv.notify_all();
        synth::SetWorkerProbe(nullptr);
    }
};

// The worker takes a tune and, before it starts, newer tunes push it out of the kept set: it is
// left unrendered (rendered, its samples would stay with nothing left to free them).
TEST_F(SynthWorker, ATunePushedOutAfterTheWorkerTookItIsNotRendered) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error)) << error;
    synth::WaitReady(synth::Find("music_00"));
    {
        std::lock_guard lock(g_probeMu);
        g_holdTune = "music_01";
        g_held = g_letGo = false;
    }
    synth::SetWorkerProbe(HoldPickedTune);
    const eng::AudioClip* taken = synth::Find("music_01");
    synth::Prefetch(taken);
    {
        std::unique_lock lock(g_probeMu);
        g_probeCv.wait(lock, [] { return g_held; });
    }
    const eng::AudioClip* next = synth::Find("music_02");
    const eng::AudioClip* last = synth::Find("music_03");
    synth::Prefetch(next);
    synth::Prefetch(last);  // the kept set is now music_02 and music_03
    {
        std::lock_guard lock(g_probeMu);
        g_letGo = true;
    }
    g_probeCv.notify_all();
    // The worker takes the tunes in name order: once the last one is ready it is past the first.
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!synth::IsReady(last) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(synth::IsReady(last));
    EXPECT_TRUE(synth::IsReady(next));
    EXPECT_FALSE(synth::IsReady(taken));
    EXPECT_TRUE(taken->samples.empty());
}

void AskWhileStoring(synth::WorkerPoint where, const std::string& tune, const std::atomic<bool>&) {
    if (where != synth::WorkerPoint::Storing) return;
    std::unique_lock lock(g_probeMu);
    if (tune != g_storeTune) return;
    g_storing = true;
    g_probeCv.notify_all();
    // Far longer than asking takes; an ask held back by the registry's lock never comes.
    g_askedWhileStoring = g_probeCv.wait_for(lock, std::chrono::seconds(20), [] { return g_asked; });
}

// The worker makes a rendered tune's samples ready to play (milliseconds for a tune) without
// holding the registry's lock: the game's thread, which asks every frame whether the tune is
// ready, is not kept waiting meanwhile.
TEST_F(SynthWorker, AskingWhetherATuneIsReadyDoesNotWaitWhileTheWorkerStoresOne) {
    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(SoundDir(), error)) << error;
    const eng::AudioClip* other = synth::Find("music_00");
    const eng::AudioClip* tune = synth::Find("music_04");
    {
        std::lock_guard lock(g_probeMu);
        g_storeTune = "music_04";
        g_storing = g_asked = false;
    }
    synth::SetWorkerProbe(AskWhileStoring);
    synth::Prefetch(tune);
    {
        std::unique_lock lock(g_probeMu);
        ASSERT_TRUE(g_probeCv.wait_for(lock, std::chrono::minutes(2), [] { return g_storing; }));
    }
    EXPECT_FALSE(synth::IsReady(tune));
    synth::IsReady(other);
    {
        std::lock_guard lock(g_probeMu);
        g_asked = true;
    }
    g_probeCv.notify_all();
    synth::WaitReady(tune);
    EXPECT_TRUE(g_askedWhileStoring);
    EXPECT_FALSE(tune->samples.empty());
}

std::vector<unsigned char> ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(SynthExport, WritesEveryClipAsMonoWav) {
    LoadGameRecipes();
    test::TempDir dir;
    fs::path out = dir.path / "wavs";
    ASSERT_EQ(synth::ExportAll(out.string()), 0);
    for (const char* name : {"music_00", "click_0", "effect_13", "effect_40", "voice_4"}) {
        auto b = ReadFile(out / (std::string(name) + ".wav"));
        ASSERT_GE(b.size(), 44u) << name;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(b[22], 1) << "mono";
        EXPECT_EQ(Le32(b, 24), 44100u);
        EXPECT_EQ(Le32(b, 40), synth::Clip(name)->samples.size() * 2);
        EXPECT_EQ(b.size(), 44 + synth::Clip(name)->samples.size() * 2);
    }
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(out)) files += e.path().extension() == ".wav";
    EXPECT_EQ(files, 68u);

    // A file where the folder should be: an error, not a crash.
    std::ofstream(dir.path / "taken") << "x";
    EXPECT_EQ(synth::ExportAll((dir.path / "taken").string()), 1);
}

}  // namespace
