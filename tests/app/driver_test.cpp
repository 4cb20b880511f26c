// The driver on the real game: the state object's fields and a full-size screenshot.
#include "app/driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/harness.h"

namespace {

std::pair<int, int> pngSize(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
}

TEST(DriverTest, FirstFrameStateAnswersEveryFieldAndAScreenshotIsFullSize) {
    test::TempDir d;
    Runtime rt;
    RunOptions o;
    o.headless = true;
    o.saveDir = d.str();
    ASSERT_TRUE(rt.Boot(o));
    std::string png = (d.path / "first.png").string();
    std::istringstream in("frames 1\nstate\nscreenshot " + png + "\nwait 4\nstate\n");
    std::ostringstream out;
    EXPECT_EQ(RunDrive(rt, in, out), 0);
    std::istringstream lines(out.str());
    std::vector<nlohmann::json> answers;
    for (std::string l; std::getline(lines, l);) answers.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(answers.size(), 5u);
    for (auto& a : answers) EXPECT_TRUE(a["ok"].get<bool>()) << a.dump();
    for (const char* f : {"level", "shown_levels", "touch", "fading", "coins", "needs", "sound", "cars_open",
                          "chosen_car", "frame", "time", "hint", "dialog", "screen", "targets", "sounds"})
        EXPECT_TRUE(answers[1].contains(f)) << f;
    for (const char* n : {"fuel", "repair", "snack", "wash"})
        EXPECT_TRUE(answers[1]["needs"].contains(n)) << n;
    EXPECT_EQ(pngSize(png), std::make_pair(1920, 1080));
    auto& later = answers[4];
    EXPECT_EQ(later["level"], "Start");
    EXPECT_EQ(later["coins"], 10);
    EXPECT_FLOAT_EQ(later["screen"]["right"].get<float>(), 1920.0f / 1080.0f);
    for (auto& t : later["targets"]) {
        EXPECT_TRUE(t.contains("component") && t.contains("detail") && t.contains("tag") && t.contains("w"));
        EXPECT_NE(t["component"], "BoxCollider") << t.dump();
    }
    rt.backend.Shutdown();
}

// The recorded clean trip of tests/e2e/road_trip.txt, played through the driver: the state's
// per-clip counts show how many of the coin sounds found a free source. The driving loop holds
// one of the two effect sources, and the road's one-shots count as playing only for their first
// 0.03 s, so every coin driven through plays unless another effect was asked for on the same
// frame: on this trip one coin comes on the frame of a lane change, and the finish asks for
// eight coin sounds on one frame, of which two sources can play two (so this trip cannot pass
// 22 of 29, 76 %; scripts/coin_share.py measures other trips).
TEST(DriverTest, OnARecordedCleanTripMostCoinSoundsPlay) {
    test::TempDir d;
    Runtime rt;
    RunOptions o;
    o.headless = true;
    o.width = 960;
    o.height = 540;
    o.seed = 7;
    o.seeded = true;
    o.saveDir = d.str();
    ASSERT_TRUE(rt.Boot(o));
    std::ifstream script(std::string(CCT_SOURCE_ASSETS) + "/../tests/e2e/road_trip.txt");
    ASSERT_TRUE(script);
    std::string trip;
    int recorded = -1;  // the balance the script expects after the trip
    for (std::string l; std::getline(script, l) && l.rfind("# --- restart ---", 0) != 0;) {
        trip += l + "\n";
        if (recorded < 0 && l.rfind("expect coins ", 0) == 0) recorded = std::stoi(l.substr(13));
    }
    ASSERT_GT(recorded, 10);
    std::istringstream in(trip + "state\n");
    std::ostringstream out;
    ASSERT_EQ(RunDrive(rt, in, out), 0) << out.str().substr(0, 400);
    std::string last, l;
    for (std::istringstream lines(out.str()); std::getline(lines, l);) last = l;
    nlohmann::json st = nlohmann::json::parse(last);
    ASSERT_EQ(st["coins"], recorded) << "the trip did not run as recorded";
    const auto& coin = st["sounds"]["effect_10"];
    int requested = coin["requested"], played = coin["played"], dropped = coin["dropped"];
    EXPECT_EQ(requested, recorded - 10);  // one coin sound a coin, from the first run's 10
    EXPECT_EQ(played + dropped, requested);
    EXPECT_LE(dropped, 7) << coin.dump();
    EXPECT_GE(double(played) / requested, 0.75) << coin.dump();
    // The driving loop played once, looping, for the whole trip.
    EXPECT_EQ(st["sounds"]["effect_7"]["played"], 1);
    rt.backend.Shutdown();
}

}  // namespace
