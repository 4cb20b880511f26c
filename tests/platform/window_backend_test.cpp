// A window's back end and its textures: a lost graphics device makes every picture again, and the
// presenting floor of the window benchmark draws only textures that are there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/builder.h"
#include "platform/scene.h"
#include "platform/sdl/backend.h"
#include "support/harness.h"

namespace {

struct WindowBackend : ::testing::Test {
    eng::sdl::Backend b;
    eng::Scene scene;
    void SetUp() override {
        test::UseSourceAssets();
        eng::sdl::Options o;
        o.width = 320;
        o.height = 240;
        o.audio = false;
        std::string err;
        const char* disp = std::getenv("DISPLAY");
        if (!disp || !*disp || !b.Init(o, err)) {
            // ctest runs this under Xvfb (batching_gl), where the window must be there.
            if (std::getenv("CCT_NEED_GL")) FAIL() << "no window: " << err;
            GTEST_SKIP() << "no window here: " << err;
        }
        b.SetHoldLimit(30);  // frames stay held while a picture is missing, however slow the machine
        eng::sprite(eng::object(scene.root(), {.name = "bg", .pos = {0, 0, 5}}),
                    {.picture = "start/bg.svg", .size = {3.56f, 2.0f}});
        eng::sprite(eng::object(scene.root(), {.name = "coin", .pos = {0.3f, 0.2f, 1}}),
                    {.picture = "frame/coin.svg", .size = {0.4f, 0.4f}});
        eng::sprite(eng::object(scene.root(), {.name = "close", .pos = {-0.6f, -0.3f, 1}}),
                    {.picture = "frame/btn_close.svg", .size = {0.5f, 0.5f}});
    }
    void Frame() {
        b.PumpEvents(scene);
        b.Render(scene);
    }
    // Frames until one is presented with every picture there.
    bool Settle() {
        for (int i = 0; i < 3000; ++i) {
            Frame();
            if (b.stats().presented && b.stats().missing == 0 && b.picturesWaiting() == 0) return true;
            SDL_Delay(2);
        }
        return false;
    }
    static void Reset() {
        SDL_Event e{};
        e.type = SDL_RENDER_DEVICE_RESET;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

// One window for the whole check: opening a second one after the first has gone (SDL quit and
// started again) once found no display under a parallel ctest.
TEST_F(WindowBackend, ALostDeviceMakesEveryPictureAgainAndTheFloorDrawsOnlyTexturesThatAreThere) {
    ASSERT_TRUE(Settle());
    const long long presented = b.stats().presentedFrames;
    Reset();
    Frame();
    // The textures went with the device: the pictures are on their way again, and the screen
    // keeps its frame meanwhile instead of showing stale textures.
    EXPECT_GT(b.stats().missing, 0);
    ASSERT_TRUE(b.stats().held);
    // The last presented frame's textures are gone and the frames since are held: the window
    // benchmark's floor must not draw those.
    SDL_ClearError();
    EXPECT_GT(b.BenchPresentFloor(scene, 3), 0);
    EXPECT_EQ(std::string(SDL_GetError()), "");
    // Missing after the reset and none missing now: every picture was made again. (Counting the
    // uploads instead depends on timing: the floor's own uploads are not in a frame's count and the
    // two small pictures go up in one atlas page or two.)
    for (int i = 0; i < 3000 && !(b.stats().presented && b.stats().missing == 0); ++i) {
        Frame();
        SDL_Delay(2);
    }
    EXPECT_TRUE(b.stats().presented);
    EXPECT_EQ(b.stats().missing, 0);
    EXPECT_GT(b.stats().presentedFrames, presented);
    // Once the pictures are back, the floor draws them.
    SDL_ClearError();
    EXPECT_GT(b.BenchPresentFloor(scene, 3), 0);
    EXPECT_EQ(std::string(SDL_GetError()), "");
}

}  // namespace
