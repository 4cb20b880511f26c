// The mixer: the game's loudest overlaps stay under -1 dBFS, a stop fades out in 10-20 ms
// instead of cutting, a change of volume glides, and a closed channel is silent at once.
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/synth/loudness.h"
#include "platform/synth/synth.h"

namespace {

constexpr int kSr = eng::Mixer::kSampleRate;

void LoadGameRecipes() {
    if (!synth::Names().empty()) return;
    std::string error;
    ASSERT_TRUE(
        synth::LoadRecipes(std::string(CCT_SOURCE_ASSETS) + "/sound", error, synth::TuneRendering::Now))
        << error;
}

// A steady full-scale square wave at 441 Hz: the hardest thing to stop without a click.
eng::AudioClip Square(float seconds) {
    eng::AudioClip c;
    c.name = "square";
    c.samples.resize(size_t(seconds * kSr));
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = (i / 50) % 2 ? 30000 : -30000;
    return c;
}

std::vector<float> Pull(eng::Mixer& m, int n) {
    std::vector<float> out(static_cast<size_t>(n));
    m.MixFloat(out.data(), n);
    return out;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The largest jump between neighbouring samples.
float MaxStep(const std::vector<float>& s) {
    float d = 0;
    for (size_t i = 1; i < s.size(); ++i) d = std::max(d, std::fabs(s[i] - s[i - 1]));
    return d;
}

TEST(Mixer, TheGamesLoudestOverlapsStayUnderMinusOneDbfs) {
    LoadGameRecipes();
    struct Voice {
        const char* clip;
        float volume;
        bool loop;
        float at;  // seconds into the mix
    };
    struct Case {
        const char* what;
        std::vector<Voice> voices;
    };
    // What the game really plays together: music at its fade-in's 0.5, two effects, two clicks,
    // the voice; each starting where their peaks line up worst.
    const Case cases[] = {
        {"a door thunk, a click and a sparkle on one frame over a tune",
         {{"music_05", 0.5f, true, 0},
          {"effect_6", 1, false, 0.5f},
          {"click_6", 1, false, 0.5f},
          {"effect_0", 1, false, 0.5f},
          {"click_0", 1, false, 0.5f}}},
        {"a coin over the driving loop and a tune",
         {{"music_09", 0.5f, true, 0},
          {"effect_7", 1, true, 0},
          {"effect_10", 1, false, 0.5f},
          {"click_0", 1, false, 0.5f}}},
        {"a row of coins three frames apart, each ringing on beneath the next, over the driving loop",
         {{"music_09", 0.5f, true, 0},
          {"effect_7", 1, true, 0},
          {"effect_10", 1, false, 0.5f},
          {"effect_10", 1, false, 0.55f},
          {"effect_10", 1, false, 0.6f},
          {"effect_10", 1, false, 0.65f}}},
        {"the wash bay's two brush loops started together",
         {{"music_07", 0.5f, true, 0},
          {"effect_21", 1, true, 0},
          {"effect_40", 1, true, 0},
          {"click_1", 1, false, 0.3f}}},
        {"everything at once: two effects, two clicks, the voice and the welder's own loop",
         {{"music_03", 0.5f, true, 0},
          {"effect_18", 1, false, 0.2f},
          {"effect_3", 1, false, 0.2f},
          {"click_2", 1, false, 0.2f},
          {"click_9", 1, false, 0.2f},
          {"voice_2", 1, false, 0.2f},
          {"effect_19", 0.15f, true, 0}}},
    };
    for (const Case& c : cases) {
        eng::Mixer m(eng::kMasterGain);
        std::vector<float> mix;
        std::vector<std::pair<const Voice*, bool>> pending;
        for (const Voice& v : c.voices) pending.push_back({&v, false});
        const int block = 256;
        for (int t = 0; t < 2 * kSr; t += block) {
            for (auto& [v, started] : pending)
                if (!started && t >= int(v->at * kSr)) {
                    const eng::AudioClip* clip = synth::Clip(v->clip);
                    ASSERT_NE(clip, nullptr) << v->clip;
                    m.Play(m.OpenChannel(), *clip, v->loop, v->volume);
                    started = true;
                }
            std::vector<float> b = Pull(m, block);
            mix.insert(mix.end(), b.begin(), b.end());
        }
        EXPECT_LE(20 * std::log10(Peak(mix)), -1.0f) << c.what;
        // The headroom is in the levels, not only in the limiter: it may take a little off the
        // worst peaks, never squash the mix.
        EXPECT_LT(m.MaxReductionDb(), 6.0f) << c.what;
    }
}

// As the game plays them: the music at its fade-in's 0.5 sounds around -20 LUFS, and a work
// loop at full volume no more than 6 LU above it.
TEST(Mixer, InTheGameTheMusicSitsUnderTheWorkLoops) {
    LoadGameRecipes();
    auto inGame = [](const char* clip, float volume) {
        eng::Mixer m(eng::kMasterGain);
        m.Play(m.OpenChannel(), *synth::Clip(clip), true, volume);
        std::vector<float> out = Pull(m, 8 * kSr);
        return synth::IntegratedLoudness(out, kSr);
    };
    for (const char* tune : {"music_00", "music_05", "music_10"}) {
        double music = inGame(tune, 0.5f);
        EXPECT_NEAR(music, -20.0, 2.0) << tune;
        for (const char* loop : {"effect_7", "effect_21", "effect_31"}) {
            double work = inGame(loop, 1.0f);
            EXPECT_GT(work, music) << loop << " over " << tune;
            EXPECT_LE(work - music, 6.0) << loop << " over " << tune;
        }
    }
}

TEST(Mixer, AStopFadesOutInTenToTwentyMilliseconds) {
    eng::AudioClip sq = Square(1);
    eng::Mixer m;
    int ch = m.OpenChannel();
    m.Play(ch, sq, true, 0.8f);
    std::vector<float> before = Pull(m, kSr / 10);
    m.Stop(ch);
    std::vector<float> after = Pull(m, kSr / 20);
    EXPECT_GT(Peak(after, 0, size_t(0.008 * kSr)), 0.2f) << "still sounding right after the stop: a fade";
    EXPECT_LT(Peak(after, size_t(0.020 * kSr)), 1e-4f) << "silent 20 ms after the stop";
    EXPECT_FALSE(m.Sounding(ch));
    // The fade never jumps by more than the wave itself does.
    std::vector<float> all = before;
    all.insert(all.end(), after.begin(), after.end());
    float waveStep = MaxStep(before);
    EXPECT_LE(MaxStep(after), waveStep + 1e-3f);
    // The fade's envelope falls smoothly: no sample after the stop is louder than 8 ms before it.
    float early = Peak(after, 0, size_t(0.004 * kSr)),
          late = Peak(after, size_t(0.012 * kSr), size_t(0.016 * kSr));
    EXPECT_LT(late, early * 0.5f);
}

// A source started again while it sounds (the voice's reaction cutting off the one before, a
// new tune right after a stop) lets the old sound fade out beside the new one: no step.
TEST(Mixer, StartingAChannelAgainFadesWhatItWasSounding) {
    eng::AudioClip sq = Square(1);
    eng::AudioClip quiet;
    quiet.samples.assign(size_t(kSr), 0);
    eng::Mixer m;
    int ch = m.OpenChannel();
    m.Play(ch, sq, true, 0.8f);
    std::vector<float> before = Pull(m, kSr / 10);
    m.Stop(ch);
    m.Play(ch, quiet, false, 1.0f);
    std::vector<float> after = Pull(m, kSr / 20);
    EXPECT_GT(Peak(after, 0, size_t(0.005 * kSr)), 0.2f) << "the old sound is still fading";
    EXPECT_LT(Peak(after, size_t(0.020 * kSr)), 1e-4f);
    EXPECT_LE(MaxStep(after), MaxStep(before) + 1e-3f);
    EXPECT_TRUE(m.Sounding(ch)) << "the new clip plays";
}

TEST(Mixer, VolumeGlidesAndAClosedChannelIsSilentAtOnce) {
    eng::AudioClip sq = Square(1);
    eng::Mixer m;
    int ch = m.OpenChannel();
    m.Play(ch, sq, true, 0.0f);
    EXPECT_LT(Peak(Pull(m, 1000)), 1e-6f);
    m.SetVolume(ch, 0.5f);
    std::vector<float> glide = Pull(m, kSr / 50);
    // A glide of about 8 ms: the first samples are quiet, then the wave reaches its level.
    EXPECT_LT(Peak(glide, 0, 20), 0.05f);
    EXPECT_NEAR(Peak(glide, size_t(0.012 * kSr)), 0.5f * 30000 / 32767.0f, 0.01f);

    m.CloseChannel(ch);
    EXPECT_LT(Peak(Pull(m, 512), eng::Mixer::kLookahead), 1e-6f);
    EXPECT_FALSE(m.Sounding(ch));
}

TEST(Mixer, OneShotsEndAndPauseHoldsThePlace) {
    eng::AudioClip sq = Square(0.01f);
    eng::Mixer m;
    int ch = m.OpenChannel();
    m.Play(ch, sq, false, 1.0f);
    m.Pause(true);
    EXPECT_LT(Peak(Pull(m, 2000)), 1e-6f);
    EXPECT_TRUE(m.Sounding(ch));
    m.Pause(false);
    std::vector<float> out = Pull(m, 2000);
    EXPECT_GT(Peak(out), 0.5f);
    EXPECT_FALSE(m.Sounding(ch)) << "a one-shot ends with its clip";
    EXPECT_LT(Peak(out, 441 + eng::Mixer::kLookahead), 1e-6f);
}

// A clip past its busy part rings out to its end beneath the next sound on its channel, as if
// the two played side by side; a stop fades the ringing one too.
TEST(Mixer, AClipPastItsBusyPartRingsOutBeneathTheNextSound) {
    eng::AudioClip ring;  // a decaying 1 kHz tone of 0.2 s, busy for its first 0.03 s
    ring.samples.resize(size_t(0.2 * kSr));
    for (size_t i = 0; i < ring.samples.size(); ++i)
        ring.samples[i] = std::int16_t(8000 * std::exp(-double(i) / (0.05 * kSr)) * std::sin(i * 0.1425));
    ring.busy = size_t(0.03 * kSr);
    eng::AudioClip next = ring;
    const int at = int(0.05 * kSr);  // the second sound starts after the first one's busy part

    eng::Mixer apart;  // the reference: two channels
    int a0 = apart.OpenChannel(), a1 = apart.OpenChannel();
    apart.Play(a0, ring, false, 1);
    std::vector<float> want = Pull(apart, at);
    apart.Play(a1, next, false, 1);
    std::vector<float> rest = Pull(apart, kSr / 4);
    want.insert(want.end(), rest.begin(), rest.end());

    eng::Mixer one;
    int ch = one.OpenChannel();
    one.Play(ch, ring, false, 1);
    std::vector<float> got = Pull(one, at);
    one.Play(ch, next, false, 1);
    rest = Pull(one, kSr / 4);
    got.insert(got.end(), rest.begin(), rest.end());
    ASSERT_EQ(got.size(), want.size());
    float worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(got[i] - want[i]));
    EXPECT_LT(worst, 1e-5f) << "the first sound was cut or faded under the second";

    // Started again while still busy (which a source does not do), the old sound fades out.
    one.Play(ch, ring, false, 1);
    Pull(one, int(0.01 * kSr));
    one.Play(ch, next, false, 1);
    one.Stop(ch);  // and a stop fades the new sound and everything still ringing
    Pull(one, int(0.02 * kSr));
    EXPECT_LT(Peak(Pull(one, 512)), 1e-6f);
    EXPECT_FALSE(one.Sounding(ch));
}

}  // namespace
