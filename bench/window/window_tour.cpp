// cct_window_bench: what a window presents. Tours every level in a real window with every frame
// drawn and presented, and reports per level the median and worst frame, the worst frame of the
// level switch, the pixels and draw calls of a frame, and the peak memory. With --idle it
// measures the CPU use of a level left alone instead.
//
// A frame is the wall time of one pass of the window loop without its wait for the next 1/60 s:
// events, the frame's game work, drawing and presenting. The floor is the same frame's draw
// commands issued again straight to the renderer and presented (no game work, no scene graph).
#include <dirent.h>
#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "frame/fader.h"
#include "frame/game_manager.h"
#include "frame/level.h"
#include "frame/ui.h"
#include "platform/app_services.h"
#include "platform/sdl/layer_compare.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double ms = 0;
    double screens = 0;
    int calls = 0;
    bool presented = false;
    bool unchanged = false;
    bool held = false;
    int uploads = 0;
    double uploadMs = 0;
    int destroyed = 0;  // of the uploads' time: textures dropped earlier and destroyed now
    double destroyMs = 0;
    double sinceLast = 0;  // since the last presented frame (ms)
    double stepMs = 0;     // of `ms`: the game's step (a level switch builds the new level here)
    double prepareMs = 0;  // of `ms`: working out the draw list, with the uploads
    double presentMs = 0;  // of `ms`: issuing the draw list and presenting it
    int waiting = 0;       // pictures being rasterised or waiting for their upload after it
    double cpuMs = 0;      // CPU time of the threads that make the frame (the game's, the GL driver's)
    double waitMs = 0;     // time those threads were ready to run but waited for a core
};

struct LevelFigures {
    std::string name;
    std::vector<Sample> steady, change;
    double worstLeaving = 0, worstEntering = 0;  // of `change`: frames of the level left, of this one
    std::vector<Sample> entering;                // of `change`: the frames that show this level
    double floorMs = 0;
    double switchSeconds = 0;  // from asking for the level until the fader has gone
    long long held = 0, missingShown = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long long statusKB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key));
    return 0;
}
long long peakKB() { return statusKB("VmHWM:"); }

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The CPU time and the time spent waiting for a core, summed over the threads that make a frame:
// the main thread and the GL driver's (Mesa's software rasteriser names its threads
// "llvmpipe-N"). The picture workers, at a lower priority, are left out: they wait by design.
struct ThreadTimes {
    double cpuMs = 0, waitMs = 0;
};
ThreadTimes frameThreadTimes() {
    static std::map<long, bool> counts;  // thread id -> whether it makes frames
    ThreadTimes t;
    DIR* d = opendir("/proc/self/task");
    if (!d) return t;
    const long self = long(getpid());
    while (dirent* e = readdir(d)) {
        long tid = std::atol(e->d_name);
        if (tid <= 0) continue;
        auto c = counts.find(tid);
        if (c == counts.end()) {
            std::ifstream comm("/proc/self/task/" + std::string(e->d_name) + "/comm");
            std::string name;
            std::getline(comm, name);
            c = counts.emplace(tid, tid == self || name.rfind("llvmpipe", 0) == 0).first;
        }
        if (!c->second) continue;
        std::ifstream in("/proc/self/task/" + std::string(e->d_name) + "/schedstat");
        unsigned long long run = 0, wait = 0;
        if (in >> run >> wait) {
            t.cpuMs += double(run) / 1e6;
            t.waitMs += double(wait) / 1e6;
        }
    }
    closedir(d);
    return t;
}

int cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return CPU_COUNT(&set);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a;
    in >> a;
    return a;
}

class Tour {
public:
    explicit Tour(Runtime& rt) : rt_(rt) {}

