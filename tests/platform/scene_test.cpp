// The scene model's ray test and touch boxes (what a tap can and cannot hit), the seeded draws,
// and the log's hook.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/builder.h"
#include "support/harness.h"

namespace {

TEST(RaycastTest, ABoxScaledToNothingIsNotHitAnywhere) {
    test::MiniScene s;
    // A real target behind, and in front of it a button that has not popped in yet (scale 0).
    eng::SceneObject* target = eng::object(nullptr, {.name = "Target", .pos = {1.2f, 0.5f, 2}});
    eng::BoxCollider* targetBox = eng::box(target, {.size = {0.6f, 0.6f}, .tag = "Input"});
    eng::SceneObject* button =
        eng::object(nullptr, {.name = "Button", .pos = {-1, -0.5f, 0}, .scale = {0, 0}});
    eng::box(button, {.size = {0.5f, 0.5f}, .tag = "Input"});

    const struct {
        eng::Vec2 at;
        bool hitsTarget;
    } taps[] = {{{1.2f, 0.5f}, true}, {{-1, -0.5f}, false}, {{0, 0}, false}, {{1.7f, -0.9f}, false}};
    for (const auto& t : taps) {
        eng::RayHit hit = s.scene->Raycast({t.at.x, t.at.y, -10}, 20);
        EXPECT_EQ(hit.collider, t.hitsTarget ? targetBox : nullptr) << t.at.x << ", " << t.at.y;
    }

    // Popped in, the button takes the taps on it again (it is nearer than the target).
    button->localScale = {1, 1, 1};
    EXPECT_NE(s.scene->Raycast({-1, -0.5f, -10}, 20).collider, nullptr);
    EXPECT_EQ(s.scene->Raycast({0, 0, -10}, 20).collider, nullptr);
}

// A dropped thing's own box and boxes of a tag can be left out of the test; the boxes left out
// keep their state, and the next ray without a filter sees them again.
TEST(RaycastTest, AFilterLeavesOutABoxOrATagAndChangesNothing) {
    test::MiniScene s;
    auto at = [&](const char* name, float z, const char* tag) {
        return eng::box(eng::object(nullptr, {.name = name, .pos = {0, 0, z}}), {.size = {1, 1}, .tag = tag});
    };
    eng::BoxCollider* held = at("Held", -2, "Input");
    eng::BoxCollider* bag = at("Bag", 0, "TrashBag");
    eng::BoxCollider* problem = at("Problem", 3, "Problem");

    const struct {
        eng::RayFilter filter;
        eng::BoxCollider* hit;
    } cases[] = {
        {{}, held},
        {{.skip = held}, bag},
        {{.skipTag = "Input"}, bag},
        {{.skip = held, .skipTag = "TrashBag"}, problem},
        {{.skip = problem, .skipTag = "Input"}, bag},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.scene->Raycast({0, 0, -10}, 20, c.filter).collider, c.hit);
        EXPECT_TRUE(held->enabled && bag->enabled && problem->enabled);
    }
    EXPECT_EQ(s.scene->Raycast({0, 0, -10}, 20).collider, held);
}

}  // namespace

// One seed is one game on every standard library: the first draws of a seed are pinned here (worked
// out apart from the code, from the engine's definition and the mappings), so a change of library or
// of mapping that would move the obstacles of a seeded road shows as a failure.
TEST(RandomTest, TheFirstDrawsOfASeedAreTheSameEverywhere) {
    eng::Random::Seed(7);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i) ints.push_back(eng::Random::Int(0, 10));
    EXPECT_EQ(ints, (std::vector<int>{5, 0, 8, 6, 1, 8, 9, 8}));

    eng::Random::Seed(7);
    EXPECT_EQ(eng::Random::Int(0, 3), 0);
    EXPECT_EQ(eng::Random::Int(-5, 5), -5);
    EXPECT_EQ(eng::Random::Int(INT32_MIN, INT32_MAX), -1099414385);  // the widest span does not overflow
    EXPECT_EQ(eng::Random::Int(0, 1000000), 333046);

    eng::Random::Seed(7);
    EXPECT_FLOAT_EQ(eng::Random::Float(0, 1), 0.7543852925300598f);
    EXPECT_FLOAT_EQ(eng::Random::Float(0, 1), 0.9493011832237244f);
    EXPECT_FLOAT_EQ(eng::Random::Float(0, 1), 0.11741428077220917f);
}

TEST(RandomTest, RangesHoldTheirBoundsAndEmptyRangesGiveTheirStart) {
    eng::Random::Seed(3);
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        int v = eng::Random::Int(-1, 2);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        ++seen[v + 1];
    }
    for (int n : seen) EXPECT_NEAR(n, 1000, 150);  // no value is favoured
    EXPECT_EQ(eng::Random::Int(4, 4), 4);
    EXPECT_EQ(eng::Random::Int(4, 2), 4);
    EXPECT_EQ(eng::Random::Float(2, 2), 2.0f);
    // A span just over half the words' range refuses about half the words and still ends.
    std::uint64_t calls = 0, w = 0;
    auto next = [&] {
        ++calls;
        return (w += 0x9E3779B97F4A7C15ull);
    };
    for (int i = 0; i < 100; ++i) EXPECT_LT(eng::Random::Below((1ull << 63) + 1, next), (1ull << 63) + 1);
    EXPECT_LT(calls, 400u);
}

