// The settings store: write-through, atomic replace with a backup, and damaged files.
#include "platform/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "support/harness.h"

namespace {

// Binary mode keeps damaged bytes and zeros exactly as given. The stream closes on return, so the
// text is in the file before the store opens it.
void write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream o(p, std::ios::binary);
    o << text;
}
// A file that is missing gives an empty string, so a search in the result fails the expectation
// instead of throwing.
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
    // Get() hands out one store for the whole process. Opening it again drops the values in memory
    // and reads the folder, so what follows tests the file and not the memory.
    eng::Settings::Get().Open(d.str());  // as a new run would
    EXPECT_EQ(s.GetInt("Coin"), 30);
    EXPECT_FLOAT_EQ(s.GetFloat("fuel"), 0.25f);
    // The backup is the file as it stood before the third write, so it already holds fuel, which
    // came with the second.
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"fuel\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(d.path / "settings.json.tmp"));
    EXPECT_EQ(s.warnings(), 0);
}

TEST(SettingsTest, DamagedFilesFallBackWithoutLosingReadableValues) {
    // Each key is decided on its own: a value that can still be read wins, and the backup supplies
    // the others. A number at the very end of the text is not trusted, since the 4 in "Coin": 4
    // may be the start of 42, so that case expects the backup's 7. The random bytes are given with
    // their length, 12, because they contain a zero that would end a plain string.
    struct Case {
        const char* name;
        std::string file;
        int coin;  // expected after opening (backup has Coin 7, Sound 1)
        int sound;
    } cases[] = {
        {"empty", "", 7, 1},
        {"truncated: what is still readable wins over the older backup", "{\"ints\": {\"Coin\": 42, \"Sou",
         42, 1},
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
        // One warning for each opening, however many values were lost.
        EXPECT_EQ(s.warnings(), 1) << c.name;
    }
}

TEST(SettingsTest, NoBackupKeepsWhatCanStillBeRead) {
    test::TempDir d;
    // Two kinds of damage in one file: a string where an int belongs, and a number where the whole
    // floats section belongs. Neither may take Coin with it.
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
    // The folder does not exist yet either; by the end of the first write it must.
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
    // A write normally turns the previous file into the backup. Here the previous file is the
    // damaged one, and keeping it would destroy the only good copy, so this write leaves the
    // backup as it is.
    s.SetInt("Coin", 9);  // the first write after the restore
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 7"), std::string::npos);
    // The new file is damaged in its turn: the backup still brings the progress back.
    write(d.path / "settings.json", "\x02garbage");
    // Coin goes back to 7, not 9: the 9 was only in the file that has just been damaged.
    s.Open(d.str());
    EXPECT_EQ(s.GetInt("Coin"), 7);
    EXPECT_EQ(s.GetInt("Sound"), 1);
    // Once a sound file is in place, writes keep the previous one as the backup again.
    s.SetInt("Coin", 11);
    // Writing 11 is again the first write after a restore and leaves the backup alone; writing 12
    // then moves the file with 11 into it.
    s.SetInt("Coin", 12);
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 11"), std::string::npos);
}

// Files kept in memory, each of which can be made unreadable; every write is recorded.
class FakeFiles : public eng::SettingsFiles {
public:
    struct File {
        Content content;
        int writes = 0;
    };
    // The map belongs to the test, because the store takes ownership of the FakeFiles object; this
    // way the test can change and inspect the files while the store is using them. The map must
    // outlive that use.
    std::map<std::string, File>* files;
    explicit FakeFiles(std::map<std::string, File>* f) : files(f) {}
    // Looking up an unknown name adds an entry with a default Content, which the store takes for a
    // file that is not there yet.
    Content Read(const std::string& name) override { return (*files)[name].content; }
    bool Write(const std::string& name, const std::string& text, std::string& why) override {
        File& f = (*files)[name];
        // Writing over an unreadable file fails the running test on the spot, so every test that
        // uses these files checks this rule without an expectation of its own.
        if (f.content.status == Status::Unreadable) {
            why = "written over a file that could not be read";
            ADD_FAILURE() << why << ": " << name;
            return false;
        }
        f.content = {Status::Ok, text, ""};
        ++f.writes;
        return true;
    }
    std::string Where(const std::string& name) const override { return "mem:" + name; }
};
eng::SettingsFiles::Content Ok(const std::string& text) { return {eng::SettingsFiles::Status::Ok, text, ""}; }
eng::SettingsFiles::Content Unreadable() {
    return {eng::SettingsFiles::Status::Unreadable, "", "permission denied"};
}

