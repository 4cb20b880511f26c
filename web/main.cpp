// car-care-town in the browser: the same game, its frames driven by the page's frame clock.
//
// The page (web/shell.html) calls main() with the arguments it read from its address once the
// saves are read from the page's lasting storage, then this file hands every frame to the game.
// What a browser does differently from the desktop: no process to quit (quitting returns to the
// page's first screen), the back button is the back key, a hidden page pauses the game, saves are
// copied to lasting storage after each write, and links out open in a new browser tab.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/runtime.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "platform/settings.h"
#include "platform/synth/synth.h"
#include "platform/threads.h"
#include "services_bridge/tarvix.h"

namespace {

std::unique_ptr<Runtime> g_rt;
std::unique_ptr<DriveSession> g_drive;  // set when the page drives the game (tests)
bool g_paused = false;
bool g_held = false;           // the figures hold the game's frames (cct_hold)
bool g_left = false;           // the game asked to quit: the page went back to its first screen
bool g_backAsked = false;      // the page's back button since the last frame
bool g_drawn = false;          // the first frame was drawn
std::vector<double> g_frames;  // each frame's work since the page last asked (figures)
double g_workMs = 0;           // the last frame's work (game step and drawing), for the page's figures

// What a long frame did, for the figures: the parts of its work in milliseconds.
struct FrameParts {
    long long frame = 0;  // the page's frame count
    double at = 0;        // when it began (ms since the page started)
    double since = 0;     // since the frame before began (the page's frame clock)
    double work = 0, events = 0, step = 0, drawList = 0, uploads = 0, present = 0, raster = 0, tunes = 0;
    int uploaded = 0;       // pictures (or strips of big ones) uploaded
    int missing = 0;        // pictures in the draw list not ready yet
    bool newScene = false;  // the game step switched scenes (the logo's to the game's)
    bool presented = false;
};
std::vector<FrameParts> g_long;  // the frames over kLongMs since the page last asked
constexpr double kLongMs = 20;
long long g_frameCount = 0;
double g_lastFrameAt = 0;

// The save folder's files as on the desktop (atomic writes, backup), each write followed at once by
// the page's copy of the folder into its lasting storage (IndexedDB), read back before the start.
class PageSettingsFiles : public eng::SettingsFiles {
public:
    explicit PageSettingsFiles(const std::string& dir) : disk_(eng::DiskSettingsFiles(dir)) {}
    Content Read(const std::string& name) override { return disk_->Read(name); }
    bool Write(const std::string& name, const std::string& text, std::string& why) override {
        bool ok = disk_->Write(name, text, why);
        if (ok)
            EM_ASM({
                if (Module.cctPersist) Module.cctPersist();
            });
        return ok;
    }
    std::string Where(const std::string& name) const override { return disk_->Where(name); }

private:
    std::unique_ptr<eng::SettingsFiles> disk_;
};

// Links out, once the grown-up gate is passed: a new tab, with no way back into this page.
bool openInBrowser(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0 && url.rfind("market://", 0) != 0)
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return EM_ASM_INT(
               {
                   // With noopener the browser answers null even when the tab opened.
                   window.open(UTF8ToString($0), "_blank", "noopener,noreferrer");
                   return 1;
               },
               url.c_str()) != 0;
}

void leave() {
    if (g_left) return;
    g_left = true;
    eng::Audio().PauseAll(true);
    EM_ASM(
        {
            if (Module.cctLeft) Module.cctLeft($0);
        },
        eng::App().quitCode);
}

// Without threads a tune is rendered on the main thread in slices: the game's frame step gives
// it a few milliseconds, and what is left of a frame's budget after the frame's own work goes to
// it as well, so a level's music is ready soon after the level asks for it and no frame is held.
void renderTunes(double frameStartMs) {
    if (eng::kThreads) return;
    double left = 12.0 - (emscripten_get_now() - frameStartMs);
    if (left > 1.0) synth::Pump(left / 1000.0);
}

