// The picture cache with its worker threads (as in a window): finished pictures are uploaded a few
// megabytes a frame, and what waits for its turn is neither rasterised twice nor lost.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/builder.h"
#include "platform/scene.h"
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
    // Waits (a minute at most) until the workers have nothing left to do. They run in the idle
    // class: on a machine busy with other tests that takes a while.
    static void Settle(const eng::sdl::TextureCache& cache) {
        for (int i = 0; i < 6000 && cache.jobsInFlight() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(cache.jobsInFlight(), 0u);
    }
};

TEST_F(PictureCacheTest, APictureThatWaitsForItsUploadIsNotRasterisedAgain) {
    {
        eng::sdl::TextureCache cache(renderer);
        cache.SetAsync(true);
        cache.SetUploadBudget(0);  // one upload a frame
        const eng::Picture big = "start/bg.svg", small = "frame/arrow_icon.svg";
        // Frame 1: both are asked for; the workers rasterise them.
        cache.BeginFrame();
        EXPECT_EQ(cache.Get(big, 900, 1), nullptr);
        EXPECT_EQ(cache.Get(small, 100, 1), nullptr);
        Settle(cache);
        ASSERT_GT(cache.waitingBytes(), size_t(6) << 20);
        // Frame 2 on: the big one (some 12 MB) goes up a strip a frame; the small one waits its
        // turn, finished, and is not rasterised again meanwhile.
        long long frame = 2;
        for (; frame < 400; ++frame) {
            cache.BeginFrame();
            bool bigUp = cache.Get(big, 900, frame) != nullptr;
            EXPECT_EQ(cache.Get(small, 100, frame), nullptr);
            EXPECT_EQ(cache.jobsInFlight(), 0u);
            if (bigUp) break;
        }
        EXPECT_GT(frame, 3);  // more than one frame's strip
        // Then the small one comes in (a strip or few), and nothing is left waiting.
        SDL_Texture* got = nullptr;
        for (int i = 0; i < 8 && !got; ++i) {
            cache.BeginFrame();
            got = cache.Get(small, 100, ++frame);
        }
        EXPECT_NE(got, nullptr);
        EXPECT_EQ(cache.waitingBytes(), 0u);
        EXPECT_EQ(cache.count(), 2);
    }
}

TEST_F(PictureCacheTest, APictureThatGrowsOnScreenLeavesNothingWaitingAtTheSizesItGrewThrough) {
    // A panel scaling in asks for its pictures a size larger each frame. Once the largest is in,
    // nothing of the smaller sizes waits any more: they are neither on their way nor holding room
    // ahead of the uploads.
    eng::sdl::TextureCache cache(renderer);
    cache.SetAsync(true);
    const eng::Picture pic = "frame/needs/bar_back.svg";
    long long frame = 1;
    for (float h : {40.0f, 62.0f, 77.0f, 96.0f, 120.0f}) {
        cache.BeginFrame();
        cache.Get(pic, h, frame++);
        // Some of the smaller sizes are finished before the next is asked for, some not.
        if (h == 62.0f) Settle(cache);
    }
    Settle(cache);
    SDL_Texture* got = nullptr;
    for (int i = 0; i < 8 && !got; ++i) {
        cache.BeginFrame();
        got = cache.Get(pic, 120, frame++);
    }
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(cache.waitingBytes(), 0u);
    EXPECT_TRUE(cache.waitingNames().empty());
    EXPECT_EQ(cache.count(), 1);
}

TEST_F(PictureCacheTest, APictureThatOvershootsAsItPopsInComesInAtTheSizeItSettlesAt) {
    // A button popping in grows past its size for a frame or two, then settles back: the size it
    // overshot to is never asked for again, yet it comes in (the larger serves the smaller), and
    // promptly, not once the overshoot's picture has expired.
    eng::sdl::TextureCache cache(renderer);
    cache.SetAsync(true);
    const eng::Picture pic = "frame/btn_close.svg";
    long long frame = 1;
    for (float h : {77.0f, 96.0f, 120.0f}) {
        cache.BeginFrame();
        cache.Get(pic, h, frame++);
    }
    Settle(cache);
    SDL_Texture* got = nullptr;
    int frames = 0;
    for (; frames < 8 && !got; ++frames) {
        cache.BeginFrame();
        got = cache.Get(pic, 96, frame++);
        Settle(cache);
    }
    EXPECT_NE(got, nullptr) << "still missing after " << frames << " frames";
    Settle(cache);
    for (int i = 0; i < 40; ++i) {
        cache.BeginFrame();
        ASSERT_NE(cache.Get(pic, 96, frame++), nullptr);
    }
    EXPECT_EQ(cache.waitingBytes(), 0u);
    EXPECT_EQ(cache.count(), 1);
}