namespace {

// The camera shows at most x = +-2.6: a wider screen keeps the world in the middle, with bars
// beside it, and touches map through the same middle.
TEST(CameraTest, AScreenWiderThanTheWorldKeepsItInTheMiddleWithBarsBeside) {
    struct Case {
        int w, h;
        float half;
        bool bars;
    };
    for (Case c : {Case{1440, 1080, 4.0f / 3.0f, false}, Case{2532, 1170, 2532.0f / 1170.0f, false},
                   Case{2600, 1000, 2.6f, false}, Case{3200, 1000, 2.6f, true}}) {
        eng::Camera cam;
        cam.width = c.w;
        cam.height = c.h;
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(cam.aspect(), c.half, 1e-4f);
        EXPECT_EQ(cam.hasBars(), c.bars);
        eng::Vec2 left = cam.WorldToScreen({-c.half, 1, 0}), right = cam.WorldToScreen({c.half, -1, 0});
        EXPECT_NEAR(left.x, (float(c.w) - c.half * float(c.h)) / 2, 0.01f);
        EXPECT_NEAR(right.x, (float(c.w) + c.half * float(c.h)) / 2, 0.01f);
        EXPECT_NEAR(left.y, 0, 0.01f);
        EXPECT_NEAR(right.y, float(c.h), 0.01f);
        eng::Vec3 back = cam.ScreenToWorld(right);
        EXPECT_NEAR(back.x, c.half, 1e-4f);
        EXPECT_NEAR(back.y, -1, 1e-4f);
    }
}

// AspectFit goes from its 4:3 placement to its 21:9 one as the screen widens, keeps the ends
// beyond, and follows the screen when it changes.
TEST(AspectFitTest, PlacesByTheScreensShapeAndFollowsAResize) {
    test::MiniScene m;
    auto* o = eng::object(m.scene->root(), {.name = "Held"});
    auto place = [&](int w, int h) {
        m.scene->camera.width = w;
        m.scene->camera.height = h;
        m.Step();
        return o->localPosition;
    };
    place(1440, 1080);
    auto* f = eng::fit(o, {.at43 = {-1, 0.2f}, .at21 = {-2, 0.4f}, .scale43 = 0.8f});
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(o->localPosition.x, -1, 1e-5f) << "placed when made";
    EXPECT_NEAR(o->localScale.x, 0.8f, 1e-5f);
    EXPECT_NEAR(place(2560, 1080).x, -2, 1e-4f);
    EXPECT_NEAR(o->localScale.y, 1, 1e-5f);
    float mid = (4.0f / 3.0f + 64.0f / 27.0f) / 2;
    EXPECT_NEAR(place(int(mid * 1000), 1000).y, 0.3f, 1e-3f);
    EXPECT_NEAR(place(1000, 1000).x, -1, 1e-5f) << "narrower than 4:3 keeps the 4:3 placement";
    EXPECT_NEAR(place(4000, 1000).x, -2, 1e-5f) << "wider than 21:9 keeps the 21:9 placement";
}

TEST(BuilderTest, AnEmitterTakesTheSettingsGivenAndKeepsTheDefaultsOfTheRest) {
    test::MiniScene s;
    auto* o = eng::object(nullptr, {.name = "Sparks"});
    int errors = eng::PictureErrors();
    eng::ParticleEmitter* e = eng::emitter(o, {.picture = "frame/star.svg",
                                               .emitting = false,
                                               .burst = 5,
                                               .playOnEnable = false,
                                               .palette = {eng::Color{1, 0, 0, 1}}});
    EXPECT_EQ(e->picture, eng::Picture("frame/star.svg"));
    EXPECT_FALSE(e->emitting);
    EXPECT_EQ(e->burst, 5);
    EXPECT_EQ(e->palette.size(), 1u);
    const eng::EmitterDesc defaults;
    EXPECT_EQ(e->rate, defaults.rate);
    EXPECT_EQ(e->lifetime, defaults.lifetime);
    EXPECT_EQ(e->spread, defaults.spread);
    EXPECT_EQ(eng::PictureErrors(), errors);
    e->Play();
    EXPECT_EQ(e->aliveCount(), 5);

    // A picture that is not there is reported, naming the object.
    eng::emitter(eng::object(nullptr, {.name = "Lost"}), {.picture = "frame/no_such_picture.svg"});
    EXPECT_EQ(eng::PictureErrors(), errors + 1);
}

// Worker threads log as well as the frame loop: the hook gets every line whole, one at a time,
// so a hook that only keeps the lines needs no lock of its own (the thread-sanitizer build sees
// two lines handed to it at once).
TEST(LogHook, LinesFromSeveralThreadsReachItOneAtATime) {
    std::vector<std::string> lines;
    eng::SetLogHook([&lines](const char*, const std::string& msg) { lines.push_back(msg); });
    constexpr int kThreads = 3, kLines = 40;
    {
        std::vector<std::jthread> loggers;
        for (int t = 0; t < kThreads; ++t)
            loggers.emplace_back([t] {
                for (int i = 0; i < kLines; ++i)
                    eng::LogInfo("logger " + std::to_string(t) + " line " + std::to_string(i));
            });
    }
    eng::SetLogHook(nullptr);
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& l : lines) {
        int t = l[7] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        EXPECT_EQ(l, "logger " + std::to_string(t) + " line " + std::to_string(next[size_t(t)]++));
    }
}

}  // namespace
