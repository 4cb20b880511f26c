// Small pictures in shared atlas pages, and runs of them drawn as one call: the shelves never
// overlap, each picture has a border of its own edge pixels, a scene drawn in runs from the atlas
// shows what it shows drawn a picture at a time, and pages go when their pictures are dropped.
#include "platform/sdl/atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/builder.h"
#include "platform/scene.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/render.h"
#include "support/gl_target.h"
#include "support/harness.h"

namespace {

using eng::sdl::Atlas;
using eng::sdl::AtlasSlot;
using eng::sdl::ShelfPacker;

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

void ExpectApart(const std::vector<SDL_Rect>& placed, int w, int h) {
    for (size_t i = 0; i < placed.size(); ++i) {
        const SDL_Rect& r = placed[i];
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= w && r.y + r.h <= h)
            << "rectangle " << i << " outside";
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(r, placed[j])) << "rectangles " << j << " and " << i;
    }
}

TEST(ShelfPacker, RectanglesNeverOverlapAndTheRoomTheyLeaveIsUsedAgain) {
    ShelfPacker pack(512, 512);
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> side(4, 90);
    std::vector<SDL_Rect> placed;
    for (int i = 0; i < 400; ++i) {
        SDL_Rect r;
        if (pack.Place(side(rnd), side(rnd), r)) placed.push_back(r);
    }
    ASSERT_GT(placed.size(), 40u);
    ExpectApart(placed, 512, 512);
    // Every other one given back: new ones go into the gaps, still apart from those kept.
    std::vector<SDL_Rect> kept;
    for (size_t i = 0; i < placed.size(); ++i)
        if (i % 2)
            pack.Free(placed[i]);
        else
            kept.push_back(placed[i]);
    int again = 0;
    for (int i = 0; i < 400; ++i) {
        SDL_Rect r;
        if (pack.Place(side(rnd), side(rnd), r)) {
            kept.push_back(r);
            ++again;
        }
    }
    EXPECT_GT(again, 10);
    ExpectApart(kept, 512, 512);
    // All given back: the page is empty, and one rectangle of its full size fits.
    for (const SDL_Rect& r : kept) pack.Free(r);
    EXPECT_TRUE(pack.empty());
    SDL_Rect whole;
    EXPECT_TRUE(pack.Place(512, 512, whole));
    EXPECT_FALSE(pack.Place(1, 1, whole));
    EXPECT_FALSE(pack.Place(513, 4, whole));
}

struct SoftTarget {
    SDL_Surface* surf = nullptr;
    SDL_Renderer* r = nullptr;
    SoftTarget(int w, int h) {
        surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        r = SDL_CreateSoftwareRenderer(surf);
    }
    ~SoftTarget() {
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(surf);
    }
    Uint32 At(int x, int y) const {
        Uint32 px;
        std::memcpy(&px, static_cast<const unsigned char*>(surf->pixels) + y * surf->pitch + x * 4, 4);
        return px;
    }
};

