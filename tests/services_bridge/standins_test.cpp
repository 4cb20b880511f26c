// The desktop stand-ins of the services library, played through their overlay as a player
// would: the rewarded advertisement's countdown and close button, the rate stars, the quit
// buttons and the grown-up gate, and the game's touches held off while any of them shows.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>

#include "app/driver.h"
#include "frame/touch.h"
#include "platform/app_services.h"
#include "platform/settings.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/grown_up_gate.h"
#include "services_bridge/tarvix.h"
#include "support/harness.h"

namespace {

using eng::SceneObject;

SceneObject* Child(SceneObject* o, const std::string& name, int nth = 0) {
    if (!o) return nullptr;
    for (SceneObject* c : o->children())
        if (c->name == name && nth-- == 0) return c;
    return nullptr;
}

class Standins : public ::testing::Test {
protected:
    void SetUp() override {
        tarvix::ResetForTests();
        standins::ResetForTests();
        eng::java::Bridge::Get().UnregisterAll();
        standins::Register();
        eng::SetApp(&app);
        eng::Settings::Get().OpenInMemory();
        // The logo scene's start: the library is started and has answered.
        ASSERT_TRUE(TarvixAds::Init());
        TarvixAds::launching([] { TarvixExtra::Init(); });
        mini.Step();
        ASSERT_NE(TarvixExtra::mi_tarvixExtra, nullptr);
    }
    void TearDown() override {
        standins::ResetForTests();
        tarvix::ResetForTests();
        eng::SetApp(nullptr);
    }

public:
    SceneObject* GroupForTests(const std::string& name) { return Group(name); }
    void TapForTests(SceneObject* o) { Tap(o); }

protected:
    SceneObject* Group(const std::string& name) {
        return Child(Child(Child(mini.scene->root(), "_TarvixDialogs"), "Dialogs"), name);
    }
    void Tap(SceneObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->activeInHierarchy()) << o->name << " is not showing";
        eng::Vec3 p = o->position();
        mini.scene->touches = {{0, eng::TouchPhase::Began, mini.scene->camera.WorldToScreen(p)}};
        mini.Step();
        mini.scene->touches.clear();
        mini.Step();
    }
    void Reward() {
        TarvixSupport::RewardShowIgnore([this](bool f, std::string, std::string) { paid.push_back(f); }, "",
                                        "");
    }

    eng::AppServices app;
    test::MiniScene mini;
    std::vector<bool> paid;
};

TEST_F(Standins, RewardAnsweredByTheDriverPaysOnlyWhenFinished) {
    Reward();
    EXPECT_EQ(standins::CurrentDialog(), "reward");
    EXPECT_FALSE(standins::Answer("reward", "maybe"));
    EXPECT_FALSE(standins::Answer("rate", "5"));  // not what shows
    EXPECT_TRUE(standins::Answer("reward", "finished"));
    EXPECT_EQ(standins::CurrentDialog(), "");
    EXPECT_TRUE(paid.empty()) << "the answer waits for the frame loop";
    mini.Step();
    EXPECT_EQ(paid, std::vector<bool>{true});

    eng::Settings::Get().SetInt(standins::kRewardPeriodKey, 0);  // no limit: the next one shows
    Reward();
    EXPECT_TRUE(standins::Answer("reward", "closed"));
    mini.Step();
    EXPECT_EQ(paid, (std::vector<bool>{true, false}));
    EXPECT_FALSE(standins::Answer("reward", "closed"));  // nothing shows any more
}

