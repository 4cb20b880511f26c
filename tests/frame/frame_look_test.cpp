// The frame's pictures drawn for real: every button slot, the counter, the hint, the coin panel
// and a salute with balloons render from their SVGs without a missing picture. Set
// CCT_SHOT_DIR to keep the screenshots for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame_fixture.h"
#include "platform/sdl/backend.h"

namespace {

struct FrameLook : test::FrameFixture {
    eng::sdl::Backend backend;
    test::TempDir tmp;
    void SetUp() override {
        eng::ResetPictureErrors();
        FrameFixture::SetUp();
        std::string err;
        ASSERT_TRUE(backend.Init({.headless = true, .width = 1920, .height = 1080, .audio = false}, err))
            << err;
    }
    // Writes the frame as a PNG; answers its size in bytes.
    long long shot(const std::string& name) {
        const char* dir = std::getenv("CCT_SHOT_DIR");
        std::string file = (dir ? std::string(dir) : tmp.str()) + "/" + name + ".png";
        std::string err;
        EXPECT_TRUE(backend.Screenshot(*s.scene, file, err)) << err;
        std::error_code ec;
        auto bytes = std::filesystem::file_size(file, ec);
        return ec ? 0 : (long long)bytes;
    }
};

TEST_F(FrameLook, ButtonsCounterHintPanelAndSaluteDraw) {
    long long empty = shot("frame_empty");
    // A calm sky behind, as the levels have.
    auto* sky = eng::object(s.scene->root(), {.name = "Sky", .pos = {0, 0, 8}});
    eng::sprite(sky,
                {.picture = "frame/fader.svg", .size = {4.8f, 2.2f}, .tint = eng::Color::hex("#8fd3ff")});
    for (int n : {0, 1, 2, 4, 5, 6, 8, 10, 11}) f.ui->f_ActivButton(n, true);
    C_Prefs::f_SetCoin(1250);
    f.coins->f_Init();
    f.coins->f_Activ(true);
    f.help->f_ActivHelp(eng::Vec2{0.9f, -0.2f});
    f.help->f_ActivHelp(std::vector<eng::Vec2>{{-0.9f, 0.1f}});
    f.help->mt_finger->SetActive(true);
    Seconds(0.5f);
    EXPECT_GT(shot("frame_buttons"), empty);

    f.ui->f_InitButton();
    for (int n : {7, 9, 12, 13, 14, 15}) f.ui->f_ActivButton(n, true);
    Seconds(0.4f);
    EXPECT_GT(shot("frame_buttons_2"), empty);

    f.particle->f_Salute(true);
    Seconds(0.3f);
    EXPECT_GT(shot("frame_salute"), empty);
    Seconds(1.1f);
    EXPECT_GT(shot("frame_salute_late"), empty);

    f.particle->f_InitParticle();
    f.ui->f_InitButton();
    f.help->f_ActivHelp(eng::Vec2{0.3f, 0.1f});
    Seconds(1.1f);  // just pressed
    EXPECT_GT(shot("frame_hint_press"), empty);

    f.coins->c_shop->f_Activ(true);
    f.particle->f_SetCoin({0.6f, -0.5f}, true);
    Seconds(0.5f);
    EXPECT_GT(shot("frame_panel"), empty);
    EXPECT_EQ(eng::PictureErrors(), 0);
}

}  // namespace
