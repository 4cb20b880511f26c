// Motions: frame for frame the loop they stand for, stopping with their sequence, bad rates.
#include "platform/motion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/harness.h"

namespace {

// Each applied value with the frame it was applied on; "end" entries mark the body going on.
struct Entry {
    // Frame number of the scene at the moment of logging, so two logs compare by timing as well as
    // by value.
    long long frame;
    float value;
    bool end;
    // Compares the floats exactly, with no tolerance, so a motion has to add up its steps with the
    // same rounding as the loop to pass.
    bool operator==(const Entry&) const = default;
};

// Component that logs what a sequence does. Each hand-written loop and the motion it is paired
// with write through the same note() and end(), so two probes in one scene end up with directly
// comparable logs.
struct Probe : eng::Component {
    std::vector<Entry> log;
    void note(float v) { log.push_back({scene()->frame(), v, false}); }
    // The value is a fixed 0, so an end entry compares by its frame alone, whatever value was
    // applied last.
    void end() { log.push_back({scene()->frame(), 0, true}); }

    // The hand-written loops the motion replaces, as the game wrote them.
    eng::Seq LoopUp(float rate) {
        // The step comes before the wait, so the first value lands in the frame the sequence
        // starts in. The wait after the last value is still taken, so end() falls one frame after
        // 1 is logged.
        for (float step = 0; step < 1;) {
            step += rate * eng::Dt();
            // Only the logged value is clamped; step itself may pass 1. A frame with no time logs
            // the same value again.
            note(std::min(step, 1.0f));
            co_await eng::NextFrame{};
        }
        end();
    }
    eng::Seq LoopDown(float rate) {
        float step = 1;
        while (step > 0) {
            step -= rate * eng::Dt();
            note(std::max(step, 0.0f));
            co_await eng::NextFrame{};
        }
        end();
    }
    // Loops of other shapes the game wrote, beside the motion each becomes.
    eng::Seq LoopDownFrom(float rate, float from) {
        // A start above 1 is logged as it is, with no upper clamp. A start of 0 skips the loop,
        // which leaves a lone end entry in the starting frame.
        float s = from;
        while (s > 0) {
            s -= rate * eng::Dt();
            note(std::max(s, 0.0f));
            co_await eng::NextFrame{};
        }
        end();
    }
    eng::Seq MotionDownFrom(float rate, float from) {
        co_await eng::MotionDown(rate, [this](float t) { note(t); }, {.from = from});
        end();
    }
    eng::Seq LoopDownAndOut(float rate) {
        for (float a = 1;;) {
            a -= rate * eng::Dt();
            note(a > 0 ? a : 0);
            // Leaving before the wait puts end() in the same frame as the final 0, unlike the
            // loops above.
            if (a <= 0) break;
            co_await eng::NextFrame{};
        }
        end();
    }
    eng::Seq MotionDownAndOut(float rate) {
        // endInSameFrame drops the wait after the last value, to match the break in
        // LoopDownAndOut.
        co_await eng::MotionDown(rate, [this](float t) { note(t); }, {.endInSameFrame = true});
        end();
    }
    eng::Seq LoopUpAndBack(float rate) {
        float step = 0;
        while (step < 1) {
            step += rate * eng::Dt();
            note(std::min(step, 1.0f));
            co_await eng::NextFrame{};
        }
        // The way back starts from the unclamped step. At rate 7.3 and 1/60 s a frame, nine steps
        // reach about 1.095, and the descent begins there, not at 1. It also takes its first step
        // in the frame the climb's last wait ends in.
        while (step > 0) {
            step -= 2 * rate * eng::Dt();
            note(std::max(step, 0.0f));
            co_await eng::NextFrame{};
        }
        end();
    }
    eng::Seq MotionUpAndBack(float rate) {
        // The awaited result has to carry the overshoot past 1, because it becomes the start of
        // the descent; a result clamped to 1 would shift the later values away from LoopUpAndBack.
        const float reached = co_await eng::Motion(rate, [this](float t) { note(t); });
        co_await eng::MotionDown(2 * rate, [this](float t) { note(t); }, {.from = reached});
        end();
    }
    eng::Seq MotionUp(float rate) {
        co_await eng::Motion(rate, [this](float t) { note(t); });
        end();
    }
    eng::Seq MotionDown(float rate) {
        co_await eng::MotionDown(rate, [this](float t) { note(t); });
        end();
    }
    eng::Seq Twice(float rate) {
        co_await eng::Motion(rate, [this](float t) { note(t); });
        // Logged negated, so the log tells the second motion's steps from the first's.
        co_await eng::Motion(rate, [this](float t) { note(-t); });
        end();
    }
    eng::Seq Eased(eng::Ease ease) {
        co_await eng::Motion(4, [this](float t) { note(t); }, {.ease = ease});
        end();
    }
    eng::Seq Parent(float rate) {
        // The motion runs in a named child sequence while this one waits for it, so stopping the
        // parent has to reach a motion it does not hold directly.
        co_await StartSeq("Child", MotionUp(rate));
        end();
    }
    // Has to be started under the name "Self", since the callback stops the sequence by that name.
    eng::Seq StopsItselfAt(float at) {
        co_await eng::Motion(4, [this, at](float t) {
            note(t);
            // Called from inside the motion's own step, while the sequence is still executing. The
            // end() below must then not be reached.
            if (t >= at) StopSeq("Self");
        });
        end();
    }
};

// Both probes live in one scene and are stepped together, so their frame numbers come from the
// same counter.
struct MotionTest : ::testing::Test {
    test::MiniScene s;
    Probe* loop = nullptr;
    Probe* motion = nullptr;
    void SetUp() override {
        loop = s.scene->Create("loop")->Add<Probe>();
        motion = s.scene->Create("motion")->Add<Probe>();
    }
    void StepWith(const std::vector<float>& dts) {
        for (float dt : dts) s.scene->Step(dt);
    }
};

std::vector<float> Frames(int n, float dt) { return std::vector<float>(size_t(n), dt); }

TEST_F(MotionTest, MatchesTheLoopFrameForFrame) {
    // Rates the game uses, over steady frames, uneven ones, the clamped longest frame and frames
    // with no time (a paused game steps nothing forward).
    std::vector<float> steady = Frames(600, 1 / 60.0f);
    std::vector<float> uneven;
    // The zero test comes first and wins: i = 0 gives 0.1, i = 1 gives 0.014, i = 3 gives 0, and i
    // = 10, which fits both tests, gives 0.
    for (int i = 0; i < 400; ++i)
        uneven.push_back(i % 7 == 3 ? 0.0f : i % 5 == 0 ? 0.1f : 0.013f + 0.001f * float(i % 9));
    // The frames have to outlast the slowest case. Up and back at 0.2 takes 5 s and then 2.5 s,
    // within the 10 s of the steady frames. At 1000 a single ordinary step overshoots the whole
    // range.
    for (float rate : {0.2f, 0.5f, 0.7f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.3f, 60.0f, 1000.0f}) {
        for (std::vector<float>* dts : {&steady, &uneven}) {
            for (int shape = 0; shape < 8; ++shape) {
                SCOPED_TRACE(testing::Message() << "rate " << rate << (dts == &steady ? " steady" : " uneven")
                                                << " shape " << shape);
                // The probes are reused for each shape, so entries of the previous run must go
                // before the next one starts.
                loop->log.clear();
                motion->log.clear();
                switch (shape) {
                    case 0:
                        loop->StartSeq("L", loop->LoopUp(rate));
                        motion->StartSeq("M", motion->MotionUp(rate));
                        break;
                    case 1:
                        loop->StartSeq("L", loop->LoopDown(rate));
                        motion->StartSeq("M", motion->MotionDown(rate));
                        break;
                    case 2:
                    case 3:
                    case 4: {
                        // Starts above the usual range, part of the way down, and already at the
                        // end, where nothing but the end entry is expected.
                        const float from = shape == 2 ? 1.05f : shape == 3 ? 0.4f : 0.0f;
                        loop->StartSeq("L", loop->LoopDownFrom(rate, from));
                        motion->StartSeq("M", motion->MotionDownFrom(rate, from));
                        break;
                    }
                    case 5:
                        loop->StartSeq("L", loop->LoopDownAndOut(rate));
                        motion->StartSeq("M", motion->MotionDownAndOut(rate));
                        break;
                    default:
                        loop->StartSeq("L", loop->LoopUpAndBack(rate));
                        motion->StartSeq("M", motion->MotionUpAndBack(rate));
                        break;
                }
                s.Step(1, (*dts)[0]);  // a first frame, so the first step has frame time
                StepWith(*dts);
                ASSERT_FALSE(motion->IsRunning("M"));
                // Stops the test before back() is called on an empty log, and keeps two empty logs
                // from passing as a match.
                ASSERT_FALSE(loop->log.empty());
                // Shows that the loop finished within the given frames, so the comparison below
                // covers a whole run and not just its beginning.
                EXPECT_TRUE(loop->log.back().end);
                EXPECT_EQ(motion->log, loop->log);
            }
        }
    }
}

TEST_F(MotionTest, FirstStepAtOnceAndTheBodyGoesOnTheFrameAfterTheEnd) {
    StepWith(Frames(1, 1 / 16.0f));  // the first step takes the frame time of the frame it is in
    const long long f0 = s.scene->frame();
    motion->StartSeq("M", motion->MotionUp(4));  // four frames of 1/16 s
    // No frame has been stepped since StartSeq, so this entry must come from inside that call.
    ASSERT_EQ(motion->log.size(), 1u);
    // 4 times 1/16 is exactly 0.25 in a float, which is why exact comparison works here.
    EXPECT_EQ(motion->log[0], (Entry{f0, 0.25f, false}));
    StepWith(Frames(3, 1 / 16.0f));
    EXPECT_EQ(motion->log.back(), (Entry{f0 + 3, 1.0f, false}));
    // The value is already 1, but the sequence still has its closing wait to go through.
    EXPECT_TRUE(motion->IsRunning("M"));
    StepWith(Frames(1, 1 / 16.0f));
    EXPECT_EQ(motion->log.back(), (Entry{f0 + 4, 0, true}));
    EXPECT_EQ(motion->log.size(), 5u);
}

TEST_F(MotionTest, TwoMotionsInARowJoinInOneFrame) {
    StepWith(Frames(1, 1 / 16.0f));
    motion->StartSeq("M", motion->Twice(4));
    // The start logs 0.25, then the four frames log 0.5, 0.75, 1 and the second motion's -0.25,
    // five entries in all.
    StepWith(Frames(4, 1 / 16.0f));
    // The frame the first ends in is the frame the second takes its first step.
    ASSERT_EQ(motion->log.size(), 5u);
    EXPECT_EQ(motion->log[4].frame, motion->log[3].frame + 1);
    EXPECT_EQ(motion->log[4].value, -0.25f);
    StepWith(Frames(4, 1 / 16.0f));
    EXPECT_TRUE(motion->log.back().end);
    // Four steps for each motion and one end entry; the join costs no extra frame.
    EXPECT_EQ(motion->log.size(), 9u);
}

TEST_F(MotionTest, StoppingTheSequenceOrItsParentOrItsObjectEndsTheMotion) {
    struct Case {
        const char* name;
        void (*stop)(Probe*);
        bool parent;
    };
    const Case cases[] = {
        {"stop by name", [](Probe* p) { p->StopSeq("M"); }, false},
        {"stop all", [](Probe* p) { p->StopAllSeq(); }, false},
        {"deactivate", [](Probe* p) { p->object()->SetActive(false); }, false},
        {"stop the parent", [](Probe* p) { p->StopSeq("M"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "deactivate" case leaves the object inactive, so it is switched on again before the
        // next case starts a sequence.
        motion->object()->SetActive(true);
        motion->log.clear();
        motion->StartSeq("M", c.parent ? motion->Parent(1) : motion->MotionUp(1));
        s.Step(10);
        // One step at the start and one for each of the ten frames. At rate 1 the motion is still
        // under way, so the stop hits it in the middle.
        ASSERT_EQ(motion->log.size(), 11u);
        c.stop(motion);
        EXPECT_FALSE(motion->IsRunning("M"));
        EXPECT_FALSE(motion->IsRunning("Child"));
        s.Step(100);
        EXPECT_EQ(motion->log.size(), 11u) << "no step after the stop, and the body does not go on";
    }
}

TEST_F(MotionTest, AnApplyThatStopsItsOwnSequenceIsTheLastStep) {
    StepWith(Frames(1, 1 / 16.0f));
    motion->StartSeq("Self", motion->StopsItselfAt(0.5f));
    StepWith(Frames(10, 1 / 16.0f));
    // 0.25 at the start and 0.5 one frame later, where the callback stops the sequence. The nine
    // frames after that add neither a step nor an end entry.
    ASSERT_EQ(motion->log.size(), 2u);
    EXPECT_EQ(motion->log.back().value, 0.5f);
    EXPECT_FALSE(motion->IsRunning("Self"));
}

TEST_F(MotionTest, ARateNotAboveZeroOrAStartThatIsNoNumberIsAnErrorAndJumpsToTheEnd) {
    // NAN fails every ordering comparison, so a plain "rate <= 0" test would let it through.
    // INFINITY is above zero and is still expected to be refused.
    for (float rate : {0.0f, -3.0f, NAN, INFINITY}) {
        for (bool up : {true, false}) {
            SCOPED_TRACE(testing::Message() << "rate " << rate << (up ? " up" : " down"));
            motion->log.clear();
            // Capturing starts before StartSeq, because the error is expected during that call,
            // with no frame stepped.
            testing::internal::CaptureStderr();
            motion->StartSeq("M", up ? motion->MotionUp(rate) : motion->MotionDown(rate));
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find("[error] sequence M: a motion needs a rate above zero"), std::string::npos)
                << err;
            const long long f = s.scene->frame();
            // The end value is applied once, and the body goes on in the same frame without the
            // usual wait, so a bad rate neither hangs the sequence nor leaves the target short of
            // its end.
            EXPECT_EQ(motion->log, (std::vector<Entry>{{f, up ? 1.0f : 0.0f, false}, {f, 0, true}}));
            EXPECT_FALSE(motion->IsRunning("M"));
        }
    }
    motion->log.clear();
    testing::internal::CaptureStderr();
    // The rate is a good one, so the start alone can cause the error.
    motion->StartSeq("M", motion->MotionDownFrom(3, NAN));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a start that is a number"), std::string::npos);
    const long long f = s.scene->frame();
    EXPECT_EQ(motion->log, (std::vector<Entry>{{f, 0.0f, false}, {f, 0, true}}));
}

TEST_F(MotionTest, EasesShapeTheValueButNotTheFrames) {
    const struct {
        eng::Ease ease;
        // Values at t = 0.25, 0.5, 0.75 and 1. In fits t squared, Out fits 1 - (1 - t) squared,
        // and Smooth fits 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
        std::vector<float> values;
    } cases[] = {
        {eng::Ease::Linear, {0.25f, 0.5f, 0.75f, 1}},
        {eng::Ease::In, {0.0625f, 0.25f, 0.5625f, 1}},
        {eng::Ease::Out, {0.4375f, 0.75f, 0.9375f, 1}},
        {eng::Ease::Smooth, {0.15625f, 0.5f, 0.84375f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.ease));
        motion->log.clear();
        // Gives the current frame a time of 1/16 s, so that the step taken inside StartSeq already
        // reaches t = 0.25.
        StepWith(Frames(1, 1 / 16.0f));
        motion->StartSeq("M", motion->Eased(c.ease));
        StepWith(Frames(4, 1 / 16.0f));
        // The same five entries for each ease: the curve bends the values, while the underlying
        // step still decides when the motion ends.
        ASSERT_EQ(motion->log.size(), 5u);
        for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(motion->log[i].value, c.values[i]) << i;
        EXPECT_TRUE(motion->log[4].end);
        // Both ends are checked exactly, so an eased motion starts and lands on the same values as
        // a linear one.
        EXPECT_EQ(eng::MotionStep::Eased(c.ease, 0), 0.0f);
        EXPECT_EQ(eng::MotionStep::Eased(c.ease, 1), 1.0f);
    }
}

TEST(MotionHelpers, SetWhatTheyNameAndSkipAMissingObject) {
    test::MiniScene s;
    eng::SceneObject* o = s.scene->Create("o");
    o->localPosition = {5, 6, 7};
    o->localScale = {2, 2, 3};
    auto* sprite = o->Add<eng::SpriteRenderer>();
    sprite->tint = {0.2f, 0.3f, 0.4f, 1};
    // Yields 10 at 0, 15 at 0.5 and 20 at 1, all different from the values set above, so written
    // and untouched fields are easy to tell apart.
    eng::Curve c;
    c.AddKey(0, 10);
    c.AddKey(1, 20);
    // The helper returns a callable that takes t, so it can be called here directly, without a
    // sequence. Both x and y take the curve's value, and z becomes 1 whatever it was before.
    eng::ScaleOf(o, c)(0.5f);
    EXPECT_EQ(o->localScale, (eng::Vec3{15, 15, 1}));
    eng::RotationOf(o, c)(1);
    EXPECT_EQ(o->localRotation, 20);
    // The curve's value goes into alpha unclamped, here 10, and the colour channels keep theirs.
    eng::AlphaOf(sprite, c)(0);
    EXPECT_EQ(sprite->tint, (eng::Color{0.2f, 0.3f, 0.4f, 10}));
    // Sets x and y from their curves and leaves z at 7.
    eng::LocalXYOf(o, c, c)(1);
    EXPECT_EQ(o->localPosition, (eng::Vec3{20, 20, 7}));
    // With a null target these calls have to return without touching anything; getting past them
    // is the whole check.
    eng::ScaleOf(nullptr, c)(0.5f);
    eng::RotationOf(nullptr, c)(0.5f);
    eng::AlphaOf(nullptr, c)(0.5f);
    eng::LocalXYOf(nullptr, c, c)(0.5f);
}

}  // namespace
