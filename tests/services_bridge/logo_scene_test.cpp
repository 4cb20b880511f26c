// The logo scene: starts the services library once, shows the logo for about three seconds in the
// canvas that fits the screen, then asks for the game scene, whose start-up only tells the
// library to show no banner.
#include <gtest/gtest.h>

#include "app/game_scene.h"
#include "platform/app_services.h"
#include "platform/java_bridge.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/preloader.h"
#include "services_bridge/tarvix.h"
#include "support/harness.h"

namespace {

// Calls made to the services library's classes.
int Count(const std::string& method) {
    int n = 0;
    for (auto& c : eng::java::Bridge::Get().calls())
        n += c.method == method && c.className.rfind("com.tarvix", 0) == 0;
    return n;
}

class LogoScene : public ::testing::Test {
protected:
    void SetUp() override {
        tarvix::ResetForTests();
        standins::ResetForTests();
        eng::java::Bridge::Get().UnregisterAll();
        standins::Register();
        eng::java::Bridge::Get().ClearCalls();
        eng::App() = eng::AppServices{};
        eng::Settings::Get().OpenInMemory();
    }
    void TearDown() override {
        standins::ResetForTests();
        tarvix::ResetForTests();
    }
    // Runs the logo scene until it asks for the game scene; answers the frames it took.
    int RunLogo(test::MiniScene& m, float& peakAlpha, bool& portraitShown) {
        BuildLogoScene(*m.scene);
        TarvixPreloader* p = TarvixPreloader::mc_this;
        int frames = 0;
        peakAlpha = 0;
        while (eng::App().sceneRequested != 1 && frames < 600) {
            m.Step();
            ++frames;
            if (!p) p = TarvixPreloader::mc_this;
            if (p) {
                portraitShown = p->mg_portrait->activeSelf();
                const auto& c = portraitShown ? p->m_portrait : p->m_landscape;
                peakAlpha = std::max(peakAlpha, c.logo->tint.a);
            }
        }
        return frames;
    }
};

TEST_F(LogoScene, StartsTheLibraryShowsTheLogoAndLoadsTheGame) {
    test::MiniScene m;
    float peak = 0;
    bool portrait = true;
    int frames = RunLogo(m, peak, portrait);
    EXPECT_EQ(eng::App().sceneRequested, 1);
    // In 0.8 per second, out 0.89 per second, the background out 1.2 per second: about 3.2 s.
    EXPECT_NEAR(frames * test::kDt, 1 / 0.8f + 1 / 0.89f + 1 / 1.2f, 0.1f);
    EXPECT_FLOAT_EQ(peak, 1.0f);
    EXPECT_FALSE(portrait);
    EXPECT_TRUE(TarvixPreloader::mc_this->m_done);

    // The library started, answered, and its continuation made the extras and set the culture.
    EXPECT_EQ(Count("Starting"), 1);
    EXPECT_NE(TarvixExtra::mi_tarvixExtra, nullptr);
    EXPECT_EQ(tarvix::CurrentCulture(), "en-GB");

    // The game scene's start-up: Init answers false now, so only the banner call follows.
    m.scene.reset();
    EXPECT_EQ(TarvixPreloader::mc_this, nullptr);
    test::Game g;
    ASSERT_TRUE(g.ok());
    g.Step();
    EXPECT_EQ(Count("<init>"), 2);  // the advertising object and the extras, once each
    EXPECT_EQ(Count("Starting"), 1);
    EXPECT_EQ(Count("BannerSetBackground"), 1);
}

TEST_F(LogoScene, PortraitScreenUsesThePortraitCanvas) {
    test::MiniScene m;
    m.scene->camera.width = 1080;
    m.scene->camera.height = 1920;
    float peak = 0;
    bool portrait = false;
    RunLogo(m, peak, portrait);
    EXPECT_TRUE(portrait);
    EXPECT_FALSE(TarvixPreloader::mc_this->mg_landscape->activeSelf());
    EXPECT_FLOAT_EQ(peak, 1.0f);
}

}  // namespace