TEST_F(PictureCacheTest, ATextureHandedOutInAFrameLastsUntilTheNextFrameBegins) {
    // Two of one picture grow on screen: the first is handed the smaller size it had, and the
    // larger comes in while the second is asked for, in the same frame (rasterised at once, or
    // with the workers: finished meanwhile). The frame is drawn after, with both: the smaller
    // must still be there.
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "with workers" : "at once");
        eng::sdl::TextureCache cache(renderer);
        cache.SetAsync(async);
        const eng::Picture pic = "frame/btn_close.svg";
        long long frame = 1;
        SDL_Texture* small = nullptr;
        for (int i = 0; i < 8 && !small; ++i) {
            cache.BeginFrame();
            small = cache.Get(pic, 77, frame++);
            Settle(cache);
        }
        ASSERT_NE(small, nullptr);
        cache.BeginFrame();
        ASSERT_EQ(cache.Get(pic, async ? 120 : 77, frame), small);  // the first (standing in)
        Settle(cache);
        SDL_Texture* large = cache.Get(pic, 120, frame);  // the second
        ASSERT_NE(large, nullptr);
        ASSERT_NE(large, small);
        EXPECT_EQ(SDL_RenderCopy(renderer, small, nullptr, nullptr), 0) << SDL_GetError();
        EXPECT_EQ(SDL_RenderCopy(renderer, large, nullptr, nullptr), 0) << SDL_GetError();
        // From the next frame on only the larger one is kept.
        cache.BeginFrame();
        EXPECT_EQ(cache.Get(pic, 77, ++frame), large);
        EXPECT_EQ(cache.count(), 1);
    }
}

TEST_F(PictureCacheTest, AFinishedPictureNobodyAsksForAgainIsDroppedSoon) {
    // A digit of a counter that changed before its picture was ready: asked for once.
    eng::sdl::TextureCache cache(renderer);
    cache.SetAsync(true);
    cache.BeginFrame();
    cache.Get("font/9.svg", 77, 1);
    Settle(cache);
    ASSERT_GT(cache.waitingBytes(), 0u);
    for (long long frame = 2; frame < 40; ++frame) cache.BeginFrame();
    EXPECT_EQ(cache.waitingBytes(), 0u);
    EXPECT_TRUE(cache.waitingNames().empty());
}

// A surface w x h of one colour (RGBA bytes), with a w2 x h2 block of another at (x, y).
SDL_Surface* Painted(int w, int h, Uint32 fill, int x, int y, int w2, int h2, Uint32 block) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, fill);
    SDL_Rect r{x, y, w2, h2};
    SDL_FillRect(s, &r, block);
    return s;
}
Uint32 Rgba(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    unsigned char px[4] = {r, g, b, a};
    Uint32 v;
    std::memcpy(&v, px, 4);
    return v;
}

TEST(TrimToVisible, KeepsTheVisiblePartWithOneTransparentPixelAroundIt) {
    // 100 x 50, transparent but for a block at x 20..39, y 10..19.
    eng::sdl::Trimmed t = eng::sdl::TrimToVisible(Painted(100, 50, 0, 20, 10, 20, 10, Rgba(200, 0, 0, 255)));
    ASSERT_NE(t.surf, nullptr);
    EXPECT_EQ(t.surf->w, 22);
    EXPECT_EQ(t.surf->h, 12);
    EXPECT_FLOAT_EQ(t.crop.x, 19 / 100.0f);
    EXPECT_FLOAT_EQ(t.crop.y, 9 / 50.0f);
    EXPECT_FLOAT_EQ(t.crop.w, 22 / 100.0f);
    EXPECT_FLOAT_EQ(t.crop.h, 12 / 50.0f);
    EXPECT_FALSE(t.opaque);
    // The block is where it was, within the margin.
    const auto* px = static_cast<const unsigned char*>(t.surf->pixels);
    EXPECT_EQ(px[3], 0);
    EXPECT_EQ(px[t.surf->pitch + 4 + 3], 255);
    SDL_FreeSurface(t.surf);
}

