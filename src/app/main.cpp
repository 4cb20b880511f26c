// car-care-town: the desktop program, its headless twin and the automation driver.
#include <sys/wait.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "app/driver.h"
#include "app/runtime.h"
#include "platform/app_services.h"
#include "platform/audio.h"
#include "services_bridge/tarvix.h"

namespace {

// Opens an address with the desktop's handler, without a shell: the address is one argument.
bool openWithDesktop(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0 && url.rfind("market://", 0) != 0)
        return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int windowLoop(Runtime& rt) {
    while (!eng::App().quitRequested) {
        if (!rt.backend.PumpEvents(rt.current())) break;
        if (rt.backend.backPressed()) OnBackKey();
        if (rt.backend.minimized()) {
            eng::Audio().PauseAll(true);
            OnApplicationPause(true);
            while (rt.backend.minimized() && rt.backend.PumpEvents(rt.current()))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            OnApplicationPause(false);
            eng::Audio().PauseAll(false);
            rt.backend.FrameTime();  // the pause is not frame time
            continue;
        }
        float dt = rt.backend.FrameTime();
        if (!rt.HoldsNewScene()) rt.Frame(dt);
        if (rt.failed()) return 1;
        rt.Render();
        rt.backend.Throttle();
    }
    return eng::App().quitCode;
}

}  // namespace

int main(int argc, char** argv) try {
#if defined(__GLIBC__)
    // Pictures come and go by the megabyte as levels change. With the allocator's moving mmap
    // threshold they end up in the heap after the first few are freed, and the heap's holes are
    // not handed back: a fixed threshold keeps every big picture in its own mapping (about 50 MB
    // less resident after a tour of every level).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    CLI::App cli{"Car Care Town: a car-service game for young children, played with one finger.",
                 "car-care-town"};
    RunOptions o;
    std::string script, size, saveDir, exportDir;
    bool drive = false, windowed = false;
    float dt = 1.0f / 60.0f;
    long long seed = 0;
    cli.add_flag("--headless", o.headless, "run without a window or sound device (fixed frame time)");
    cli.add_option("--script", script, "run the driver commands of FILE, then exit")
        ->check(CLI::ExistingFile);
    cli.add_flag("--drive", drive, "read driver commands from standard input, answer JSON lines");
    auto* seedOpt = cli.add_option("--seed", seed, "seed of the random generator");
    cli.add_option("--save-dir", saveDir, "keep the saved progress in DIR instead of the user's data folder");
    cli.add_option("--size", size, "screen size WxH (headless default 1920x1080)");
    cli.add_option("--dt", dt, "frame time of a headless frame in seconds")->check(CLI::Range(0.001f, 0.1f));
    cli.add_flag("--fullscreen", o.fullscreen, "start in fullscreen (F11 switches)");
    cli.add_flag("--windowed", windowed, "start in a window (the default)");
    cli.add_flag("--reset-progress", o.resetProgress, "start over: forget coins, cars and needs");
    cli.add_option("--export-sounds", exportDir, "write every sound as a WAV file into DIR, then exit");
    cli.set_version_flag("--version", std::string("car-care-town ") + CCT_VERSION);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!script.empty() && drive) {
        std::cerr << "car-care-town: --script and --drive cannot be used together\n";
        return 2;
    }
    if (windowed) o.fullscreen = false;
    o.saveDir = saveDir;
    o.dt = dt;
    o.seeded = seedOpt->count() > 0;
    o.seed = (unsigned long long)seed;
    if (!o.headless) {
        o.width = 1280;
        o.height = 720;
    }
    if (!size.empty()) {
        int w = 0, h = 0, used = 0;
        char x = 0;
        // NOTE: the whole text must be the size ("1280x720junk" is refused, not read as 1280x720).
        if (std::sscanf(size.c_str(), "%d%c%d%n", &w, &x, &h, &used) != 3 || x != 'x' ||
            used != int(size.size()) || w < 64 || h < 64 || w > 8192 || h > 8192) {
            std::cerr << "car-care-town: --size wants WIDTHxHEIGHT, for example 1920x1080\n";
            return 2;
        }
        o.width = w;
        o.height = h;
    }
    if (!exportDir.empty()) {
        extern int ExportSounds(const std::string& dir);
        return ExportSounds(exportDir);
    }
    // Headless runs never open anything outside the game, even when a script passes the gate.
    if (!o.headless) eng::App().openHandler = openWithDesktop;
    Runtime rt;
    if (!rt.Boot(o)) return 1;
    int code = 0;
    if (!script.empty())
        code = RunScript(rt, script);
    else if (drive)
        code = RunDrive(rt, std::cin, std::cout);
    else if (o.headless) {
        std::cerr << "car-care-town: --headless needs --script FILE or --drive\n";
        code = 2;
    } else
        code = windowLoop(rt);
    rt.backend.Shutdown();
    return code;
} catch (const std::exception& e) {
    // NOTE: nothing should get here; a clear line beats an abort with a core dump.
    std::cerr << "car-care-town: " << e.what() << "\n";
    return 1;
}
