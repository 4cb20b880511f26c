// Per-level figures on the real game scene at 1920x1080: the per-frame work without drawing, the
// drawing through the scene graph beside the floor (the same draw commands issued straight to the
// renderer), and the longest frame of the switch into the level (with its pictures rasterised).
//
//   build/cct_bench --benchmark_filter=Level        (software renderer, off-screen)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/game_scene.h"
#include "frame/fader.h"
#include "frame/game_manager.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/builder.h"
#include "platform/sdl/render.h"
#include "platform/settings.h"
#include "platform/synth/synth.h"
#include "services_bridge/desktop_standins.h"

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct LevelRig {
    SDL_Surface* surf = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<eng::sdl::Renderer> ren;
    std::unique_ptr<eng::Scene> scene;
    C_GameMananger* gm = nullptr;
    double switchWorstMs = 0;

    explicit LevelRig(E_Level level, bool async = false) {
        eng::SetAssetRoot(CCT_SOURCE_ASSETS);
        // The sounds once per process, with every tune rendered, as a running game has them
        // about a second after start-up.
        static bool loaded = [] {
            std::string err;
            bool ok = synth::LoadRecipes(eng::AssetPath("sound"), err);
            for (const std::string& n : synth::Names()) synth::WaitReady(synth::Find(n));
            return ok;
        }();
        (void)loaded;
        eng::Settings::Get().OpenInMemory();
        standins::Register();
        surf = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA32);
        sdl = SDL_CreateSoftwareRenderer(surf);
        ren = std::make_unique<eng::sdl::Renderer>(sdl);
        ren->cache().SetAsync(async);
        scene = std::make_unique<eng::Scene>();
        gm = BuildGameScene(*scene);
        if (!gm) return;
        gm->Start();
        step(240);
        if (C_UI::mc_this) C_UI::mc_this->f_InitButton();
        gm->f_ChoiseLevel(level);
        // The switch: every frame's work plus the rasterising of what comes on screen.
        for (int i = 0; i < 240; ++i) {
            auto t0 = Clock::now();
            scene->Step(1.0f / 60.0f);
            ren->Draw(*scene, false);
            switchWorstMs = std::max(switchWorstMs, ms(t0, Clock::now()));
            // Four seconds in all: the fade, and the pictures arriving from the workers after it.
        }
        step(60);  // the opening has played: the level is at its busiest, everything on show
    }
    ~LevelRig() {
        scene.reset();
        ren.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surf);
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) scene->Step(1.0f / 60.0f);
    }
};

void frameWork(benchmark::State& st, E_Level level) {
    double asyncWorst = 0;
    {
        // As in a window: new pictures are rasterised on worker threads.
        LevelRig windowed(level, true);
        asyncWorst = windowed.switchWorstMs;
    }
    LevelRig rig(level);
    if (!rig.gm) return st.SkipWithError("the game scene did not build");
    for (auto _ : st) rig.scene->Step(1.0f / 60.0f);
    st.counters["switch_worst_ms"] = rig.switchWorstMs;
    st.counters["switch_worst_async_ms"] = asyncWorst;
}

void draw(benchmark::State& st, E_Level level, bool floor) {
    LevelRig rig(level);
    if (!rig.gm) return st.SkipWithError("the game scene did not build");
    std::vector<eng::sdl::DrawCmd> cmds;
    rig.ren->Record(&cmds);
    rig.ren->Draw(*rig.scene);
    rig.ren->Record(nullptr);
    for (auto _ : st) {
        SDL_RenderClear(rig.sdl);
        if (floor)
            rig.ren->Replay(cmds);
        else
            rig.ren->Draw(*rig.scene);
    }
    st.counters["pictures"] = double(cmds.size());
}

const struct Registrar {
    Registrar() {
        for (int i = 0; i < kLevelCount; ++i) {
            E_Level l = E_Level(i);
            std::string n = LevelName(l);
            benchmark::RegisterBenchmark(("Level/" + n + "/frame_work").c_str(), frameWork, l)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.2);
            benchmark::RegisterBenchmark(("Level/" + n + "/draw").c_str(), draw, l, false)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
            benchmark::RegisterBenchmark(("Level/" + n + "/draw_floor").c_str(), draw, l, true)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20);
        }
    }
} registrar;

}  // namespace