// A save as the game writes it.
std::string GameSave() {
    // The maps sort their keys, so Coin comes after the cars and before Sound, and the floats are
    // written ahead of the ints. The tests that cut this text short depend on that order. The
    // floats are exact binary fractions, so they can be compared with ==.
    return eng::WriteSettingsText(
        {{"Car_0", 1}, {"Car_1", 0}, {"Car_2", 1}, {"Car_3", 1}, {"Coin", 4321}, {"Sound", 0}},
        {{"fuel", 0.25f}, {"repair", 0.5f}, {"snack", 0.75f}, {"wash", 0.125f}});
}

TEST(SettingsTest, AKeyThatIsNotUtf8NeverStopsTheGameAndTheFileIsReplaced) {
    test::TempDir d;
    // 0x8a is a UTF-8 continuation byte with no lead byte before it, so this key is dropped while
    // Coin beside it is kept.
    const std::string damaged = "{\"ints\": {\"Coin\": 5, \"A\x8a\": 1}}";
    write(d.path / "settings.json", damaged);
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    EXPECT_EQ(s.GetInt("Coin"), 5);
    EXPECT_EQ(s.warnings(), 1);
    s.SetInt("Sound", 1);                  // used to throw while writing the key back
    s.SetInt(std::string("B\xff", 2), 3);  // refused: the file could not hold it
    EXPECT_FALSE(s.HasKey(std::string("B\xff", 2)));
    s.Open(d.str());
    // No warning on reopening shows that the bad key was not carried over into the new file.
    EXPECT_EQ(s.warnings(), 0);
    EXPECT_EQ(s.GetInt("Coin"), 5);
    EXPECT_EQ(s.GetInt("Sound"), 1);
}

