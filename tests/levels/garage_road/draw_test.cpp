// The painting canvas: the calls the plug-in gets, and the desktop canvas that really paints.
#include <cmath>

#include "garage_fixture.h"

namespace {

using eng::java::AsFloat;
using eng::java::AsInt;
using test::GarageGame;

TEST(DrawTest, PaintPointMovesTowardTheMiddleAndDown) {
    struct Case {
        float x, y, px, py;
    } cases[] = {
        {3, 0.5f, 1.7f, 0.3f},
        {-2, 0, -1.3f, -0.2f},
        {0, 1, -0.3f, 0.8f},
        {0.9f, -0.4f, 0.3f, -0.6f},
    };
    for (const Case& c : cases) {
        eng::Vec2 p = C_Draw::PaintPoint({c.x, c.y});
        EXPECT_NEAR(p.x, c.px, 1e-5) << c.x;
        EXPECT_NEAR(p.y, c.py, 1e-5) << c.y;
    }
}

// A name of its own, because gtest refuses to mix TEST and TEST_F in one suite and DrawTest is
// already used by a plain TEST.
struct DrawGame : GarageGame {};

TEST_F(DrawGame, OpeningHandsThePluginColourPictureAndPlace) {
    // Set before the opening, since the canvas calls made there carry numbers worked out from the
    // screen size.
    g->scene->camera.width = 1280;
    g->scene->camera.height = 720;
    openTuning();
    auto calls = canvasCalls();
    // An assertion and not an expectation: calls[0] to calls[3] are indexed below and would run
    // past the end of a shorter list.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "<init>");
    EXPECT_EQ(calls[1].method, "initPaint");
    EXPECT_EQ(calls[2].method, "addBitmap");
    EXPECT_EQ(calls[3].method, "setStrokeWidth");

    const auto& init = calls[1].args;
    ASSERT_EQ(init.size(), 7u);
    eng::Color c = car()->c_drawinfo.mc_colorCar;
    EXPECT_FLOAT_EQ(AsFloat(init[0]), c.r);
    EXPECT_FLOAT_EQ(AsFloat(init[1]), c.g);
    EXPECT_FLOAT_EQ(AsFloat(init[2]), c.b);
    EXPECT_FLOAT_EQ(AsFloat(init[3]), c.a);
    // The argument must be recorded as an int, not merely have the right value, because the Java
    // side picks a method by its argument types.
    EXPECT_TRUE(std::holds_alternative<int>(init[4]));
    EXPECT_EQ(AsInt(init[4]), 80);
    EXPECT_EQ(AsInt(init[5]), 5);
    EXPECT_FLOAT_EQ(AsFloat(init[6]), 0.5625f) << "720 / 1280";

    // The car root stands at (0, -0.5): x is half the 1280-high virtual screen's width less half
    // the picture, y a quarter of 1280 up from the bottom.
    const auto& add = calls[2].args;
    ASSERT_EQ(add.size(), 4u);
    const auto& png = std::get<std::vector<std::uint8_t>>(add[2]);
    // A PNG has 8 signature bytes, then the header chunk's 4-byte length and 4-byte type, so the
    // width is at bytes 16 to 19 and the height at 20 to 23, which makes 24 bytes.
    ASSERT_GE(png.size(), 24u);
    // The width is stored high byte first: 0, 0, 2, 128 gives 2 * 256 + 128 = 640.
    int w = png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19];
    eng::Vec3 root = car()->mt_trans->position();
    float W = 1280.0f / 720.0f;
    // With root.x at 0 the first term is 0.5 * 1280 * 1280 / 720 = 1137.8. A picture 640 wide
    // would give 817.8, cut to 817; the cut comes after the subtraction, so the order matters.
    EXPECT_EQ(AsInt(add[0]), int((W + root.x) / (2 * W) * 1280 * 1280 / 720 - w / 2.0f));
    EXPECT_EQ(AsInt(add[1]), int((1 + root.y) / 2 * 1280));
    EXPECT_EQ(AsInt(add[1]), 320);
    EXPECT_NE(AsInt(add[3]), 0) << "the body picture's texture handle";
    EXPECT_FLOAT_EQ(AsFloat(calls[3].args[0]), 80);
    EXPECT_TRUE(canvasCalls("touchDown").empty()) << "no painting before a colour is chosen";
}

