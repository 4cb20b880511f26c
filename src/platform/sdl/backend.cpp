// The desktop back end on SDL2: window, input, audio device, screenshots, frame timing.
#include "platform/sdl/backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/mixer.h"
#include "platform/sdl/layer_compare.h"
#include "platform/sdl/render.h"
#include "platform/threads.h"

namespace eng::sdl {

// Without threads to rasterise new pictures, a frame's drawing and uploads together with the
// rasterising it starts stay within this (the longest frame of a level switch in the browser at
// 2360x1640 stays under 50 ms, see the README); some rasterising always goes on.
constexpr double kRasterFrameMs = 28;
constexpr double kRasterMinMs = 3;

// ---------------------------------------------------------------- audio device

// SDL_mixer opens the device; the game's own Mixer (platform/mixer.h) does the mixing, so the
// sum has headroom and a limiter instead of SDL_mixer's saturation, and stops fade instead of
// cutting. Its output reaches the device through SDL_mixer's music hook.
class SdlSoundDevice : public MixerAudioDevice {
public:
    SdlSoundDevice() : MixerAudioDevice(kMasterGain) {}
    bool open() {
        // Mono: the game's sounds are mono. No format changes allowed: the mixer writes raw
        // 44.1 kHz mono samples, so a device that wants 48 kHz or stereo must be converted for by
        // SDL, or every sound would play too fast and too high.
        if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) return false;
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) == 0 || freq != 44100 || channels != 1 ||
            format != AUDIO_S16SYS) {
            LogWarning("the sound device did not take 44.1 kHz 16-bit mono; playing without sound");
            Mix_CloseAudio();
            return false;
        }
        Mix_AllocateChannels(0);
        Mix_HookMusic(&SdlSoundDevice::Fill, this);
        open_ = true;
        return true;
    }
    ~SdlSoundDevice() override {
        if (!open_) return;
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
    }

private:
    static void Fill(void* self, Uint8* stream, int len) {
        static_cast<SdlSoundDevice*>(self)->mixer.Mix(reinterpret_cast<std::int16_t*>(stream),
                                                      len / int(sizeof(std::int16_t)));
    }
    bool open_ = false;
};

// ---------------------------------------------------------------- back end

struct Backend::Impl {
    Options opt;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless target
    std::unique_ptr<Renderer> scene;
    std::unique_ptr<SdlSoundDevice> audio;
    FrameStats stats;
    bool minimized = false;
    bool back = false;
    bool redrawAlways = false;
    bool exposed = true;  // the window needs drawing whatever the last frame was
    unsigned long long lastSignature = 0;
    Uint64 holdSince = 0;  // the first frame of a run of held frames
    double holdLimit = 1.0;
    // What drawing and presenting a frame with nothing over it takes here, on average (ms; 0: not
    // known yet): a frame under the fader's full cover uploads within a share of it.
    double frameDrawMs = 0;
    std::set<std::string> toldMissing;
    bool videoInit = false;
    Uint64 last = 0;
    Uint64 frameStart = 0;
    // Input: the mouse is finger 0; real touches get ids from 1 on.
    bool mouseDown = false;
    Vec2 mousePos;
    std::map<SDL_FingerID, int> fingers;
    std::map<int, Vec2> fingerPos;
    int nextFinger = 1;
};

Backend::Backend() : p_(std::make_unique<Impl>()) {}
Backend::~Backend() { Shutdown(); }

std::string PrefPath() {
    char* p = SDL_GetPrefPath("CarCareTown", "car-care-town");
    if (!p) return "";
    std::string s(p);
    SDL_free(p);
    return s;
}

static std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgba, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), w, h, 32,
                                                        w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    std::vector<std::uint8_t> out;
    // Room for the worst case: pixels stored uncompressed, a filter byte a row, block and file headers.
    size_t raw = size_t(w) * h * 4;
    std::vector<std::uint8_t> buf(raw + raw / 64 + size_t(h) + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), int(buf.size()));
    if (rw && IMG_SavePNG_RW(s, rw, 0) == 0) {
        Sint64 n = SDL_RWtell(rw);
        if (n > 0) out.assign(buf.begin(), buf.begin() + n);
    }
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

