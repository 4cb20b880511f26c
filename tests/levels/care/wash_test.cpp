// The wash bay on the real game scene: the order of the tools, the foam count, rinsing every
// bubble, drying only over the body, the wheel brush, and the closing show that leads to the
// interior cleaning. Also the wash mud on every car of the roster.
#include "levels/care/wash/wash.h"

#include <gtest/gtest.h>

#include "frame/help.h"
#include "frame/touch.h"
#include "levels/care/wash/wash_tools.h"
#include "levels/workshop/workshop_fixture.h"

namespace {

using test::kDt;

enum Tool { kSponge = 0, kHose = 1, kDryer = 2, kBrush = 3 };

struct WashTest : test::WorkshopFixture {
    void SetUp() override {
        WorkshopFixture::SetUp();
        Enter(E_Level::Wash);
        // The car rolls in and the buttons pop in before touch comes on.
        for (int i = 0; i < 600 && !level->c_buttonInstruments[3]->mc_collider->enabled; ++i) g.Step();
        wash = dynamic_cast<C_MG_Wash*>(level);
        ASSERT_NE(wash, nullptr);
        dirt = C_CarController::mc_this->c_choiseCar->c_carProblemWash;
    }
    template <class T>
    T* tool(int i) {
        return dynamic_cast<T*>(level->a_instrument.at(size_t(i)));
    }
    bool ToolShown(int i) { return level->a_instrument.at(size_t(i))->object()->activeSelf(); }
    std::vector<A_Problem*>& Group(int k) { return dirt->c_carProblem.at(size_t(k)).a_problem; }
    eng::Vec2 FingerAt() { return C_Help::mc_this->mt_finger->position().xy(); }
    int ShownBubbles() {
        int n = 0;
        for (C_Bubble* b : tool<C_MochalkaWash>(kSponge)->c_bubble) n += b->mt_trans->activeSelf();
        return n;
    }
    // Lays foam for `frames` frames with the sponge's working point on the first body mud, then
    // lets go and waits for the flight home.
    void Sponge(int frames) {
        HoldToolOver(kSponge, At(Group(0)[0]));
        g.Step(frames - 1);
        g.Up();
        g.Seconds(0.8f);
    }
    C_MG_Wash* wash = nullptr;
    C_CarProblem* dirt = nullptr;
};

// ---------------------------------------------------------------- choosing a tool

struct OrderCase {
    const char* name;
    bool spongeDone, hoseDone;
    int press;   // the button pressed
    int taken;   // the tool that comes, or -1
    int hintAt;  // the button the tap hint points at, or -1
};

struct WashOrderTest : WashTest, ::testing::WithParamInterface<OrderCase> {};

TEST_P(WashOrderTest, APressTakesTheToolOrPointsAtTheOneThatMustComeFirst) {
    const OrderCase c = GetParam();
    if (c.spongeDone)
        for (A_Problem* p : Group(0)) p->m_done = true;
    tool<A_Instrument>(kHose)->m_done = c.hoseDone;
    TapButton(c.press);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ToolShown(i), i == c.taken) << "tool " << i;
    if (c.hintAt >= 0) {
        EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
        eng::Vec2 d = FingerAt() - wash->f_GetPosButton(c.hintAt);
        EXPECT_LT(d.length(), 1e-3f);
    } else {
        EXPECT_STREQ(C_Help::mc_this->hintKind(), "none");
    }
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    // A refusal leaves the buttons up; taking a tool puts them away.
    for (auto* b : level->c_buttonInstruments) EXPECT_EQ(b->object()->activeSelf(), c.taken < 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WashOrderTest,
                         ::testing::Values(OrderCase{"SpongeFirst", false, false, kSponge, kSponge, -1},
                                           OrderCase{"HoseBeforeSponge", false, false, kHose, -1, kSponge},
                                           OrderCase{"DryerBeforeAnythingPointsAtTheSponge", false, false,
                                                     kDryer, -1, kSponge},
                                           OrderCase{"DryerBeforeHose", true, false, kDryer, -1, kHose},
                                           OrderCase{"HoseAfterSponge", true, false, kHose, kHose, -1},
                                           OrderCase{"DryerAfterHose", true, true, kDryer, kDryer, -1},
                                           OrderCase{"FinishedSpongeRefused", true, false, kSponge, -1, -1},
                                           OrderCase{"FinishedHoseRefused", true, true, kHose, -1, -1},
                                           OrderCase{"WheelBrushFirst", false, false, kBrush, kBrush, -1},
                                           OrderCase{"WheelBrushBetween", true, false, kBrush, kBrush, -1}),
                         [](const auto& c) { return std::string(c.param.name); });

// ---------------------------------------------------------------- sponge

TEST_F(WashTest, TheSpongeIsDoneOnThe41stFrameWithAHitAndItsCountCarriesOverAfterARelease) {
    TapButton(kSponge);
    auto* sponge = tool<C_MochalkaWash>(kSponge);
    ASSERT_GE(sponge->c_bubble.size(), 41u);
    Sponge(20);
    EXPECT_EQ(sponge->m_count, 20);
    EXPECT_EQ(ShownBubbles(), 20);  // the foam stays on the car
    EXPECT_FALSE(sponge->m_done);
    EXPECT_TRUE(ToolShown(kSponge));
    for (A_Problem* p : Group(0)) EXPECT_FALSE(p->m_done);

    HoldToolOver(kSponge, At(Group(0)[0]));  // frame 21 of contact
    g.Step(19);
    EXPECT_FALSE(sponge->m_done);
    g.Step();  // frame 41
    EXPECT_TRUE(sponge->m_done);
    EXPECT_EQ(sponge->m_count, 41);
    g.Up();
    g.Seconds(0.8f);
    // Released when done: the body mud fades under the foam and the sponge's button is ticked.
    EXPECT_FALSE(ToolShown(kSponge));
    for (A_Problem* p : Group(0)) EXPECT_TRUE(p->m_done);
    EXPECT_EQ(wash->m_count, 1);
    auto* mud = dynamic_cast<C_MudCorpus*>(Group(0)[0]);
    EXPECT_LE(mud->ms_spriteRenderer->tint.a, 0.0f);
    EXPECT_TRUE(mud->object()->activeSelf());  // still there for the dryer
    EXPECT_EQ(level->c_buttonInstruments[0]->ms_sr->picture, level->c_buttonInstruments[0]->ms_sprite[1]);
}

TEST_F(WashTest, TheSpongeLaysNothingAwayFromTheBody) {
    TapButton(kSponge);
    HoldToolOver(kSponge, {0, 0.85f});  // above the car's roof
    g.Step(50);
    EXPECT_EQ(tool<C_MochalkaWash>(kSponge)->m_count, 0);
    EXPECT_EQ(ShownBubbles(), 0);
}

// ---------------------------------------------------------------- hose

TEST_F(WashTest, TheHoseIsDoneOnlyWhenEveryBubbleIsRinsedAndLeavesADropForEach) {
    auto* hose = tool<C_Smuvach>(kHose);
    TapButton(kSponge);
    Sponge(44);  // three more than needed
    ASSERT_EQ(ShownBubbles(), 44);
    TapButton(kHose);
    ASSERT_TRUE(ToolShown(kHose));
    // One bubble is moved out of the way (above the roof) while the others are rinsed.
    std::vector<C_Bubble*> shown;
    for (C_Bubble* b : hose->c_bubble)
        if (b->mt_trans->activeSelf()) shown.push_back(b);
    C_Bubble* last = shown.back();
    const eng::Vec2 aside{0, 0.85f};
    last->mt_trans->setPosition({aside, last->mt_trans->worldDepth()});
    auto offset = [&] { return hose->mt_ray->position().xy() - At(hose); };
    HoldToolOver(kHose, shown[0]->mt_trans->position().xy());
    EXPECT_TRUE(hose->mg_water->activeSelf());
    for (int i = 0; i < 300 && ShownBubbles() > 1; ++i) {
        for (C_Bubble* b : shown)
            if (b != last && b->mt_trans->activeSelf()) {
                g.Move(b->mt_trans->position().xy() - offset());
                break;
            }
    }
    ASSERT_EQ(ShownBubbles(), 1);
    EXPECT_FALSE(hose->m_done);
    g.Move(aside - offset());
    EXPECT_TRUE(hose->m_done);
    EXPECT_EQ(hose->m_count, 44);
    int drops = 0;
    for (C_Kaply* k : hose->c_kaply) drops += k->object()->activeSelf();
    EXPECT_EQ(drops, 44);
    g.Up();
    EXPECT_FALSE(hose->mg_water->activeSelf());
    g.Seconds(0.8f);
    EXPECT_EQ(wash->m_count, 2);
}

// ---------------------------------------------------------------- dryer

TEST_F(WashTest, TheDryerWorksOnlyOverTheBodyAndItsProgressCarriesOver) {
    for (A_Problem* p : Group(0)) p->m_done = true;
    tool<A_Instrument>(kHose)->m_done = true;
    TapButton(kDryer);
    auto* dryer = tool<C_Syshulka>(kDryer);
    ASSERT_TRUE(ToolShown(kDryer));
    C_Kaply* drop = dryer->c_kaply[0];
    drop->f_Activ({0, -0.2f});

    HoldToolOver(kDryer, {0, 0.85f});  // over the bay, not the car
    g.Seconds(1);
    EXPECT_FLOAT_EQ(dryer->m_step, 1);
    g.Move(At(Group(0)[1]) - (dryer->mt_ray->position().xy() - At(dryer)));
    g.Seconds(1.5f);
    g.Up();
    float half = dryer->m_step;
    EXPECT_NEAR(half, 1 - 0.3f * 1.5f, 0.02f);
    EXPECT_NEAR(drop->ms_spriteRenderer->tint.a, half, 1e-5f);
    g.Seconds(0.8f);
    EXPECT_TRUE(ToolShown(kDryer));  // not done: back home and ready again
    EXPECT_FLOAT_EQ(dryer->m_step, half);

    HoldToolOver(kDryer, At(Group(0)[2]));
    g.Seconds(1.6f);
    EXPECT_TRUE(dryer->m_done);
    EXPECT_FALSE(drop->object()->activeSelf());
    EXPECT_FLOAT_EQ(drop->ms_spriteRenderer->tint.a, 1);
}

// ---------------------------------------------------------------- wheel brush

TEST_F(WashTest, TheWheelBrushScrubsForTwoSecondsAWheelAndFinishesOnlyWhenAllAreClean) {
    TapButton(kBrush);
    auto* brush = tool<C_SchetkaWash>(kBrush);
    auto& wheels = Group(3);
    ASSERT_EQ(wheels.size(), C_CarController::mc_this->c_choiseCar->c_wheel.size());
    HoldToolOver(kBrush, At(wheels[0]));
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "arrows");
    g.Seconds(1);
    EXPECT_TRUE(brush->m_work);
    EXPECT_TRUE(brush->mp_emission->emitting);
    g.Seconds(1.05f);
    EXPECT_TRUE(wheels[0]->m_done);
    EXPECT_FALSE(wheels[0]->object()->activeSelf());
    // Over the clean wheel it behaves as a miss: spray off, head home.
    g.Step();
    EXPECT_FALSE(brush->m_work);
    EXPECT_FALSE(brush->mp_emission->emitting);
    EXPECT_EQ(brush->mt_shetka->localPosition, (eng::Vec3{0, 0, 0}));
    // Let go with mud left: it flies home and can be taken again.
    g.Up();
    g.Seconds(0.8f);
    EXPECT_TRUE(ToolShown(kBrush));
    EXPECT_TRUE(brush->mc_collider->enabled);
    EXPECT_EQ(wash->m_count, 0);