TEST_F(DrawGame, NoTouchCallWhileTouchIsOffAndPaintingResumesAfter) {
    openTuning();
    choose(E_Instrument::color, 6);
    ASSERT_TRUE(C_Draw::mc_this->m_draw);
    ASSERT_EQ(canvasCalls("setColor").size(), 1u);
    // Drops the records of the opening and of setColor, so that the check below can demand that no
    // canvas call of any kind was made.
    eng::java::Bridge::Get().ClearCalls();

    C_TouchController::mc_this->f_DoneTouch(false);
    g->Down({0, 0.2f});
    g->Move({0.3f, 0.2f});
    g->Up();
    EXPECT_TRUE(canvasCalls().empty());

    C_TouchController::mc_this->f_DoneTouch(true);
    // A fresh press is needed: the stroke made while touch was off has already ended with its own
    // Up.
    g->Down({0, 0.2f});
    g->Move({0.3f, 0.2f});
    g->Up();
    ASSERT_EQ(canvasCalls("touchDown").size(), 1u);
    EXPECT_GE(canvasCalls("touchDragg").size(), 1u);
    EXPECT_EQ(canvasCalls("touchUp").size(), 1u);

    // The plug-in gets the moved paint point in screen pixels.
    auto down = canvasCalls("touchDown")[0].args;
    // PaintPoint turns (0, 0.2) into (-0.3, 0) before the camera converts it to pixels, so passing
    // on the raw finger position would fail here.
    eng::Vec2 expect = g->scene->camera.WorldToScreen(eng::Vec3{C_Draw::PaintPoint({0, 0.2f}), 0});
    EXPECT_NEAR(AsFloat(down[0]), expect.x, 0.5f);
    EXPECT_NEAR(AsFloat(down[1]), expect.y, 0.5f);
}

// A fast finger across the car paints a joined stroke in the chosen colour, only on the body.
TEST_F(DrawGame, CanvasPaintsAJoinedStrokeOnlyOnTheBody) {
    openTuning();
    choose(E_Instrument::color, 6);
    eng::Color blue = tuning()->mc_color[6];
    const canvas::State& st = canvas::Current();
    ASSERT_TRUE(st.open);
    // Without a picture the width is 0, every sample below would be skipped and the colour checks
    // would never run.
    ASSERT_GT(st.width, 0);

    // Across the whole car in two frames: the points land far apart.
    eng::Vec2 a{-1.3f, 0.05f}, b{1.3f, 0.05f};
    g->Down(a);
    g->Move(b);
    g->Up();

    eng::SceneObject* body = st.target->object();
    int painted = 0, onBody = 0;
    // Takes 201 samples along the 2.6-wide path, one every 0.013 units, fine enough to notice a
    // gap between the two distant touch points.
    for (int i = 0; i <= 200; ++i) {
        eng::Vec2 p = a + (b - a) * (i / 200.0f);
        eng::Vec2 local = body->InverseTransformPoint(p);
        int u = int((local.x / st.target->size.x + st.target->pivot.x) * st.width);
        // Local y grows upwards while pixel rows count from the top, hence the 1 minus. With a
        // pivot of 0.5, local y 0 falls on the middle row.
        int v = int((1 - (local.y / st.target->size.y + st.target->pivot.y)) * st.height);
        if (u < 0 || v < 0 || u >= st.width || v >= st.height) continue;
        size_t at = size_t(v) * st.width + u;
        // Only fully covered mask pixels count; the soft rim of the body may hold partial paint
        // and would blur the comparison.
        if (st.mask[at] == 255) {
            ++onBody;
            if (st.paint[at * 4 + 3] == 255) {
                ++painted;
                EXPECT_NEAR(st.paint[at * 4 + 0], blue.r * 255, 2);
                EXPECT_NEAR(st.paint[at * 4 + 2], blue.b * 255, 2);
            }
        }
    }
    // Guards the next check, which would also hold with 0 painted out of 0.
    EXPECT_GT(onBody, 50);
    EXPECT_EQ(painted, onBody) << "no gaps along the finger's path";

    // Looks at the whole picture, not just the finger's path, and stops at the first bad pixel
    // rather than reporting thousands.
    for (size_t i = 0; i < st.mask.size(); ++i)
        if (st.mask[i] == 0) {
            ASSERT_EQ(st.paint[i * 4 + 3], 0) << "paint off the body at pixel " << i;
        }

    // The strokes are round and of the given width: nothing painted far above or below the line.
    eng::Vec2 farAbove = body->InverseTransformPoint({0, 0.05f + 0.2f});
    int u = int((farAbove.x / st.target->size.x + st.target->pivot.x) * st.width);
    int v = int((1 - (farAbove.y / st.target->size.y + st.target->pivot.y)) * st.height);
    if (v >= 0 && v < st.height) {
        EXPECT_EQ(st.paint[(size_t(v) * st.width + u) * 4 + 3], 0);
    }
}

TEST_F(DrawGame, CanvasShowsOnlyWhileOpen) {
    openTuning();
    EXPECT_TRUE(C_Draw::mc_this->object()->activeSelf());
    g->Tap(slot(E_Button::next)->object()->position().xy());
    // The canvas is checked only once the map is in use, since the tap merely starts the change of
    // level.
    ASSERT_TRUE(g->Until(E_Level::Map, 8));
    EXPECT_FALSE(C_Draw::mc_this->object()->activeSelf());
    EXPECT_FALSE(C_Draw::mc_this->m_draw);
}

}  // namespace