// Like a real advertising service, the stand-in has one advertisement per ten minutes of play:
// asked for again before that, it answers at once that none was watched.
TEST_F(Standins, TwoRewardsInARowPayOnceAndTheNextAfterTheWait) {
    test::TempDir dir;
    eng::Settings::Get().Open(dir.str());
    EXPECT_EQ(standins::RewardWait(), 0.0f);
    EXPECT_EQ(TarvixSupport::RewardPeriod(), float(standins::kRewardPeriodSeconds));
    Reward();
    ASSERT_TRUE(standins::Answer("reward", "finished"));
    mini.Step();
    Reward();
    EXPECT_EQ(standins::CurrentDialog(), "") << "no second advertisement right away";
    mini.Step();
    EXPECT_EQ(paid, (std::vector<bool>{true, false}));
    EXPECT_NEAR(TarvixSupport::RewardWait(), 600.0f, 0.1f);

    // Play goes on for a while; the wait is stored to the next ten seconds up.
    mini.Seconds(95);
    EXPECT_NEAR(standins::RewardWait(), 505.0f, 0.1f);
    EXPECT_FLOAT_EQ(eng::Settings::Get().GetFloat(standins::kRewardWaitKey), 510.0f);
    mini.Seconds(500);
    Reward();
    mini.Step();
    EXPECT_EQ(paid, (std::vector<bool>{true, false, false})) << "still waiting";
    mini.Seconds(5.5f);
    EXPECT_EQ(standins::RewardWait(), 0.0f);
    Reward();
    EXPECT_EQ(standins::CurrentDialog(), "reward");
    ASSERT_TRUE(standins::Answer("reward", "finished"));
    mini.Step();
    EXPECT_EQ(paid, (std::vector<bool>{true, false, false, true}));

    eng::Settings::Get().OpenInMemory();
}

TEST_F(Standins, TheRewardWaitSurvivesARestartAndThePeriodIsASetting) {
    auto restart = [] {
        standins::ResetForTests();
        standins::Register();
    };
    eng::Settings::Get().SetFloat(standins::kRewardWaitKey, 120);
    restart();
    EXPECT_EQ(standins::RewardWait(), 120.0f);
    eng::Settings::Get().SetInt(standins::kRewardPeriodKey, 30);
    EXPECT_EQ(standins::RewardWait(), 30.0f) << "never longer than the period";
    eng::Settings::Get().SetFloat(standins::kRewardWaitKey, -5);  // a hand-edited save
    restart();
    EXPECT_EQ(standins::RewardWait(), 0.0f);
}

TEST_F(Standins, RewardAskedForWhileAnotherDialogShowsPaysNothingAndLeavesIt) {
    TarvixExtra::AppTryQuit();
    Reward();
    mini.Step();
    EXPECT_EQ(paid, std::vector<bool>{false});
    EXPECT_EQ(standins::CurrentDialog(), "quit");
}

TEST_F(Standins, RewardCountsDownFiveSecondsThenPaysAndCloses) {
    Reward();
    mini.Seconds(4.8f);
    EXPECT_EQ(standins::CurrentDialog(), "reward");
    EXPECT_TRUE(paid.empty());
    mini.Seconds(0.3f);
    EXPECT_EQ(paid, std::vector<bool>{true});
    EXPECT_EQ(standins::CurrentDialog(), "reward");  // the finished card stays a moment
    mini.Seconds(1.0f);
    EXPECT_EQ(standins::CurrentDialog(), "");
    EXPECT_FALSE(Group("Reward")->activeSelf());
    EXPECT_EQ(paid, std::vector<bool>{true});
}

TEST_F(Standins, ClosingTheAdvertisementEarlyPaysNothing) {
    Reward();
    mini.Seconds(2);
    Tap(Child(Group("Reward"), "Close"));
    EXPECT_EQ(standins::CurrentDialog(), "");
    EXPECT_EQ(paid, std::vector<bool>{false});
    mini.Seconds(5);
    EXPECT_EQ(paid, std::vector<bool>{false});
}

