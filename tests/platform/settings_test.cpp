// The settings store: write-through, atomic replace with a backup, and damaged files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings.h"
#include "support/harness.h"

namespace {

void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream o(p, std::ios::binary);
    o << text;
}
std::string read(const std::filesystem::path& p) {
    std::ifstream i(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(i), {});
}

TEST(SettingsTest, EveryWriteReachesTheFileAndThePreviousOneIsKept) {
    test::TempDir d;
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    s.SetInt("Coin", 10);
    s.SetFloat("fuel", 0.25f);
    s.SetInt("Coin", 30);
    eng::Settings::Get().Open(d.str());  // as a new run would
    EXPECT_EQ(s.GetInt("Coin"), 30);
    EXPECT_FLOAT_EQ(s.GetFloat("fuel"), 0.25f);
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"fuel\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(d.path / "settings.json.tmp"));
    EXPECT_EQ(s.warnings(), 0);
}

TEST(SettingsTest, DamagedFilesFallBackWithoutLosingReadableValues) {
    struct Case {
        const char* name;
        std::string file;
        int coin;  // expected after opening (backup has Coin 7, Sound 1)
        int sound;
    } cases[] = {
        {"empty", "", 7, 1},
        {"truncated: what is still readable wins over the older backup", "{\"ints\": {\"Coin\": 42, \"Sou", 42, 1},
        {"truncated inside a number", "{\"ints\": {\"Coin\": 4", 7, 1},
        {"random bytes", std::string("\x01\xff\x17garbage\x00\x02", 12), 7, 1},
        {"wrong value type", "{\"ints\": {\"Coin\": \"lots\", \"Sound\": 0}}", 7, 0},
        // Long runs of digits or spaces in a damaged file are read through, not choked on.
        {"an endless number", "{\"ints\": {\"Sound\": 0, \"Coin\": " + std::string(200000, '9') + ", \"x", 7,
         0},
        {"endless spaces", "{\"ints\": {\"Coin\":" + std::string(200000, ' ') + "42, \"So", 42, 1},
    };
    for (auto& c : cases) {
        test::TempDir d;
        write(d.path / "settings.json.bak", "{\"ints\": {\"Coin\": 7, \"Sound\": 1}}");
        write(d.path / "settings.json", c.file);
        auto& s = eng::Settings::Get();
        s.Open(d.str());
        EXPECT_EQ(s.GetInt("Coin"), c.coin) << c.name;
        EXPECT_EQ(s.GetInt("Sound"), c.sound) << c.name;
        EXPECT_EQ(s.warnings(), 1) << c.name;
    }
}

TEST(SettingsTest, NoBackupKeepsWhatCanStillBeRead) {
    test::TempDir d;
    write(d.path / "settings.json", "{\"ints\": {\"Coin\": 55, \"Car_1\": \"yes\"}, \"floats\": 3}");
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    EXPECT_EQ(s.GetInt("Coin"), 55);
    EXPECT_FALSE(s.HasKey("Car_1"));
    EXPECT_EQ(s.warnings(), 1);
}

TEST(SettingsTest, AMissingFileIsAFirstRunWithoutWarning) {
    test::TempDir d;
    auto& s = eng::Settings::Get();
    s.Open((d.path / "new").string());
    EXPECT_FALSE(s.HasKey("Coin"));
    EXPECT_EQ(s.warnings(), 0);
    s.SetInt("Coin", 1);
    EXPECT_TRUE(std::filesystem::exists(d.path / "new" / "settings.json"));
}

TEST(SettingsTest, TheBackupThatRestoredADamagedFileSurvivesTheNextWrite) {
    test::TempDir d;
    write(d.path / "settings.json.bak", "{\"ints\": {\"Coin\": 7, \"Sound\": 1}}");
    write(d.path / "settings.json", "\x01garbage");
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    ASSERT_EQ(s.GetInt("Coin"), 7);
    s.SetInt("Coin", 9);  // the first write after the restore
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 7"), std::string::npos);
    // The new file is damaged in its turn: the backup still brings the progress back.
    write(d.path / "settings.json", "\x02garbage");
    s.Open(d.str());
    EXPECT_EQ(s.GetInt("Coin"), 7);
    EXPECT_EQ(s.GetInt("Sound"), 1);
    // Once a sound file is in place, writes keep the previous one as the backup again.
    s.SetInt("Coin", 11);
    s.SetInt("Coin", 12);
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 11"), std::string::npos);
}

}  // namespace