void frame() {
    if (!g_rt || g_left) return;
    double t0 = emscripten_get_now();
    if (g_drive) return;  // the driver steps the frames itself, a line at a time
    FrameParts fp;
    fp.frame = ++g_frameCount;
    fp.at = t0;
    fp.since = g_lastFrameAt > 0 ? t0 - g_lastFrameAt : 0;
    g_lastFrameAt = t0;
    g_rt->backend.PumpEvents(g_rt->current());  // a page is never closed from inside
    bool back = g_rt->backend.backPressed() || g_backAsked;
    g_backAsked = false;
    if (g_paused || g_held) {
        g_rt->backend.FrameTime();  // the pause is not frame time
        return;
    }
    double t1 = emscripten_get_now();
    fp.events = t1 - t0;
    if (back) OnBackKey();
    long long scenes = g_rt->sceneChanges;
    g_rt->Frame(g_rt->backend.FrameTime());
    fp.newScene = g_rt->sceneChanges != scenes;
    if (g_rt->failed()) {
        leave();
        return;
    }
    double t2 = emscripten_get_now();
    fp.step = t2 - t1;
    g_rt->Render();
    double t3 = emscripten_get_now();
    renderTunes(t0);  // counted in the frame's work
    double t4 = emscripten_get_now();
    fp.tunes = t4 - t3;
    g_workMs = t4 - t0;
    if (g_frames.size() < 100000) g_frames.push_back(g_workMs);
    if (g_workMs > kLongMs && g_long.size() < 10000) {
        const eng::sdl::FrameStats& st = g_rt->backend.stats();
        fp.work = g_workMs;
        fp.uploads = st.uploadMs;
        fp.drawList = st.prepareMs - st.uploadMs;
        fp.present = st.presentMs;
        fp.raster = st.jobsMs;
        fp.uploaded = st.uploads;
        fp.missing = st.missing;
        fp.presented = st.presented;
        g_long.push_back(fp);
    }
    if (!g_drawn) {
        g_drawn = true;
        EM_ASM({
            if (Module.cctFirstFrame) Module.cctFirstFrame();
        });
    }
    if (eng::App().quitRequested) leave();
}

}  // namespace