TEST(TrimToVisible, APictureVisibleToItsEdgesIsKeptWhole) {
    SDL_Surface* s = Painted(40, 30, Rgba(10, 20, 30, 128), 0, 0, 1, 30, Rgba(90, 20, 30, 255));
    eng::sdl::Trimmed t = eng::sdl::TrimToVisible(s);
    EXPECT_EQ(t.surf, s);
    EXPECT_FLOAT_EQ(t.crop.w, 1);
    EXPECT_FALSE(t.opaque);
    SDL_FreeSurface(t.surf);
}

TEST(TrimToVisible, OpaqueAndOneColourPicturesAreToldApart) {
    // Opaque, two colours: kept whole and opaque (drawn without blending).
    eng::sdl::Trimmed two =
        eng::sdl::TrimToVisible(Painted(30, 20, Rgba(255, 255, 255, 255), 5, 5, 4, 4, Rgba(0, 0, 255, 255)));
    EXPECT_TRUE(two.opaque);
    EXPECT_EQ(two.surf->w, 30);
    SDL_FreeSurface(two.surf);
    // One colour with a smoothed outer ring (as a full-picture rectangle rasterises): a few pixels.
    SDL_Surface* s = Painted(300, 200, Rgba(255, 255, 255, 255), 0, 199, 300, 1, Rgba(242, 242, 242, 253));
    eng::sdl::Trimmed one = eng::sdl::TrimToVisible(s);
    EXPECT_TRUE(one.opaque);
    EXPECT_EQ(one.surf->w, 4);
    EXPECT_EQ(one.surf->h, 4);
    EXPECT_EQ(static_cast<const unsigned char*>(one.surf->pixels)[0], 255);
    SDL_FreeSurface(one.surf);
    // Not trimming (the software renderer) still tells whether it is opaque.
    eng::sdl::Trimmed kept = eng::sdl::TrimToVisible(
        Painted(300, 200, Rgba(255, 255, 255, 255), 0, 0, 1, 1, Rgba(0, 0, 0, 0)), false);
    EXPECT_EQ(kept.surf->w, 300);
    EXPECT_FALSE(kept.opaque);  // a see-through corner pixel: blended as before
    SDL_FreeSurface(kept.surf);
    // A plain cover whose last column is half covered (its width is not a whole number of pixels).
    eng::sdl::Trimmed cover = eng::sdl::TrimToVisible(
        Painted(301, 200, Rgba(255, 255, 255, 255), 300, 0, 1, 200, Rgba(255, 255, 255, 115)));
    EXPECT_EQ(cover.surf->w, 4);
    EXPECT_TRUE(cover.opaque);
    SDL_FreeSurface(cover.surf);
    // A one-pixel frame of another colour is a picture of its own.
    eng::sdl::Trimmed framed = eng::sdl::TrimToVisible(
        Painted(301, 200, Rgba(0, 0, 0, 255), 1, 1, 299, 198, Rgba(255, 255, 255, 255)));
    EXPECT_EQ(framed.surf->w, 301);
    SDL_FreeSurface(framed.surf);
}

