// What opaque pictures hide is left out of the frame: the parts beneath them are dropped or cut
// away, and the frame looks exactly as it did with everything drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/builder.h"
#include "platform/scene.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/render.h"
#include "support/harness.h"

namespace {

SDL_Surface* Filled(int w, int h, unsigned char alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto* px = static_cast<unsigned char*>(s->pixels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* q = px + y * s->pitch + x * 4;
            q[0] = 200;
            q[1] = 100;
            q[2] = 50;
            q[3] = alpha;
        }
    return s;
}

void SetAlpha(SDL_Surface* s, int x, int y, int w, int h, unsigned char alpha) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            static_cast<unsigned char*>(s->pixels)[j * s->pitch + i * 4 + 3] = alpha;
}

TEST(LargestOpaqueRect, FindsTheBiggestFullyOpaqueRectangle) {
    struct Case {
        const char* what;
        int w, h;
        SDL_Rect clear;  // made see-through (alpha 254: not quite opaque)
        SDL_Rect want;
    } cases[] = {
        {"all opaque", 10, 6, {0, 0, 0, 0}, {0, 0, 10, 6}},
        {"none opaque", 10, 6, {0, 0, 10, 6}, {0, 0, 0, 0}},
        {"a notch at the top left", 10, 6, {0, 0, 4, 2}, {0, 2, 10, 4}},
        {"a hole in the middle", 12, 10, {4, 4, 2, 2}, {6, 0, 6, 10}},
        {"a see-through right half", 10, 6, {5, 0, 5, 6}, {0, 0, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* s = Filled(c.w, c.h, 255);
        SetAlpha(s, c.clear.x, c.clear.y, c.clear.w, c.clear.h, 254);
        SDL_Rect r =
            eng::sdl::LargestOpaqueRect(static_cast<unsigned char*>(s->pixels), s->pitch, s->w, s->h);
        EXPECT_EQ(r.w * r.h, c.want.w * c.want.h);
        if (c.want.w > 0) {
            EXPECT_EQ(r.x, c.want.x);
            EXPECT_EQ(r.y, c.want.y);
            EXPECT_EQ(r.w, c.want.w);
            EXPECT_EQ(r.h, c.want.h);
        }
        SDL_FreeSurface(s);
    }
}

TEST(LargestOpaqueRect, APictureSeeThroughOnlyAtItsOuterRingIsSolidInside) {
    // A full-picture rectangle whose last column and rows are partly covered: not opaque as a
    // whole, but its inside is, and a trimmed copy keeps the solid part in its own coordinates.
    SDL_Surface* s = Filled(40, 20, 255);
    SetAlpha(s, 0, 0, 40, 1, 90);
    SetAlpha(s, 0, 19, 40, 1, 90);
    SetAlpha(s, 39, 0, 1, 20, 90);
    SetAlpha(s, 0, 0, 1, 20, 90);
    static_cast<unsigned char*>(s->pixels)[5 * s->pitch + 5 * 4] = 10;  // not of one colour
    eng::sdl::Trimmed t = eng::sdl::TrimToVisible(s);
    EXPECT_FALSE(t.opaque);
    EXPECT_EQ(t.solid.x, 1);
    EXPECT_EQ(t.solid.y, 1);
    EXPECT_EQ(t.solid.w, 38);
    EXPECT_EQ(t.solid.h, 18);
    SDL_FreeSurface(t.surf);
    // Trimmed away at the left: the solid part moves with the crop.
    SDL_Surface* wide = Filled(40, 20, 255);
    SetAlpha(wide, 0, 0, 10, 20, 0);
    eng::sdl::Trimmed cut = eng::sdl::TrimToVisible(wide);
    EXPECT_EQ(cut.surf->w, 31);  // one see-through column kept
    EXPECT_EQ(cut.solid.x, 1);
    EXPECT_EQ(cut.solid.w, 30);
    SDL_FreeSurface(cut.surf);
}

// A 50 x 20 software target with pictures drawn at their rasterised size, so that the software
// renderer places them exactly and clipping shows no rounding: a see-through background ring and
// a red square partly beneath it.
struct OcclusionTest : ::testing::Test {
    std::filesystem::path root;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    void SetUp() override {
        eng::sdl::InitImageOnly();
        root = std::filesystem::temp_directory_path() / ("cct-occlusion-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "art/test");
        // 60 x 20 units at 25 pixels high: its outer ring is partly covered (the rectangle stops
        // half a unit short of every edge), the inside opaque in two colours.
        std::ofstream(root / "art/test/ring.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 60 20'>"
               "<rect x='0.5' y='0.5' width='59' height='19' fill='#2050c0'/>"
               "<rect x='20' y='0.5' width='10' height='19' fill='#f0d020'/></svg>";
        std::ofstream(root / "art/test/square.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 20'>"
               "<rect width='20' height='20' fill='#e02020'/><rect x='5' y='5' width='10' height='10' "
               "fill='#20e020'/></svg>";
        eng::SetAssetRoot(root.string());
        target = SDL_CreateRGBSurfaceWithFormat(0, 50, 20, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        test::UseSourceAssets();
    }
    // Screen x = 25 + 10 x, y = 10 - 10 y (pixels).
    static void Scene(eng::Scene& scene) {
        scene.camera.width = 50;
        scene.camera.height = 20;
        // The red square at pixels 0..20; one more wholly under the background's solid part.
        eng::sprite(eng::object(scene.root(), {.name = "edge", .pos = {-1.5f, 0, 5}}),
                    {.picture = "test/square.svg", .size = {2, 2}});
        eng::sprite(eng::object(scene.root(), {.name = "under", .pos = {2.5f, 0, 4}}),
                    {.picture = "test/square.svg", .size = {2, 2}});
        // The background at pixels 5..80 across, -2.5..22.5 down: its left ring is on screen.
        eng::sprite(eng::object(scene.root(), {.name = "bg", .pos = {1.75f, 0, 1}}),
                    {.picture = "test/ring.svg", .size = {7.5f, 2.5f}});
    }
    std::vector<unsigned char> Draw(eng::sdl::Renderer& ren, eng::Scene& scene) {
        ren.Prepare(scene);
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
        SDL_RenderClear(renderer);
        ren.Issue();
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const unsigned char*>(target->pixels);
        return {px, px + size_t(target->pitch) * size_t(target->h)};
    }
    // The scene drawn by a trimming renderer without the pixel savings, then with them: both
    // frames' pixels (the second frame stays prepared).
    void DrawBothWays(eng::sdl::Renderer& ren, eng::Scene& scene, std::vector<unsigned char>& all,
                      std::vector<unsigned char>& saved) {
        ren.cache().SetTrim(true);
        ren.SetPixelSavings(false);
        all = Draw(ren, scene);
        ren.SetPixelSavings(true);
        saved = Draw(ren, scene);
    }
};

TEST_F(OcclusionTest, WhatTheSolidInsideHidesIsCutAwayAndTheFrameLooksTheSame) {
    eng::Scene scene;
    Scene(scene);
    eng::sdl::Renderer ren(renderer);
    ren.cache().SetTrim(true);
    ren.SetPixelSavings(false);
    std::vector<unsigned char> all = Draw(ren, scene);
    const double allScreens = ren.prepared().screens;
    EXPECT_EQ(ren.prepared().commands, 3);
    ren.SetPixelSavings(true);
    std::vector<unsigned char> saved = Draw(ren, scene);
    const eng::sdl::FrameDraw& f = ren.prepared();
    // The square wholly under the solid part is dropped; the one under the ring is cut to the
    // columns left of the solid part (the ring and one more), not dropped.
    EXPECT_EQ(f.occluded, 1);
    EXPECT_EQ(f.clipped, 1);
    EXPECT_EQ(f.commands, 2);
    const eng::sdl::DrawCmd& edge = ren.commands()[0];
    ASSERT_NE(edge.tex, nullptr);
    EXPECT_EQ(edge.clip.x, 0);
    EXPECT_GE(edge.clip.x + edge.clip.w, 6);  // the ring column (5) still shows the square beneath
    EXPECT_LE(edge.clip.x + edge.clip.w, 8);
    EXPECT_EQ(edge.clip.y, 0);
    EXPECT_EQ(edge.clip.h, 20);
    EXPECT_LT(f.screens, allScreens - 0.2);
    EXPECT_EQ(saved, all);
    // The ring of the background blends over the square: its red shows through.
    const auto* ring = &all[size_t(2) * size_t(target->pitch) + 5 * 4];
    EXPECT_GT(ring[0], 0x60);
}

TEST_F(OcclusionTest, APictureWithAnOpaqueOneOverItsMiddleIsDrawnAroundIt) {
    eng::Scene scene;
    scene.camera.width = 50;
    scene.camera.height = 20;
    // The background beneath, the opaque square over its middle (pixels 15..35 across, 0..20 down).
    eng::sprite(eng::object(scene.root(), {.name = "bg", .pos = {1.0f, 0, 5}}),
                {.picture = "test/ring.svg", .size = {7.5f, 2.5f}});
    eng::sprite(eng::object(scene.root(), {.name = "square", .pos = {0, 0, 1}}),
                {.picture = "test/square.svg", .size = {2, 2}});
    eng::sdl::Renderer ren(renderer);
    std::vector<unsigned char> all, saved;
    DrawBothWays(ren, scene, all, saved);
    const eng::sdl::DrawCmd& bg = ren.commands()[0];
    ASSERT_NE(bg.tex, nullptr);
    // The square reaches from top to bottom: the background is drawn left and right of it.
    ASSERT_EQ(bg.moreClipCount, 1);
    EXPECT_EQ(bg.clip.x, 0);
    EXPECT_EQ(bg.clip.x + bg.clip.w, 15);
    EXPECT_EQ(bg.moreClips[0].x, 35);
    EXPECT_EQ(bg.moreClips[0].x + bg.moreClips[0].w, 50);
    EXPECT_NEAR(ren.prepared().screens, 1.0, 0.01);  // the screen's pixels, each drawn once
    EXPECT_EQ(ren.prepared().calls, 3);
    EXPECT_EQ(saved, all);
}

TEST_F(OcclusionTest, APictureLeftShowingInOnePartIsKeptToIt) {
    // Two opaque squares over the top left and the top right of a third: neither reaches across it,
    // so only cutting around them finds that its bottom rows alone show, in one part.
    eng::Scene scene;
    scene.camera.width = 50;
    scene.camera.height = 20;
    eng::sprite(eng::object(scene.root(), {.name = "beneath", .pos = {0, 0, 5}}),
                {.picture = "test/square.svg", .size = {2, 2}});
    // 16 pixels across (a size the cache rasterises at), at pixels 10..26 and 24..40, 0..16 down.
    eng::sprite(eng::object(scene.root(), {.name = "left", .pos = {-0.7f, 0.2f, 2}}),
                {.picture = "test/square.svg", .size = {1.6f, 1.6f}});
    eng::sprite(eng::object(scene.root(), {.name = "right", .pos = {0.7f, 0.2f, 1}}),
                {.picture = "test/square.svg", .size = {1.6f, 1.6f}});
    eng::sdl::Renderer ren(renderer);
    std::vector<unsigned char> all, saved;
    DrawBothWays(ren, scene, all, saved);
    const eng::sdl::DrawCmd& beneath = ren.commands()[0];
    ASSERT_NE(beneath.tex, nullptr);
    EXPECT_EQ(beneath.moreClipCount, 0);
    EXPECT_EQ(beneath.clip.y, 16);  // the squares above reach down to row 16
    EXPECT_EQ(beneath.clip.y + beneath.clip.h, 20);
    // Its rows below the squares look as they did. (Above, the software renderer's copy of the left
    // square, itself cut around the right one, lands a column otherwise when clipped.)
    const size_t from = size_t(16) * size_t(target->pitch);
    EXPECT_TRUE(std::equal(all.begin() + long(from), all.end(), saved.begin() + long(from)));
}

TEST_F(OcclusionTest, AnOpaqueInsideOverTheWholeScreenHidesEverythingBeneath) {
    eng::Scene scene;
    Scene(scene);
    // Moved so that the ring lies off screen all round.
    scene.root()->Find("bg")->localPosition = {1.0f, 0, 1};
    eng::sdl::Renderer ren(renderer);
    std::vector<unsigned char> all, saved;
    DrawBothWays(ren, scene, all, saved);
    EXPECT_EQ(ren.firstShown(), 2u);  // nor is the screen cleared
    EXPECT_EQ(ren.prepared().commands, 1);
    EXPECT_EQ(saved, all);
}

}  // namespace

namespace {

TEST(DynamicPictures, AreKeptAsTheirVisiblePartAndDrawNothingWhileEmpty) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    {
        eng::sdl::TextureCache cache(r);
        cache.SetCropDynamic(true);
        std::vector<unsigned char> rgba(size_t(100) * 50 * 4, 0);
        eng::SetDynamicPicture("occlusion-test", 100, 50, rgba);
        eng::sdl::Pic blank = cache.GetPic("dynamic:occlusion-test", 50, 1);
        EXPECT_TRUE(blank.empty);
        // A dab of paint at x 30..39, y 10..14: kept with a see-through pixel around it.
        for (int y = 10; y < 15; ++y)
            for (int x = 30; x < 40; ++x) rgba[(size_t(y) * 100 + x) * 4 + 3] = 200;
        eng::SetDynamicPicture("occlusion-test", 100, 50, rgba);
        eng::sdl::Pic dab = cache.GetPic("dynamic:occlusion-test", 50, 2);
        ASSERT_NE(dab.tex, nullptr);
        EXPECT_FALSE(dab.empty);
        int w = 0, h = 0;
        SDL_QueryTexture(dab.tex, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 12);
        EXPECT_EQ(h, 7);
        EXPECT_FLOAT_EQ(dab.crop.x, 0.29f);
        EXPECT_FLOAT_EQ(dab.crop.y, 0.18f);
        EXPECT_FLOAT_EQ(dab.crop.w, 0.12f);
        EXPECT_FLOAT_EQ(dab.crop.h, 0.14f);
        // Paint at a corner: kept to the edge, no further.
        rgba[3] = 255;
        eng::SetDynamicPicture("occlusion-test", 100, 50, rgba);
        eng::sdl::Pic corner = cache.GetPic("dynamic:occlusion-test", 50, 3);
        EXPECT_FLOAT_EQ(corner.crop.x, 0);
        EXPECT_FLOAT_EQ(corner.crop.y, 0);
        EXPECT_FLOAT_EQ(corner.crop.w, 0.41f);
        EXPECT_FLOAT_EQ(corner.crop.h, 0.32f);
        // Not cropped (the software renderer): the whole picture, as given.
        cache.SetCropDynamic(false);
        eng::sdl::Pic whole = cache.GetPic("dynamic:occlusion-test", 50, 4);
        SDL_QueryTexture(whole.tex, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 100);
        EXPECT_FLOAT_EQ(whole.crop.w, 1);
        eng::RemoveDynamicPicture("occlusion-test");
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

}  // namespace
