// The real game, headless, on one of the two repair levels, with helpers to pick tools and hold
// them over faults.
#pragma once

#include <gtest/gtest.h>

#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/instrument.h"
#include "support/harness.h"

namespace test {

struct WorkshopFixture : ::testing::Test {
    Game g;
    A_LevelInstrument* level = nullptr;

    void SetUp() override { ASSERT_TRUE(g.ok()); }

    // Enters `l` and waits until its buttons are up and touch is on.
    void Enter(E_Level l) {
        ASSERT_TRUE(g.Goto(l));
        level = dynamic_cast<A_LevelInstrument*>(g.gm->a_level[size_t(l)]);
        ASSERT_NE(level, nullptr);
        g.Seconds(0.3f);
    }

    static eng::Vec2 Center(eng::BoxCollider* box) { return box->object()->TransformPoint(box->center); }
    static eng::Vec2 At(const eng::Component* c) { return c->object()->position().xy(); }

    void TapButton(int i) {
        g.Tap(At(level->c_buttonInstruments.at(size_t(i))));
        g.Seconds(0.8f);  // the press, then the tool pops in
    }
    // Takes tool `i` at rest and brings its working point over `spot` (one frame of drag).
    void HoldToolOver(int i, eng::Vec2 spot) {
        A_Instrument* tool = level->a_instrument.at(size_t(i));
        eng::Vec2 grip = At(tool), ray = tool->mt_ray->position().xy();
        g.Down(Center(tool->mc_collider));
        g.Move(spot - (ray - grip));
    }
    static bool Shown(const A_Problem* p) { return p->object()->activeInHierarchy(); }
};

}  // namespace test
