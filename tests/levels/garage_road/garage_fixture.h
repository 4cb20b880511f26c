// The real game, headless, with helpers to reach the garage's levels and read the canvas calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/ui.h"
#include "levels/garage_road/tuning/canvas_standin.h"
#include "levels/garage_road/tuning/draw.h"
#include "levels/garage_road/tuning/tuning.h"
#include "platform/java_bridge.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/tarvix.h"
#include "support/harness.h"

namespace test {

struct GarageGame : ::testing::Test {
    std::unique_ptr<Game> g;

    void SetUp() override {
        g.reset();  // a test may start over: the old scene goes first
        standins::ResetForTests();
        tarvix::ResetForTests();
        eng::Random::Seed(11);
        g = std::make_unique<Game>();
        ASSERT_TRUE(g->ok());
        eng::java::Bridge::Get().ClearCalls();
    }
    void TearDown() override {
        g.reset();
        standins::ResetForTests();
        tarvix::ResetForTests();
    }

    template <class T>
    T* level(E_Level l) {
        return dynamic_cast<T*>(g->gm->a_level[size_t(l)]);
    }
    C_MG_Tuning* tuning() { return level<C_MG_Tuning>(E_Level::Tuning); }
    C_Car* car() { return C_CarController::mc_this->c_choiseCar; }
    C_Button* slot(E_Button b) { return C_UI::mc_this->c_button[size_t(b)]; }
    bool shown(E_Button b) { return slot(b)->object()->activeSelf(); }

    // Into the paint shop, with the opening over (canvas open, touch on).
    void openTuning() {
        ASSERT_TRUE(g->Goto(E_Level::Tuning));
        g->Seconds(0.5f);
        ASSERT_TRUE(C_Draw::mc_this->object()->activeSelf());
    }
    // Taps the tool button of `set`, then the choice `id` of that set.
    void choose(E_Instrument set, int id) {
        g->Tap(tuning()->c_buttonInstruments[size_t(set)]->object()->position().xy());
        g->Seconds(1.5f);
        const auto& f = *tuning()->c_frame;
        const auto& buttons = set == E_Instrument::color      ? f.c_buttonColor
                              : set == E_Instrument::taxiHead ? f.c_buttonTaxiHead
                                                              : f.c_buttonNakleyka;
        ASSERT_TRUE(buttons[size_t(id)]->mc_collider->enabled);
        g->Tap(buttons[size_t(id)]->object()->position().xy());
        g->Seconds(1.2f);
    }

    // The canvas calls recorded since the last ClearCalls, by method name.
    static std::vector<eng::java::CallRecord> canvasCalls(const std::string& method = "") {
        std::vector<eng::java::CallRecord> out;
        for (auto& c : eng::java::Bridge::Get().calls())
            if (c.className == kCanvasClass && (method.empty() || c.method == method)) out.push_back(c);
        return out;
    }
};

}  // namespace test
