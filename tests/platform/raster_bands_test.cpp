// Pictures rasterised a band of rows at a time (the build without threads) come out as the whole
// rasterisation gives them, and pictures that cannot be banded say so, to be drawn whole.
#include "platform/sdl/raster_bands.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/scene.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/raster.h"
#include "support/harness.h"

namespace {

SDL_Surface* whole(const std::string& file, int h) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, 0, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    SDL_Surface* c = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    return c;
}

struct RasterBandsTest : ::testing::Test {
    void SetUp() override {
        test::UseSourceAssets();
        eng::sdl::InitImageOnly();
    }
};

// A background with a view box only, one with a size too, and a picture taller than wide.
TEST_F(RasterBandsTest, BandsPutTogetherAreTheWholePicture) {
    for (const char* pic : {"sto/bg.svg", "choise_car/bg.svg", "car/bubble_trim.svg"}) {
        SCOPED_TRACE(pic);
        std::string file = eng::AssetPath(std::string("art/") + pic);
        SDL_Surface* ref = whole(file, 400);
        ASSERT_NE(ref, nullptr);
        eng::sdl::BandedPicture b;
        ASSERT_TRUE(b.Start(file, 400, 20000));
        int steps = 0;
        while (!b.finished()) {
            ASSERT_TRUE(b.Step());
            ASSERT_LT(++steps, 1000);
        }
        EXPECT_GT(steps, 3);  // it was done in bands, not in one go
        SDL_Surface* out = b.Take();
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(b.active());
        ASSERT_EQ(out->w, ref->w);
        ASSERT_EQ(out->h, ref->h);
        // The same pixels, up to the antialiasing of a few edges that meet a band's border.
        long diff = 0;
        for (int y = 0; y < ref->h; ++y)
            for (int x = 0; x < ref->w * 4; ++x)
                diff += std::abs(int(static_cast<Uint8*>(ref->pixels)[y * ref->pitch + x]) -
                                 int(static_cast<Uint8*>(out->pixels)[y * out->pitch + x]));
        EXPECT_LT(double(diff) / (double(ref->w) * ref->h * 4), 0.3);
        SDL_FreeSurface(out);
        SDL_FreeSurface(ref);
    }
}

// The painting canvas' body picture made a band a step: the same image as RasterisePicture gives
// whole (aspect kept, in the middle of the box), in boxes limited by their width and by their
// height; once done, RasterisePicture hands that image out without rasterising again.
TEST_F(RasterBandsTest, PictureMadeInStepsIsTheWholeOneAndIsKept) {
    const eng::Picture pic = "car/jeep_body.svg";
    const std::string file = eng::AssetPath("art/" + pic);
    for (auto [w, h] : {std::pair{2000, 600}, std::pair{1200, 1600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
        if (rw) SDL_RWclose(rw);
        ASSERT_NE(s, nullptr);
        SDL_Surface* ref = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        ASSERT_TRUE(ref->w == w || ref->h == h);

        eng::RasteriseInSteps steps;
        ASSERT_TRUE(steps.Start(pic, w, h));
        int n = 1;
        while (steps.Step()) ASSERT_LT(++n, 1000);
        EXPECT_GT(n, 1);
        EXPECT_FALSE(steps.busy());
        EXPECT_FALSE(steps.Start(pic, w, h));  // kept: nothing left to do

        std::vector<unsigned char> got;
        ASSERT_TRUE(eng::RasterisePicture(pic, w, h, got));
        ASSERT_EQ(got.size(), size_t(w) * h * 4);
        int ox = (w - ref->w) / 2, oy = (h - ref->h) / 2;
        long diff = 0, outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    int g = got[(size_t(y) * w + x) * 4 + c];
                    int rx = x - ox, ry = y - oy;
                    if (rx < 0 || ry < 0 || rx >= ref->w || ry >= ref->h) {
                        outside += g;
                        continue;
                    }
                    diff += std::abs(g - int(static_cast<Uint8*>(ref->pixels)[ry * ref->pitch + rx * 4 + c]));
                }
        EXPECT_EQ(outside, 0);
        EXPECT_LT(double(diff) / (double(ref->w) * ref->h * 4), 0.3);
        SDL_FreeSurface(ref);
    }
}

TEST_F(RasterBandsTest, PicturesThatCannotBeBandedAreRefused) {
    auto dir = std::filesystem::temp_directory_path() / "cct_bands_test";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"percent.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%"><rect width="5" height="5"/></svg>)"},
        {"nosize.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)"},
        {"notsvg.svg", "hello"},
    };
    eng::sdl::BandedPicture b;
    for (const Case& c : cases) {
        std::ofstream(dir / c.name) << c.text;
        EXPECT_FALSE(b.Start((dir / c.name).string(), 100, 1000)) << c.name;
        EXPECT_FALSE(b.active());
    }
    EXPECT_FALSE(b.Start((dir / "missing.svg").string(), 100, 1000));
    // The same refusal when made in steps: nothing is started, and the whole picture is drawn as ever.
    eng::RasteriseInSteps steps;
    EXPECT_FALSE(steps.Start("no/such_picture.svg", 100, 100));
    EXPECT_FALSE(steps.busy());
    EXPECT_FALSE(steps.Step());
    std::filesystem::remove_all(dir);
}

}  // namespace
