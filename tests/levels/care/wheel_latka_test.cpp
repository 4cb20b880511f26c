// The puncture repair on the real game scene: the tools come in their fixed order, the glue needs
// its time on every spot, the plug tool works by itself, and the two patches come on by themselves
// after it and end the repair.
#include "levels/care/wheel_latka/wheel_latka.h"

#include <gtest/gtest.h>

#include "car/problem_controller.h"
#include "frame/help.h"
#include "frame/target_lamp.h"
#include "frame/ui.h"
#include "levels/care/wheel_change/wheel_change.h"
#include "levels/garage_road/petrol/petrol_can.h"
#include "support/harness.h"

namespace {

using eng::Vec2;

struct WheelLatkaTest : ::testing::Test {
    test::Game g;
    C_MG_WheelChange* change = nullptr;
    C_MG_WheelLatka* bench = nullptr;

    void SetUp() override {
        ASSERT_TRUE(g.ok());
        change = dynamic_cast<C_MG_WheelChange*>(g.gm->a_level[size_t(E_Level::WheelChange)]);
        ASSERT_NE(change, nullptr);
        ASSERT_TRUE(g.Goto(E_Level::WheelChange));
        // The flat wheel has come off: the wheel change hands over to the bench.
        change->c_wheel->m_broken = false;
        change->f_DoneFader();
        bench = change->c_mg_wheelLatka;
        ASSERT_NE(bench, nullptr);
        g.Seconds(1.0f);
    }

    static Vec2 At(const eng::Component* c) { return c->object()->position().xy(); }
    static Vec2 At(const eng::SceneObject* o) { return o->position().xy(); }
    static Vec2 BoxCenter(const eng::BoxCollider* b) { return b->object()->TransformPoint(b->center); }
    static bool Shown(const eng::Component* c) { return c->object()->activeInHierarchy(); }
    A_Instrument* Tool(int i) const { return bench->a_instrument.at(size_t(i)); }
    C_ButtonInstrument* Button(int i) const { return bench->c_buttonInstruments.at(size_t(i)); }
    std::vector<A_Problem*> Group(int i) const {
        return bench->c_carProblem->c_carProblem.at(size_t(i)).a_problem;
    }
    bool TouchOn() const { return C_TouchController::mc_this->m_clik; }
    Vec2 Finger() const { return C_Help::mc_this->mt_finger->position().xy(); }

