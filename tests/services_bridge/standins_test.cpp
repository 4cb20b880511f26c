// The desktop stand-ins of the services library, played through their overlay as a player
// would: the rewarded advertisement's countdown and close button, the rate stars, the quit
// buttons and the grown-up gate, and the game's touches held off while any of them shows.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/driver.h"
#include "frame/touch.h"
#include "platform/app_services.h"
#include "platform/settings.h"
#include "services_bridge/desktop_standins.h"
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

    Reward();
    EXPECT_TRUE(standins::Answer("reward", "closed"));
    mini.Step();
    EXPECT_EQ(paid, (std::vector<bool>{true, false}));
    EXPECT_FALSE(standins::Answer("reward", "closed"));  // nothing shows any more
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

    // "Later" is not a rating: nothing is kept, nothing is opened.
    int heard = 0;
    TarvixExtra::ShowRate([&](int v) { heard = v; });
    Tap(Child(Group("Rate"), "Later"));
    EXPECT_EQ(heard, standins::kRateLater);
    EXPECT_EQ(TarvixExtra::GetRateValue(), 0);
    EXPECT_FALSE(app.gateShowing());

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

TEST_F(Standins, GateOpensTheAddressOnlyForTheNumbersInOrder) {
    auto solve = [&](bool wrongFirst) {
        SceneObject* gate = Group("Gate");
        std::vector<std::string> want;
        for (int i = 0; i < 3; ++i)
            want.push_back(Child(Child(gate, "Guide", i), "Digit")->Get<eng::TextLabel>()->text);
        auto tile = [&](const std::string& digit, bool same) -> SceneObject* {
            for (int i = 0; i < 4; ++i) {
                SceneObject* t = Child(gate, "Tile", i);
                if ((Child(t, "Digit")->Get<eng::TextLabel>()->text == digit) == same) return t;
            }
            return nullptr;
        };
        if (wrongFirst) {
            Tap(tile(want[0], false));
            return;
        }
        for (auto& d : want) Tap(tile(d, true));
    };

    TarvixExtra::ShowSite();
    mini.Step();
    EXPECT_EQ(standins::CurrentDialog(), "gate");
    solve(true);
    EXPECT_FALSE(app.gateShowing());
    EXPECT_TRUE(app.openedURLs.empty());

    TarvixExtra::ShowSite();
    mini.Step();
    Tap(Child(Group("Gate"), "Close"));
    EXPECT_TRUE(app.openedURLs.empty());

    TarvixExtra::ShowSite();
    mini.Step();
    solve(false);
    EXPECT_FALSE(app.gateShowing());
    ASSERT_EQ(app.openedURLs.size(), 1u);
    EXPECT_EQ(app.openedURLs[0], TarvixExtra::mi_tarvixExtra->m_urlYourSite + "/game/town.carcare.game");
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