bool InitImageOnly() {
    static bool done = false;
    if (!done) {
        IMG_Init(IMG_INIT_PNG);
        done = true;
    }
    App().pngEncoder = encodePng;
    return true;
}

bool Backend::Init(const Options& o, std::string& error) {
    p_->opt = o;
    InitImageOnly();
    if (o.headless) {
        p_->surface = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_RGBA32);
        p_->renderer = SDL_CreateSoftwareRenderer(p_->surface);
        if (!p_->renderer) {
            error = std::string("cannot make the off-screen renderer: ") + SDL_GetError();
            return false;
        }
        p_->scene = std::make_unique<Renderer>(p_->renderer);
        SetAudio(nullptr);
        return true;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() +
                "); run with --headless for a run without a window";
        return false;
    }
    p_->videoInit = true;
    // Without a display SDL may still come up on a driver that shows nothing: that is no display.
    if (const char* drv = SDL_GetCurrentVideoDriver();
        drv && (std::string(drv) == "offscreen" || std::string(drv) == "dummy")) {
        error = "no display to open a window on (video driver '" + std::string(drv) +
                "'); run with --headless for a run without a window";
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    p_->window = SDL_CreateWindow("Car Care Town", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!p_->window) {
        error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless instead";
        return false;
    }
    SDL_SetWindowMinimumSize(p_->window, 480, 270);
    p_->renderer = SDL_CreateRenderer(p_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!p_->renderer) p_->renderer = SDL_CreateRenderer(p_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!p_->renderer) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(p_->renderer, &info) == 0) LogInfo(std::string("renderer: ") + info.name);
    p_->scene = std::make_unique<Renderer>(p_->renderer);
    p_->scene->cache().SetAsync(true);
    if (o.audio) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            auto dev = std::make_unique<SdlSoundDevice>();
            if (dev->open()) {
                p_->audio = std::move(dev);
                SetAudio(p_->audio.get());
            } else {
                LogWarning(std::string("no sound device (") + Mix_GetError() + "); playing silently");
            }
        } else {
            LogWarning(std::string("no sound device (") + SDL_GetError() + "); playing silently");
        }
    }
    return true;
}

void Backend::Shutdown() {
    if (!p_) return;
    SetAudio(nullptr);
    p_->audio.reset();
    p_->scene.reset();
    if (p_->renderer) SDL_DestroyRenderer(p_->renderer);
    p_->renderer = nullptr;
    if (p_->surface) SDL_FreeSurface(p_->surface);
    p_->surface = nullptr;
    if (p_->window) SDL_DestroyWindow(p_->window);
    p_->window = nullptr;
    if (p_->videoInit) SDL_Quit();
    p_->videoInit = false;
}

int Backend::width() const {
    if (p_->window) {
        int w, h;
        SDL_GetRendererOutputSize(p_->renderer, &w, &h);
        return w;
    }
    return p_->opt.width;
}
int Backend::height() const {
    if (p_->window) {
        int w, h;
        SDL_GetRendererOutputSize(p_->renderer, &w, &h);
        return h;
    }
    return p_->opt.height;
}

bool Backend::minimized() const { return p_->minimized; }
bool Backend::backPressed() {
    bool b = p_->back;
    p_->back = false;
    return b;
}

