// Background life: clouds come back on the right, pokes restart bounces, the fan spins up.
#include "frame/scenery.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

using test::MiniScene;

TEST(SceneryTest, CloudsStartInTheBandAndComeBackOnTheRight) {
    MiniScene s;
    eng::Random::Seed(3);
    auto* skyObj = s.scene->Create("Sky");
    auto* sky = skyObj->Add<C_Sky>();
    sky->m_pos[0] = -2;
    sky->m_pos[1] = 2;
    sky->m_pos[2] = 0.4f;
    sky->m_pos[3] = 0.8f;
    for (int i = 0; i < 3; ++i) sky->mt_cloud.push_back(s.scene->Create("Cloud", skyObj));
    s.Step();

    ASSERT_EQ(sky->m_speed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        eng::SceneObject* c = sky->mt_cloud[i];
        EXPECT_GE(c->localPosition.x, -2.2f);
        EXPECT_LE(c->localPosition.x, 2);
        EXPECT_GE(c->localPosition.y, 0.4f);
        EXPECT_LE(c->localPosition.y, 0.8f);
        EXPECT_FLOAT_EQ(c->localPosition.z, -0.01f * float(i + 1));
        EXPECT_GE(sky->m_speed[i], 0.07f);
        EXPECT_LE(sky->m_speed[i], 0.13f);
    }

    // Put cloud 1 just inside the left limit: one frame later it is back at the right edge.
    eng::SceneObject* c = sky->mt_cloud[1];
    c->localPosition = {-1.9999f, 0.5f, c->localPosition.z};
    float depth = c->localPosition.z;
    s.Step();
    EXPECT_FLOAT_EQ(c->localPosition.x, 2);
    EXPECT_GE(c->localPosition.y, 0.4f);
    EXPECT_LE(c->localPosition.y, 0.8f);
    EXPECT_FLOAT_EQ(c->localPosition.z, depth);
    EXPECT_GE(c->localScale.x, 0.7f);
    EXPECT_LE(c->localScale.x, 1.0f);
    EXPECT_FLOAT_EQ(c->localScale.x, c->localScale.y);

    // The others just drift left by their speed.
    float x0 = sky->mt_cloud[0]->localPosition.x;
    s.Step();
    EXPECT_NEAR(sky->mt_cloud[0]->localPosition.x, x0 - sky->m_speed[0] * test::kDt, 1e-5);
}

TEST(SceneryTest, PokingABouncingObjectRestartsItsBounceFromOne) {
    MiniScene s;
    auto* o = s.scene->Create("Cans");
    auto* b = o->Add<C_BGObjects>();
    b->mt_trans = o;
    bool bounced = false;
    for (int seed = 0; seed < 20 && !bounced; ++seed) {
        eng::Random::Seed(seed);
        b->f_Clik();
        s.Step(7);
        bounced = std::abs(o->localScale.x - 1) > 0.01f;
    }
    ASSERT_TRUE(bounced) << "some seed gives a visible bounce";
    // The restarted bounce applies its first frame at once, a step of one frame from scale 1.
    b->f_Clik();
    EXPECT_NEAR(o->localScale.x, 1, 0.03f) << "a poke starts again from scale 1";
    s.Seconds(0.3f);
    EXPECT_FALSE(b->IsRunning("IEClik"));
    EXPECT_NEAR(o->localScale.x, 1, 1e-4);
    EXPECT_FLOAT_EQ(o->localScale.x, o->localScale.y);

    o->localScale = {2, 2, 1};
    b->f_Init();
    EXPECT_FLOAT_EQ(o->localScale.x, 1);
}

TEST(SceneryTest, FanTurnsClockwiseAndSpinsUpWhenPoked) {
    MiniScene s;
    auto* o = s.scene->Create("Fan");
    auto* fan = o->Add<C_BGObjectsFan>();
    fan->mt_trans = o;
    fan->m_speed = 90;
    s.Seconds(1);
    EXPECT_NEAR(o->localRotation, -90, 0.5f) << "a positive speed turns clockwise";

    fan->f_Clik();
    float peak = 0;
    for (int i = 0; i < 30; ++i) {  // half a second
        s.Step();
        peak = std::max(peak, fan->m_offsetSpeed);
    }
    EXPECT_NEAR(peak, 4, 0.15f);
    EXPECT_GT(fan->m_offsetSpeed, 1.5f) << "still slowing down at 0.5 s";

    // The restarted boost applies its first frame at once: one frame up from factor 1.
    fan->f_Clik();
    EXPECT_LT(fan->m_offsetSpeed, 1.25f) << "a poke during the boost restarts it from 1";
    s.Seconds(1.05f);
    EXPECT_FALSE(fan->IsRunning("IEClik"));
    EXPECT_FLOAT_EQ(fan->m_offsetSpeed, 1);

    fan->m_offsetSpeed = 3;
    fan->f_Init();
    EXPECT_FLOAT_EQ(fan->m_offsetSpeed, 1);
}

TEST(SceneryTest, DecorationWobblesWithinItsLimitsAndRenewsEveryTwoThirdsOfASecond) {
    MiniScene s;
    eng::Random::Seed(5);
    auto* o = s.scene->Create("Flower");
    auto* w = o->Add<C_PlayAnim>();
    w->mt_trans = o;
    s.Step(30);  // half a second on the authored (empty) curves: at rest
    EXPECT_FLOAT_EQ(o->localScale.x, 1);
    EXPECT_FLOAT_EQ(o->localRotation, 0);

    float maxTilt = eng::quatZToDegrees(0.1f), lo = 2, hi = 0, tilt = 0;
    int renewals = 0;
    for (int i = 0; i < 240; ++i) {  // four seconds
        float before = w->m_step;
        s.Step();
        if (w->m_step < before) ++renewals;
        lo = std::min(lo, o->localScale.x);
        hi = std::max(hi, o->localScale.x);
        tilt = std::max(tilt, std::abs(o->localRotation));
        EXPECT_FLOAT_EQ(o->localScale.x, o->localScale.y);
    }
    EXPECT_EQ(renewals, 6) << "one wobble every 2/3 s";
    EXPECT_GE(lo, 0.89f);
    EXPECT_LE(hi, 1.11f);
    EXPECT_LT(hi - lo, 0.25f);
    EXPECT_GT(hi - lo, 0.01f) << "it does wobble";
    EXPECT_LE(tilt, maxTilt + 0.5f);
}

}  // namespace