TEST_F(Standins, RatingWithStarsIsKeptBetweenRuns) {
    test::TempDir dir;
    eng::Settings::Get().Open(dir.str());
    EXPECT_EQ(TarvixExtra::GetRateValue(), 0);

    // "Later" is not a rating and opens nothing; it is remembered for three days, also across
    // a restart, so the game does not ask again meanwhile.
    int heard = 0;
    TarvixExtra::ShowRate([&](int v) { heard = v; });
    Tap(Child(Group("Rate"), "Later"));
    EXPECT_EQ(heard, standins::kRateLater);
    EXPECT_EQ(TarvixExtra::GetRateValue(), standins::kRateLater);
    EXPECT_FALSE(app.gateShowing());
    eng::Settings::Get().Open(dir.str());
    EXPECT_EQ(TarvixExtra::GetRateValue(), standins::kRateLater);
    auto& st = eng::Settings::Get();
    const int answered = st.GetInt(standins::kRateLaterKey);
    st.SetInt(standins::kRateLaterKey, answered - 3 * 24 * 60 + 2);  // three days less two minutes ago
    EXPECT_EQ(TarvixExtra::GetRateValue(), standins::kRateLater);
    st.SetInt(standins::kRateLaterKey, answered - 3 * 24 * 60 - 1);  // over three days ago
    EXPECT_EQ(TarvixExtra::GetRateValue(), 0);
    st.SetInt(standins::kRateLaterKey, answered + 30 * 24 * 60);  // the clock was far off then
    EXPECT_EQ(TarvixExtra::GetRateValue(), 0);

    TarvixExtra::ShowRate([&](int v) { heard = v; });
    Tap(Child(Group("Rate"), "Star", 3));  // the fourth star
    mini.Seconds(0.6f);
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(app.gateURL, "market://details?id=town.carcare.game");  // a good rating asks for the store

    eng::Settings::Get().Open(dir.str());  // a new run reads the file again
    EXPECT_EQ(TarvixExtra::GetRateValue(), 4);
    eng::Settings::Get().OpenInMemory();
}

TEST_F(Standins, QuitButtonsAndTheBackKey) {
    TarvixExtra::AppTryQuit();
    EXPECT_EQ(standins::CurrentDialog(), "quit");
    Tap(Child(Group("Quit"), "Stay"));
    EXPECT_FALSE(app.quitRequested);

    TarvixExtra::AppTryQuit();
    OnBackKey();  // back on the confirmation keeps playing
    mini.Step();
    EXPECT_EQ(standins::CurrentDialog(), "");
    EXPECT_FALSE(app.quitRequested);

    OnBackKey();  // back with nothing up asks
    EXPECT_EQ(standins::CurrentDialog(), "quit");
    Tap(Child(Group("Quit"), "Leave"));
    EXPECT_TRUE(app.quitRequested);
    EXPECT_EQ(app.quitCode, 0);
}

// Presses the gate's keys as a grown-up would: each by its place on the card.
struct GatePad {
    Standins* t;
    SceneObject* key(const std::string& what) {
        SceneObject* gate = t->GroupForTests("Gate");
        for (SceneObject* c : gate ? gate->children() : std::vector<SceneObject*>{})
            for (eng::Component* k : c->components())
                if (std::string(k->className()) == "GateKey" && k->driverDetail() == what) return c;
        return nullptr;
    }
    void type(const std::string& keys) {
        for (char ch : keys) t->TapForTests(key(std::string(1, ch)));
    }
    std::string answer() {
        int a = 0, b = 0;
        EXPECT_TRUE(standins::GateTask(a, b));
        return std::to_string(a + b);
    }
};

