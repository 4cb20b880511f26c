// Test fixtures: a bare scene with a fixed clock, and the real game scene headless.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game_scene.h"
#include "frame/game_manager.h"
#include "frame/touch.h"
#include "platform/app_services.h"
#include "platform/builder.h"
#include "platform/java_bridge.h"
#include "platform/settings.h"
#include "services_bridge/desktop_standins.h"

namespace test {

inline constexpr float kDt = 1.0f / 60.0f;

// Assets of the source tree, so tests see the real pictures.
inline void UseSourceAssets() { eng::SetAssetRoot(CCT_SOURCE_ASSETS); }

// A fresh, empty scene with a fixed frame time and a 1920x1080 camera.
struct MiniScene {
    std::unique_ptr<eng::Scene> scene = std::make_unique<eng::Scene>();
    MiniScene() {
        UseSourceAssets();
        scene->MakeCurrent();
    }
    void Step(int n = 1, float dt = kDt) {
        for (int i = 0; i < n; ++i) scene->Step(dt);
    }
    void Seconds(float s, float dt = kDt) { Step(int(s / dt + 0.5f), dt); }
};

// The whole game scene, headless, on an in-memory store (or a save folder), touches in world units.
class Game {
public:
    // saveDir empty: in-memory settings (nothing written).
    explicit Game(const std::string& saveDir = "") {
        UseSourceAssets();
        eng::App() = eng::AppServices{};
        if (saveDir.empty())
            eng::Settings::Get().OpenInMemory();
        else
            eng::Settings::Get().Open(saveDir);
        standins::Register();
        scene = std::make_unique<eng::Scene>();
        gm = BuildGameScene(*scene);
        if (gm) gm->Start();
    }
    ~Game() { scene.reset(); }
    bool ok() const { return gm != nullptr; }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            scene->touches.clear();
            if (down_) scene->touches.push_back({0, next_, pos_});
            next_ = eng::TouchPhase::Stationary;
            scene->Step(kDt);
            if (lifted_) {
                down_ = false;
                lifted_ = false;
            }
        }
    }
    void Seconds(float s) { Step(int(s / kDt + 0.5f)); }
    void Down(eng::Vec2 w) {
        pos_ = scene->camera.WorldToScreen({w.x, w.y, 0});
        down_ = true;
        next_ = eng::TouchPhase::Began;
        Step();
    }
    void Move(eng::Vec2 w) {
        pos_ = scene->camera.WorldToScreen({w.x, w.y, 0});
        next_ = eng::TouchPhase::Moved;
        Step();
    }
    void Up() {
        next_ = eng::TouchPhase::Ended;
        lifted_ = true;
        Step();
    }
    void Tap(eng::Vec2 w) {
        Down(w);
        Step();
        Up();
    }
    // Runs frames until the level in use is `l`; false after `seconds`.
    bool Until(E_Level l, float seconds = 10) {
        for (int i = 0; i < int(seconds / kDt); ++i) {
            if (gm->a_usedLevel == gm->a_level[size_t(l)]) return true;
            Step();
        }
        return gm->a_usedLevel == gm->a_level[size_t(l)];
    }
    // Switches to level `l` and waits until it is in use and touch is on (or `seconds` pass).
    bool Goto(E_Level l, float seconds = 10) {
        gm->f_ChoiseLevel(l);
        if (!Until(l, seconds)) return false;
        for (int i = 0; i < int(seconds / kDt); ++i) {
            if (C_TouchController::mc_this->m_clik) return true;
            Step();
        }
        return false;
    }

    std::unique_ptr<eng::Scene> scene;
    C_GameMananger* gm = nullptr;

private:
    bool down_ = false, lifted_ = false;
    eng::TouchPhase next_ = eng::TouchPhase::Stationary;
    eng::Vec2 pos_;
};

// A fresh temporary folder, removed at the end of the test. Its name carries the process id: the
// tests run as processes side by side, two started in the same millisecond share the random seed,
// and under the address sanitizer their fixtures can sit at the same address; one test's set-up
// must not wipe another's folder.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("cct_test_" + std::to_string(::getpid()) + "_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" + std::to_string(counter()++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
    static int& counter() {
        static int c = 0;
        return c;
    }
};

}  // namespace test
