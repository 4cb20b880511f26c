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
#include <string>
#include <vector>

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

// 5,000 small sprites (16 px at 1080p) of four pictures, in a grid, tinted see-through.
constexpr int kSmall = 5000;
std::unique_ptr<eng::Scene> makeSmallScene(int w, int h) {
    eng::SetAssetRoot(CCT_SOURCE_ASSETS);
    auto s = std::make_unique<eng::Scene>();
    s->camera.width = w;
    s->camera.height = h;
    const float side = 16.0f / (float(h) / 2);  // 16 px in world units
    for (int i = 0; i < kSmall; ++i) {
        float x = -1.75f + float(i % 100) * 0.035f, y = -0.95f + float(i / 100) * 0.038f;
        auto* o = eng::object(nullptr, {.name = "s", .pos = {x, y, 0}, .rot = float(i % 9) * 10});
        eng::sprite(o,
                    {.picture = kPictures[1 + i % 3], .size = {side, side}, .tint = {1, 0.8f, 0.6f, 0.9f}});
    }
    return s;
}

// Drawing them through the scene graph: Arg 0 with a texture and a draw call a picture, Arg 1 with
// small pictures in the atlas and runs drawn as one call.
void BM_DrawSmall5000(benchmark::State& st) {
    auto s = makeSmallScene(1920, 1080);
    eng::sdl::Renderer ren(target().r);
    bool batch = st.range(0) != 0 && std::string(target().kind) != "software";
    ren.cache().SetAtlas(batch);
    ren.SetBatching(batch);
    ren.Draw(*s);  // rasterise once
    for (auto _ : st) {
        SDL_RenderClear(target().r);
        ren.Draw(*s);
        target().finish();
    }
    st.counters["calls"] = ren.calls();
    st.SetLabel(target().kind);
}
BENCHMARK(BM_DrawSmall5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: the same quads straight through the renderer, Arg 0 one call a picture (each its own
// texture), Arg 1 all of them in one call from one texture.
void BM_DrawSmallFloor5000(benchmark::State& st) {
    auto s = makeSmallScene(1920, 1080);
    eng::sdl::Renderer ren(target().r);
    ren.cache().SetAtlas(false);
    ren.SetBatching(false);
    std::vector<eng::sdl::DrawCmd> cmds;
    ren.Record(&cmds);
    ren.Draw(*s);
    ren.Record(nullptr);
    std::vector<SDL_Vertex> v;
    std::vector<SDL_Texture*> tex;
    for (const auto& c : cmds) {
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        for (int i = 0; i < 4; ++i) v.push_back({{c.sp[i].x, c.sp[i].y}, c.color, {us[i], vs[i]}});
        tex.push_back(c.tex);
    }
    std::vector<int> idx;
    for (int q = 0; q < int(tex.size()); ++q)
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(q * 4 + k);
    const bool one = st.range(0) != 0;
    for (auto _ : st) {
        SDL_RenderClear(target().r);
        if (one) {
            SDL_RenderGeometry(target().r, tex[0], v.data(), int(v.size()), idx.data(), int(idx.size()));
        } else {
            for (size_t q = 0; q < tex.size(); ++q)
                SDL_RenderGeometry(target().r, tex[q], &v[q * 4], 4, idx.data(), 6);
        }
        target().finish();
    }
    st.counters["calls"] = one ? 1 : double(tex.size());
    st.SetLabel(target().kind);
}
BENCHMARK(BM_DrawSmallFloor5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