    // One pass of the window loop (as main's), timed without the wait for the next 1/60 s.
    Sample frame() {
        ThreadTimes before = frameThreadTimes();
        auto t0 = Clock::now();
        rt_.backend.PumpEvents(rt_.current());
        float dt = rt_.backend.FrameTime();
        auto t1 = Clock::now();
        if (!rt_.HoldsNewScene()) rt_.Frame(dt);
        double step = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
        rt_.Render();
        Sample s;
        s.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        s.stepMs = step;
        const auto& st = rt_.backend.stats();
        s.screens = st.screens;
        s.calls = st.calls;
        s.presented = st.presented;
        s.unchanged = st.unchanged;
        s.held = st.held;
        s.uploads = st.uploads;
        s.uploadMs = st.uploadMs;
        s.destroyed = st.destroyed;
        s.destroyMs = st.destroyMs;
        s.prepareMs = st.prepareMs;
        s.presentMs = st.presentMs;
        ThreadTimes after = frameThreadTimes();
        s.cpuMs = after.cpuMs - before.cpuMs;
        s.waitMs = after.waitMs - before.waitMs;
        s.waiting = rt_.backend.picturesWaiting();
        auto now = Clock::now();
        s.sinceLast = std::chrono::duration<double, std::milli>(now - lastPresent_).count();
        if (s.presented) lastPresent_ = now;
        rt_.backend.Throttle();
        return s;
    }
    // Runs frames for `seconds` of wall time, keeping the presented ones in `out`.
    void run(double seconds, std::vector<Sample>* out, const char* label = nullptr) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && !eng::App().quitRequested) {
            Sample s = frame();
            if (label && verbose) print(label, s);
            if (!label && verbose && s.waiting > 0 && ++waitingTold_ % 60 == 1) {
                std::printf("  on their way:");
                for (const std::string& n : rt_.backend.picturesWaitingNames()) std::printf(" %s", n.c_str());
                std::printf("\n");
            }
            if (out && s.presented) out->push_back(s);
        }
    }
    void print(const char* label, const Sample& s) {
        std::printf(
            "  %s frame %.1f ms (game step %.1f ms, preparing %.1f ms, presenting %.1f ms; CPU %.1f ms, "
            "waited %.1f ms for a core), %.2f screens, %d calls, %s, %d uploads (%.1f ms, of them %d "
            "textures "
            "destroyed in %.1f ms), %d pictures on their way, %.1f ms since the last shown\n",
            label, s.ms, s.stepMs, s.prepareMs, s.presentMs, s.cpuMs, s.waitMs, s.screens, s.calls,
            s.presented ? "shown"
            : s.held    ? "held"
                        : "same",
            s.uploads, s.uploadMs, s.destroyed, s.destroyMs, s.waiting, s.sinceLast);
    }
    bool fading() { return C_Fader::mc_this && C_Fader::mc_this->fading(); }
    int level() { return rt_.game() ? rt_.game()->usedLevelIndex() : -1; }
    bool waitFor(int lvl, double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && !eng::App().quitRequested) {
            if (level() == lvl && !fading()) return true;
            frame();
        }
        return false;
    }
    // Asks for a level as the driver's goto does; the switch lasts until the fader has gone and
    // `settle` seconds more (the level's opening), the rest of `seconds` is the level's own.
    LevelFigures visit(int lvl, double seconds, double settle) {
        LevelFigures f;
        f.name = LevelName(E_Level(lvl));
        const auto& st = rt_.backend.stats();
        long long held0 = st.heldFrames, miss0 = st.missingShownFrames;
        if (C_UI::mc_this) C_UI::mc_this->f_InitButton();
        rt_.game()->f_ChoiseLevel(E_Level(lvl));
        auto t0 = Clock::now();
        // The old level's leaving, the fader, the new level's first frames behind the cover.
        while ((level() != lvl || fading()) && Clock::now() - t0 < std::chrono::seconds(10)) {
            Sample s = frame();
            if (verbose) print(level() == lvl ? "switch (entering)" : "switch (leaving)", s);
            if (s.presented) {
                f.change.push_back(s);
                double& worst = level() == lvl ? f.worstEntering : f.worstLeaving;
                worst = std::max(worst, s.ms);
                if (level() == lvl) f.entering.push_back(s);
            }
        }
        f.switchSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
        size_t entered = f.change.size();
        run(settle, &f.change, "opening");
        for (size_t i = entered; i < f.change.size(); ++i) {
            f.worstEntering = std::max(f.worstEntering, f.change[i].ms);
            f.entering.push_back(f.change[i]);
        }
        run(seconds, &f.steady);
        if (verbose) {
            // Where the last frame's pixels went: the pictures that drew the most.
            std::printf("  screens by picture in %s's last frame:", f.name.c_str());
            int n = 0;
            for (auto& [picture, screens] : rt_.backend.PictureBreakdown()) {
                if (n++ == 12 || screens < 0.01) break;
                std::printf(" %s %.2f,", picture.c_str(), screens);
            }
            std::printf("\n");
        }
        f.floorMs = rt_.backend.BenchPresentFloor(rt_.current(), 20);
        frame();
        if (verbose)
            std::printf(
                "  memory after %s: resident %.0f MB (anonymous %.0f, files %.0f), peak %.0f MB, pictures "
                "%.1f MB\n",
                f.name.c_str(), double(statusKB("VmRSS:")) / 1024, double(statusKB("RssAnon:")) / 1024,
                double(statusKB("RssFile:")) / 1024, double(peakKB()) / 1024, st.textureMB);
        f.held = st.heldFrames - held0;
        f.missingShown = st.missingShownFrames - miss0;
        return f;
    }

    bool verbose = false;

