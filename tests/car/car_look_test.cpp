// The roster's pictures drawn for real, and the authored geometry checked against them: the
// paint overlay covers exactly the body, the filler and sticker spots sit on the body, the seats
// put a passenger's head in a window. Set CCT_SHOT_DIR to keep the screenshots for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "car_fixture.h"
#include "platform/sdl/backend.h"

namespace test {
namespace {

// A picture rasterised at 200 px per unit, read at car-local points.
struct Raster {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    eng::Vec2 size;
    bool load(const eng::SpriteRenderer* sr) {
        size = sr->size;
        w = int(size.x * 200 + 0.5f), h = int(size.y * 200 + 0.5f);
        return eng::RasterisePicture(sr->picture, w, h, rgba);
    }
    // Alpha at a point of the sprite's object (pivot at the bottom middle).
    int alpha(eng::Vec2 p) const {
        int x = int((p.x + size.x / 2) * 200), y = int((size.y - p.y) * 200);
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return rgba[size_t(y * w + x) * 4 + 3];
    }
};

eng::SpriteRenderer* spriteOf(eng::SceneObject* o) { return o->Get<eng::SpriteRenderer>(); }

struct CarLook : CarFixture {
    eng::sdl::Backend backend;
    TempDir tmp;
    void SetUp() override {
        eng::ResetPictureErrors();
        CarFixture::SetUp();
        std::string err;
        ASSERT_TRUE(backend.Init({.headless = true, .width = 1920, .height = 1080, .audio = false}, err))
            << err;
    }
    long long shot(const std::string& name) {
        const char* dir = std::getenv("CCT_SHOT_DIR");
        std::string file = (dir ? std::string(dir) : tmp.str()) + "/" + name + ".png";
        std::string err;
        EXPECT_TRUE(backend.Screenshot(*s.scene, file, err)) << err;
        std::error_code ec;
        auto bytes = std::filesystem::file_size(file, ec);
        return ec ? 0 : (long long)bytes;
    }
};

TEST_F(CarLook, OverlayFillerStickersAndSeatsFitEachBody) {
    for (C_Car* c : cars->c_car) {
        SCOPED_TRACE(c->object()->name);
        eng::SceneObject* body = c->c_bodyWork->mt_trans;
        Raster shape, paint, glass;
        ASSERT_TRUE(shape.load(spriteOf(body)));
        ASSERT_TRUE(paint.load(spriteOf(c->mg_colorBody)));
        ASSERT_TRUE(glass.load(spriteOf(body->Find("Glass"))));
        EXPECT_EQ(spriteOf(c->mg_colorBody)->picture, c->c_drawinfo.ms_sprite);
        // The overlay is the body's outline, pixel for pixel.
        int differ = 0, opaque = 0;
        for (size_t i = 3; i < shape.rgba.size(); i += 4) {
            differ += (shape.rgba[i] > 127) != (paint.rgba[i] > 127);
            opaque += shape.rgba[i] > 127;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(opaque, shape.w * shape.h / 4);
        // Filler and stickers on the paintwork, not in a window or in the air.
        EXPECT_GT(shape.alpha(c->mg_petrol->localPosition.xy()), 200);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_GT(shape.alpha(c->m_posNakleyka[i]), 200) << "sticker spot " << i;
        // A seated passenger's head (0.1 below the top of a 0.75 figure at the seat's scale) is
        // behind glass, and its feet are hidden by the body.
        for (eng::SceneObject* seat : c->mt_parentCharacter) {
            eng::Vec2 p = seat->localPosition.xy();
            float tall = 0.75f * seat->localScale.y;
            EXPECT_GT(glass.alpha({p.x, p.y + tall - 0.1f}), 200) << seat->name;
            EXPECT_GT(shape.alpha({p.x, p.y + 0.05f}), 200) << seat->name;
        }
        {
            eng::SceneObject* d = c->mt_driverSeat;
            float k = d->localScale.y;
            EXPECT_GT(glass.alpha({d->localPosition.x, d->localPosition.y + (0.17f + 0.75f) * k - 0.1f}), 200)
                << "driver";
        }
    }
}

TEST_F(CarLook, RosterDrivingAndAtRestWithSignAndSticker) {
    auto* sky = eng::object(s.scene->root(), {.name = "Sky", .pos = {0, 0, 8}});
    eng::sprite(sky,
                {.picture = "frame/fader.svg", .size = {4.8f, 2.2f}, .tint = eng::Color::hex("#bfe9ff")});
    long long empty = shot("cars_empty");
    // A second roster stands still beside the first, so one picture shows every car both ways.
    C_CarController* still = BuildCars(eng::object(s.scene->root(), {.name = "Still"}), f.prefs);
    ASSERT_EQ(eng::PictureErrors(), 0);
    const int n = int(cars->c_car.size());
    const float scale = 0.38f;
    // Rows from the top: cars 0-2 driving, 3-5 driving, 0-2 at rest, 3-5 at rest.
    const float rows[4] = {0.55f, 0.07f, -0.41f, -0.89f};
    for (int i = 0; i < n; ++i) {
        float x = -1.22f + 1.22f * float(i % 3);
        car(i)->f_ActivCar({x, rows[i / 3]}, scale, true);
        still->c_car[size_t(i)]->f_ActivCar({x, rows[2 + i / 3]}, scale, true);
        still->c_car[size_t(i)]->f_StopCar();
    }
    C_Car* decorated = still->c_car[0];
    decorated->f_SetTaxiHead("car/taxi_sign.svg");
    decorated->f_SetNakleyka("car/sticker_star.svg", 0);
    decorated->mg_colorBody->SetActive(true);
    spriteOf(decorated->mg_colorBody)->tint = eng::Color::hex("#7ed957");
    for (int frame = 0; frame < 50; ++frame) {
        for (int i = 0; i < n; ++i) car(i)->f_MuveCar(car(i)->mt_trans->localPosition.x, 3);
        Step();
    }
    EXPECT_NE(car(0)->c_wheel[0]->mt_trans->localRotation, 0);
    EXPECT_GT(car(0)->mp_smoke[0]->aliveCount(), 0);
    EXPECT_EQ(still->c_car[0]->mp_smoke[0]->aliveCount(), 0);
    EXPECT_GT(shot("cars_roster"), empty);

    // The need buttons, as the map shows them, next to a hovering car up close.
    for (int i = 0; i < n; ++i) {
        car(i)->f_Init();
        still->c_car[size_t(i)]->f_Init();
    }
    C_Car* fly = carOf<C_CarFly>();
    fly->f_ActivCar({-0.4f, -0.5f}, 1.2f, true);
    fly->f_StopCar();
    needs->m_timeProgress = {1, 0.26f, 0.5f, 0.68f};
    needs->f_ActivButton(true);
    Seconds(1.0f);
    EXPECT_GT(shot("cars_needs"), empty);
}

}  // namespace
}  // namespace test