TEST(SettingsTest, ValidKeysAreWellFormedUtf8) {
    // These cover characters of one, two, three and four bytes.
    for (const char* k : {"Coin", "Car_12", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x9a\x97"})
        EXPECT_TRUE(eng::IsValidSettingsKey(k)) << k;
    // An empty key is refused too. Of the others, c0 af spells "/" in two bytes where one is
    // enough, ed a0 80 is U+D800, and f4 90 80 80 is U+110000, one past the last code point.
    for (const char* k : {"", "A\x8a", "\xc0\xaf" /* overlong */, "\xed\xa0\x80" /* surrogate */,
                          "\xf4\x90\x80\x80" /* beyond U+10FFFF */, "\xe2\x82" /* cut short */, "\xff"})
        EXPECT_FALSE(eng::IsValidSettingsKey(k)) << k;
}

TEST(SettingsTest, ASaveCutShortKeepsEveryValueInItsOwnSection) {
    const std::string full = GameSave();
    const eng::SettingsText whole = eng::ReadSettingsText(full);
    ASSERT_TRUE(whole.whole);
    size_t before = 0;
    // Every proper prefix is tried, from the empty text to the one that lacks just the last
    // character, and none of them may count as whole.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        eng::SettingsText t = eng::ReadSettingsText(full.substr(0, cut));
        EXPECT_FALSE(t.whole) << cut;
        // Never a wrong value, never a value in the wrong section, and more of them as the cut grows.
        for (auto& [k, v] : t.ints)
            EXPECT_EQ(whole.ints.count(k) ? whole.ints.at(k) : -999, v) << k << " at " << cut;
        // A key that the full save does not have in this section is compared with -999, which the
        // save never contains, so an invented or misplaced key fails as well.
        for (auto& [k, v] : t.floats)
            EXPECT_EQ(whole.floats.count(k) ? whole.floats.at(k) : -999.0f, v) << k << " at " << cut;
        size_t now = t.ints.size() + t.floats.size();
        // A longer prefix may not lose a value that a shorter one already gave.
        EXPECT_GE(now, before) << cut;
        before = now;
    }
    EXPECT_EQ(before, whole.ints.size() + whole.floats.size());  // only the last brace was lost
    // Cut right after the balance: the balance and every car are kept.
    const size_t afterCoin = full.find("4321,") + 5;
    // The cut keeps the comma after 4321. Without it the number could be the beginning of a longer
    // one and would not count.
    eng::SettingsText t = eng::ReadSettingsText(full.substr(0, afterCoin));
    EXPECT_EQ(t.ints.at("Coin"), 4321);
    EXPECT_EQ(t.ints.at("Car_0"), 1);
    EXPECT_EQ(t.ints.at("Car_3"), 1);
    // All four floats survive because their section is written first; Sound is lost because it
    // sorts after Coin.
    EXPECT_EQ(t.floats.size(), 4u);
    EXPECT_FALSE(t.ints.count("Sound"));
}

TEST(SettingsTest, TheBackupFillsInOnlyWhatTheDamagedFileLost) {
    test::TempDir d;
    // The older backup: fewer coins, car 3 not yet bought, sound on.
    write(d.path / "settings.json.bak",
          eng::WriteSettingsText({{"Car_0", 1}, {"Car_3", 0}, {"Coin", 7}, {"Sound", 1}, {"Old", 2}},
                                 {{"fuel", 0.9f}}));
    const std::string full = GameSave();
    write(d.path / "settings.json", full.substr(0, full.find("4321,") + 5));
    auto& s = eng::Settings::Get();
    // The backup differs from the save in every key they share, so each expectation below shows
    // which of the two files a value came from.
    s.Open(d.str());
    EXPECT_EQ(s.GetInt("Coin"), 4321);
    EXPECT_EQ(s.GetInt("Car_3"), 1);
    EXPECT_FLOAT_EQ(s.GetFloat("fuel"), 0.25f);
    EXPECT_EQ(s.GetInt("Sound"), 1);  // lost from the damaged file: the backup's
    // The damaged file cannot tell whether Old was lost or never there, so the backup's value is
    // used.
    EXPECT_EQ(s.GetInt("Old"), 2);
    EXPECT_EQ(s.warnings(), 1);
}

TEST(SettingsTest, ValuesOfTheWrongKindOrOutOfRangeFallBackAlone) {
    // The bad value stands between two good ones, so the reader has to find its way past it,
    // including the commas inside the list and the braces of the object. The two integers are one
    // beyond each end of a 32-bit int, and 1e400 is too large even for a double.
    for (const char* bad :
         {"\"4321\"", "true", "null", "[1, 2]", "{\"a\": 1}", "2147483648", "-2147483649", "1e400"}) {
        test::TempDir d;
        write(d.path / "settings.json",
              std::string("{\"floats\": {\"fuel\": 0.5}, \"ints\": {\"Car_1\": 1, \"Coin\": ") + bad +
                  ", \"Sound\": 0}}");
        auto& s = eng::Settings::Get();
        s.Open(d.str());
        EXPECT_FALSE(s.HasKey("Coin")) << bad;
        EXPECT_EQ(s.GetInt("Car_1"), 1) << bad;
        // The default of -1 tells a stored 0 from a missing key.
        EXPECT_EQ(s.GetInt("Sound", -1), 0) << bad;
        EXPECT_FLOAT_EQ(s.GetFloat("fuel"), 0.5f) << bad;
        EXPECT_EQ(s.warnings(), 1) << bad;
    }
}

TEST(SettingsTest, AFloatBeyondItsRangeIsNeverWrittenBack) {
    test::TempDir d;
    write(d.path / "settings.json",
          "{\"floats\": {\"fuel\": 1e300, \"wash\": 0.5}, \"ints\": {\"Coin\": 5}}");
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38; converted blindly
    // it would become infinity.
    EXPECT_FALSE(s.HasKey("fuel"));
    EXPECT_EQ(s.warnings(), 1);
    // JSON has no way to write infinity or NaN. Once stored, they would leave a file that no
    // longer reads back whole.
    s.SetFloat("repair", std::numeric_limits<float>::infinity());  // refused
    s.SetFloat("snack", std::nanf(""));                            // refused
    s.SetInt("Coin", 6);
    EXPECT_TRUE(eng::ReadSettingsText(read(d.path / "settings.json")).whole);
    s.Open(d.str());
    EXPECT_EQ(s.warnings(), 0);
    EXPECT_FALSE(s.HasKey("repair"));
    EXPECT_FLOAT_EQ(s.GetFloat("wash"), 0.5f);
}

TEST(SettingsTest, ExtremeValuesReadBackExactly) {
    const std::map<std::string, int> ints{
        {"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()}, {"zero", 0}};
    const std::map<std::string, float> floats{{"big", std::numeric_limits<float>::max()},
                                              {"low", -std::numeric_limits<float>::max()},
                                              {"tiny", std::numeric_limits<float>::denorm_min()},
                                              {"third", 1.0f / 3.0f}};
    // The maps are compared exactly, so each float must be written with enough digits to give the
    // same bits again; 1/3 needs up to nine.
    eng::SettingsText t = eng::ReadSettingsText(eng::WriteSettingsText(ints, floats));
    EXPECT_TRUE(t.whole);
    EXPECT_EQ(t.ints, ints);
    EXPECT_EQ(t.floats, floats);
}

TEST(SettingsTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    std::map<std::string, FakeFiles::File> files;
    files["settings.json"].content = Unreadable();
    files["settings.json.bak"].content = Ok("{\"ints\": {\"Coin\": 7, \"Sound\": 1}}");
    auto& s = eng::Settings::Get();
    s.Open(std::make_unique<FakeFiles>(&files));
    EXPECT_EQ(s.GetInt("Coin"), 7);  // played from the backup
    EXPECT_EQ(s.warnings(), 1);
    // Unreadable is not the same as damaged: the content may be intact, so nothing is saved for as
    // long as this folder is open. SetInt and DeleteAll below must leave both files alone.
    EXPECT_FALSE(s.writable());
    s.SetInt("Coin", 9);
    s.DeleteAll();
    EXPECT_EQ(files["settings.json"].writes, 0);
    EXPECT_EQ(files["settings.json.bak"].writes, 0);

    // A readable file with a backup that cannot be read: the file is written, the backup left alone.
    files.clear();
    files["settings.json"].content = Ok("{\"ints\": {\"Coin\": 3}}");
    files["settings.json.bak"].content = Unreadable();
    s.Open(std::make_unique<FakeFiles>(&files));
    // The backup alone is enough for a warning, but it does not block saving.
    EXPECT_EQ(s.warnings(), 1);
    s.SetInt("Coin", 4);
    EXPECT_EQ(files["settings.json"].writes, 1);
    EXPECT_EQ(files["settings.json.bak"].writes, 0);
    // The store lives on after this test while files is a local, so the store is moved off it
    // before the test ends.
    s.OpenInMemory();
}

TEST(SettingsTest, EveryWriteKeepsThePreviousFileWholeAsTheBackup) {
    std::map<std::string, FakeFiles::File> files;
    auto& s = eng::Settings::Get();
    s.Open(std::make_unique<FakeFiles>(&files));
    s.SetInt("Coin", 1);
    EXPECT_EQ(files["settings.json.bak"].writes, 0);  // nothing to keep yet
    // This is a copy, taken before the next write replaces the text.
    const std::string first = files["settings.json"].content.text;
    s.SetInt("Coin", 2);
    EXPECT_EQ(files["settings.json.bak"].content.text, first);
    s.OpenInMemory();
}

// Opening a FIFO for reading waits until someone writes to it, and /dev/zero never ends, so a
// store that simply read the file would hang here rather than fail.
TEST(SettingsTest, WhatIsNotARegularFileOrTooLargeIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link to an endless device",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a file over 1 MB",
         [](const std::filesystem::path& p) {
             // Apart from its length of just over 2^20 bytes the text is valid, and its Coin of 9
             // would show if the file were read after all.
             write(p, "{\"ints\": {\"Coin\": 9" + std::string((1 << 20) + 10, ' ') + "}}");
         }},
    };
    for (auto& c : cases) {
        test::TempDir d;
        write(d.path / "settings.json.bak", "{\"ints\": {\"Coin\": 7, \"Sound\": 1}}");
        c.make(d.path / "settings.json");
        // symlink_status looks at the link itself; following it would report the device and miss a
        // link that was replaced by a file.
        const auto kind = std::filesystem::symlink_status(d.path / "settings.json").type();
        auto& s = eng::Settings::Get();
        s.Open(d.str());
        EXPECT_EQ(s.GetInt("Coin"), 7) << c.name;
        EXPECT_EQ(s.warnings(), 1) << c.name;
        s.SetInt("Coin", 8);
        EXPECT_EQ(std::filesystem::symlink_status(d.path / "settings.json").type(), kind) << c.name;
        EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 7"), std::string::npos) << c.name;
        s.OpenInMemory();
    }
}

TEST(SettingsTest, AFileWithoutReadPermissionIsPlayedFromItsBackup) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file; the next test fails the open and the read as root";
    test::TempDir d;
    write(d.path / "settings.json.bak", "{\"ints\": {\"Coin\": 7}}");
    write(d.path / "settings.json", "{\"ints\": {\"Coin\": 70}}");
    ::chmod((d.path / "settings.json").c_str(), 0);
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    EXPECT_EQ(s.GetInt("Coin"), 7);
    s.SetInt("Coin", 8);
    ::chmod((d.path / "settings.json").c_str(), 0644);
    // The permission is given back first, since this read needs it too. The 70 shows that the 8
    // was not saved over the file.
    EXPECT_NE(read(d.path / "settings.json").find("70"), std::string::npos);
    s.OpenInMemory();
}