private:
    Runtime& rt_;
    Clock::time_point lastPresent_ = Clock::now();
    int waitingTold_ = 0;
};

int usage() {
    std::cerr << "usage: cct_window_bench [--size WxH] [--seconds S] [--levels A,B,...] [--idle SECONDS "
                 "[--redraw-always] | --compare] [--verbose]\n"
                 "  a window is needed (for example under xvfb-run)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD,
            128 * 1024);  // as the game's own main does (big pictures in their own mappings)
#endif
    int w = 1920, h = 1080;
    double seconds = 4, idle = 0;
    bool verbose = false, redrawAlways = false, compare = false;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--size") {
            if (std::sscanf(next().c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return usage();
        } else if (a == "--seconds") {
            seconds = std::atof(next().c_str());
            if (seconds <= 0) return usage();
        } else if (a == "--idle") {
            idle = std::atof(next().c_str());
            if (idle <= 0) return usage();
        } else if (a == "--compare") {
            compare = true;
        } else if (a == "--redraw-always") {
            redrawAlways = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--levels") {
            std::stringstream ss(next());
            std::string l;
            while (std::getline(ss, l, ','))
                if (!l.empty()) levels.push_back(l);
        } else {
            return usage();
        }
    }
    if (levels.empty())
        for (int i = 0; i < kLevelCount; ++i) levels.push_back(LevelName(E_Level(i)));
    for (auto& l : levels)
        if (LevelFromName(l) < 0) {
            std::cerr << "cct_window_bench: " << l << " is not a level\n";
            return 2;
        }

    std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("cct-window-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(save);
    RunOptions o;
    o.headless = false;
    o.width = w;
    o.height = h;
    o.saveDir = save.string();
    o.seeded = true;
    o.seed = 1;
    Runtime rt;
    if (!rt.Boot(o)) return 1;
    // The tour draws every frame; idle levels redraw only what changed unless asked otherwise.
    rt.backend.SetRedrawAlways(idle <= 0 || redrawAlways);
    rt.backend.SetBreakdown(verbose);
    Tour tour(rt);
    tour.verbose = verbose;
    int code = 0;
    std::printf("# window %dx%d (drawn %dx%d), %d cores, load average %s\n", w, h, rt.backend.width(),
                rt.backend.height(), cores(), loadAverage().c_str());
    if (!tour.waitFor(int(E_Level::Start), 30)) {
        std::cerr << "cct_window_bench: the start screen did not come\n";
        code = 1;
    } else if (compare) {
        // Each level once its opening has played and its pictures are all there: the frame drawn
        // with the renderer's pixel savings against the same frame drawn without them.
        // A layer the GPU draws otherwise (pieces of a picture as triangles, a picture alone as
        // a rectangle copy where it was in a run of one texture, or the other way round) may put
        // each pixel it covers a step of colour off, and layers over one another add up: a pixel
        // more steps off than the layers drawn otherwise over it is a fault (exit 4).
        std::printf(
            "| level | pixels that differ | largest difference | most layers drawn otherwise over a pixel | "
            "pixels past their layers | worst pixel: steps / layers drawn otherwise, at | screens drawn "
            "| draw calls | preparing (ms) |\n|---|---|---|---|---|---|---|---|---|\n");
        for (auto& l : levels) {
            tour.visit(LevelFromName(l), seconds, 1.5);
            for (int i = 0; i < 600 && rt.backend.picturesWaiting() > 0; ++i) tour.frame();
            // Then 60 frames with every picture there (a busy machine may still have been
            // rasterising behind the fader's cover): the screens they draw, their draw calls and
            // the time it took to work out their draw lists (what the pixel savings cost the CPU),
            // medians of the frames presented.
            std::vector<double> calls, prepare, drawn;
            for (int i = 0; i < 60; ++i) {
                const Sample s = tour.frame();
                if (!s.presented) continue;
                calls.push_back(s.calls);
                prepare.push_back(s.prepareMs);
                drawn.push_back(s.screens);
            }
            eng::sdl::LayerCompare d;
            const double screens = drawn.empty() ? rt.backend.stats().screens : median(drawn);
            if (!rt.backend.CompareSavings(rt.current(), d)) {
                std::cerr << "cct_window_bench: the window's pixels cannot be read\n";
                code = 1;
                break;
            }
            std::string worst = "-";
            if (d.worstX >= 0)
                worst = std::to_string(d.worstSteps) + " / " + std::to_string(d.worstLayers) + ", at (" +
                        std::to_string(d.worstX) + ", " + std::to_string(d.worstY) + ")";
            std::printf("| %s | %ld | %d | %d | %ld | %s | %.2f | %.0f | %.2f |\n", l.c_str(), d.differ,
                        d.most, d.layers, d.beyond, worst.c_str(), screens, median(calls), median(prepare));
            std::fflush(stdout);
            if (d.beyond > 0) code = 4;
        }
    } else if (idle > 0) {
        // Each level left alone once its opening has played: the CPU time of the whole process
        // (game, picture workers, the GL driver's threads) over the wall time.
        std::printf("| level | CPU (%%), %s | frames presented | frames unchanged |\n",
                    redrawAlways ? "every frame drawn" : "unchanged frames not drawn");
        std::printf("|---|---|---|---|\n");
        for (auto& l : levels) {
            tour.visit(LevelFromName(l), 2.0, 1.0);
            const auto& st = rt.backend.stats();
            long long p0 = st.presentedFrames, u0 = st.unchangedFrames;
            double c0 = cpuSeconds();
            auto t0 = Clock::now();
            tour.run(idle, nullptr);
            double wall = std::chrono::duration<double>(Clock::now() - t0).count();
            std::printf("| %s | %.0f | %lld | %lld |\n", l.c_str(), (cpuSeconds() - c0) / wall * 100,
                        st.presentedFrames - p0, st.unchangedFrames - u0);
            std::fflush(stdout);
        }
    } else {
        tour.run(2.0, nullptr);
        std::printf(
            "| level | median frame (ms) | floor (ms) | ratio | worst frame (ms) | worst switch frame (ms) | "
            "switch / median | leaving / median left | entering / median | screens drawn | draw calls | "
            "unchanged frames | held | shown unready | entering: its wait for a core (ms) | entering, CPU "
            "/ median CPU | switch (s) | level's frames: median wait for a core (ms) |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        double worstRatio = 0, worstHitch = 0, lastMedian = 0, worstCpu = 0;
        for (auto& l : levels) {
            // The start screen opens behind its white cover for 2.5 s: its own frames come after.
            LevelFigures f = tour.visit(LevelFromName(l), seconds, l == "Start" ? 3.0 : 1.5);
            std::vector<double> ms, scr, calls, cpu, waits;
            double worst = 0, worstChange = 0;
            int unchanged = 0;
            for (auto& s : f.steady) {
                ms.push_back(s.ms);
                cpu.push_back(s.cpuMs);
                waits.push_back(s.waitMs);
                scr.push_back(s.screens);
                calls.push_back(s.calls);
                worst = std::max(worst, s.ms);
                unchanged += s.unchanged;
            }
            for (auto& s : f.change) worstChange = std::max(worstChange, s.ms);
            double med = median(ms);
            double ratio = med > 0 ? worstChange / med : 0;
            worstRatio = std::max(worstRatio, ratio);
            // Frames that still show the level left are set against that level's own median.
            double left = lastMedian > 0 ? lastMedian : med;
            double leaving = left > 0 ? f.worstLeaving / left : 0,
                   entering = med > 0 ? f.worstEntering / med : 0;
            worstHitch = std::max({worstHitch, leaving, entering});
            lastMedian = med;
            // The longest frame that shows the new level: how long its threads waited for a core
            // (the machine's doing, not the frame's); and the frame's work, the CPU time of the
            // game's and the GL driver's threads, against the median of the level's own frames.
            double wait = 0, medCpu = median(cpu), cpuRatio = 0;
            for (const Sample& s : f.entering) {
                if (s.ms == f.worstEntering) wait = s.waitMs;
                if (medCpu > 0) cpuRatio = std::max(cpuRatio, s.cpuMs / medCpu);
            }
            worstCpu = std::max(worstCpu, cpuRatio);
            std::printf(
                "| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.2f | %.2f | %.2f | %.0f | %d / %zu | "
                "%lld | %lld | %.1f | %.2f | %.2f | %.1f |\n",
                f.name.c_str(), med, f.floorMs, f.floorMs > 0 ? med / f.floorMs : 0, worst, worstChange,
                ratio, leaving, entering, median(scr), median(calls), unchanged, f.steady.size(), f.held,
                f.missingShown, wait, cpuRatio, f.switchSeconds, median(waits));
            std::fflush(stdout);
        }
        const auto& st = rt.backend.stats();
        std::printf(
            "\npeak memory (resident): %.0f MB; frames presented %lld, held for pictures %lld, "
            "presented with a picture in view not ready %lld; textures filled again with a new picture %d; "
            "worst switch frame / median %.2f; worst switch "
            "frame / the median of the level it shows %.2f; worst CPU of a frame showing the level entered / "
            "its median CPU %.2f\n",
            double(peakKB()) / 1024.0, st.presentedFrames, st.heldFrames, st.missingShownFrames,
            st.reusedTextures, worstRatio, worstHitch, worstCpu);
        if (st.missingShownFrames > 0) code = 3;
    }
    rt.backend.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
    return code;
}
