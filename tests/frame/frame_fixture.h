// A small scene with the frame services built from their real scene data (buttons, counter,
// panel, hints, stars, balloons, flying coins), a touch dispatcher and a stand-in level.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_scene.h"
#include "car/car_controller.h"
#include "frame/coins.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/particle.h"
#include "frame/prefs.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "platform/settings.h"
#include "support/harness.h"

namespace test {

// Records what the screen buttons and the coins tell the level in use.
struct RecordingLevel : A_Level {
    std::vector<int> clicks;  // -1 for f_ReactToClik(), else the id
    A_Level* f_Activ() override { return this; }
    void f_ReactToClik() override { clicks.push_back(-1); }
    void f_ReactToClik(int _id) override { clicks.push_back(_id); }
    eng::Seq IEActiv() override { co_return; }
    eng::Seq IEDiactiv() override { co_return; }
};

struct FrameFixture : ::testing::Test {
    MiniScene s;
    FrameServices f;
    C_TouchController* tc = nullptr;
    C_GameMananger* gm = nullptr;
    C_CarController* cars = nullptr;
    RecordingLevel* level = nullptr;
    float dt = kDt;

    // Car table used by the prices: car 0 open and free, car 1 costs 30, car 2 costs 500.
    virtual std::vector<S_CarInfo> carTable() { return {{true, 0, 0}, {false, 30, 1}, {false, 500, 2}}; }

    void SetUp() override {
        eng::Settings::Get().OpenInMemory();
        eng::Settings::Get().DeleteAll();
        eng::SceneObject* root = s.scene->root();
        auto* game = eng::object(root, {.name = "Game"});
        gm = game->Add<C_GameMananger>();
        C_GameMananger::mc_this = gm;
        tc = game->Add<C_TouchController>();
        cars = eng::object(root, {.name = "Cars"})->Add<C_CarController>();
        C_CarController::mc_this = cars;
        level = eng::object(root, {.name = "Level"})->Add<RecordingLevel>();
        gm->a_usedLevel = level;

        f = BuildFrameServices(eng::object(root, {.name = "Services"}));
        f.prefs->s_carInfo = carTable();
        f.prefs->f_Init();
        f.help->f_Init();
        f.particle->f_Init();
        f.ui->f_Init();
        f.coins->f_Init();
        tc->f_DoneTouch(true);
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            s.scene->Step(dt);
            s.scene->touches.clear();
        }
    }
    void Seconds(float sec) { Step(int(sec / dt + 0.5f)); }

    // A finger goes down at a world point this frame (and is lifted the next).
    void Tap(eng::Vec2 w) {
        s.scene->touches.push_back({0, eng::TouchPhase::Began, s.scene->camera.WorldToScreen({w.x, w.y, 0})});
        Step();
        s.scene->touches.push_back({0, eng::TouchPhase::Ended, s.scene->camera.WorldToScreen({w.x, w.y, 0})});
        Step();
    }

    C_Button* slot(int n) { return f.ui->c_button[size_t(n)]; }
    eng::Vec2 at(C_Touch* t) { return t->object()->position().xy(); }
    bool touchOn() const { return tc->m_clik; }
};

}  // namespace test
