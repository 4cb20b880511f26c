// The picture cache with its worker threads (as in a window): finished pictures are uploaded a few
// megabytes a frame, and what waits for its turn is neither rasterised twice nor lost.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sdl/backend.h"
#include "platform/sdl/render.h"
#include "support/harness.h"

namespace {

struct PictureCacheTest : ::testing::Test {
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    void SetUp() override {
        test::UseSourceAssets();
        eng::sdl::InitImageOnly();
        target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
    }
    // Waits (a few seconds at most) until the workers have nothing left to do.
    static void Settle(const eng::sdl::TextureCache& cache) {
        for (int i = 0; i < 500 && cache.jobsInFlight() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(cache.jobsInFlight(), 0u);
    }
};

TEST_F(PictureCacheTest, APictureThatWaitsForItsUploadIsNotRasterisedAgain) {
    {
        eng::sdl::TextureCache cache(renderer);
        cache.SetAsync(true);
        const eng::Picture big = "start/bg.svg", small = "frame/arrow_icon.svg";
        // Frame 1: both are asked for; the workers rasterise them.
        EXPECT_EQ(cache.Get(big, 900, 1), nullptr);
        EXPECT_EQ(cache.Get(small, 100, 1), nullptr);
        Settle(cache);
        ASSERT_GT(cache.waitingBytes(), size_t(6) << 20);
        // Frame 2: the big one (some 12 MB) takes this frame's uploads; the small one waits.
        EXPECT_NE(cache.Get(big, 900, 2), nullptr);
        EXPECT_EQ(cache.Get(small, 100, 2), nullptr);
        Settle(cache);
        // Frame 3: the small one comes in, and nothing is left waiting.
        EXPECT_NE(cache.Get(small, 100, 3), nullptr);
        EXPECT_EQ(cache.waitingBytes(), 0u);
        EXPECT_EQ(cache.count(), 2);
    }
}

}  // namespace
