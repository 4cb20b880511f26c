// Pictures drawn as their non-empty cells: the cells hold every pixel that can show, the solid
// ones only fully opaque pixels, and a window frame drawn in pieces looks as it does with every
// picture drawn whole, for fewer pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/builder.h"
#include "platform/scene.h"
#include "platform/sdl/backend.h"
#include "platform/sdl/layer_compare.h"
#include "platform/sdl/render.h"
#include "support/gl_target.h"
#include "support/harness.h"

namespace {

using eng::sdl::Coverage;

unsigned char AlphaAt(const SDL_Surface* s, int x, int y) {
    return static_cast<const unsigned char*>(s->pixels)[y * s->pitch + x * 4 + 3];
}

SDL_Surface* Picture(int w, int h, unsigned char (*alpha)(int x, int y)) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* q = static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 4;
            q[0] = 40;
            q[1] = 90;
            q[2] = 200;
            q[3] = alpha(x, y);
        }
    return s;
}

bool Inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Every texel of `r` and the ring of texels around it (within the picture) has an alpha that
// `ok` accepts.
template <class Ok>
bool RingHolds(const SDL_Surface* s, const SDL_Rect& r, Ok ok) {
    for (int y = std::max(0, r.y - 1); y < std::min(s->h, r.y + r.h + 1); ++y)
        for (int x = std::max(0, r.x - 1); x < std::min(s->w, r.x + r.w + 1); ++x)
            if (!ok(AlphaAt(s, x, y))) return false;
    return true;
}

TEST(Cells, HoldEveryPixelThatCanShowAndTheSolidOnesOnlyOpaquePixels) {
    struct Case {
        const char* what;
        int w, h;
        unsigned char (*alpha)(int x, int y);
        bool solid;       // some cells are solid
        double mostArea;  // the cells hold at most this part of the trimmed picture
    } cases[] = {
        {"a wall with a see-through window and a smoothed outer ring", 400, 300,
         [](int x, int y) -> unsigned char {
             if (x == 0 || y == 0 || x == 399 || y == 299) return 120;
             return x >= 110 && x < 230 && y >= 90 && y < 210 ? 0 : 255;
         },
         true, 0.93},
        {"a mostly see-through layer: an outline and a dot", 500, 320,
         [](int x, int y) -> unsigned char {
             bool ring =
                 x >= 37 && x < 463 && y >= 23 && y < 297 && !(x >= 41 && x < 459 && y >= 27 && y < 293);
             bool dot = (x - 250) * (x - 250) + (y - 160) * (y - 160) < 400;
             return ring ? 255 : dot ? 180 : 0;
         },
         false, 0.45},
        {"half covered all over", 300, 300, [](int, int) -> unsigned char { return 128; }, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::sdl::Trimmed t = eng::sdl::TrimToVisible(Picture(c.w, c.h, c.alpha));
        ASSERT_NE(t.surf, nullptr);
        const SDL_Surface* s = t.surf;
        if (c.mostArea >= 1.0) {
            // Every cell would be drawn, and blended: no cells.
            EXPECT_EQ(t.cells, nullptr);
            SDL_FreeSurface(t.surf);
            continue;
        }
        ASSERT_NE(t.cells, nullptr);
        const Coverage& cells = *t.cells;
        long area = 0;
        bool anySolid = false;
        for (size_t i = 0; i < cells.parts.size(); ++i) {
            const SDL_Rect& r = cells.parts[i].r;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= s->w && r.y + r.h <= s->h) << "part " << i;
            for (size_t j = 0; j < i; ++j) {
                const SDL_Rect& o = cells.parts[j].r;
                EXPECT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h)
                    << "parts " << j << " and " << i << " overlap";
            }
            if (cells.parts[i].solid) {
                anySolid = true;
                EXPECT_TRUE(RingHolds(s, r, [](unsigned char a) { return a == 255; })) << "solid part " << i;
            }
            area += long(r.w) * r.h;
        }
        EXPECT_EQ(area, cells.area);
        EXPECT_EQ(anySolid, c.solid);
        EXPECT_LE(double(area), c.mostArea * s->w * s->h);
        for (const SDL_Rect& r : cells.solids)
            EXPECT_TRUE(RingHolds(s, r, [](unsigned char a) { return a == 255; }));
        if (c.solid) {
            EXPECT_FALSE(cells.solids.empty());
        }
        // A texel outside every part reads (with its neighbours, as filtering does) nothing visible.
        int lost = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                bool in = std::any_of(cells.parts.begin(), cells.parts.end(),
                                      [&](const Coverage::Part& p) { return Inside(p.r, x, y); });
                if (!in && !RingHolds(s, {x, y, 1, 1}, [](unsigned char a) { return a == 0; })) ++lost;
            }
        EXPECT_EQ(lost, 0);
        SDL_FreeSurface(t.surf);
    }
}

