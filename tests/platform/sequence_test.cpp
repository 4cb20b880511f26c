// Sequences: start runs to the first wait, the three waits, stopping, and deactivation.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace {

// Each body appends to one log that lives in the component, so a test can compare the exact order
// of steps, and the entries remain after the sequence that wrote them was stopped.
struct Probe : eng::Component {
    std::vector<std::string> log;
    // Frames(2) logs "start" during StartSeq, "frame" on the first step, then "frame" and "end"
    // together on the second: n steps finish it, with no extra one for "end".
    eng::Seq Frames(int n) {
        log.push_back("start");
        for (int i = 0; i < n; ++i) {
            co_await eng::NextFrame{};
            log.push_back("frame");
        }
        log.push_back("end");
    }
    eng::Seq Wait(float s) {
        co_await eng::Seconds{s};
        log.push_back("waited");
    }
    eng::Seq Outer() {
        log.push_back("outer");
        // Inner is started by the awaiting expression itself, which ties its life to Outer's,
        // unlike the handle that Awaits is given.
        co_await StartSeq("Inner", Frames(2));
        log.push_back("outer done");
    }
    eng::Seq Nested() {
        log.push_back("nested");
        co_await StartSeq("Outer", Outer());
    }
    eng::Seq Awaits(eng::SeqHandle h) {
        co_await h;
        log.push_back("awaited");
    }
    eng::Seq StopsItself() {
        log.push_back("before");
        StopAllSeq();
        // StopAllSeq returns into a body that is already stopped; the stop takes hold at the next
        // co_await.
        log.push_back("after stop");
        co_await eng::NextFrame{};
        log.push_back("never");
    }
    eng::Seq Restarts(int left) {
        co_await eng::NextFrame{};
        log.push_back("tick");
        // The new copy starts while this one is still running under the same name; left counts
        // down 2, 1, 0, which gives three ticks.
        if (left > 0) StartSeq("Restarts", Restarts(left - 1));
    }
};

struct SequenceTest : ::testing::Test {
    test::MiniScene s;
    Probe* p = nullptr;
    void SetUp() override { p = s.scene->Create("probe")->Add<Probe>(); }
};

TEST_F(SequenceTest, StartRunsTheBodyUpToTheFirstWaitAtOnce) {
    p->StartSeq("F", p->Frames(2));
    EXPECT_EQ(p->log, (std::vector<std::string>{"start"}));
    s.Step();
    EXPECT_EQ(p->log.size(), 2u);
    s.Step();
    EXPECT_EQ(p->log.back(), "end");
    EXPECT_FALSE(p->IsRunning("F"));
}

TEST_F(SequenceTest, SecondsResumeOnTheFirstFrameThatReachesThem) {
    p->StartSeq("W", p->Wait(0.5f));
    s.Step(29);
    EXPECT_TRUE(p->log.empty());
    s.Step();  // 30 frames of 1/60 s = 0.5 s
    EXPECT_EQ(p->log, (std::vector<std::string>{"waited"}));
}

TEST_F(SequenceTest, WaitingForAnotherSequenceResumesInTheFrameItEnds) {
    p->StartSeq("Outer", p->Outer());
    // Inner ends on the second step, and Outer has to go on within that step; a resume one frame
    // late would leave "end" as the last entry.
    s.Step(2);
    EXPECT_EQ(p->log.back(), "outer done");
}

TEST_F(SequenceTest, StopByNameAndStopAll) {
    p->StartSeq("A", p->Frames(5));
    p->StartSeq("B", p->Frames(5));
    p->StopSeq("A");
    EXPECT_FALSE(p->IsRunning("A"));
    EXPECT_TRUE(p->IsRunning("B"));
    p->StopAllSeq();
    // Six steps are more than Frames(5) needs, so a sequence that outlived its stop would have
    // added "frame" entries.
    s.Step(6);
    EXPECT_EQ(p->log, (std::vector<std::string>{"start", "start"}));
}

TEST_F(SequenceTest, StoppingASequenceStopsTheSubSequencesItAwaitsAllTheWayDown) {
    p->StartSeq("Nested", p->Nested());  // Nested awaits Outer, which awaits Inner (2 frames)
    // The whole chain starts inside one StartSeq call, so Inner is running before any step.
    EXPECT_TRUE(p->IsRunning("Inner"));
    p->StopSeq("Nested");
    EXPECT_FALSE(p->IsRunning("Outer"));
    EXPECT_FALSE(p->IsRunning("Inner"));
    s.Step(4);
    EXPECT_EQ(p->log, (std::vector<std::string>{"nested", "outer", "start"}));
}

