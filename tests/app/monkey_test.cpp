// The monkey's soft-lock watch, and each of its detectors catching a lock made on purpose in the
// real game scene.
#include "app/monkey.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver.h"
#include "frame/fader.h"
#include "platform/app_services.h"
#include "platform/components.h"
#include "support/harness.h"

namespace {

using monkey::Observation;
using monkey::SoftLockWatch;

// Feeds `seconds` of frames of one kind; answers the violations seen.
std::vector<std::string> feed(SoftLockWatch& w, float seconds, Observation o) {
    std::vector<std::string> all;
    o.dt = 1.0f / 60.0f;
    for (int i = 0; i < int(seconds * 60); ++i)
        for (auto& v : w.Observe(o)) all.push_back(v);
    return all;
}

TEST(SoftLockWatchTest, EachLockAfterItsTimeAndNotBefore) {
    struct Case {
        const char* name;
        Observation o;
        float limit;
        const char* says;
    };
    Observation stuck;
    stuck.touch = true;
    stuck.progress = "level Map; targets Go_zoo";
    Observation dialog = stuck;
    dialog.touch = false;
    dialog.dialog = "quit";
    Observation gate = dialog;
    gate.dialog = "gate";
    Observation fade = stuck;
    fade.fading = true;
    const Case cases[] = {
        {"touch on, no progress", stuck, SoftLockWatch::kNoProgressSeconds, "no progress for 6"},
        {"a dialog that stays", dialog, SoftLockWatch::kDialogSeconds, "dialog quit showing for"},
        {"a gate that stays", gate, SoftLockWatch::kGateSeconds, "dialog gate showing for"},
        {"a fade that does not end", fade, SoftLockWatch::kFadeSeconds, "fade not ended after"},
    };
    for (const Case& c : cases) {
        SoftLockWatch w;
        EXPECT_TRUE(feed(w, c.limit - 1, c.o).empty()) << c.name;
        auto v = feed(w, 2, c.o);
        ASSERT_EQ(v.size(), 1u) << c.name;
        EXPECT_NE(v[0].find(c.says), std::string::npos) << v[0];
        // Reported once, not every frame after.
        EXPECT_TRUE(feed(w, 5, c.o).empty()) << c.name;
    }
}

TEST(SoftLockWatchTest, ProgressTouchOffAndDialogsDoNotCountAsNoProgress) {
    SoftLockWatch w;
    Observation o;
    o.touch = true;
    // Progress every 50 s: never a lock.
    for (int k = 0; k < 4; ++k) {
        o.progress = "step " + std::to_string(k);
        EXPECT_TRUE(feed(w, 50, o).empty());
    }
    // Touch off, a dialog or a fade over the game: that time is not the child's to progress in.
    Observation off = o;
    off.touch = false;
    EXPECT_TRUE(feed(w, 100, off).empty());
    Observation dlg = o;
    dlg.dialog = "rate";
    EXPECT_TRUE(feed(w, 55, dlg).empty());
    // Frames where the task state was not sampled keep the last one.
    Observation unsampled = o;
    unsampled.progress = "";
    unsampled.progressKnown = false;
    EXPECT_TRUE(feed(w, 5, unsampled).empty());
    EXPECT_FALSE(feed(w, 60, o).empty());
}

TEST(SoftLockWatchTest, ErrorLinesOnPurposeAreNamed) {
    EXPECT_TRUE(monkey::ErrorOnPurpose("pressed the button Continue"));
    EXPECT_TRUE(monkey::ErrorOnPurpose("---------- Reward 200 ----------"));
    EXPECT_FALSE(monkey::ErrorOnPurpose(
        "level Road: the repair level for the breakdown is missing; the trip goes on"));
    EXPECT_FALSE(monkey::ErrorOnPurpose("pressed the button Continue!"));
}

// Locks made on purpose in the running game: a component of the test scene keeps them up.
struct Lock : eng::Component {
    enum Kind { untouchable, gateForever, endlessFade, errorLine, errorOnPurpose } kind;
    bool once = false;
    explicit Lock(Kind k) : kind(k) {}
    void Update(float) override {
        switch (kind) {
            case untouchable:  // nothing can be touched, touch stays on
                for (eng::BoxCollider* b : scene()->ActiveColliders()) b->enabled = false;
                break;
            case gateForever:  // the grown-up gate opens again as soon as it closes
                if (eng::App().gateURL.empty()) eng::App().gateURL = "https://example.invalid/";
                break;
            case endlessFade:  // a fade without its callback never uncovers
                if (!once && C_Fader::mc_this) C_Fader::mc_this->f_Show(nullptr, false);
                once = true;
                break;
            case errorLine:
                if (!once) eng::LogError("test scene: a part went missing");
                once = true;
                break;
            case errorOnPurpose:
                if (scene()->frame() % 120 == 0) eng::LogError("pressed the button Continue");
                break;
        }
    }
};

nlohmann::json drive(Runtime& rt, const std::string& commands) {
    std::istringstream in(commands);
    std::ostringstream out;
    RunDrive(rt, in, out);
    std::istringstream lines(out.str());
    nlohmann::json last;
    for (std::string l; std::getline(lines, l);) last = nlohmann::json::parse(l);
    return last;
}

TEST(MonkeyTest, EachDetectorCatchesALockMadeOnPurpose) {
    struct Case {
        Lock::Kind kind;
        const char* says;  // empty: no violation
    };
    const Case cases[] = {
        {Lock::untouchable, "no progress for 6"},
        {Lock::gateForever, "dialog gate showing for"},
        {Lock::endlessFade, "fade not ended after"},
        {Lock::errorLine, "error logged: test scene: a part went missing"},
        {Lock::errorOnPurpose, ""},
    };
    for (const Case& c : cases) {
        test::TempDir d;
        Runtime rt;
        RunOptions o;
        o.headless = true;
        o.width = 320;
        o.height = 180;
        o.saveDir = d.str();
        ASSERT_TRUE(rt.Boot(o));
        ASSERT_EQ(drive(rt, "until level Start 10\n")["ok"], true);
        rt.current().Create("TestLock")->Add<Lock>(c.kind);
        // About four minutes of play: more than each detector's limit.
        nlohmann::json a = drive(rt, "monkey 220 4 purpose\n");
        if (*c.says == 0) {
            EXPECT_EQ(a["ok"], true) << a.dump();
        } else {
            ASSERT_EQ(a["ok"], false) << c.says;
            ASSERT_FALSE(a["violations"].empty());
            const auto& v = a["violations"][0];
            EXPECT_NE(v["what"].get<std::string>().find(c.says), std::string::npos) << v.dump();
            // Before it says no progress, the child has tried everything on screen.
            if (c.kind == Lock::untouchable) {
                EXPECT_NE(v["what"].get<std::string>().find("(tried: none of the"), std::string::npos)
                    << v.dump();
            }
            // What replays it: the seed, the gesture and the kind of child.
            EXPECT_EQ(v["seed"], 4);
            EXPECT_GT(v["gesture"].get<long long>(), 0);
            EXPECT_EQ(v["kind"], "purpose");
            EXPECT_NE(a["error"].get<std::string>().find("seed 4, gesture"), std::string::npos);
        }
        eng::App().gateURL.clear();
        rt.backend.Shutdown();
    }
}

}  // namespace