TEST(Cells, LookedOverABandAtATimeAreTheCellsOfTheWhole) {
    // The build without threads looks a picture over a band of rows at a time as it is rasterised.
    // See-through at the top left, opaque in the middle, half covered at the right.
    auto alpha = [](int x, int y) -> unsigned char { return x < 100 && y < 90 ? 0 : x >= 230 ? 120 : 255; };
    SDL_Surface* whole = Picture(330, 250, alpha);
    SDL_Surface* banded = Picture(330, 250, alpha);
    eng::sdl::Trimmed a = eng::sdl::TrimToVisible(whole);
    eng::sdl::TrimScan scan;
    scan.cellsOn = true;
    for (int y = 0; y < banded->h; y += 37) scan.Rows(banded, y, std::min(banded->h, y + 37));
    eng::sdl::Trimmed b = eng::sdl::TrimToVisible(banded, scan, true);
    ASSERT_NE(a.cells, nullptr);
    ASSERT_NE(b.cells, nullptr);
    ASSERT_EQ(a.cells->parts.size(), b.cells->parts.size());
    for (size_t i = 0; i < a.cells->parts.size(); ++i) {
        const SDL_Rect &p = a.cells->parts[i].r, &q = b.cells->parts[i].r;
        EXPECT_TRUE(p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h) << "part " << i;
        EXPECT_EQ(a.cells->parts[i].solid, b.cells->parts[i].solid) << "part " << i;
    }
    EXPECT_EQ(a.cells->solids.size(), b.cells->solids.size());
    SDL_FreeSurface(a.surf);
    SDL_FreeSurface(b.surf);
}

// Cells whose texels, and the ring around them that filtering reads, are all one colour are drawn
// as that colour: one texel off in the ring keeps both cells it borders textured.
TEST(Cells, CellsOfOneColourAreFlatAndTheRingCounts) {
    // Eight cells across, four down.
    constexpr int C = Coverage::kCell, w = 8 * C, h = 4 * C;
    auto colour = [](int x, int y) -> std::array<unsigned char, 4> {
        if (x == 2 * C && y == C + C / 4) return {11, 20, 30, 255};  // in the rings of cells 1 and 2 of row 1
        if (x < 4 * C) return {10, 20, 30, static_cast<unsigned char>(y < 3 * C + C / 8 ? 255 : 254)};
        if (x < 7 * C) return {200, 100, 50, 128};  // see-through, one colour
        return {static_cast<unsigned char>(x), 90, 40, 255};
    };
    eng::sdl::CellScan scan;
    std::vector<unsigned char> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto c = colour(x, y);
            std::copy(c.begin(), c.end(), row.begin() + x * 4);
        }
        scan.Row(row.data(), w, h, y);
    }
    auto cells = scan.Finish(0, 0, w, h);
    ASSERT_NE(cells, nullptr);
    for (int cy = 0; cy < h / C; ++cy)
        for (int cx = 0; cx < w / C; ++cx) {
            SCOPED_TRACE("cell " + std::to_string(cx) + "," + std::to_string(cy));
            const int x = cx * C + C / 2, y = cy * C + C / 2;
            auto part = std::find_if(cells->parts.begin(), cells->parts.end(),
                                     [&](const Coverage::Part& p) { return Inside(p.r, x, y); });
            ASSERT_NE(part, cells->parts.end());
            // Cells 0-2 read only the first colour (but those beside the odd texel); cell 3 reads
            // a see-through texel, 4 an opaque one, 6 the changing colour; 5 is see-through all
            // over. Only cells 0-2 read no see-through texel. Row 3 of cells reads rows of two
            // colours, each row one colour.
            const bool flat = (cx <= 2 && !(cy == 1 && cx >= 1) && cy != 3) || cx == 5;
            EXPECT_EQ(part->flat, flat);
            EXPECT_EQ(part->solid, cx <= 2 && cy != 3) << "solid";
            if (!flat) continue;
            const auto want = colour(x, y);
            EXPECT_EQ(part->color.r, want[0]);
            EXPECT_EQ(part->color.g, want[1]);
            EXPECT_EQ(part->color.b, want[2]);
            EXPECT_EQ(part->color.a, want[3]);
        }
}

