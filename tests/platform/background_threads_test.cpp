// The picture workers run beside the frame in the kernel's idle class, so the frame's own threads
// never wait for a core behind them; the tune worker, which the frame can wait for, runs a little
// below the frame instead. The thread that moves itself is the only one that moves.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/synth/synth.h"
#include "platform/threads.h"
#include "support/harness.h"

#if defined(__linux__)
#include <SDL.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>

#include "platform/sdl/backend.h"
#include "platform/sdl/render.h"
#endif

namespace {

#if defined(__linux__)

// The ids of this process's threads named `name` (waiting a few seconds for at least one to be
// there: a helper names itself as it starts).
std::vector<pid_t> ThreadsNamed(const std::string& name) {
    std::vector<pid_t> out;
    for (int tries = 0; tries < 300 && out.empty(); ++tries) {
        if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string n;
            std::getline(comm, n);
            if (n == name) out.push_back(pid_t(std::stoi(task.path().filename().string())));
        }
    }
    return out;
}

// The scheduling class of each thread named `name`.
std::vector<int> PoliciesOf(const std::string& name) {
    std::vector<int> out;
    for (pid_t id : ThreadsNamed(name)) {
        int policy = sched_getscheduler(id);
        if (policy >= 0) out.push_back(policy);
    }
    return out;
}

// The nice value of the tune worker (the first thread named so).
int TuneWorkerNice() {
    std::vector<pid_t> ids = ThreadsNamed("cct-tunes");
    if (ids.empty()) return -100;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(ids[0]));
    return errno == 0 ? nice : -100;
}

TEST(BackgroundThreads, OnlyTheThreadThatAsksMovesToTheIdleClass) {
    eng::BackgroundClass got = eng::BackgroundClass::Unchanged, seen = eng::BackgroundClass::Unchanged;
    std::thread helper([&] {
        got = eng::RunInBackground("cct-test-helper");
        seen = eng::CurrentBackgroundClass();
    });
    helper.join();
    EXPECT_EQ(got, eng::BackgroundClass::Idle);
    EXPECT_EQ(seen, got);
    EXPECT_EQ(eng::CurrentBackgroundClass(), eng::BackgroundClass::Unchanged);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    // A second helper started from here begins where this thread is, not in the idle class.
    std::thread plain([&] { seen = eng::CurrentBackgroundClass(); });
    plain.join();
    EXPECT_EQ(seen, eng::BackgroundClass::Unchanged);
}

TEST(BackgroundThreads, ThePictureWorkersRunInTheIdleClassAndTheTuneWorkerJustBelowTheFrame) {
    test::UseSourceAssets();
    eng::sdl::InitImageOnly();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        eng::sdl::TextureCache cache(renderer);
        cache.SetAsync(true);
        std::vector<int> pictures = PoliciesOf("cct-pictures");
        ASSERT_FALSE(pictures.empty());
        for (int p : pictures) EXPECT_EQ(p, SCHED_IDLE);
        // They still do their work: a picture asked for comes in.
        SDL_Texture* got = nullptr;
        for (long long frame = 1; frame < 500 && !got; ++frame) {
            cache.BeginFrame();
            got = cache.Get("frame/arrow_icon.svg", 100, frame);
            if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(got, nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);

    std::string error;
    ASSERT_TRUE(synth::LoadRecipes(std::string(CCT_SOURCE_ASSETS) + "/sound", error,
                                   synth::TuneRendering::Background, synth::ShortClips::AtLoad))
        << error;
    std::vector<int> tunes = PoliciesOf("cct-tunes");
    ASSERT_EQ(tunes.size(), 1u);
    EXPECT_EQ(tunes[0], SCHED_OTHER);
    EXPECT_EQ(TuneWorkerNice(), 10);
    const eng::AudioClip* tune = synth::Find("music_00");  // asked for at load
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!synth::IsReady(tune) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(synth::IsReady(tune));
}

// Every thread of this process on one core (the first it may use now); gives back the old mask.
struct OneCore {
    cpu_set_t was;
    OneCore() {
        sched_getaffinity(0, sizeof was, &was);
        int core = 0;
        while (core < CPU_SETSIZE && !CPU_ISSET(core, &was)) ++core;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        Each(one);
    }
    ~OneCore() { Each(was); }
    static void Each(const cpu_set_t& set) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
    }
};

TEST(BackgroundThreads, PictureWorkersLeftWithoutACoreGetAHelperAtAnOrdinaryPriority) {
    // Another program keeps the only core busy: the idle-class workers get next to nothing, and
    // a new level's background would wait a minute or more. A helper that is not in the idle
    // class comes in and the picture arrives.
    test::UseSourceAssets();
    eng::sdl::InitImageOnly();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr);
    {
        eng::sdl::TextureCache cache(renderer);
        cache.SetAsync(true);
        ASSERT_FALSE(PoliciesOf("cct-pictures").empty());
        OneCore pinned;
        std::atomic<bool> spin{true};
        std::thread busy([&] {
            while (spin.load(std::memory_order_relaxed)) {
            }
        });
        SDL_Texture* got = nullptr;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (long long frame = 1; !got && std::chrono::steady_clock::now() < until; ++frame) {
            cache.BeginFrame();
            got = cache.Get("start/bg.svg", 900, frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        spin = false;
        busy.join();
        EXPECT_NE(got, nullptr);
        std::vector<int> helper = PoliciesOf("cct-pictures-2");
        ASSERT_EQ(helper.size(), 1u);
        EXPECT_EQ(helper[0], SCHED_OTHER);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

#endif

}  // namespace