bool Backend::PumpEvents(Scene& scene) {
    if (!p_->window) return true;
    scene.camera.width = width();
    scene.camera.height = height();
    int ww, wh;
    SDL_GetWindowSize(p_->window, &ww, &wh);
    float sx = ww > 0 ? float(scene.camera.width) / ww : 1, sy = wh > 0 ? float(scene.camera.height) / wh : 1;
    std::vector<Touch> touches;
    std::map<int, bool> moved;
    bool alive = true;
    bool wasDown = p_->mouseDown;
    SDL_Event e;
    auto fingerPx = [&](float nx, float ny) {
        return Vec2{nx * scene.camera.width, ny * scene.camera.height};
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                alive = false;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // The graphics device was lost and made again (a driver reset, a context lost on
                // a phone): every texture must be made anew, so the cache starts empty and the
                // pictures on screen are rasterised again (held frames keep the screen meanwhile).
                LogWarning("the graphics device was reset: every picture is made again");
                if (p_->scene) p_->scene->cache().Clear();
                p_->exposed = true;
                p_->lastSignature = 0;
                break;
            case SDL_RENDER_TARGETS_RESET:
                p_->exposed = true;  // what the window showed is gone: the next frame is drawn
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) p_->minimized = true;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    p_->exposed = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    p_->minimized = false;
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) p_->back = true;
                if (e.key.keysym.sym == SDLK_F11) {
                    bool fs = SDL_GetWindowFlags(p_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(p_->window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                p_->mouseDown = true;
                p_->mousePos = {e.button.x * sx, e.button.y * sy};
                touches.push_back({0, TouchPhase::Began, p_->mousePos});
                moved[0] = true;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                p_->mousePos = {e.motion.x * sx, e.motion.y * sy};
                if (p_->mouseDown && !moved[0]) {
                    touches.push_back({0, TouchPhase::Moved, p_->mousePos});
                    moved[0] = true;
                } else if (p_->mouseDown) {
                    for (auto& t : touches)
                        if (t.fingerId == 0 && t.phase == TouchPhase::Moved) t.position = p_->mousePos;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if (!p_->mouseDown) break;
                p_->mouseDown = false;
                p_->mousePos = {e.button.x * sx, e.button.y * sy};
                touches.push_back({0, TouchPhase::Ended, p_->mousePos});
                moved[0] = true;
                break;
            case SDL_FINGERDOWN: {
                int id = p_->nextFinger++;
                p_->fingers[e.tfinger.fingerId] = id;
                p_->fingerPos[id] = fingerPx(e.tfinger.x, e.tfinger.y);
                touches.push_back({id, TouchPhase::Began, p_->fingerPos[id]});
                moved[id] = true;
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = p_->fingers.find(e.tfinger.fingerId);
                if (it == p_->fingers.end()) break;
                p_->fingerPos[it->second] = fingerPx(e.tfinger.x, e.tfinger.y);
                if (!moved[it->second])
                    touches.push_back({it->second, TouchPhase::Moved, p_->fingerPos[it->second]});
                moved[it->second] = true;
                break;
            }
            case SDL_FINGERUP: {
                auto it = p_->fingers.find(e.tfinger.fingerId);
                if (it == p_->fingers.end()) break;
                touches.push_back({it->second, TouchPhase::Ended, fingerPx(e.tfinger.x, e.tfinger.y)});
                p_->fingerPos.erase(it->second);
                p_->fingers.erase(it);
                break;
            }
            default:
                break;
        }
    }
    // Fingers that are down and did not move this frame rest (stationary).
    if (p_->mouseDown && wasDown && !moved[0]) touches.push_back({0, TouchPhase::Stationary, p_->mousePos});
    for (auto& [sdlId, id] : p_->fingers)
        if (!moved[id]) touches.push_back({id, TouchPhase::Stationary, p_->fingerPos[id]});
    scene.touches = std::move(touches);
    return alive;
}

void Backend::Render(Scene& scene) {
    auto t0 = std::chrono::steady_clock::now();
    FrameStats& st = p_->stats;
    Renderer& ren = *p_->scene;
    st.presented = st.held = st.unchanged = false;
    if (p_->window) {
        scene.camera.width = width();
        scene.camera.height = height();
        ren.Prepare(scene);
        auto tp = std::chrono::steady_clock::now();
        st.prepareMs = std::chrono::duration<double, std::milli>(tp - t0).count();
        st.presentMs = st.jobsMs = 0;
        const FrameDraw& f = ren.prepared();
        // A frame that would show a picture not ready yet is not presented: the last one stays on
        // screen (for a second by default, so a slow machine still shows something).
        Uint64 now = SDL_GetPerformanceCounter();
        if (f.missingShown == 0) p_->holdSince = 0;
        bool hold = false;
        if (f.missingShown > 0) {
            if (p_->holdSince == 0) p_->holdSince = now;
            hold = double(now - p_->holdSince) < p_->holdLimit * double(SDL_GetPerformanceFrequency());
        }
        st.unchanged = !p_->exposed && f.signature == p_->lastSignature;
        bool same = st.unchanged && !p_->redrawAlways;
        if (hold) {
            st.held = true;
            ++st.heldFrames;
        } else if (same) {
            ++st.unchangedFrames;
        } else {
            ren.Issue();
            SDL_RenderPresent(p_->renderer);
            st.presentMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tp).count();
            if (f.hidden == 0) {
                double drawn = st.prepareMs - ren.cache().uploadMs() + st.presentMs;
                p_->frameDrawMs = p_->frameDrawMs > 0 ? 0.9 * p_->frameDrawMs + 0.1 * drawn : drawn;
            }
            p_->lastSignature = f.signature;
            p_->exposed = false;
            st.presented = true;
            ++st.presentedFrames;
            if (f.missingShown > 0) {
                ++st.missingShownFrames;
                for (const std::string& n : f.missingNames)
                    if (p_->toldMissing.insert(n).second)
                        LogWarning("a frame was shown without art/" + n + ": it was not ready in time");
            }
        }
        // New pictures go up a few milliseconds' worth a frame; more while a cover hides the
        // screen, as a covered frame draws one screen of the cover only. Presenting it still costs
        // about what an ordinary frame costs here (the driver's fixed cost per frame is most of
        // it), so the covered frame's uploads stay within 0.4 of an ordinary frame: it then takes
        // no more than about 1.5 ordinary frames, and the switch shows no hitch.
        double covered = p_->frameDrawMs > 0 ? std::clamp(0.4 * p_->frameDrawMs, 3.0, 12.0) : 12.0;
        ren.cache().SetUploadBudget(f.hidden > 0 ? covered : 3.0);
        // Without threads new pictures are rasterised here, a slice a frame, so that a level
        // switch never holds one frame for long (the fader covers the screen meanwhile).
        if (!kThreads) {
            // The frame began when its frame time was taken (the game's step counts too).
            Uint64 began = p_->last ? p_->last : SDL_GetPerformanceCounter();
            double so =
                double(SDL_GetPerformanceCounter() - began) * 1000.0 / double(SDL_GetPerformanceFrequency());
            st.jobsMs = ren.cache().RunJobs(std::max(kRasterMinMs, kRasterFrameMs - so));
        }
        st.screens = st.presented ? f.screens : 0;
        st.calls = st.presented ? f.calls : 0;
        st.missing = f.missing;
    } else {
        ren.Draw(scene, false);
        st.missing = ren.prepared().missing;
    }
    App().picturesMissing = st.missing;
    st.drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    st.drawn = ren.drawn();
    st.uploads = ren.cache().uploads();
    st.uploadMs = ren.cache().uploadMs();
    st.destroyed = ren.cache().destroyed();
    st.destroyMs = ren.cache().destroyMs();
    st.textures = ren.cache().count();
    st.textureMB = double(ren.cache().bytes()) / double(1 << 20);
    st.reusedTextures = ren.cache().reusedTextures();
    st.rasterMs = ren.cache().rasterMs();
}