// A picture rasterised in bands is looked over a band at a time as the bands come: the result
// must be the one a single look at the whole picture gives, wherever the bands split it.
TEST(TrimToVisible, LookingOverBandsGivesWhatTheWholePictureGives) {
    struct Case {
        const char* what;
        std::function<SDL_Surface*()> make;
    };
    const std::vector<Case> cases = {
        {"a block in a transparent picture",
         [] { return Painted(100, 50, 0, 20, 10, 20, 10, Rgba(200, 0, 0, 255)); }},
        {"visible in its last row only", [] { return Painted(60, 40, 0, 0, 39, 60, 1, Rgba(9, 9, 9, 255)); }},
        {"opaque, two colours",
         [] { return Painted(30, 20, Rgba(255, 255, 255, 255), 5, 5, 4, 4, Rgba(0, 0, 255, 255)); }},
        {"one colour, smoothed last row",
         [] {
             return Painted(300, 200, Rgba(255, 255, 255, 255), 0, 199, 300, 1, Rgba(242, 242, 242, 253));
         }},
        {"one colour but a row inside",
         [] { return Painted(300, 200, Rgba(255, 255, 255, 255), 0, 120, 300, 1, Rgba(0, 0, 0, 255)); }},
        {"nothing visible", [] { return Painted(50, 30, 0, 0, 0, 0, 0, 0); }},
    };
    for (const Case& c : cases)
        for (int band : {1, 3, 8, 1000}) {
            SCOPED_TRACE(std::string(c.what) + ", bands of " + std::to_string(band));
            eng::sdl::Trimmed whole = eng::sdl::TrimToVisible(c.make());
            SDL_Surface* s = c.make();
            eng::sdl::TrimScan scan;
            // The first band holds at least the two top rows (the reference colour's row).
            for (int y = 0; y < s->h; y += (y == 0 ? std::max(band, 2) : band))
                scan.Rows(s, y, std::min(s->h, y + (y == 0 ? std::max(band, 2) : band)));
            long kept = scan.KeptPixels(s);
            eng::sdl::Trimmed banded = eng::sdl::TrimToVisible(s, scan, true);
            ASSERT_NE(banded.surf, nullptr);
            EXPECT_EQ(banded.surf->w, whole.surf->w);
            EXPECT_EQ(banded.surf->h, whole.surf->h);
            EXPECT_EQ(banded.opaque, whole.opaque);
            EXPECT_EQ(banded.plain, whole.plain);
            EXPECT_EQ(banded.empty, whole.empty);
            EXPECT_FLOAT_EQ(banded.crop.x, whole.crop.x);
            EXPECT_FLOAT_EQ(banded.crop.y, whole.crop.y);
            EXPECT_FLOAT_EQ(banded.crop.w, whole.crop.w);
            EXPECT_FLOAT_EQ(banded.crop.h, whole.crop.h);
            // What the trimmed copy holds, told ahead (0: kept as it is; a plain cover is told
            // as its visible part, more than the few pixels it becomes).
            if (!whole.plain) {
                EXPECT_EQ(kept, banded.crop.w == 1 && banded.crop.h == 1
                                    ? 0
                                    : long(banded.surf->w) * banded.surf->h);
            }
            for (int y = 0; y < whole.surf->h; ++y)
                ASSERT_EQ(std::memcmp(static_cast<const char*>(banded.surf->pixels) + y * banded.surf->pitch,
                                      static_cast<const char*>(whole.surf->pixels) + y * whole.surf->pitch,
                                      size_t(whole.surf->w) * 4),
                          0);
            SDL_FreeSurface(whole.surf);
            SDL_FreeSurface(banded.surf);
        }
}

TEST_F(PictureCacheTest, TheFadersPictureIsAPlainOpaqueCover) {
    eng::sdl::TextureCache cache(renderer);
    cache.SetTrim(true);
    eng::sdl::Pic p = cache.GetPic("frame/fader.svg", 889, 1);
    ASSERT_NE(p.tex, nullptr);
    EXPECT_TRUE(p.opaque);
    int w = 0, h = 0;
    SDL_QueryTexture(p.tex, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 4);  // one colour: kept as a few pixels, whatever its size on screen
}

