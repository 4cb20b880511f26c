// Saved progress: first-run values, starting over, and what survives into the next run.
#include "frame/prefs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings.h"
#include "support/harness.h"

namespace {

// One run of the game as far as saved progress goes: a scene with C_Prefs on the store.
struct GameRun {
    test::MiniScene s;
    C_Prefs* prefs;
    // The table and the clear flag must be set before f_Init, which reads both. The settings store
    // is shared by the whole process, so a test opens it before building a GameRun.
    GameRun(std::vector<S_CarInfo> cars, bool clear = false) {
        prefs = s.scene->Create("Prefs")->Add<C_Prefs>();
        prefs->s_carInfo = std::move(cars);
        prefs->m_clear = clear;
        prefs->f_Init();
    }
};

// Cars 0 and 2 start open, 1 and 3 closed, so a test can tell a stored flag from an authored one
// in either direction.
std::vector<S_CarInfo> Table() { return {{true, 0, 0}, {false, 40, 1}, {true, 80, 2}, {false, 120, 3}}; }

TEST(Prefs, FirstRunWritesTheStartingValues) {
    test::TempDir dir;
    eng::Settings::Get().Open(dir.str());
    GameRun run(Table());
    auto& st = eng::Settings::Get();
    EXPECT_EQ(C_Prefs::f_GetCoin(), 10);
    EXPECT_TRUE(run.prefs->f_GetSound());
    // The default of -1 is a value the game does not store here, so a missing key cannot pass for
    // a written one.
    EXPECT_EQ(st.GetInt("Sound", -1), 1);
    for (const char* need : {"fuel", "repair", "snack", "wash"}) {
        EXPECT_TRUE(st.HasKey(need)) << need;
        EXPECT_EQ(st.GetFloat(need, -1), 0.0f) << need;
    }
    std::vector<bool> open;
    for (int n = 0; n < 4; ++n) open.push_back(run.prefs->f_GetCarBay(n));
    EXPECT_EQ(open, (std::vector<bool>{true, false, true, false}));
    // A closed car is written as 0, not left out.
    EXPECT_EQ(st.GetInt("Car_3", -1), 0);
}

TEST(Prefs, LaterRunsKeepTheStoreAndIgnoreTheAuthoredFlags) {
    test::TempDir dir;
    eng::Settings::Get().Open(dir.str());
    {
        // Each value is moved off its first-run value: car 3 from closed to open, coins from 10 to
        // 7, snack from 0 to 0.75, sound from on to off. Whatever the second run reads back must
        // therefore come from the file.
        GameRun first(Table());
        first.prefs->f_SetBayCar(3, true);  // bought
        C_Prefs::f_SetCoin(7);
        C_Prefs::f_SetTimeProgress(E_Problem::snack, 0.75f);
        first.prefs->f_SetSound(false);
    }
    eng::Settings::Get().Open(dir.str());  // the next start reads the file again
    GameRun second(Table());
    EXPECT_TRUE(second.prefs->s_carInfo[3].m_openCar);
    EXPECT_TRUE(second.prefs->f_GetCarInfo(3).m_openCar);
    EXPECT_EQ(C_Prefs::f_GetCoin(), 7);
    EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::snack), 0.75f);
    EXPECT_FALSE(second.prefs->f_GetSound());
}

TEST(Prefs, OnlyTheBalanceDecidesAFirstRun) {
    eng::Settings::Get().OpenInMemory();
    auto& st = eng::Settings::Get();
    st.DeleteAll();
    st.SetInt("Coin", 55);  // no car keys stored: not a first run, yet the lost keys fall back
    GameRun run(Table());
    EXPECT_EQ(C_Prefs::f_GetCoin(), 55);
    // A car whose key was lost takes its first-run value, so the free car is never locked out.
    EXPECT_TRUE(run.prefs->s_carInfo[0].m_openCar);
    EXPECT_FALSE(run.prefs->s_carInfo[1].m_openCar);
    // With a balance present the starting values are not written, so Sound stays missing, and a
    // missing Sound reads as off although a true first run turns it on.
    EXPECT_FALSE(st.HasKey("Sound"));
    EXPECT_FALSE(run.prefs->f_GetSound());
}

