// A small scene with the real car roster and need buttons, the frame services they talk to
// (hints, sparkles, buttons), a touch dispatcher and a level that records what it is told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_scene.h"
#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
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

struct CarRecordingLevel : A_Level {
    std::vector<int> clicks;  // -1 for f_ReactToClik(), else the id
    A_Level* f_Activ() override { return this; }
    void f_ReactToClik() override { clicks.push_back(-1); }
    void f_ReactToClik(int _id) override { clicks.push_back(_id); }
    eng::Seq IEActiv() override { co_return; }
    eng::Seq IEDiactiv() override { co_return; }
};

struct CarFixture : ::testing::Test {
    MiniScene s;
    FrameServices f;
    C_TouchController* tc = nullptr;
    C_GameMananger* gm = nullptr;
    C_CarController* cars = nullptr;
    C_ProblemController* needs = nullptr;
    CarRecordingLevel* level = nullptr;

    void SetUp() override {
        eng::Settings::Get().OpenInMemory();
        eng::Settings::Get().DeleteAll();
        eng::Random::Seed(7);
        eng::SceneObject* root = s.scene->root();
        auto* game = eng::object(root, {.name = "Game"});
        gm = game->Add<C_GameMananger>();
        C_GameMananger::mc_this = gm;
        tc = game->Add<C_TouchController>();
        level = eng::object(root, {.name = "Level"})->Add<CarRecordingLevel>();
        gm->a_usedLevel = level;

        auto* services = eng::object(root, {.name = "Services"});
        f = BuildFrameServices(services);
        cars = BuildCars(services, f.prefs);
        needs = BuildProblems(services);
        ASSERT_EQ(eng::PictureErrors(), 0);
        f.prefs->f_Init();
        f.help->f_Init();
        f.particle->f_Init();
        f.ui->f_Init();
        f.coins->f_Init();
        cars->f_Init();
        needs->f_Init();
        tc->f_DoneTouch(true);
    }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            s.scene->Step(kDt);
            s.scene->touches.clear();
        }
    }
    void Seconds(float sec) { Step(int(sec / kDt + 0.5f)); }

    C_Car* car(int id) { return cars->c_car[size_t(id)]; }
    // The first car of the roster of type T (the hovering car, the plane car).
    template <class T>
    T* carOf() {
        for (C_Car* c : cars->c_car)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // A car shown at rest in the middle, as in the garage.
    C_Car* shown(int id = 0) {
        car(id)->f_ActivCar({0, -0.5f}, 1, true);
        return car(id);
    }
};

}  // namespace test