extern "C" {

// One driver command; answers the JSON line the desktop's --drive prints. The string stays valid
// until the next call.
EMSCRIPTEN_KEEPALIVE const char* cct_drive(const char* line) {
    static std::string answer;
    if (!g_drive) {
        answer =
            R"x({"ok":false,"error":"the page was not started for the driver (add ?drive to its address)"})x";
        return answer.c_str();
    }
    answer = g_drive->Line(line ? line : "");
    return answer.c_str();
}

// While the game plays normally (not driven), the driver commands that run no frames: "state"
// (tests read where the buttons are, then tap them with the browser's own touch events) and
// "goto LEVEL" (the figures switch levels while the page keeps its own frame clock; a level that
// only play reaches is played up to its switch, which the page's frames then play).
EMSCRIPTEN_KEEPALIVE const char* cct_command(const char* line) {
    static std::string answer;
    static std::unique_ptr<DriveSession> reader;
    std::string l = line ? line : "";
    if (!g_rt) return "null";
    if (g_drive) return cct_drive(l.c_str());
    if (l != "state" && l.rfind("goto ", 0) != 0) {
        answer = R"x({"ok":false,"error":"only state and goto run beside the page's own frames"})x";
        return answer.c_str();
    }
    if (!reader) {
        reader = std::make_unique<DriveSession>(*g_rt);
        reader->SetBesideHostFrames(true);  // a switch asked for plays in the page's own frames
    }
    answer = reader->Line(l);
    return answer.c_str();
}

// The work of each frame since the last call (milliseconds, comma-separated), for the figures.
EMSCRIPTEN_KEEPALIVE const char* cct_take_frames() {
    static std::string out;
    out.clear();
    for (double ms : g_frames) {
        char b[32];
        std::snprintf(b, sizeof b, "%s%.2f", out.empty() ? "" : ",", ms);
        out += b;
    }
    g_frames.clear();
    return out.c_str();
}

// The frames since the last call whose work was over the given milliseconds (at least 20), as a
// JSON array of what each did: the game step (the scene switch when newScene), the draw list,
// uploads, issuing and presenting, rasterising pictures, rendering tunes, and the page's time from
// the frame before.
EMSCRIPTEN_KEEPALIVE const char* cct_take_long_frames(double overMs) {
    static std::string out;
    out = "[";
    for (const FrameParts& f : g_long) {
        if (f.work <= overMs) continue;
        char b[512];
        std::snprintf(b, sizeof b,
                      "%s{\"frame\":%lld,\"at\":%.1f,\"since\":%.1f,\"work\":%.2f,\"events\":%.2f,"
                      "\"step\":%.2f,\"drawList\":%.2f,\"uploads\":%.2f,\"uploaded\":%d,\"present\":%.2f,"
                      "\"raster\":%.2f,\"tunes\":%.2f,\"missing\":%d,\"newScene\":%s,\"presented\":%s}",
                      out.size() > 1 ? "," : "", f.frame, f.at, f.since, f.work, f.events, f.step, f.drawList,
                      f.uploads, f.uploaded, f.present, f.raster, f.tunes, f.missing,
                      f.newScene ? "true" : "false", f.presented ? "true" : "false");
        out += b;
    }
    out += "]";
    g_long.clear();
    return out.c_str();
}

// The page was hidden (1) or shown again (0).
EMSCRIPTEN_KEEPALIVE void cct_visible(int visible) {
    if (!g_rt || g_left) return;
    bool pause = visible == 0;
    if (pause == g_paused) return;
    g_paused = pause;
    eng::Audio().PauseAll(pause);
    if (!g_drive) OnApplicationPause(pause);
}

// Holds the game's frames (1: they neither step nor draw, and the time held is not frame time) or
// lets them go on (0). The figures hold the game while the browser finishes drawing what the
// driver's frames drew, so that a level switch is measured from a quiet start.
EMSCRIPTEN_KEEPALIVE void cct_hold(int on) { g_held = on != 0; }

// The browser's (or the phone's) back button.
EMSCRIPTEN_KEEPALIVE void cct_back() { g_backAsked = true; }

// The last frame's work in milliseconds (game step and drawing, not the browser's compositing).
EMSCRIPTEN_KEEPALIVE double cct_frame_work_ms() { return g_workMs; }

// Pictures still being rasterised or waiting for their upload (0 once a level is all there).
EMSCRIPTEN_KEEPALIVE int cct_pictures_waiting() { return g_rt ? g_rt->backend.picturesWaiting() : 0; }

}  // extern "C"

int main(int argc, char** argv) {
    RunOptions o;
    o.headless = false;
    o.width = 1280;
    o.height = 800;
    bool drive = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--drive") {
            drive = true;
        } else if (a == "--seed") {
            char* end = nullptr;
            const char* v = next();
            unsigned long long s = std::strtoull(v, &end, 10);
            if (end && *end == '\0' && *v) {
                o.seed = s;
                o.seeded = true;
            }
        } else if (a == "--size") {
            int w = 0, h = 0, used = 0;
            char x = 0;
            std::string v = next();
            if (std::sscanf(v.c_str(), "%d%c%d%n", &w, &x, &h, &used) == 3 && x == 'x' &&
                used == int(v.size()) && w >= 64 && h >= 64 && w <= 8192 && h <= 8192) {
                o.width = w;
                o.height = h;
            }
        } else if (a == "--reset-progress") {
            o.resetProgress = true;
        }
    }
    // A driven page runs like the desktop's headless runs: fixed frame time, pictures at once.
    o.headless = drive;
    o.saveDir = "/save";
    o.shortSoundsLater = true;  // the first frame first
    eng::App().platform = eng::PlatformKind::Browser;
    if (!drive) eng::App().openHandler = openInBrowser;
    o.saveFiles = [](const std::string& dir) { return std::make_unique<PageSettingsFiles>(dir); };
    g_rt = std::make_unique<Runtime>();
    if (!g_rt->Boot(o)) {
        EM_ASM({
            if (Module.cctFailed) Module.cctFailed();
        });
        return 1;
    }
    if (drive) g_drive = std::make_unique<DriveSession>(*g_rt);
    EM_ASM({
        if (Module.cctStarted) Module.cctStarted();
    });
    // The page's own frame clock (requestAnimationFrame); main returns and the page keeps running.
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