TEST_F(Standins, TheGateOpensTheAddressOnlyForTheRightSum) {
    std::vector<std::string> handed;
    app.openHandler = [&](const std::string& url) {
        handed.push_back(url);
        return true;
    };
    GatePad pad{this};
    const std::string site = TarvixExtra::mi_tarvixExtra->m_urlYourSite + "/game/town.carcare.game";
    struct Case {
        const char* name;
        std::function<void()> play;
        bool opens;
    } cases[] = {
        {"the right sum and OK",
         [&] {
             pad.type(pad.answer());
             TapForTests(pad.key("ok"));
         },
         true},
        {"a slip put right with erase",
         [&] {
             pad.type("9");
             TapForTests(pad.key("erase"));
             pad.type(pad.answer());
             TapForTests(pad.key("ok"));
         },
         true},
        {"the right digits without OK", [&] { pad.type(pad.answer()); }, false},
        {"the sum with a digit too many",
         [&] {
             pad.type(pad.answer() + "1");
             TapForTests(pad.key("ok"));
         },
         false},
        {"the close button", [&] { TapForTests(pad.key("close")); }, false},
        {"the back key",
         [&] {
             OnBackKey();
             mini.Step();
         },
         false},
        {"three wrong answers",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 EXPECT_TRUE(app.gateShowing()) << "closed after " << i << " wrong answers";
                 pad.type("999");
                 TapForTests(pad.key("ok"));
             }
         },
         false},
    };
    for (auto& c : cases) {
        handed.clear();
        app.openedURLs.clear();
        TarvixExtra::ShowSite();
        mini.Step();
        ASSERT_EQ(standins::CurrentDialog(), "gate") << c.name;
        EXPECT_TRUE(handed.empty()) << c.name << ": nothing leaves the game before the gate is passed";
        c.play();
        if (c.opens) {
            EXPECT_FALSE(app.gateShowing()) << c.name;
            EXPECT_EQ(handed, std::vector<std::string>{site}) << c.name;
        } else {
            EXPECT_TRUE(handed.empty()) << c.name;
            if (app.gateShowing()) standins::Answer("gate", "fail");
        }
    }
}

TEST_F(Standins, EachOpeningOfTheGateAsksANewSum) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 20; ++i) {
        TarvixExtra::ShowSite();
        mini.Step();
        int a = 0, b = 0;
        ASSERT_TRUE(standins::GateTask(a, b));
        seen.insert({a, b});
        // The task is shown in digits on the card.
        SceneObject* task = Child(GroupForTests("Gate"), "Task");
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(task->Get<eng::TextLabel>()->text, std::to_string(a) + "+" + std::to_string(b));
        standins::Answer("gate", "fail");
        mini.Step();
    }
    EXPECT_GE(seen.size(), 18u);
}

TEST(GrownUpGate, SumsAreOfTwoDigitNumbersWithThreeDigitAnswers) {
    services::GrownUpGate g;
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        g.Open(seed);
        EXPECT_GE(g.a(), 12);
        EXPECT_LE(g.a(), 89);
        EXPECT_GE(g.b(), 12);
        EXPECT_LE(g.b(), 89);
        EXPECT_NE(g.a() % 10, 0);
        EXPECT_NE(g.b() % 10, 0);
        EXPECT_NE(g.a(), g.b());
        EXPECT_EQ(std::to_string(g.answer()).size(), 3u) << g.a() << "+" << g.b();
    }
}