// A big picture is kept as tiles: put back together at their places (each its own rows, its
// columns where its crop says), they are the picture as a whole rasterisation gives it.
TEST_F(PictureCacheTest, TilesPutTogetherAreTheWholePicture) {
    // Drawn 1100 and 800 pixels high: rasterised 1111 and 889 high (sizes go in steps of 1.25);
    // the car's whole rasterisation has a row more than asked for.
    struct Case {
        eng::Picture pic;
        float h;
        int want;
    } cases[] = {{"sto/bg.svg", 1100, 1111}, {"car/bubble_body.svg", 800, 889}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pic);
        SDL_RWops* rw = SDL_RWFromFile(eng::AssetPath("art/" + c.pic).c_str(), "rb");
        SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, 0, c.want);
        SDL_RWclose(rw);
        ASSERT_NE(raw, nullptr);
        SDL_Surface* ref = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        int W = ref->w, H = ref->h;
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(out);
        eng::sdl::TextureCache tc(r);
        tc.SetTrim(true);
        int tiles = tc.Tiles(c.pic, c.h);
        ASSERT_GT(tiles, 1);
        EXPECT_EQ(tc.Tiles(c.pic, 200), 1);  // small enough to be kept whole
        float last = 0;
        for (int t = 0; t < tiles; ++t) {
            eng::sdl::Pic p = tc.GetTile(c.pic, c.h, t, tiles, 1);
            ASSERT_NE(p.tex, nullptr);
            int tw = 0, th = 0;
            SDL_QueryTexture(p.tex, nullptr, nullptr, &tw, &th);
            int rows = p.srcH > 0 ? p.srcH : th;
            EXPECT_GE(p.top, last);  // in turn, top to bottom, none over another
            EXPECT_GT(p.bottom, p.top);
            last = p.bottom;
            EXPECT_EQ(rows, int(std::lround((p.bottom - p.top) * float(H))));
            SDL_Rect src{0, p.srcY, tw, rows};
            SDL_Rect dst{int(std::lround(p.crop.x * float(W))), int(std::lround(p.top * float(H))), tw, rows};
            SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r, p.tex, &src, &dst);
        }
        SDL_RenderPresent(r);
        long diff = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W * 4; ++x)
                diff += std::abs(int(static_cast<Uint8*>(ref->pixels)[y * ref->pitch + x]) -
                                 int(static_cast<Uint8*>(out->pixels)[y * out->pitch + x]));
        EXPECT_LT(double(diff) / (double(W) * H * 4), 0.02);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(out);
        SDL_FreeSurface(ref);
    }
}

// An opaque cover kept as tiles still hides what is drawn beneath it; the tiles cover the screen
// once.
TEST_F(PictureCacheTest, ATiledOpaqueBackgroundHidesWhatIsBeneath) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(out);
    {
        eng::Scene scene;
        scene.camera.width = 1920;
        scene.camera.height = 1080;
        eng::sprite(eng::object(scene.root(), {.name = "under", .pos = {0, 0, 5}}),
                    {.picture = "frame/arrow_icon.svg", .size = {0.5f, 0.5f}});
        eng::sprite(eng::object(scene.root(), {.name = "bg", .pos = {0, 0, 1}}),
                    {.picture = "frame/fader.svg", .size = {4.8f, 2.0f}});
        eng::sdl::Renderer ren(r);
        ren.cache().SetTrim(true);
        ren.Prepare(scene);
        int tiles = ren.cache().Tiles("frame/fader.svg", 1080);
        ASSERT_GT(tiles, 1);
        EXPECT_EQ(ren.prepared().hidden, 1);
        EXPECT_EQ(ren.prepared().commands, tiles);
        EXPECT_NEAR(ren.prepared().screens, 1.0, 0.01);  // the tiles cover the screen once
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(out);
}

}  // namespace

// A flat shade stretched over the screen (a square picture drawn 5.2 by 2.2 units) is asked for
// small when it is marked plain: at a tablet's size, drawn at its own proportions, it was
// rasterised 3388 pixels square (46 MB). Small or not, it draws the same frame.
TEST_F(PictureCacheTest, APlainShadeIsRasterisedSmallAndDrawsTheSame) {
    auto shadeScene = [](eng::Scene& scene, int w, int h, bool plain) {
        scene.camera.width = w;
        scene.camera.height = h;
        eng::sprite(
            eng::object(scene.root(), {.name = "Shade", .pos = {0, 0, 1}}),
            {.picture = "sto_dno/shade.svg", .size = {5.2f, 2.2f}, .tint = {0, 0, 0, 0.5f}, .plain = plain});
    };
    auto textureHeight = [](eng::sdl::Renderer& ren) {
        int w = 0, h = 0;
        if (ren.commands().empty() || !ren.commands()[0].tex) return -1;
        SDL_QueryTexture(ren.commands()[0].tex, nullptr, nullptr, &w, &h);
        return h;
    };
    for (bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "as a picture");
        eng::Scene scene;
        shadeScene(scene, 2360, 1640, plain);
        eng::sdl::Renderer ren(renderer);
        ren.cache().SetTrim(false);
        ren.Prepare(scene);
        if (plain)
            EXPECT_LE(textureHeight(ren), 16);
        else
            EXPECT_GT(textureHeight(ren), 1640);
    }
    // The look, on the 64-pixel target: the plain one's frame is the full-size one's.
    std::vector<unsigned char> frames[2];
    for (bool plain : {false, true}) {
        eng::Scene scene;
        shadeScene(scene, 64, 64, plain);
        eng::sdl::Renderer ren(renderer);
        ren.cache().SetTrim(false);
        ren.Prepare(scene);
        SDL_SetRenderDrawColor(renderer, 240, 200, 40, 255);
        SDL_RenderClear(renderer);
        ren.Issue();
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const unsigned char*>(target->pixels);
        frames[plain] = {px, px + size_t(target->pitch) * size_t(target->h)};
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_NE(frames[1][0], 240);  // the shade darkened the screen
}