    // Presses tool button i and waits for the tool's pop-in (the plug tool's frame pops first).
    void Press(int i) {
        g.Tap(At(Button(i)));
        g.Seconds(1.2f);
    }
    // Finishes a group's faults with their own work, as a tool would.
    void Finish(int i) {
        for (A_Problem* p : Group(i))
            for (int n = 0; n < 2000 && !p->m_done; ++n) {
                p->f_Work();
                g.Step();
            }
    }
    // Holds a tool over `spot` with its working point for `seconds`, then lets go.
    void Hold(A_Instrument* t, Vec2 spot, float seconds) {
        g.Down(BoxCenter(t->mc_collider));
        g.Move(spot);
        g.Step();
        Vec2 miss = At(t->mt_ray) - spot;
        g.Move(spot - miss);
        g.Seconds(seconds);
        g.Up();
    }
    void UseRag() {
        Press(0);
        C_PetrolTrapka* rag = dynamic_cast<C_PetrolTrapka*>(Tool(0));
        ASSERT_NE(rag, nullptr);
        g.Seconds(0.3f);  // the can's pop-in after the rag's
        g.Tap(At(rag->c_petrol));
        g.Seconds(7.5f);
        ASSERT_TRUE(rag->mc_collider->enabled);
        g.Down(BoxCenter(rag->mc_collider));
        for (A_Problem* p : Group(0)) {
            g.Move(At(p));
            g.Seconds(2.0f);
        }
        g.Up();
        g.Seconds(1.0f);
    }
};

TEST_F(WheelLatkaTest, APressAheadOfTheOrderOnlyPointsAtTheToolBeforeIt) {
    struct Case {
        int done;     // groups finished beforehand
        int pressed;  // the button pressed
        int pointed;  // the button the tap hint points at
    };
    for (Case c : {Case{0, 1, 0}, Case{0, 2, 1}, Case{1, 2, 1}}) {
        SCOPED_TRACE("pressed " + std::to_string(c.pressed) + " with " + std::to_string(c.done) + " done");
        for (int i = 0; i < c.done; ++i) Finish(i);
        Press(c.pressed);
        EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
        EXPECT_NEAR(Finger().x, At(Button(c.pointed)).x, 1e-3);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(Shown(Tool(i))) << "tool " << i;
        EXPECT_TRUE(TouchOn());
        EXPECT_TRUE(Shown(Button(0)));
        bench->f_Activ();  // afresh for the next case
        g.Seconds(1.0f);
    }
}

TEST_F(WheelLatkaTest, RagGluePlugThenBothPatchesByThemselvesAndTheWheelGoesBack) {
    EXPECT_TRUE(Shown(Group(0)[0]));
    EXPECT_FALSE(Shown(Group(2)[0]));
    UseRag();
    ASSERT_TRUE(bench->f_ChekProblem(0));
    EXPECT_EQ(Button(0)->ms_sr->picture, Button(0)->ms_sprite[1]);  // ticked
    ASSERT_TRUE(Shown(Button(1)));

    // A finished tool's button is refused.
    Press(0);
    EXPECT_FALSE(Shown(Tool(0)));
    EXPECT_TRUE(TouchOn());

    Press(1);
    ASSERT_TRUE(Shown(Tool(1)));
    for (A_Problem* p : Group(1)) {
        g.Down(BoxCenter(Tool(1)->mc_collider));
        // The tube hangs from the finger; tipped, its nozzle is over the spot.
        g.Move(At(p) + Vec2{0.5f, 0.3f});
        g.Seconds(2.7f);
        g.Up();
        g.Seconds(0.8f);
    }
    ASSERT_TRUE(bench->f_ChekProblem(1));
    ASSERT_TRUE(Shown(Button(2)));

    Press(2);
    auto* plug = dynamic_cast<C_Noznizu*>(Tool(2));
    ASSERT_NE(plug, nullptr);
    ASSERT_TRUE(Shown(plug));
    Hold(plug, At(Group(2)[0]), 7.0f);
    ASSERT_TRUE(bench->f_ChekProblem(2));
    g.Seconds(1.0f);

    // No buttons after the plug tool: the two patches instead, touchable after their pop-in.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Button(i)->object()->activeSelf()) << "button " << i;
    EXPECT_TRUE(Shown(Tool(3)));
    EXPECT_TRUE(Shown(Tool(4)));
    EXPECT_TRUE(TouchOn());

    auto* first = dynamic_cast<C_Latka*>(Tool(3));
    auto* second = dynamic_cast<C_Latka*>(Tool(4));
    Hold(first, At(first->c_target) - Vec2{0, 0.0f}, 0.1f);
    g.Seconds(0.6f);
    EXPECT_TRUE(first->m_done);
    EXPECT_FALSE(bench->IsRunning("IEDone"));
    EXPECT_TRUE(C_UI::mc_this->c_button[15]->object()->activeSelf());
    Hold(second, At(second->c_target), 0.1f);
    g.Seconds(0.6f);
    EXPECT_TRUE(second->m_done);
    EXPECT_TRUE(bench->IsRunning("IEDone"));

    for (int i = 0; i < 400 && !change->object()->activeSelf(); ++i) g.Step();
    EXPECT_FALSE(bench->object()->activeSelf());
    EXPECT_TRUE(change->object()->activeSelf());
    EXPECT_EQ(g.gm->a_usedLevel, change);
    g.Seconds(0.5f);
    EXPECT_NEAR(At(change->c_wheel).x, 1, 1e-4);  // the mended wheel waits beside the car
    EXPECT_TRUE(change->c_wheel->mc_collider->enabled);
    EXPECT_FALSE(C_UI::mc_this->c_button[15]->object()->activeSelf());
}

TEST_F(WheelLatkaTest, GlueNeedsTwoAndAHalfSecondsAndStopsAtOnceWhenLetGo) {
    Finish(0);
    Press(1);
    auto* tube = dynamic_cast<C_Cley*>(Tool(1));
    ASSERT_NE(tube, nullptr);
    auto* spot = dynamic_cast<C_CleyProblem*>(Group(1)[0]);
    g.Down(BoxCenter(tube->mc_collider));
    g.Move(At(spot) + Vec2{0.5f, 0.3f});
    g.Seconds(2.0f);
    EXPECT_TRUE(tube->mp_emission->emitting);
    EXPECT_FALSE(spot->m_done);
    EXPECT_NEAR(spot->ms_spriteRenderer->tint.a, 0.8f, 0.05f);

    g.Up();
    EXPECT_FALSE(tube->mp_emission->emitting);
    g.Seconds(0.25f);
    EXPECT_FLOAT_EQ(tube->object()->localRotation, 0);  // tipped back
    g.Seconds(0.8f);
    // Half a spot: the stage goes on, and the glue already spread stays.
    EXPECT_TRUE(Shown(tube));
    EXPECT_NEAR(spot->ms_spriteRenderer->tint.a, 0.8f, 0.05f);

    g.Down(BoxCenter(tube->mc_collider));
    g.Move(At(spot) + Vec2{0.5f, 0.3f});
    g.Seconds(0.7f);
    EXPECT_TRUE(spot->m_done);
    EXPECT_FALSE(spot->mc_collider->enabled);
    g.Up();
    g.Seconds(1.0f);
    EXPECT_FALSE(bench->f_ChekProblem(1));
    EXPECT_TRUE(Shown(tube));  // one spot is still dry
}

TEST_F(WheelLatkaTest, ThePlugToolWorksByItselfAndCannotBeTakenBack) {
    Finish(0);
    Finish(1);
    Press(2);
    auto* plug = dynamic_cast<C_Noznizu*>(Tool(2));
    auto* spot = dynamic_cast<C_ProblemNoznizu*>(Group(2)[0]);
    ASSERT_NE(spot, nullptr);
    g.Down(BoxCenter(plug->mc_collider));
    g.Move(At(spot));
    g.Move(At(spot) + (At(spot) - At(plug->mt_ray)));
    ASSERT_TRUE(spot->IsRunning("IEWork"));
    g.Up();
    for (float t = 0; t < 5.5f; t += 0.5f) {
        g.Seconds(0.5f);
        EXPECT_FALSE(TouchOn()) << "at " << t;
        EXPECT_FALSE(plug->mc_collider->enabled) << "at " << t;
    }
    EXPECT_TRUE(spot->m_done);
    EXPECT_EQ(plug->ma_anim->state(), "Work");
    g.Seconds(1.5f);
    EXPECT_EQ(plug->ma_anim->state(), "Idle");
    EXPECT_TRUE(bench->f_ChekProblem(2));
}

TEST_F(WheelLatkaTest, APatchLetGoAwayFromItsMarkFliesHomeAndCanBeTakenAgain) {
    for (int i = 0; i < 3; ++i) bench->f_DoneWorkInstrumet(i);
    g.Seconds(0.6f);
    auto* patch = dynamic_cast<C_Latka*>(Tool(3));
    ASSERT_TRUE(patch->mc_collider->enabled);
    Hold(patch, {1.0f, 0.8f}, 0.1f);
    EXPECT_FALSE(patch->c_target->object()->activeSelf());
    g.Seconds(0.8f);
    EXPECT_FALSE(patch->m_done);
    EXPECT_EQ(patch->object()->localPosition, patch->m_startPos);
    EXPECT_TRUE(patch->mc_collider->enabled);
}

}  // namespace

