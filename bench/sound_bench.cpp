// Sound: rendering one tune from its recipe (what a level's first play costs the background
// thread), and mixing one device buffer with the voices the game plays at its busiest.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "platform/mixer.h"
#include "platform/synth/synth.h"

namespace {

std::string Recipe(const std::string& name) {
    std::ifstream f(std::string(CCT_SOURCE_ASSETS) + "/sound/" + name + ".snd");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void BM_RenderTune(benchmark::State& state) {
    char name[16];
    std::snprintf(name, sizeof name, "music_%02d", int(state.range(0)));
    const std::string text = Recipe(name);
    for (auto _ : state) {
        eng::AudioClip clip;
        std::string error;
        if (!synth::RenderText(text, name, clip, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(clip.samples.data());
    }
}
BENCHMARK(BM_RenderTune)->Arg(0)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_MixBuffer(benchmark::State& state) {
    std::string error;
    if (synth::Names().empty() &&
        !synth::LoadRecipes(std::string(CCT_SOURCE_ASSETS) + "/sound", error, synth::TuneRendering::Now))
        state.SkipWithError(error.c_str());
    eng::Mixer m(eng::kMasterGain);
    // A tune, two looping effects, two clicks and the voice: every source of the sound service.
    const char* clips[] = {"music_05", "effect_21", "effect_40", "click_0", "click_6", "voice_4"};
    for (const char* c : clips) m.Play(m.OpenChannel(), *synth::Clip(c), true, 0.7f);
    std::vector<std::int16_t> out(1024);
    for (auto _ : state) {
        m.Mix(out.data(), int(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_MixBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