TEST(Atlas, EachPictureHasABorderOfItsOwnEdgePixels) {
    SoftTarget t(64, 64);
    ASSERT_NE(t.r, nullptr);
    // A 3 x 2 picture of six colours, and a second one beside it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* other = SDL_CreateRGBSurfaceWithFormat(0, 5, 5, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(other, nullptr, 0xff00ff00);
    auto* px = static_cast<Uint32*>(s->pixels);
    const Uint32 colours[6] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0x80102030, 0x40405060, 0xff708090};
    for (int i = 0; i < 6; ++i) px[(i / 3) * (s->pitch / 4) + i % 3] = colours[i];
    Atlas atlas(t.r, 64);
    AtlasSlot a, b;
    ASSERT_TRUE(atlas.Add(s, a));
    ASSERT_TRUE(atlas.Add(other, b));
    EXPECT_EQ(a.tex, b.tex);
    EXPECT_EQ(atlas.pages(), 1);
    EXPECT_EQ(a.rect.w, 3);
    EXPECT_EQ(a.rect.h, 2);
    SDL_Rect pa{a.rect.x - Atlas::kPad, a.rect.y - Atlas::kPad, 3 + 2 * Atlas::kPad, 2 + 2 * Atlas::kPad};
    SDL_Rect pb{b.rect.x - Atlas::kPad, b.rect.y - Atlas::kPad, 5 + 2 * Atlas::kPad, 5 + 2 * Atlas::kPad};
    EXPECT_FALSE(Overlap(pa, pb));
    // The page copied out as it is: every pixel of the bordered area is the nearest picture pixel.
    SDL_SetTextureBlendMode(a.tex, SDL_BLENDMODE_NONE);
    SDL_Rect out{0, 0, pa.w, pa.h};
    ASSERT_EQ(SDL_RenderCopy(t.r, a.tex, &pa, &out), 0);
    for (int y = 0; y < pa.h; ++y)
        for (int x = 0; x < pa.w; ++x) {
            int sx = std::clamp(x - Atlas::kPad, 0, 2), sy = std::clamp(y - Atlas::kPad, 0, 1);
            EXPECT_EQ(t.At(x, y), colours[sy * 3 + sx]) << "at " << x << "," << y;
        }
    // Too big, or not RGBA: kept elsewhere.
    SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, Atlas::kLargest + 1, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
    AtlasSlot no;
    EXPECT_FALSE(atlas.Add(big, no));
    EXPECT_FALSE(atlas.Add(rgb, no));
    EXPECT_EQ(no.page, -1);
    // The page goes with its last picture.
    atlas.Remove(a);
    EXPECT_EQ(atlas.pages(), 1);
    atlas.Remove(b);
    EXPECT_EQ(atlas.pages(), 0);
    for (SDL_Surface* f : {s, other, big, rgb}) SDL_FreeSurface(f);
}

// A scene of small pictures as the levels have them: runs of one picture, tinted, see-through,
// mirrored, turned, a mirrored parent, labels, and pictures of their own between them.
std::unique_ptr<eng::Scene> FixtureScene(int w, int h) {
    auto s = std::make_unique<eng::Scene>();
    s->camera.width = w;
    s->camera.height = h;
    const char* pics[] = {"frame/coin.svg", "frame/btn_close.svg", "frame/arrow_icon.svg", "font/7.svg"};
    for (int i = 0; i < 24; ++i) {
        float x = -1.1f + float(i % 6) * 0.45f, y = -0.75f + float(i / 6) * 0.5f;
        auto* o = eng::object(nullptr, {.name = "p" + std::to_string(i),
                                        .pos = {x, y, float(i % 3)},
                                        .scale = {i % 5 == 0 ? -1.0f : 1.0f, 1},
                                        .rot = i % 4 == 1 ? 30.0f * float(i) : 0.0f});
        eng::sprite(o, {.picture = pics[(i / 3) % 4],
                        .size = {0.42f, 0.42f},
                        .tint = i % 3 == 0 ? eng::Color{1, 0.6f, 0.3f, 1}
                                           : eng::Color{1, 1, 1, i % 7 == 0 ? 0.5f : 1},
                        .flipX = i % 6 == 2,
                        .order = i % 2});
    }
    // A big picture of its own under part of them.
    auto* bg = eng::object(nullptr, {.name = "bg", .pos = {0, 0, 5}});
    eng::sprite(bg, {.picture = "start/bg.svg", .size = {2.0f, 1.2f}});
    auto* label = eng::object(nullptr, {.name = "label", .pos = {0, 0.9f, -1}});
    auto* l = label->Add<eng::TextLabel>();
    l->text = "$1234";
    l->height = 0.12f;
    l->color = {0.2f, 0.3f, 0.9f, 0.8f};
    return s;
}