// The compressor and the tyre rack beside the bench are whole on every screen shape from a 4:3
// tablet to a 21:9 phone, and clear of the tyre and its stand.
TEST_F(WheelLatkaTest, TheFurnitureStaysWholeAndBesideTheBenchAtEveryShape) {
    struct Box {
        float x0, x1, y0, y1;
    };
    auto boxOf = [&](const char* path) {
        eng::SceneObject* o = bench->object()->Find(path);
        const auto* s = o ? o->Get<eng::SpriteRenderer>() : nullptr;
        EXPECT_NE(s, nullptr) << path << " has no picture";
        if (!s) return Box{};
        eng::Vec3 p = o->position(), k = o->lossyScale();
        float w = s->size.x * k.x, h = s->size.y * k.y;
        return Box{p.x - s->pivot.x * w, p.x + (1 - s->pivot.x) * w, p.y - s->pivot.y * h,
                   p.y + (1 - s->pivot.y) * h};
    };
    for (int width : {1440, 1728, 1920, 2340, 2560}) {  // 1080 high: 4:3, 16:10, 16:9, 19.5:9, 21:9
        SCOPED_TRACE(width);
        g.scene->camera.width = width;
        g.scene->camera.height = 1080;
        g.Step();
        const float edge = g.scene->camera.aspect();
        const Box stand = boxOf("Stand"), tyre = boxOf("Tyre");
        for (const char* path : {"CompressorPlace/Compressor", "TyreRackPlace/TyreRack"}) {
            SCOPED_TRACE(path);
            Box b = boxOf(path);
            EXPECT_GE(b.x0, -edge + 0.02f);
            EXPECT_LE(b.x1, edge - 0.02f);
            EXPECT_GT(b.y0, -1.0f);
            for (const Box& o : {stand, tyre}) EXPECT_TRUE(b.x1 < o.x0 || b.x0 > o.x1) << "meets the bench";
        }
    }
}
