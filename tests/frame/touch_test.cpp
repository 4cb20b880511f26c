// Touch dispatch: the gate, one followed finger, nearest hit only, the 20-unit reach.
#include "frame/touch.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

// Feeds made-up finger events to a C_TouchController and checks which callbacks reach its targets.
// Each target is a C_Touch that logs its calls in order, so a log shows both what arrived and what
// was held back. A test queues events with touch() and then calls frame(), which lets the
// controller handle them. The controller's gate must be on before a press counts, so SetUp opens
// it.
struct Target : C_Touch {
    std::vector<std::string> log;
    void f_Down(eng::Vec2) override { log.push_back("down"); }
    void f_Drag(eng::Vec2) override { log.push_back("drag"); }
    void f_Up(eng::Vec2) override { log.push_back("up"); }
};

struct TouchTest : ::testing::Test {
    test::MiniScene s;
    C_TouchController* tc = nullptr;
    void SetUp() override {
        tc = s.scene->Create("touch")->Add<C_TouchController>();
        tc->m_clik = true;
    }
    Target* target(const char* name, eng::Vec3 pos, const char* tag = "Input") {
        auto* o = eng::object(nullptr, {.name = name, .pos = pos, .tag = tag});
        eng::box(o, {.size = {0.5f, 0.5f}});
        auto* t = o->Add<Target>();
        t->Bind();
        return t;
    }
    void touch(int finger, eng::TouchPhase ph, eng::Vec2 world) {
        // Tests give positions in world units, but the scene's touch list holds screen positions,
        // hence the conversion.
        s.scene->touches.push_back({finger, ph, s.scene->camera.WorldToScreen({world.x, world.y, 0})});
    }
    void frame() {
        s.Step();
        // The list is not emptied by the step itself being over; clearing it here makes each
        // queued event last exactly one frame.
        s.scene->touches.clear();
    }
};

TEST_F(TouchTest, DownDragUpReachTheHeldTarget) {
    Target* t = target("a", {0, 0, 0});
    touch(0, eng::TouchPhase::Began, {0, 0});
    frame();
    touch(0, eng::TouchPhase::Stationary, {0, 0});
    frame();
    touch(0, eng::TouchPhase::Moved, {1, 0});
    frame();
    touch(0, eng::TouchPhase::Ended, {1, 0});
    frame();
    // The second entry comes from the Stationary frame: a finger that rests still drags.
    EXPECT_EQ(t->log, (std::vector<std::string>{"down", "drag", "drag", "up"}));
    EXPECT_EQ(tc->m_fingerId, -1);
    EXPECT_EQ(tc->c_touch, nullptr);
}

TEST_F(TouchTest, GateOffIgnoresTapsAndTheLiftOfAHeldTool) {
    Target* t = target("a", {0, 0, 0});
    touch(0, eng::TouchPhase::Began, {0, 0});
    frame();
    // Closing the gate in mid-hold silences the later lift as well as the new press, so the log
    // ends at the first "down".
    tc->f_DoneTouch(false);
    touch(0, eng::TouchPhase::Ended, {0, 0});
    frame();
    touch(0, eng::TouchPhase::Began, {0, 0});
    frame();
    EXPECT_EQ(t->log, (std::vector<std::string>{"down"}));
}

TEST_F(TouchTest, TwoFingersInOneFrameTheFirstInOrderHolds) {
    Target* a = target("a", {-1, 0, 0});
    Target* b = target("b", {1, 0, 0});
    touch(3, eng::TouchPhase::Began, {-1, 0});
    touch(4, eng::TouchPhase::Began, {1, 0});
    frame();
    EXPECT_EQ(a->log.size(), 1u);
    EXPECT_TRUE(b->log.empty());
    // Finger 3 was queued before finger 4, so it takes the hold and the other press is dropped,
    // although it lands on a valid target.
    EXPECT_EQ(tc->m_fingerId, 3);
}

TEST_F(TouchTest, OnlyTheNearestHitCountsAndOnlyWithinReach) {
    Target* behind = target("behind", {0, 0, 2});
    // An untagged object still blocks: it lies nearer than "behind", so the press ends on it and
    // is not passed on. "far" stands alone at its x and fails on distance only, while "problem" is
    // near enough but has the wrong tag.
    target("front", {0, 0, 1}, "Untagged");
    Target* far = target("far", {1, 0, 10.5f});
    Target* problem = target("problem", {-1, 0, 0}, "Problem");
    touch(0, eng::TouchPhase::Began, {0, 0});
    frame();
    touch(0, eng::TouchPhase::Ended, {0, 0});
    frame();
    touch(0, eng::TouchPhase::Began, {1, 0});
    frame();
    touch(0, eng::TouchPhase::Ended, {1, 0});
    frame();
    touch(0, eng::TouchPhase::Began, {-1, 0});
    frame();
    EXPECT_TRUE(behind->log.empty());
    EXPECT_TRUE(far->log.empty());
    EXPECT_TRUE(problem->log.empty());
}

TEST_F(TouchTest, LiftingAfterDoneTouchTrueCallsNothing) {
    Target* t = target("a", {0, 0, 0});
    touch(0, eng::TouchPhase::Began, {0, 0});
    frame();
    // Passing true leaves the gate open but still drops the held target, so the lift has nobody to
    // report to.
    tc->f_DoneTouch(true);
    touch(0, eng::TouchPhase::Ended, {0, 0});
    frame();
    EXPECT_EQ(t->log, (std::vector<std::string>{"down"}));
}

TEST_F(TouchTest, ACancelledTouchKeepsTheHold) {
    Target* t = target("a", {0, 0, 0});
    touch(0, eng::TouchPhase::Began, {0, 0});
    frame();
    touch(0, eng::TouchPhase::Cancelled, {0, 0});
    frame();
    EXPECT_EQ(tc->c_touch, t);
    EXPECT_EQ(tc->m_fingerId, 0);
}

}  // namespace
