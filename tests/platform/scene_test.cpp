// The scene model's ray test and touch boxes: what a tap can and cannot hit.
#include <gtest/gtest.h>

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

}  // namespace