// `fromPages`: the screen boxes of the pictures drawn from atlas pages.
std::vector<unsigned char> Draw(SDL_Renderer* r, int w, int h, bool atlas, bool batch, int* calls = nullptr,
                                std::vector<SDL_FRect>* fromPages = nullptr) {
    auto scene = FixtureScene(w, h);
    eng::sdl::Renderer ren(r);
    ren.cache().SetAtlas(atlas);
    ren.SetBatching(batch);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    ren.Draw(*scene);
    if (calls) *calls = ren.calls();
    if (fromPages)
        for (const eng::sdl::DrawCmd& c : ren.commands()) {
            if (!c.tex || c.srcW == 0) continue;
            float x0 = c.sp[0].x, x1 = x0, y0 = c.sp[0].y, y1 = y0;
            for (const eng::Vec2& p : c.sp) {
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
            fromPages->push_back({x0, y0, x1 - x0, y1 - y0});
        }
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
    return px;
}

// Pixels that differ, and the largest difference of a colour channel.
std::pair<int, int> Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int n = 0, most = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        if (d) ++n;
        most = std::max(most, d);
    }
    return {n, most};
}

using test::GlTarget;

TEST(Batching, TheSceneDrawnInRunsFromTheAtlasIsTheSceneDrawnPictureByPicture) {
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    const int w = 320, h = 240;
    {
        // The software renderer (headless runs, screenshots): exactly the same pixels.
        SoftTarget t(w, h);
        int oneByOne = 0, inRuns = 0;
        auto plain = Draw(t.r, w, h, false, false, &oneByOne);
        auto batched = Draw(t.r, w, h, true, true, &inRuns);
        EXPECT_LE(inRuns, oneByOne);
        auto [n, most] = Compare(plain, batched);
        EXPECT_EQ(n, 0) << "largest difference " << most;
    }
    GlTarget gl(w, h);
    if (!gl.target) {
        // ctest runs this under Xvfb too (batching_gl), where the window must be there.
        if (std::getenv("CCT_NEED_GL")) FAIL() << "no OpenGL window: " << SDL_GetError();
        GTEST_SKIP() << "no OpenGL window here";
    }
    int oneByOne = 0, inRuns = 0;
    std::vector<SDL_FRect> fromPages;
    auto plain = Draw(gl.r, w, h, false, false, &oneByOne);
    auto batched = Draw(gl.r, w, h, true, true, &inRuns, &fromPages);
    EXPECT_LT(inRuns, oneByOne / 2);
    ASSERT_FALSE(fromPages.empty());
    // Filtering reads a picture in a page at texture coordinates that round a little otherwise:
    // a step of colour for each such picture over a pixel (the label's letters lie over some of
    // the pictures), on a few pixels along the pictures' edges.
    const test::LayerCompare d = test::CompareByLayers(plain, batched, w, h, fromPages);
    EXPECT_EQ(d.beyond, 0) << d.differ << " pixels differ, by up to " << d.most << " with up to " << d.layers
                           << " pictures from pages over one";
    EXPECT_LT(d.differ, w * h / 200) << "largest difference " << d.most;
}

TEST(Batching, TwoPicturesOfOnePageAtOnePlaceAreTwoDifferentFrames) {
    // An unchanged frame is not drawn again, so a button that changes its picture must change
    // the frame's signature even though both pictures are the same texture.
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    SoftTarget t(128, 128);
    eng::Scene scene;
    scene.camera.width = scene.camera.height = 128;
    auto* o = eng::object(nullptr, {.name = "button"});
    auto* s = eng::sprite(o, {.picture = "frame/btn_close.svg", .size = {0.5f, 0.5f}});
    eng::sdl::Renderer ren(t.r);
    ren.cache().SetAtlas(true);
    auto signature = [&](const char* pic) {
        s->picture = pic;
        ren.Prepare(scene);
        return ren.prepared().signature;
    };
    signature("frame/btn_close.svg");
    signature("frame/btn_next.svg");  // both in the page now
    unsigned long long closeSig = signature("frame/btn_close.svg"), nextSig = signature("frame/btn_next.svg");
    EXPECT_NE(closeSig, nextSig);
    EXPECT_EQ(signature("frame/btn_next.svg"), nextSig);
}