namespace {

// Two opaque pictures of one size in a folder of their own: a red one and a blue one.
struct SpareTextures : PictureCacheTest {
    std::filesystem::path root;
    void SetUp() override {
        PictureCacheTest::SetUp();
        root = std::filesystem::temp_directory_path() / ("cct-spare-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "art");
        for (const char* colour : {"red", "blue"}) {
            std::ofstream svg(root / "art" / (std::string(colour) + ".svg"));
            svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\" width=\"200\" "
                   "height=\"100\"><rect width=\"200\" height=\"100\" fill=\""
                << colour << "\"/><rect x=\"150\" width=\"50\" height=\"100\" fill=\"white\"/></svg>";
        }
        eng::SetAssetRoot(root.string());
    }
    void TearDown() override {
        PictureCacheTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Asks for a picture frame after frame until it is there (not `standIn`, a smaller size
    // standing in for it).
    static SDL_Texture* Load(eng::sdl::TextureCache& cache, const eng::Picture& p, float h, long long& frame,
                             SDL_Texture* standIn = nullptr) {
        SDL_Texture* t = nullptr;
        for (int i = 0; i < 50 && (!t || t == standIn); ++i) {
            cache.BeginFrame();
            t = cache.Get(p, h, ++frame);
            if (!t || t == standIn) Settle(cache);
        }
        return t == standIn ? nullptr : t;
    }
    // The colour at a quarter of the width of a texture drawn over the whole target.
    SDL_Color Left(SDL_Texture* t) {
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const auto* px = static_cast<const Uint8*>(target->pixels) + 32 * target->pitch + 16 * 4;
        Uint8 r, g, b, a;
        SDL_GetRGBA(*reinterpret_cast<const Uint32*>(px), target->format, &r, &g, &b, &a);
        return {r, g, b, a};
    }
};

TEST_F(SpareTextures, ATextureOfAPictureGoneIsFilledAgainWithANewPictureOfItsSize) {
    eng::sdl::TextureCache cache(renderer);
    cache.SetAsync(true);
    long long frame = 0;
    SDL_Texture* red = Load(cache, "red.svg", 300, frame);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(Left(red).r, 255);
    // The red one grows: its smaller texture is dropped, and kept as a spare at the next frame.
    SDL_Texture* big = Load(cache, "red.svg", 600, frame, red);
    ASSERT_NE(big, nullptr);
    cache.BeginFrame();
    ++frame;
    EXPECT_GT(cache.spareBytes(), 0u);
    // The blue one at the size the red one had: the same texture, holding blue.
    SDL_Texture* blue = Load(cache, "blue.svg", 300, frame);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue, red);
    EXPECT_EQ(cache.reusedTextures(), 1);
    EXPECT_EQ(cache.spareBytes(), 0u);
    SDL_Color c = Left(blue);
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.b, 255);
    // A size no spare has makes a texture of its own.
    ASSERT_NE(Load(cache, "blue.svg", 450, frame), nullptr);
    EXPECT_EQ(cache.reusedTextures(), 1);
}

TEST_F(SpareTextures, SparesNobodyTakesAreDestroyedSoon) {
    eng::sdl::TextureCache cache(renderer);
    cache.SetAsync(true);
    long long frame = 0;
    SDL_Texture* red = Load(cache, "red.svg", 300, frame);
    ASSERT_NE(red, nullptr);
    ASSERT_NE(Load(cache, "red.svg", 600, frame, red), nullptr);
    cache.BeginFrame();
    ASSERT_GT(cache.spareBytes(), 0u);
    for (int i = 0; i < 200; ++i) cache.BeginFrame();
    EXPECT_EQ(cache.spareBytes(), 0u);
}

}  // namespace
