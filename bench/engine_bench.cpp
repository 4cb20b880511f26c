// Engine benchmarks: per-frame work of a 500-sprite scene, drawing it through the scene graph and
// straight through the renderer (the floor), and start-up to the first interactive level.
//
//   build/cct_bench                          (software renderer, off-screen)
//   xvfb-run -s "-screen 0 1920x1080x24" build/cct_bench   (GL renderer under Xvfb, when DISPLAY is set)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/runtime.h"
#include "frame/game_manager.h"
#include "frame/touch.h"
#include "platform/builder.h"
#include "platform/sdl/render.h"
#include "platform/settings.h"

namespace {

const char* kPictures[] = {"frame/fader.svg", "font/0.svg", "font/5.svg", "font/8.svg"};

struct Spin : eng::Component {
    float speed = 30;
    void Update(float dt) override { object()->localRotation += speed * dt; }
};

struct Pulse : eng::Component {
    eng::Seq IEPulse() {
        for (;;) {
            for (int i = 0; i < 30; ++i) {
                float s = 1 + 0.1f * float(i) / 30;
                object()->localScale = {s, s, 1};
                co_await eng::NextFrame{};
            }
            co_await eng::Seconds{0.25f};
        }
    }
};

// 500 sprites: 100 groups of (group -> child -> grandchild, each drawing), rotated and tinted,
// with per-frame components on every object and a sequence on every group.
std::unique_ptr<eng::Scene> makeScene(int w, int h) {
    eng::SetAssetRoot(CCT_SOURCE_ASSETS);
    auto s = std::make_unique<eng::Scene>();
    s->camera.width = w;
    s->camera.height = h;
    int made = 0;
    for (int g = 0; made < 500; ++g) {
        eng::SceneObject* parent = nullptr;
        for (int d = 0; d < 3 && made < 500; ++d, ++made) {
            float x = -1.6f + float(g % 10) * 0.35f, y = -0.8f + float(g / 10) * 0.17f;
            auto* o = eng::object(
                parent, {.name = "o",
                         .pos = d == 0 ? eng::Vec3{x, y, float(g % 7)} : eng::Vec3{0.05f, 0.03f, -0.01f},
                         .rot = float(d * 15)});
            eng::sprite(o, {.picture = kPictures[made % 4],
                            .size = {0.4f, 0.4f},
                            .tint = {1, 0.8f, 0.6f, 0.9f},
                            .order = d});
            o->Add<Spin>()->speed = float(10 + made % 40);
            if (d == 0) {
                auto* p = o->Add<Pulse>();
                p->StartSeq("IEPulse", p->IEPulse());
            }
            parent = o;
        }
    }
    return s;
}

void BM_FrameWork500(benchmark::State& st) {
    auto s = makeScene(1920, 1080);
    for (auto _ : st) s->Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWork500)->Unit(benchmark::kMicrosecond);

struct Target {
    SDL_Window* win = nullptr;
    SDL_Surface* surf = nullptr;
    SDL_Renderer* r = nullptr;
    const char* kind = "software";
    Target() {
        const char* disp = std::getenv("DISPLAY");
        if (disp && *disp && SDL_Init(SDL_INIT_VIDEO) == 0) {
            win = SDL_CreateWindow("bench", 0, 0, 1920, 1080, SDL_WINDOW_HIDDEN);
            if (win) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
            SDL_RendererInfo info;
            if (r && SDL_GetRendererInfo(r, &info) == 0) kind = info.name;
        }
        if (!r) {
            surf = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA32);
            r = SDL_CreateSoftwareRenderer(surf);
        }
    }
    void finish() {
        if (win) {
            Uint32 px;
            SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        }
    }
};

Target& target() {
    static Target t;
    return t;
}

void BM_DrawScene500(benchmark::State& st) {
    auto s = makeScene(1920, 1080);
    s->Step(1.0f / 60.0f);
    eng::sdl::Renderer ren(target().r);
    ren.Draw(*s);  // rasterise once
    for (auto _ : st) {
        SDL_RenderClear(target().r);
        ren.Draw(*s);
        target().finish();
    }
    st.SetLabel(target().kind);
}
BENCHMARK(BM_DrawScene500)->Unit(benchmark::kMillisecond);

void BM_DrawFloor500(benchmark::State& st) {
    // The same 500 pictures at the same places, straight through the renderer.
    auto s = makeScene(1920, 1080);
    s->Step(1.0f / 60.0f);
    eng::sdl::TextureCache cache(target().r);
    struct Q {
        SDL_Texture* t;
        SDL_Vertex v[4];
    };
    std::vector<Q> quads;
    for (eng::Component* c : s->allComponents()) {
        auto* sr = dynamic_cast<eng::SpriteRenderer*>(c);
        if (!sr) continue;
        eng::SceneObject* o = sr->object();
        Q q;
        q.t = cache.Get(sr->picture, 0.4f * 540, 0);
        eng::Vec2 c4[4] = {o->TransformPoint({-0.2f, -0.2f}), o->TransformPoint({0.2f, -0.2f}),
                           o->TransformPoint({0.2f, 0.2f}), o->TransformPoint({-0.2f, 0.2f})};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        for (int i = 0; i < 4; ++i) {
            eng::Vec2 p = s->camera.WorldToScreen({c4[i].x, c4[i].y, 0});
            q.v[i].position = {p.x, p.y};
            q.v[i].color = {255, 204, 153, 230};
            q.v[i].tex_coord = {us[i], vs[i]};
        }
        quads.push_back(q);
    }
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (auto _ : st) {
        SDL_RenderClear(target().r);
        for (auto& q : quads) SDL_RenderGeometry(target().r, q.t, q.v, 4, idx, 6);
        target().finish();
    }
    st.SetLabel(target().kind);
}
BENCHMARK(BM_DrawFloor500)->Unit(benchmark::kMillisecond);

void BM_StartupToInteractive(benchmark::State& st) {
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        Runtime rt;
        RunOptions o;
        o.headless = true;
        o.saveDir = "/tmp/cct_bench_save";
        if (!rt.Boot(o)) {
            st.SkipWithError("boot failed");
            return;
        }
        // The first frame drawn: the logo screen with its pictures.
        rt.Frame(1.0f / 60.0f);
        rt.Render();
        st.counters["first_frame_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        int frames = 1;
        while (frames < 6000) {
            rt.Frame(1.0f / 60.0f);
            ++frames;
            if (rt.game() && rt.game()->usedLevelIndex() == 0 && C_TouchController::mc_this &&
                C_TouchController::mc_this->m_clik)
                break;
        }
        rt.Render();  // pictures of the first screen rasterised
        auto t1 = std::chrono::steady_clock::now();
        st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        st.counters["frames"] = frames;
        rt.backend.Shutdown();
    }
}
BENCHMARK(BM_StartupToInteractive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
