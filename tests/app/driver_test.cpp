// The driver on the real game: the state object's fields and a full-size screenshot.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/driver.h"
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
                          "chosen_car", "frame", "time", "hint", "dialog", "screen", "targets"})
        EXPECT_TRUE(answers[1].contains(f)) << f;
    for (const char* n : {"fuel", "repair", "snack", "wash"}) EXPECT_TRUE(answers[1]["needs"].contains(n)) << n;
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

}  // namespace