TEST(Batching, PicturesMadeOrDroppedOutOfSightLeaveACoveredFrameAsItWas) {
    // While the fader covers the screen the next level's pictures go up, some into the page the
    // fader's own picture is in: what is shown cannot change, so neither may the frame's
    // signature (an unchanged frame is not presented again). When the cover goes, it changes.
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    SoftTarget t(128, 96);
    eng::Scene scene;
    scene.camera.width = 128;
    scene.camera.height = 96;
    auto* button = eng::object(nullptr, {.name = "button", .pos = {0, 0, 1}});
    eng::sprite(button, {.picture = "frame/btn_close.svg", .size = {0.5f, 0.5f}});
    auto* cover = eng::object(nullptr, {.name = "cover", .pos = {0, 0, -1}});
    auto* fader = eng::sprite(cover, {.picture = "frame/fader.svg", .size = {50, 50}});
    eng::sdl::Renderer ren(t.r);
    ren.cache().SetAtlas(true);
    ren.cache().SetTrim(true);  // as in a window: the fader is a few pixels of one colour, in a page
    ren.Prepare(scene);
    ASSERT_GT(ren.prepared().hidden, 0) << "the cover hides the button";
    const unsigned long long covered = ren.prepared().signature;
    long long frame = 100;
    for (const char* pic : {"frame/coin.svg", "frame/arrow_icon.svg", "start/bg.svg", "font/7.svg"}) {
        ASSERT_NE(ren.cache().Get(pic, 120, frame++), nullptr) << pic;
        ren.Prepare(scene);
        EXPECT_EQ(ren.prepared().signature, covered) << "after " << pic << " was made";
    }
    fader->enabled = false;
    ren.Prepare(scene);
    EXPECT_NE(ren.prepared().signature, covered);
}

TEST(Batching, APictureDroppedForALargerSizeInTheFrameItIsDrawnStillShowsInThatFrame) {
    // One picture drawn twice in a frame, small and then large: the large size drops the small
    // one while the frame's draw list still holds it. The small one's texture (its own, or its
    // atlas page when it was the page's last picture) must last until the frame is drawn.
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    for (bool atlas : {true, false}) {
        SCOPED_TRACE(atlas ? "in an atlas page" : "a texture of its own");
        const int w = 320, h = 240;
        SoftTarget t(w, h);
        eng::Scene scene;
        scene.camera.width = w;
        scene.camera.height = h;
        // Behind, so asked for first: small enough for a page. In front: too big for one.
        auto* small = eng::object(nullptr, {.name = "small", .pos = {-1.1f, 0, 2}});
        eng::sprite(small, {.picture = "frame/coin.svg", .size = {0.3f, 0.3f}});
        auto* big = eng::object(nullptr, {.name = "big", .pos = {1.2f, 0, 1}});
        eng::sprite(big, {.picture = "frame/coin.svg", .size = {3.5f, 3.5f}});
        eng::sdl::Renderer ren(t.r);
        ren.cache().SetAtlas(atlas);
        SDL_ClearError();
        ren.Draw(scene);
        EXPECT_STREQ(SDL_GetError(), "");
        // The centre of the small one (x -1.1 is 28 pixels from the left) shows the picture, not
        // the empty screen above it; so does the big one's.
        const Uint32 empty = t.At(28, 20);
        EXPECT_NE(t.At(28, h / 2), empty);
        EXPECT_NE(t.At(int((1.2f + 4.0f / 3.0f) * float(h) / 2), h / 2), empty);
        // The next frame drops the small size; its page goes, and the page's bytes with it.
        ren.Draw(scene);
        if (atlas) {
            EXPECT_EQ(ren.cache().atlas()->bytes(), 0u);
        }
        EXPECT_EQ(ren.cache().count(), 1);
    }
}