TEST(GrownUpGate, TheEntryHoldsFourDigitsAndThreeWrongAnswersFail) {
    using K = services::GrownUpGate::Key;
    using R = services::GrownUpGate::Result;
    services::GrownUpGate g;
    g.Open(7);
    for (int d : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(g.Press(K::Digit, d), R::Open);
    EXPECT_EQ(g.entry(), "1234");
    EXPECT_EQ(g.Press(K::Erase), R::Open);
    EXPECT_EQ(g.entry(), "123");
    EXPECT_EQ(g.Press(K::Ok), g.answer() == 123 ? R::Passed : R::Wrong);
    EXPECT_EQ(g.entry(), "");
    EXPECT_EQ(g.Press(K::Ok), R::Open) << "OK on an empty entry costs nothing";
    EXPECT_EQ(g.triesLeft(), 2);
    g.Press(K::Digit, 0);
    EXPECT_EQ(g.Press(K::Ok), R::Wrong);
    g.Press(K::Digit, 0);
    EXPECT_EQ(g.Press(K::Ok), R::Failed);
    for (char c : std::to_string(g.answer())) g.Press(K::Digit, c - '0');
    EXPECT_EQ(g.Press(K::Ok), R::Failed) << "a failed gate stays failed";
}

// In the real game: the game's touch gate is held off while a dialog shows and comes back as
// the game last asked for it.
TEST(StandinsInGame, DialogHoldsTheGamesTouchesOff) {
    tarvix::ResetForTests();
    standins::ResetForTests();
    test::Game g;
    ASSERT_TRUE(g.ok());
    g.Seconds(1);
    C_TouchController* tc = C_TouchController::mc_this;
    ASSERT_NE(tc, nullptr);
    tc->f_DoneTouch(true);

    TarvixExtra::AppTryQuit();
    EXPECT_FALSE(tc->m_clik);
    tc->f_DoneTouch(true);  // the game asks for touch meanwhile
    g.Step();
    EXPECT_FALSE(tc->m_clik);
    ASSERT_TRUE(standins::Answer("quit", "no"));
    g.Step();
    EXPECT_TRUE(tc->m_clik);

    tc->f_DoneTouch(false);
    TarvixExtra::AppTryQuit();
    ASSERT_TRUE(standins::Answer("quit", "no"));
    g.Step();
    EXPECT_FALSE(tc->m_clik);

    // On when the card came, switched off by the game meanwhile: it stays off after.
    tc->f_DoneTouch(true);
    TarvixExtra::AppTryQuit();
    g.Step();
    tc->f_DoneTouch(false);
    g.Step();
    ASSERT_TRUE(standins::Answer("quit", "no"));
    g.Step();
    EXPECT_FALSE(tc->m_clik) << "a request for touch off during the dialog was lost";

    // Opened straight through the flag meanwhile: held off, on after.
    tc->f_DoneTouch(false);
    TarvixExtra::AppTryQuit();
    g.Step();
    tc->m_clik = true;
    g.Step();
    EXPECT_FALSE(tc->m_clik);
    ASSERT_TRUE(standins::Answer("quit", "no"));
    g.Step();
    EXPECT_TRUE(tc->m_clik);
    standins::ResetForTests();
    tarvix::ResetForTests();
}

// The cards are drawn as a left and a right half: on a screen where half a card is not a whole
// number of pixels wide, no dark line may show where the halves meet.
TEST(StandinsOnScreen, AdvertisementCardShowsNoSeamBetweenItsHalves) {
    tarvix::ResetForTests();
    standins::ResetForTests();
    test::TempDir d;
    Runtime rt;
    RunOptions o;
    o.headless = true;
    o.width = 1366;  // 384 pixels to a world unit: the card's halves are 441.6 pixels wide
    o.height = 768;
    o.saveDir = d.str();
    ASSERT_TRUE(rt.Boot(o));
    std::istringstream start("until level Start 5\n");
    std::ostringstream out;
    RunDrive(rt, start, out);
    TarvixSupport::RewardShowIgnore([](bool, std::string, std::string) {}, "", "");
    const std::string png = (d.path / "reward.png").string();
    std::istringstream shot("frames 30\nscreenshot " + png + "\n");
    RunDrive(rt, shot, out);
    ASSERT_EQ(standins::CurrentDialog(), "reward") << out.str();

    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(img, nullptr);
    auto brightness = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(img->pixels) + y * img->pitch + x * 4;
        return int(p[0]) + p[1] + p[2];
    };
    // A column darker than both its neighbours, row after row, is a seam.
    int worst = 0;
    for (int x = img->w / 2 - 3; x <= img->w / 2 + 3; ++x) {
        int rows = 0;
        for (int y = img->h / 3; y < 2 * img->h / 3; ++y)
            rows +=
                brightness(x, y) + 60 < brightness(x - 1, y) && brightness(x, y) + 60 < brightness(x + 1, y);
        worst = std::max(worst, rows);
    }
    SDL_FreeSurface(img);
    EXPECT_LT(worst, 5) << "a dark line between the card's halves";
    standins::Answer("reward", "closed");
    rt.backend.Shutdown();
    standins::ResetForTests();
    tarvix::ResetForTests();
}

}  // namespace