void Backend::SetRedrawAlways(bool on) { p_->redrawAlways = on; }

void Backend::SetBreakdown(bool on) {
    if (p_->scene) p_->scene->SetBreakdown(on);
}

bool Backend::CompareSavings(Scene& scene, LayerCompare& out) {
    out = {};
    if (!p_->window || !p_->scene) return false;
    const int w = width(), h = height();
    scene.camera.width = w;
    scene.camera.height = h;
    const bool ok = sdl::CompareSavings(p_->renderer, *p_->scene, scene, w, h, out);
    p_->exposed = true;  // the next frame is drawn whatever it shows
    return ok;
}

std::vector<std::pair<std::string, double>> Backend::PictureBreakdown() const {
    if (!p_->scene) return {};
    return p_->scene->prepared().byPicture;
}
void Backend::SetHoldLimit(double seconds) { p_->holdLimit = seconds; }

double Backend::BenchPresentFloor(Scene& scene, int n) {
    if (n <= 0 || !p_->scene) return 0;
    // The frame is prepared again as it is now, not replayed from the last one presented: frames
    // held or left unchanged since then may have let textures of that one go. Every texture of a
    // frame just prepared stays until the next frame begins.
    Renderer& ren = *p_->scene;
    scene.camera.width = width();
    scene.camera.height = height();
    ren.Prepare(scene);
    const std::vector<DrawCmd>& cmds = ren.commands();
    const std::vector<DrawCmd> frame(cmds.begin() + long(std::min(ren.firstShown(), cmds.size())),
                                     cmds.end());
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        SDL_SetRenderDrawColor(p_->renderer, 0, 0, 0, 255);
        SDL_RenderClear(p_->renderer);
        ren.Replay(frame);
        if (p_->window) SDL_RenderPresent(p_->renderer);
    }
    p_->exposed = true;  // the next frame is drawn whatever it shows
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
}