TEST_F(SequenceTest, DeactivationStopsASubSequenceOnAnotherObject) {
    auto* other = s.scene->Create("other")->Add<Probe>();
    struct Parent : eng::Component {
        Probe* other = nullptr;
        // The sequence runs on other, which stays active; only the wait in Run links it to parent,
        // so its stop must come through that wait.
        eng::Seq Run() { co_await other->StartSeq("F", other->Frames(3)); }
    };
    auto* parent = s.scene->Create("parent")->Add<Parent>();
    parent->other = other;
    parent->StartSeq("Run", parent->Run());
    parent->object()->SetActive(false);
    EXPECT_FALSE(other->IsRunning("F"));
}

TEST_F(SequenceTest, ASequenceAwaitedButStartedElsewhereRunsOnWhenTheWaiterStops) {
    // p starts F directly and A merely gets the handle, so F is not A's sub-sequence. "awaited" is
    // missing from the log because A was stopped.
    auto shared = p->StartSeq("F", p->Frames(2));
    p->StartSeq("A", p->Awaits(shared));
    p->StopSeq("A");
    s.Step(2);
    EXPECT_EQ(p->log, (std::vector<std::string>{"start", "frame", "frame", "end"}));
}

TEST_F(SequenceTest, ASequenceMayStopItselfAndRunsOnOnlyToItsNextWait) {
    p->StartSeq("S", p->StopsItself());
    s.Step(3);
    EXPECT_EQ(p->log, (std::vector<std::string>{"before", "after stop"}));
}

TEST_F(SequenceTest, ASequenceMayRestartItselfAsAFreshCopy) {
    p->StartSeq("Restarts", p->Restarts(2));
    s.Step(5);
    EXPECT_EQ(p->log, (std::vector<std::string>{"tick", "tick", "tick"}));
}

TEST_F(SequenceTest, DeactivationStopsAndInactiveObjectsDoNotStart) {
    p->StartSeq("F", p->Frames(3));
    p->object()->SetActive(false);
    EXPECT_FALSE(p->IsRunning("F"));
    p->StartSeq("G", p->Frames(1));
    // G's body never begins: the final log holds a single "start", F's. Activating the object
    // again does not bring F back either.
    EXPECT_FALSE(p->IsRunning("G"));
    p->object()->SetActive(true);
    s.Step(5);
    EXPECT_EQ(p->log, (std::vector<std::string>{"start"}));
}

TEST_F(SequenceTest, DeactivatingAParentStopsTheChildsSequences) {
    auto* parent = s.scene->Create("parent");
    p->object()->SetParent(parent, false);
    p->StartSeq("F", p->Frames(3));
    parent->SetActive(false);
    EXPECT_FALSE(p->IsRunning("F"));
}

// Checked at compile time: the name is the text before the parenthesis, without a trailing space,
// whatever the arguments hold.
static_assert(eng::SeqNameOf("IEWork(true)") == "IEWork");
static_assert(eng::SeqNameOf("IEArrow({a, b})") == "IEArrow");
static_assert(eng::SeqNameOf("IEMuve (1)") == "IEMuve");

// A sequence is named after its method, on this component or on another, so that stopping it by
// the method's name reaches it.
TEST_F(SequenceTest, SequencesAreNamedAfterTheirMethod) {
    struct Named : eng::Component {
        Probe* other = nullptr;
        void Start() {
            START_SEQ(IEWork(3));
            START_SEQ_ON(other, Frames(3));
        }
        bool Running() const { return SEQ_RUNNING(IEWork); }
        bool OtherRunning() const { return SEQ_RUNNING_ON(other, Frames); }
        void Stop() {
            STOP_SEQ(IEWork);
            STOP_SEQ_ON(other, Frames);
        }
        eng::Seq IEWork(int n) {
            for (int i = 0; i < n; ++i) co_await eng::NextFrame{};
        }
    };
    auto* n = s.scene->Create("named")->Add<Named>();
    n->other = p;
    n->Start();
    EXPECT_TRUE(n->IsRunning("IEWork"));
    EXPECT_TRUE(p->IsRunning("Frames"));
    EXPECT_TRUE(n->Running());
    EXPECT_TRUE(n->OtherRunning());
    n->Stop();
    EXPECT_FALSE(n->IsRunning("IEWork"));
    EXPECT_FALSE(p->IsRunning("Frames"));
    s.Step(4);
    // Named logs nothing, so the one "start" is from Frames, and four steps without a "frame" show
    // that it was stopped.
    EXPECT_EQ(p->log, (std::vector<std::string>{"start"}));
}

}  // namespace