    for (size_t i = 1; i < wheels.size(); ++i) {
        HoldToolOver(kBrush, At(wheels[i]));
        g.Seconds(2.1f);
        g.Up();
        g.Seconds(0.1f);
    }
    g.Seconds(0.8f);
    EXPECT_FALSE(ToolShown(kBrush));
    EXPECT_EQ(wash->m_count, 1);
    EXPECT_EQ(level->c_buttonInstruments[3]->ms_sr->picture, level->c_buttonInstruments[3]->ms_sprite[1]);
    // A finished tool is refused.
    TapButton(kBrush);
    EXPECT_FALSE(ToolShown(kBrush));
}

// ---------------------------------------------------------------- the closing show

TEST_F(WashTest, TheFourthFinishedToolSweepsTheBrushesAndOpensTheInteriorCleaning) {
    // Three tools done already, the wheel brush last.
    wash->m_count = 3;
    for (A_Problem* p : Group(3)) {
        p->m_done = true;
        p->object()->SetActive(false);
    }
    wash->f_DoneWorkInstrumet(kBrush);
    for (auto* b : wash->c_brush) {
        EXPECT_TRUE(b->ma_anim->enabled);
        EXPECT_TRUE(b->mp_emmision->emitting);
    }
    g.Seconds(2.5f);
    for (auto* b : wash->c_brush)
        EXPECT_NEAR(b->mt_trans->localPosition.x, b->m_muve.y, 0.05f)
            << b->object()->name;  // half way: the far end
    EXPECT_TRUE(g.Until(E_Level::Clean, 4.5f));
    for (auto* b : wash->c_brush) EXPECT_FLOAT_EQ(b->mt_trans->localPosition.x, b->m_muve.x);
}