TEST(Atlas, AnEmptiedPageTakesNoMorePicturesButLastsAndCountsUntilDestroyed) {
    // The frame being prepared may still draw from a page whose last picture was just removed.
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    SoftTarget t(64, 64);
    Atlas atlas(t.r, 256);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff3366ccu);
    AtlasSlot first;
    ASSERT_TRUE(atlas.Add(s, first));
    SDL_Texture* page = first.tex;
    const size_t pageBytes = size_t(256) * 256 * 4;
    EXPECT_TRUE(atlas.Remove(first));
    EXPECT_EQ(atlas.pages(), 0);
    EXPECT_EQ(atlas.retired(), 1);
    EXPECT_EQ(atlas.bytes(), pageBytes);
    SDL_ClearError();
    EXPECT_EQ(SDL_RenderCopy(t.r, page, nullptr, nullptr), 0) << SDL_GetError();
    // A picture added meanwhile goes into a page of its own, not the retired one.
    AtlasSlot second;
    ASSERT_TRUE(atlas.Add(s, second));
    EXPECT_NE(second.tex, page);
    EXPECT_EQ(atlas.bytes(), 2 * pageBytes);
    EXPECT_TRUE(atlas.DestroyRetired());
    EXPECT_FALSE(atlas.DestroyRetired());
    EXPECT_EQ(atlas.bytes(), pageBytes);
    EXPECT_EQ(atlas.pages(), 1);
    SDL_FreeSurface(s);
}

TEST(Atlas, APictureFromTheWorkersGoesIntoAPageInTheFrameItIsTaken) {
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    SoftTarget t(64, 64);
    eng::sdl::TextureCache cache(t.r);
    cache.SetAtlas(true);
    cache.SetAsync(true);
    cache.BeginFrame();
    EXPECT_EQ(cache.GetPic("frame/coin.svg", 100, 1).tex, nullptr);
    for (int i = 0; i < 6000 && cache.jobsInFlight() > 0; ++i) SDL_Delay(10);  // idle-class workers
    ASSERT_EQ(cache.jobsInFlight(), 0u);
    cache.BeginFrame();
    eng::sdl::Pic p = cache.GetPic("frame/coin.svg", 100, 2);
    ASSERT_NE(p.tex, nullptr);
    EXPECT_GT(p.srcW, 0);
    EXPECT_EQ(cache.atlas()->pages(), 1);
    EXPECT_EQ(cache.uploads(), 1);
    EXPECT_EQ(cache.waitingBytes(), 0u);
}

TEST(Atlas, PicturesDroppedForRoomGiveTheirPageBackAndComeBackWhenAskedFor) {
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    SoftTarget t(64, 64);
    eng::sdl::TextureCache cache(t.r);
    cache.SetAtlas(true);
    const eng::Picture a = "frame/coin.svg", b = "frame/btn_close.svg";
    cache.BeginFrame();
    eng::sdl::Pic pa = cache.GetPic(a, 100, 1), pb = cache.GetPic(b, 80, 1);
    ASSERT_NE(pa.tex, nullptr);
    EXPECT_EQ(pa.tex, pb.tex);  // one page
    EXPECT_GT(pa.srcW, 0);
    EXPECT_EQ(cache.atlas()->pages(), 1);
    // Later frames show only big pictures, more than the cache keeps: the small ones go first,
    // and their page with them.
    long long frame = 10;
    for (const char* big : {"start/bg.svg", "petrol/background.svg", "start/sky.svg"}) {
        cache.BeginFrame();
        ASSERT_NE(cache.Get(big, 1000, frame), nullptr) << big;
        ++frame;
    }
    EXPECT_EQ(cache.atlas()->pages(), 0);
    // Asked for again, a small one is rasterised into a new page.
    cache.BeginFrame();
    pa = cache.GetPic(a, 100, frame);
    EXPECT_NE(pa.tex, nullptr);
    EXPECT_EQ(cache.atlas()->pages(), 1);
}