TEST(Cells, RowsOutOfTurnGiveNone) {
    std::vector<unsigned char> row(size_t(256) * 4, 255);
    eng::sdl::CellScan scan;
    scan.Row(row.data(), 256, 128, 0);
    scan.Row(row.data(), 256, 128, 2);  // row 1 missed
    for (int y = 3; y < 128; ++y) scan.Row(row.data(), 256, 128, y);
    EXPECT_EQ(scan.Finish(0, 0, 256, 128), nullptr);
}

// A window frame of a garage, as the levels have them: the sky, a wall with a see-through window
// over it, and mostly see-through layers over the wall (plain, tinted and faded, mirrored, turned).
struct CellsGl : ::testing::Test {
    std::filesystem::path root;
    void SetUp() override {
        ASSERT_TRUE(eng::sdl::InitImageOnly());
        root = std::filesystem::temp_directory_path() / ("cct-cells-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "art/test");
        std::ofstream(root / "art/test/sky.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 160 90'><defs><linearGradient id='g' "
               "x1='0' y1='0' x2='0' y2='1'><stop offset='0' stop-color='#3a86ff'/><stop offset='1' "
               "stop-color='#cdeaff'/></linearGradient></defs><rect width='160' height='90' fill='url(#g)'/>"
               "<circle cx='60' cy='30' r='9' fill='#ffd23f'/></svg>";
        std::ofstream(root / "art/test/wall.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 160 90'><path fill-rule='evenodd' "
               "fill='#f4e2c4' stroke='#3b2f4a' stroke-width='1.5' d='M0 0H160V90H0Z M40 15H100V55H40Z'/>"
               "<rect x='110' y='60' width='30' height='20' rx='4' fill='#ff5a5f'/></svg>";
        std::ofstream(root / "art/test/outline.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 50'><path fill='none' "
               "stroke='#3b2f4a' stroke-width='2.5' d='M8 42 Q10 12 40 10 L70 10 Q92 14 94 42 Z'/>"
               "<circle cx='50' cy='28' r='4' fill='#ffffff' fill-opacity='0.7'/></svg>";
        eng::SetAssetRoot(root.string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        test::UseSourceAssets();
    }
    static void Build(eng::Scene& scene, int w, int h) {
        scene.camera.width = w;
        scene.camera.height = h;
        // The world is 2 units high: 16:9 is 3.56 x 2.
        eng::sprite(eng::object(scene.root(), {.name = "sky", .pos = {0, 0, 9}}),
                    {.picture = "test/sky.svg", .size = {3.56f, 2.0f}});
        eng::sprite(eng::object(scene.root(), {.name = "wall", .pos = {0, 0, 8}}),
                    {.picture = "test/wall.svg", .size = {3.56f, 2.0f}});
        // Layers of more than 384 pixels (smaller pictures share atlas pages and are drawn whole).
        eng::sprite(eng::object(scene.root(), {.name = "layer", .pos = {-0.5f, -0.3f, 5}}),
                    {.picture = "test/outline.svg", .size = {2.4f, 1.2f}});
        eng::sprite(eng::object(scene.root(), {.name = "faded", .pos = {0.6f, 0.35f, 4}}),
                    {.picture = "test/outline.svg", .size = {2.2f, 1.1f}, .tint = {1, 0.5f, 0.3f, 0.5f}});
        eng::sprite(eng::object(scene.root(), {.name = "mirrored", .pos = {0.5f, -0.45f, 3}}),
                    {.picture = "test/outline.svg", .size = {2.3f, 1.15f}, .flipX = true});
        eng::sprite(eng::object(scene.root(), {.name = "turned", .pos = {-0.2f, 0.5f, 2}, .rot = 20}),
                    {.picture = "test/outline.svg", .size = {1.0f, 0.5f}});
    }
    static std::vector<unsigned char> Draw(SDL_Renderer* r, eng::sdl::Renderer& ren, eng::Scene& scene, int w,
                                           int h) {
        ren.Prepare(scene);
        SDL_SetRenderDrawColor(r, 255, 0, 255, 255);  // a colour no picture has
        SDL_RenderClear(r);
        ren.Issue();
        std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4);
        return px;
    }
};

TEST_F(CellsGl, AFrameDrawnInPiecesLooksAsDrawnWholeForFewerPixels) {
    const int w = 640, h = 360;
    test::GlTarget gl(w, h);
    if (!gl.target) {
        // ctest runs this under Xvfb (batching_gl), where the window must be there.
        if (std::getenv("CCT_NEED_GL")) FAIL() << "no OpenGL window: " << SDL_GetError();
        GTEST_SKIP() << "no OpenGL window here";
    }
    eng::Scene scene;
    Build(scene, w, h);
    eng::sdl::Renderer ren(gl.r);
    ren.SetPixelSavings(false);
    auto all = Draw(gl.r, ren, scene, w, h);
    const double allScreens = ren.prepared().screens;
    ren.SetPixelSavings(true);
    auto saved = Draw(gl.r, ren, scene, w, h);
    const eng::sdl::FrameDraw& f = ren.prepared();
    // The sky shows only through the window, in the one piece there; the wall and the upright
    // layers are their non-empty cells; the turned layer is drawn whole.
    const auto& cmds = ren.commands();
    ASSERT_EQ(cmds.size(), 6u);
    ASSERT_NE(cmds[0].tex, nullptr);
    EXPECT_TRUE(cmds[0].inPieces);
    // (Around the window only: a quarter of the screen, in pieces split where its cells are one
    // colour.)
    double skyArea = 0;
    for (const auto& p : cmds[0].pieces) skyArea += double(p.x1 - p.x0) * double(p.y1 - p.y0);
    EXPECT_LT(skyArea, w * h * 0.26);
    for (int i : {1, 2, 3, 4}) EXPECT_TRUE(cmds[size_t(i)].inPieces) << "command " << i;
    EXPECT_FALSE(cmds[5].inPieces);
    EXPECT_LT(f.screens, allScreens * 0.7);
    // The layers drawn as triangles of their own pieces (a picture drawn whole in clip rectangles
    // reads the texture exactly as before).
    std::vector<SDL_FRect> otherwise;
    for (const auto& c : cmds)
        if (c.tex && c.inPieces && !c.piecesByClip)
            for (const auto& p : c.pieces) otherwise.push_back({p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0});
    const test::LayerCompare d = test::CompareByLayers(all, saved, w, h, otherwise);
    // Each such layer may put a pixel a step of colour off (sharp edges, where the rounding of the
    // texture coordinate decides between two texels), and layers over one another add up; on a
    // few pixels only.
    EXPECT_EQ(d.beyond, 0) << d.differ << " pixels differ, by up to " << d.most << " with up to " << d.layers
                           << " such layers over one";
    EXPECT_LT(d.differ, w * h / 500);
}

// The window benchmark's check of the pixel savings draws the frame with and without them and
// allows a step of colour per layer drawn otherwise over a pixel: the garage frame, whose layers
// in pieces lie over one another, passes; a fault planted in one picture of the frame with the
// savings is reported, at that picture.
TEST_F(CellsGl, TheSavingsCheckPassesLayersDrawnOtherwiseAndReportsAPictureOff) {
    const int w = 640, h = 360;
    test::GlTarget gl(w, h);
    if (!gl.target) {
        if (std::getenv("CCT_NEED_GL")) FAIL() << "no OpenGL window: " << SDL_GetError();
        GTEST_SKIP() << "no OpenGL window here";
    }
    struct Plant {
        const char* what;
        void (*apply)(eng::SceneObject* layer, eng::SpriteRenderer* sprite, bool on);
    } plants[] = {
        {"none", [](eng::SceneObject*, eng::SpriteRenderer*, bool) {}},
        {"a picture 6 % darker",
         [](eng::SceneObject*, eng::SpriteRenderer* s, bool on) {
             s->tint = on ? eng::Color{0.94f, 0.94f, 0.94f, 1} : eng::Color{1, 1, 1, 1};
         }},
        {"a picture a pixel to the right",
         [](eng::SceneObject* o, eng::SpriteRenderer*, bool on) {
             o->localPosition.x = -0.5f + (on ? 2.0f / 360.0f : 0.0f);
         }},
    };
    for (const Plant& p : plants) {
        eng::Scene scene;
        Build(scene, w, h);
        eng::SceneObject* layer = nullptr;
        for (eng::SceneObject* o : scene.root()->children())
            if (o->name == "layer") layer = o;
        ASSERT_NE(layer, nullptr);
        eng::SpriteRenderer* sprite = layer->Get<eng::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        eng::sdl::Renderer ren(gl.r);
        eng::sdl::LayerCompare d;
        ASSERT_TRUE(eng::sdl::CompareSavings(gl.r, ren, scene, w, h, d, [&](bool savings) {
            p.apply(layer, sprite, savings);
        })) << p.what;
        EXPECT_TRUE(ren.pixelSavings()) << p.what;  // left as it was
        if (std::string(p.what) == "none") {
            EXPECT_EQ(d.beyond, 0) << d.differ << " pixels differ, worst " << d.worstSteps << " steps under "
                                   << d.worstLayers << " layers at (" << d.worstX << ", " << d.worstY << ")";
            EXPECT_GE(d.layers, 2);  // layers drawn in pieces over one another
            continue;
        }
        EXPECT_GT(d.beyond, 50) << p.what;
        // The worst pixel lies on the planted picture (2.4 x 1.2 units at (-0.5, -0.3)).
        const eng::Vec2 lo = scene.camera.WorldToScreen({-1.7f, 0.3f, 0}),
                        hi = scene.camera.WorldToScreen({0.7f, -0.9f, 0});
        EXPECT_GE(d.worstX, int(lo.x) - 3) << p.what;
        EXPECT_LE(d.worstX, int(hi.x) + 3) << p.what;
        EXPECT_GE(d.worstY, int(lo.y) - 3) << p.what;
        EXPECT_LE(d.worstY, int(hi.y) + 3) << p.what;
        EXPECT_GT(d.worstSteps, d.worstLayers) << p.what;
    }
}

}  // namespace

// Plain pictures (one colour all over), lines and the cells of a picture that are one colour are
// drawn as their colour without their textures: the frame must look as it does with every picture
// read from its texture, whole or in pieces, tinted, faded or under a later picture.
struct FlatGl : CellsGl {
    static void Build(eng::Scene& scene, int w, int h, const std::filesystem::path& root) {
        std::ofstream(root / "art/test/floor.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 160 40'><rect width='160' height='40' "
               "fill='#6b8f3a'/></svg>";
        CellsGl::Build(scene, w, h);
        eng::sprite(eng::object(scene.root(), {.name = "floor", .pos = {0, -0.6f, 7}}),
                    {.picture = "test/floor.svg", .size = {3.56f, 0.8f}});
        eng::sprite(eng::object(scene.root(), {.name = "shade", .pos = {0.4f, -0.2f, 1}}),
                    {.picture = "test/floor.svg", .size = {1.3f, 0.5f}, .tint = {0.2f, 0.1f, 0.4f, 0.45f}});
        eng::sprite(eng::object(scene.root(), {.name = "dim", .pos = {-1.1f, 0.3f, 1}}),
                    {.picture = "test/floor.svg", .size = {0.9f, 0.3f}, .tint = {0.5f, 0.7f, 0.9f, 1}});
        auto* line = eng::object(scene.root(), {.name = "line", .pos = {0, 0, 0}})->Add<eng::LineRenderer>();
        line->start = {-1.4f, -0.8f, 0};
        line->end = {1.2f, 0.7f, 0};
        line->width = 0.04f;
        line->color = {0.9f, 0.2f, 0.1f, 0.8f};
    }
};

TEST_F(FlatGl, PlainPicturesLinesAndCellsOfOneColourLookAsReadFromTheirTextures) {
    const int w = 640, h = 360;
    test::GlTarget gl(w, h);
    if (!gl.target) {
        if (std::getenv("CCT_NEED_GL")) FAIL() << "no OpenGL window: " << SDL_GetError();
        GTEST_SKIP() << "no OpenGL window here";
    }
    eng::Scene scene;
    Build(scene, w, h, root);
    eng::sdl::Renderer ren(gl.r);
    ren.SetPixelSavings(false);
    auto read = Draw(gl.r, ren, scene, w, h);
    ren.SetPixelSavings(true);
    auto flat = Draw(gl.r, ren, scene, w, h);
    // The floor, the shade, the dimmed patch and the line are plain; the floor is partly hidden by
    // the layers over it (drawn in pieces).
    int plain = 0, flatPieces = 0;
    std::vector<SDL_FRect> otherwise;
    for (const auto& c : ren.commands()) {
        if (!c.tex) continue;
        plain += c.plain;
        for (const auto& p : c.pieces) flatPieces += p.flat;
        if (c.inPieces && !c.piecesByClip)
            for (const auto& p : c.pieces) otherwise.push_back({p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0});
        // A tinted plain picture's colour is rounded once on the way, as the texture path rounds it.
        if (c.plain && (c.color.r & c.color.g & c.color.b & c.color.a) != 255) {
            float x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (const auto& q : c.sp) {
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x),
                y1 = std::max(y1, q.y);
            }
            otherwise.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    EXPECT_EQ(plain, 4);
    EXPECT_GT(flatPieces, 0);  // the wall's cells of its one colour
    const test::LayerCompare d = test::CompareByLayers(read, flat, w, h, otherwise);
    EXPECT_EQ(d.beyond, 0) << d.differ << " pixels differ, by up to " << d.most << " with up to " << d.layers
                           << " layers drawn otherwise over one";
    EXPECT_LT(d.differ, w * h / 100);
}

TEST_F(CellsGl, SmallPicturesFromAnAtlasPageAreDrawnAsTheirCellsInTheRunsTheyJoin) {
    const int w = 640, h = 360;
    test::GlTarget gl(w, h);
    if (!gl.target) {
        if (std::getenv("CCT_NEED_GL")) FAIL() << "no OpenGL window: " << SDL_GetError();
        GTEST_SKIP() << "no OpenGL window here";
    }
    // Layers small enough for an atlas page (216x108 pixels), one after another over the wall:
    // plain, faded, mirrored, and a turned one (drawn whole, still in the run).
    eng::Scene scene;
    scene.camera.width = w;
    scene.camera.height = h;
    eng::sprite(eng::object(scene.root(), {.name = "wall", .pos = {0, 0, 8}}),
                {.picture = "test/wall.svg", .size = {3.56f, 2.0f}});
    eng::SpriteRenderer* layers[] = {
        eng::sprite(eng::object(scene.root(), {.name = "plain", .pos = {-1.0f, -0.5f, 5}}),
                    {.picture = "test/outline.svg", .size = {1.2f, 0.6f}}),
        eng::sprite(eng::object(scene.root(), {.name = "faded", .pos = {0.9f, -0.4f, 4}}),
                    {.picture = "test/outline.svg", .size = {1.2f, 0.6f}, .tint = {1, 0.5f, 0.3f, 0.5f}}),
        eng::sprite(eng::object(scene.root(), {.name = "mirrored", .pos = {-0.6f, -0.7f, 3}}),
                    {.picture = "test/outline.svg", .size = {1.2f, 0.6f}, .flipX = true}),
        eng::sprite(eng::object(scene.root(), {.name = "turned", .pos = {1.1f, 0.6f, 2}, .rot = 25}),
                    {.picture = "test/outline.svg", .size = {0.8f, 0.4f}})};
    eng::sdl::Renderer ren(gl.r);
    Draw(gl.r, ren, scene, w, h);  // every picture made first
    for (auto* l : layers) l->enabled = false;
    Draw(gl.r, ren, scene, w, h);
    const int bareCalls = ren.prepared().calls;  // the wall's
    for (auto* l : layers) l->enabled = true;
    ren.SetPixelSavings(false);
    auto all = Draw(gl.r, ren, scene, w, h);
    const double allScreens = ren.prepared().screens;
    ren.SetPixelSavings(true);
    auto saved = Draw(gl.r, ren, scene, w, h);
    const auto& cmds = ren.commands();
    ASSERT_EQ(cmds.size(), 5u);
    for (size_t i = 1; i < 5; ++i) {
        ASSERT_NE(cmds[i].tex, nullptr) << "command " << i;
        EXPECT_GT(cmds[i].srcW, 0) << "command " << i << " is not from an atlas page";
        EXPECT_EQ(cmds[i].tex, cmds[1].tex) << "command " << i << " is on another page";
        EXPECT_EQ(cmds[i].inPieces, i < 4) << "command " << i;
        EXPECT_FALSE(cmds[i].piecesByClip) << "command " << i;
    }
    // The four layers are one draw call, as they were drawn whole; the frame and what Issue made agree.
    EXPECT_EQ(ren.prepared().calls, bareCalls + 1);
    EXPECT_EQ(ren.calls(), ren.prepared().calls);
    EXPECT_LT(ren.prepared().screens, allScreens - 0.1);
    std::vector<SDL_FRect> otherwise;
    for (size_t i = 0; i < cmds.size(); ++i) {
        const auto& c = cmds[i];
        if (c.inPieces && !c.piecesByClip)
            for (const auto& p : c.pieces) otherwise.push_back({p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0});
        else if (i > 0)
            otherwise.push_back(
                {c.dst.x - c.dst.h, c.dst.y - c.dst.w, c.dst.w + 2 * c.dst.h, c.dst.h + 2 * c.dst.w});
    }
    const test::LayerCompare d = test::CompareByLayers(all, saved, w, h, otherwise);
    EXPECT_EQ(d.beyond, 0) << d.differ << " pixels differ, by up to " << d.most << " with up to " << d.layers
                           << " such layers over one";
    EXPECT_LT(d.differ, w * h / 500);
}