// ---------------------------------------------------------------- the mud on the roster

TEST(WashFaults, EveryCarCarriesBodyMudAndOneMudPerWheel) {
    test::Game g;
    ASSERT_TRUE(g.ok());
    for (C_Car* car : C_CarController::mc_this->c_car) {
        auto& groups = car->c_carProblemWash->c_carProblem;
        ASSERT_GE(groups.size(), 4u) << car->object()->name;
        EXPECT_GE(groups[0].a_problem.size(), 3u) << car->object()->name;
        EXPECT_EQ(groups[3].a_problem.size(), car->c_wheel.size()) << car->object()->name;
        for (A_Problem* p : groups[0].a_problem) {
            EXPECT_EQ(p->object()->tag, "Problem");
            EXPECT_NE(p->object()->Get<C_TouchShape>(), nullptr);
        }
        for (A_Problem* p : groups[3].a_problem) {
            auto* box = p->object()->Get<eng::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->owner, p);
        }
    }
}

// Every car of the roster, driven into the bay: each body splat is found by the sponge's point
// test where it shows, and the wheel brush cleans every wheel of it.
TEST(WashFaults, EveryCarsMudIsWithinItsToolsReach) {
    test::Game g;
    ASSERT_TRUE(g.ok());
    C_CarController* cars = C_CarController::mc_this;
    auto* wash = dynamic_cast<C_MG_Wash*>(g.gm->a_level[size_t(E_Level::Wash)]);
    ASSERT_NE(wash, nullptr);
    for (size_t id = 0; id < cars->c_car.size(); ++id) {
        SCOPED_TRACE("car " + std::to_string(id));
        cars->m_idCar = int(id);
        cars->c_choiseCar = cars->c_car[id];
        ASSERT_TRUE(g.Goto(E_Level::Wash));
        for (int i = 0; i < 600 && !wash->c_buttonInstruments[3]->mc_collider->enabled; ++i) g.Step();
        auto& groups = cars->c_choiseCar->c_carProblemWash->c_carProblem;
        for (A_Problem* p : groups[0].a_problem) {
            C_TouchShape* hit = PointTest(g.scene.get(), p->object()->position().xy(), "Problem");
            EXPECT_NE(hit, nullptr) << p->object()->name;
        }
        g.Tap(wash->c_buttonInstruments[3]->object()->position().xy());
        g.Seconds(0.8f);
        A_Instrument* brush = wash->a_instrument[3];
        eng::Vec2 offset = brush->mt_ray->position().xy() - brush->object()->position().xy();
        g.Down(brush->object()->TransformPoint(brush->mc_collider->center));
        for (A_Problem* p : groups[3].a_problem) {
            g.Move(p->object()->position().xy() - offset);
            g.Seconds(2.1f);
            EXPECT_TRUE(p->m_done) << p->object()->name;
        }
        g.Up();
        g.Seconds(0.8f);
        EXPECT_EQ(wash->m_count, 1);
    }
}

}  // namespace