TEST(Atlas, OverManyLevelsThePagesOfPicturesOutOfViewAreGivenBack) {
    // Each "level" shows small pictures of its own, a few of them tiny (a few kilobytes, as glyphs
    // and icons are): first levels of low pictures, then levels of tall ones, which cannot use the
    // low shelves the first levels leave in their pages. A page counts whole while any picture
    // keeps it, so pictures out of view are dropped, however small, until the pages fit the
    // allowance: the pages of levels gone are given back instead of piling up.
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    std::vector<std::string> pics;
    const std::filesystem::path art = std::filesystem::path(CCT_SOURCE_ASSETS) / "art";
    for (const auto& f : std::filesystem::recursive_directory_iterator(art))
        if (f.path().extension() == ".svg") pics.push_back(f.path().lexically_relative(art).generic_string());
    std::sort(pics.begin(), pics.end());
    const int levels = 24, big = 12, tiny = 6;
    ASSERT_GE(pics.size(), size_t(levels * (big + tiny)));
    SoftTarget t(64, 64);
    eng::sdl::TextureCache cache(t.r);
    cache.SetAtlas(true);
    long long frame = 0;
    std::vector<int> pages;
    for (int level = 0; level < levels; ++level) {
        const std::string* mine = &pics[size_t(level * (big + tiny))];
        const float height =
            level < levels / 2 ? 70.0f + float(level % 3) * 15 : 300.0f + float(level % 2) * 30;
        for (int f = 0; f < 4; ++f) {
            cache.BeginFrame();
            ++frame;
            for (int i = 0; i < big + tiny; ++i) cache.GetPic(mine[i], i < big ? height : 20.0f, frame);
        }
        pages.push_back(cache.atlas()->pages());
        EXPECT_GE(cache.bytes(), cache.atlas()->bytes()) << "level " << level;
    }
    // 24 MB is six pages; one level's pictures take two or three more.
    std::string seen;
    for (int n : pages) seen += std::to_string(n) + " ";
    EXPECT_LE(*std::max_element(pages.begin(), pages.end()), 9) << "pages after each level: " << seen;
    EXPECT_LE(cache.bytes(), size_t(40) << 20);
}

}  // namespace

namespace {

TEST(Atlas, OverTheAllowanceOnlyWhatGivesMemoryBackIsDropped) {
    // A page counts whole while any picture keeps it: dropping a small picture out of view from a
    // page still in use frees nothing, and it would be rasterised again when it comes back (a
    // digit of a counter, a button that hides for a moment). Pictures of their own and pages none
    // of whose pictures is in view give memory back; a picture long out of view leaves its room.
    test::UseSourceAssets();
    ASSERT_TRUE(eng::sdl::InitImageOnly());
    SoftTarget t(64, 64);
    eng::sdl::TextureCache cache(t.r);
    cache.SetAtlas(true);
    cache.SetAllowance(1);  // always over it
    long long frame = 1;
    cache.BeginFrame();
    const eng::sdl::Pic coin = cache.GetPic("frame/coin.svg", 100, frame);
    const eng::sdl::Pic button = cache.GetPic("frame/btn_close.svg", 80, frame);
    ASSERT_NE(cache.Get("start/bg.svg", 600, frame), nullptr);
    ASSERT_EQ(coin.tex, button.tex);
    const size_t withBackground = cache.bytes();
    // The coin stays in view; a new digit each frame makes the cache look for room.
    for (int digit = 0; digit < 8; ++digit) {
        cache.BeginFrame();
        ++frame;
        cache.GetPic("frame/coin.svg", 100, frame);
        cache.GetPic("font/" + std::to_string(digit) + ".svg", 40, frame);
    }
    EXPECT_LT(cache.bytes(), withBackground) << "the background's texture is kept";
    double rasterised = cache.rasterMs();
    eng::sdl::Pic again = cache.GetPic("frame/btn_close.svg", 80, frame);
    EXPECT_EQ(cache.rasterMs(), rasterised) << "the button was rasterised again";
    EXPECT_EQ(again.tex, button.tex);
    EXPECT_EQ(again.srcX, button.srcX);
    EXPECT_EQ(again.srcY, button.srcY);
    // Ten seconds later, still over the allowance: the button's room is given up.
    frame += 700;
    cache.BeginFrame();
    cache.GetPic("frame/coin.svg", 100, frame);
    cache.GetPic("font/9.svg", 40, frame);
    rasterised = cache.rasterMs();
    EXPECT_NE(cache.GetPic("frame/btn_close.svg", 80, frame).tex, nullptr);
    EXPECT_GT(cache.rasterMs(), rasterised) << "the button was kept";
}

}  // namespace