// A regular-looking file whose open or read fails (as a file without read permission does, but
// also for root): the backup plays, the warning gives the system's reason, and nothing is written
// over the file.
TEST(SettingsTest, AFileThatCannotBeOpenedOrReadIsPlayedFromItsBackupAndKept) {
    // The first link resolves to itself, so the system gives up after too many levels. The second
    // opens normally, but reading at address 0 of the process's memory, where nothing is mapped,
    // gives an I/O error.
    struct Case {
        const char* name;
        const char* target;  // settings.json is a link to this
        const char* why;     // the system's reason, in the warning
    } cases[] = {
        {"a link to itself: the open fails", "settings.json", "symbolic links"},
        {"a link to memory that cannot be read: the read fails", "/proc/self/mem", "Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir d;
        write(d.path / "settings.json.bak", "{\"ints\": {\"Coin\": 7}}");
        std::filesystem::create_symlink(c.target, d.path / "settings.json");
        std::vector<std::string> warnings;
        eng::SetLogHook([&](const char* level, const std::string& msg) {
            // The level arrives as a C string; comparing it without std::string would compare
            // pointers.
            if (std::string(level) == "warning") warnings.push_back(msg);
        });
        auto& s = eng::Settings::Get();
        s.Open(d.str());
        EXPECT_EQ(s.GetInt("Coin"), 7);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("cannot be read"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
        s.SetInt("Coin", 8);
        // The hook refers to this round's list of warnings, so it is removed before that list goes
        // away.
        eng::SetLogHook({});
        // The link must still be there with its old target; a save by rename would have put a
        // regular file in its place.
        EXPECT_EQ(std::filesystem::read_symlink(d.path / "settings.json"), c.target);
        EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 7"), std::string::npos);
        s.OpenInMemory();
    }
}

// The backup is replaced by a rename, never rewritten in place: a file rewritten in place is
// empty or half written for a moment, and a kill then leaves it so. Whoever still holds the old
// backup open sees it whole.
TEST(SettingsTest, TheBackupIsReplacedWholeNeverRewrittenInPlace) {
    test::TempDir d;
    auto& s = eng::Settings::Get();
    s.Open(d.str());
    s.SetInt("Coin", 1);
    s.SetInt("Coin", 2);
    const std::string old = read(d.path / "settings.json.bak");
    ASSERT_NE(old.find("\"Coin\": 1"), std::string::npos);
    // An open descriptor stays with the file it was opened on, even after a rename puts another
    // under that name. A rewrite in place would show through it.
    int fd = ::open((d.path / "settings.json.bak").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    s.SetInt("Coin", 3);
    // The 16 spare bytes let a longer text show up as a difference instead of being cut to the old
    // length.
    std::string seen(old.size() + 16, '\0');
    ssize_t n = ::pread(fd, seen.data(), seen.size(), 0);
    ::close(fd);
    // pread returns -1 on failure; clamped to 0 it gives an empty text, which fails the
    // comparison, while a cast of -1 would ask for a huge string.
    seen.resize(size_t(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(seen, old);
    EXPECT_NE(read(d.path / "settings.json.bak").find("\"Coin\": 2"), std::string::npos);
    s.OpenInMemory();
}

// A process killed at any moment of its writes leaves both files whole. The save is made large so
// that a kill often falls inside a write.
TEST(SettingsTest, AKillDuringAWriteLeavesBothFilesWhole) {
    std::map<std::string, int> many;
    // The text must stay below the 1 MB limit tested above, because the store does not write over
    // a file that is too large and the child would then save nothing.
    for (int i = 0; i < 20000; ++i) many["Key_" + std::to_string(i) + std::string(12, 'x')] = i;
    const std::string big = eng::WriteSettingsText(many, {});
    // The fixed seed gives the same twelve delays, each from 20 to 79 ms, on every run; where the
    // kill falls still depends on the machine.
    std::mt19937 rng(15);
    for (int round = 0; round < 12; ++round) {
        test::TempDir d;
        write(d.path / "settings.json", big);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto& s = eng::Settings::Get();
            s.Open(d.str());
            // The child leaves this loop only by being killed, so it never gets to the parent's
            // checks or to the cleanup of the folder they share.
            for (int v = 0;; ++v) s.SetInt("Coin", v);
        }
        // Let it write a few rounds, then kill it wherever it is.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 60));
        ::kill(pid, SIGKILL);
        // Waiting for the child makes sure that it is gone, and its writes with it, before the
        // files are read.
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const char* name : {"settings.json", "settings.json.bak"}) {
            // A kill during the first write can come before there is a backup.
            if (!std::filesystem::exists(d.path / name)) continue;
            const std::string text = read(d.path / name);
            // Which Coin was saved last depends on timing, so only completeness is checked.
            EXPECT_TRUE(eng::ReadSettingsText(text).whole)
                << name << " in round " << round << " (" << text.size() << " bytes)";
        }
    }
}

}  // namespace