TEST(Prefs, ClearStartsEveryRunAsTheFirst) {
    test::TempDir dir;
    eng::Settings::Get().Open(dir.str());
    for (int runNo = 0; runNo < 2; ++runNo) {
        // f_Init has no reason to touch this key by name, so its absence later shows that the
        // whole store was wiped.
        eng::Settings::Get().SetInt("Stray", 3);
        GameRun run(Table(), /*clear=*/true);
        EXPECT_EQ(C_Prefs::f_GetCoin(), 10);
        EXPECT_FALSE(run.prefs->s_carInfo[3].m_openCar);
        EXPECT_FALSE(eng::Settings::Get().HasKey("Stray"));
        run.prefs->f_SetBayCar(3, true);
        // The second pass begins with 999 coins and car 3 bought, so it proves that clearing also
        // works on a store that already has a balance.
        C_Prefs::f_SetCoin(999);
        eng::Settings::Get().Open(dir.str());
    }
}

TEST(Prefs, CarKeysAreDecimalWithoutLeadingZeros) {
    eng::Settings::Get().OpenInMemory();
    eng::Settings::Get().DeleteAll();
    // Thirteen cars make 12 the last index, the shortest table that reaches a two-digit key with
    // both digits different from zero and from each other.
    std::vector<S_CarInfo> cars(13);
    GameRun run(cars);
    run.prefs->f_SetBayCar(12, true);
    EXPECT_EQ(eng::Settings::Get().GetInt("Car_12", -1), 1);
    EXPECT_FALSE(eng::Settings::Get().HasKey("Car_012"));
    EXPECT_TRUE(run.prefs->s_carInfo[12].m_openCar);
    EXPECT_TRUE(run.prefs->f_GetCarBay(12));
    // Car 1 shares its first digit with car 12 and must not be opened along with it.
    EXPECT_FALSE(run.prefs->f_GetCarBay(1));
}

TEST(Prefs, AnUnknownCarIsAnEmptyRecordNotACrash) {
    eng::Settings::Get().OpenInMemory();
    GameRun run(Table());
    // The table has four entries, so 99 is far past its end.
    S_CarInfo none = run.prefs->f_GetCarInfo(99);
    EXPECT_FALSE(none.m_openCar);
    EXPECT_EQ(none.m_coin, 0);
}

TEST(Prefs, ADamagedBalanceAloneFallsBackAndTheRestOfTheSaveStays) {
    // Each value is well-formed JSON but no usable int: a string, a boolean, null, an array, one
    // more than the largest 32-bit int (2147483647), and a number too large for a double.
    for (const char* bad : {"\"4321\"", "true", "null", "[1]", "2147483648", "1e400"}) {
        test::TempDir dir;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Open reads it.
        std::ofstream(dir.path / "settings.json")
            << "{\"floats\": {\"fuel\": 0.5, \"repair\": 0.25}, \"ints\": {\"Car_0\": 1, \"Car_1\": 1, "
               "\"Car_2\": 0, \"Coin\": "
            << bad << ", \"Sound\": 0}}";
        eng::Settings::Get().Open(dir.str());  // no backup
        GameRun run(Table());
        // The unusable balance counts as missing and brings back the first-run 10, but keys that
        // are present win over the first-run values: Sound stays 0 and cars 1 and 2 keep their
        // stored flags against the table.
        EXPECT_EQ(C_Prefs::f_GetCoin(), 10) << bad;
        EXPECT_TRUE(run.prefs->s_carInfo[1].m_openCar) << bad;   // bought, though closed at first
        EXPECT_FALSE(run.prefs->s_carInfo[2].m_openCar) << bad;  // closed, though open at first
        EXPECT_FALSE(run.prefs->f_GetSound()) << bad;
        EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::fuel), 0.5f) << bad;
        EXPECT_FLOAT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::repair), 0.25f) << bad;
        EXPECT_EQ(eng::Settings::Get().GetFloat("snack", -1), 0.0f) << bad;  // lost: its first-run value
    }
}

}  // namespace