double Backend::BenchDraw(Scene& scene, int n) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        SDL_SetRenderDrawColor(p_->renderer, 0, 0, 0, 255);
        SDL_RenderClear(p_->renderer);
        p_->scene->Draw(scene, true);
        if (p_->window) SDL_RenderFlush(p_->renderer);
    }
    if (p_->window) {
        Uint32 px;
        SDL_Rect r{0, 0, 1, 1};
        SDL_RenderReadPixels(p_->renderer, &r, SDL_PIXELFORMAT_RGBA32, &px, 4);  // waits for the GPU
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / n;
}

bool Backend::Screenshot(Scene& scene, const std::string& file, std::string& error) {
    int w = width(), h = height();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) {
        error = "out of memory for a screenshot";
        return false;
    }
    SDL_SetRenderDrawColor(p_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(p_->renderer);
    // A screenshot shows every picture: rasterise what is still missing now.
    bool async = p_->scene->cache().async();
    p_->scene->cache().SetAsync(false);
    p_->scene->Draw(scene, true);
    p_->scene->cache().SetAsync(async);
    if (p_->window) {
        SDL_RenderReadPixels(p_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch);
    } else {
        SDL_RenderFlush(p_->renderer);
        SDL_BlitSurface(p_->surface, nullptr, out, nullptr);
    }
    // Screenshots are opaque pictures.
    SDL_LockSurface(out);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
    }
    SDL_UnlockSurface(out);
    bool ok = IMG_SavePNG(out, file.c_str()) == 0;
    if (!ok) error = "cannot write " + file + ": " + IMG_GetError();
    SDL_FreeSurface(out);
    return ok;
}

float Backend::FrameTime() {
    Uint64 now = SDL_GetPerformanceCounter();
    if (p_->last == 0) p_->last = now;
    double dt = double(now - p_->last) / double(SDL_GetPerformanceFrequency());
    p_->last = now;
    return float(std::min(dt, 0.1));
}

void Backend::Throttle() {
    static Uint64 lastFrame = 0;
    Uint64 now = SDL_GetPerformanceCounter();
    double f = double(SDL_GetPerformanceFrequency());
    if (lastFrame) {
        double spent = double(now - lastFrame) / f;
        if (spent < 1.0 / 60.0) SDL_Delay(Uint32((1.0 / 60.0 - spent) * 1000.0));
    }
    lastFrame = SDL_GetPerformanceCounter();
}

const FrameStats& Backend::stats() const { return p_->stats; }

int Backend::picturesWaiting() const {
    if (!p_->scene) return 0;
    const TextureCache& c = p_->scene->cache();
    return int(c.jobsInFlight()) + (c.waitingBytes() > 0 ? 1 : 0);
}

std::vector<std::string> Backend::picturesWaitingNames() const {
    if (!p_->scene) return {};
    return p_->scene->cache().waitingNames();
}

}  // namespace eng::sdl
