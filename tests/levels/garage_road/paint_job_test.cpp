// The paint job stays on the chosen car wherever it is drawn, read from the drawn pixels: a red
// car painted yellow in the paint shop is yellow at the map's taxi stand, on the road, on the jack
// at the wheel change and under the bonnet, and red again once the garage has cleared it.
#include <SDL_image.h>

#include "car/car_look.h"
#include "garage_fixture.h"
#include "levels/care/wheel_change/wheel_change.h"
#include "levels/workshop/sto_kapot/sto_kapot.h"
#include "platform/sdl/backend.h"

namespace {

using test::GarageGame;

struct PaintJob : GarageGame {
    eng::sdl::Backend backend;
    test::TempDir tmp;
    int shots = 0;

    void SetUp() override {
        GarageGame::SetUp();
        std::string err;
        ASSERT_TRUE(backend.Init({.headless = true, .width = 960, .height = 540, .audio = false}, err))
            << err;
        g->scene->camera.width = 960;
        g->scene->camera.height = 540;
    }

    // The colour drawn at world point p, from a screenshot of the frame.
    eng::Color pixel(eng::Vec2 p) {
        std::string file = tmp.path.string() + "/shot" + std::to_string(shots++) + ".png";
        std::string err;
        EXPECT_TRUE(backend.Screenshot(*g->scene, file, err)) << err;
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return {};
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        eng::Vec2 px = g->scene->camera.WorldToScreen({p, 0});
        int x = int(px.x), y = int(px.y);
        eng::Color c{};
        if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            c = {row[x * 4] / 255.0f, row[x * 4 + 1] / 255.0f, row[x * 4 + 2] / 255.0f, 1};
        }
        SDL_FreeSurface(s);
        return c;
    }
    // The car's shading darkens its lower half, so colours are told apart by their hue.
    static bool yellow(eng::Color c) { return c.r > 0.85f && c.g > 0.7f && c.b < 0.45f; }
    static bool red(eng::Color c) { return c.r > 0.6f && c.g < 0.45f && c.b < 0.5f; }
};

// A point on the door of the bubble car (car-local, below the windows, clear of the trim).
constexpr eng::Vec2 kDoor{0.05f, 0.3f};

TEST_F(PaintJob, APaintedCarKeepsItsPaintEverywhereUntilTheGarage) {
    ASSERT_TRUE(red(car()->c_drawinfo.mc_colorCar));
    eng::SceneObject* map = g->gm->a_level[size_t(E_Level::Map)]->object()->Find("MapPanel/ChosenCar");
    ASSERT_NE(map, nullptr);

    // Unpainted, the car at the taxi stand is red.
    ASSERT_TRUE(g->Goto(E_Level::Map));
    g->Seconds(1);
    EXPECT_TRUE(red(pixel(map->TransformPoint(kDoor))));

    // Yellow all over the body.
    openTuning();
    choose(E_Instrument::color, 2);
    ASSERT_TRUE(yellow(tuning()->mc_color[2]));
    for (float y = -0.4f; y <= 0.55f; y += 0.08f) {
        g->Down({-1.1f, y});
        for (float x = -1.1f; x <= 1.1f; x += 0.1f) g->Move({x, y});
        g->Up();
        g->Step();
    }
    eng::SceneObject* body = car()->c_bodyWork->mt_trans;
    EXPECT_TRUE(yellow(pixel(body->TransformPoint(kDoor)))) << "painted in the paint shop";

    // The paint shop closes: the car drives off yellow, and is yellow on the map.
    g->Tap(slot(E_Button::next)->object()->position().xy());
    g->Seconds(1.5f);
    EXPECT_TRUE(yellow(pixel(body->TransformPoint(kDoor)))) << "driving off";
    ASSERT_TRUE(g->Until(E_Level::Map, 8));
    g->Seconds(1);
    EXPECT_TRUE(yellow(pixel(map->TransformPoint(kDoor)))) << "at the taxi stand";

    // On the road, once the car has driven in.
    ASSERT_TRUE(g->Goto(E_Level::Road));
    g->Seconds(3);
    EXPECT_TRUE(yellow(pixel(body->TransformPoint(kDoor)))) << "on the road";

    // On the jack (the car faces left there: the door point mirrors).
    ASSERT_TRUE(g->Goto(E_Level::WheelChange));
    eng::SceneObject* jackCar =
        level<C_MG_WheelChange>(E_Level::WheelChange)->c_domkrat->c_car->c_look->object();
    EXPECT_TRUE(yellow(pixel(jackCar->TransformPoint({-kDoor.x, kDoor.y})))) << "at the wheel change";

    // Under the bonnet the car is seen from the front: it shows its paint job's colour.
    ASSERT_TRUE(g->Goto(E_Level::STOKapot));
    EXPECT_GT(car()->m_paintCover, 0.5f);
    for (const eng::SpriteRenderer* layer : level<C_MG_STOKapot>(E_Level::STOKapot)->c_car->ms_paint)
        EXPECT_TRUE(yellow(layer->tint)) << "under the bonnet";

    // The garage clears the paint job.
    ASSERT_TRUE(g->Goto(E_Level::ChoiseCar));
    ASSERT_TRUE(g->Goto(E_Level::Map));
    g->Seconds(1);
    EXPECT_TRUE(red(pixel(map->TransformPoint(kDoor)))) << "after the garage";
    ASSERT_TRUE(g->Goto(E_Level::Road));
    g->Seconds(3);
    EXPECT_TRUE(red(pixel(body->TransformPoint(kDoor)))) << "on the road after the garage";
    ASSERT_TRUE(g->Goto(E_Level::STOKapot));
    EXPECT_TRUE(red(level<C_MG_STOKapot>(E_Level::STOKapot)->c_car->ms_paint[0]->tint)) << "under the bonnet";
}

}  // namespace
