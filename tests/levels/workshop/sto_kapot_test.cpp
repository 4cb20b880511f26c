// The repair under the bonnet on the real game scene: four different broken parts on every visit,
// thrown into the paw's bag, the new parts in draw order on the panel fitting only their own
// places, and the bonnet, the key and the hand-back to the road in their order.
#include "levels/workshop/sto_kapot/sto_kapot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/help.h"
#include "frame/particle.h"
#include "frame/sound.h"
#include "frame/ui.h"
#include "levels/garage_road/road/road.h"
#include "levels/workshop/sto_dno/wire.h"
#include "support/harness.h"

namespace {

using eng::Vec2;

// A hood part's and the underbody wire's own working sounds follow the sound switch; in a scene
// without the sound service they stay off, as every other sound does there.
TEST(WorkshopLoops, FollowTheSoundSwitchAndStayOffWithoutTheSoundService) {
    for (int service : {-1, 0, 1}) {  // none, switched off, switched on
        SCOPED_TRACE(service);
        test::MiniScene s;
        if (service >= 0) {
            auto* sound = s.scene->Create("Sound")->Add<C_Sound>();
            sound->f_Init();
            sound->m_sound = service == 1;
        }
        auto* partObject = s.scene->Create("Part");
        auto* part = partObject->Add<C_ProblemKapot>();
        part->Bind();
        part->ma_audio = partObject->Add<eng::AudioSource>();
        part->mt_startParent = s.scene->Create("Panel");
        part->f_Init();
        auto* wireObject = s.scene->Create("Wire");
        auto* wire = wireObject->Add<C_WireDno>();
        wire->ma_audio = wireObject->Add<eng::AudioSource>();
        wire->f_Init();
        EXPECT_EQ(part->ma_audio->enabled, service == 1);
        EXPECT_EQ(wire->ma_audio->enabled, service == 1);
    }
}

struct StoKapotTest : ::testing::Test {
    test::Game g;
    C_MG_STOKapot* level = nullptr;

    void SetUp() override {
        ASSERT_TRUE(g.ok());
        level = dynamic_cast<C_MG_STOKapot*>(g.gm->a_level[size_t(E_Level::STOKapot)]);
        ASSERT_NE(level, nullptr);
        ASSERT_TRUE(g.Goto(E_Level::STOKapot));
        g.Seconds(0.2f);
    }

    static Vec2 At(const eng::Component* c) { return c->object()->position().xy(); }
    static bool Shown(const eng::Component* c) { return c->object()->activeInHierarchy(); }
    bool TouchOn() const { return C_TouchController::mc_this->m_clik; }
    Vec2 Bag() const { return level->mt_lapaAnchor->position().xy() + Vec2{0.5f, -0.04f}; }
    C_GoodKapot* NewFor(const C_ProblemKapot* p) const {
        return level->c_goodKapot.at(size_t(p->m_idProblem));
    }

    void OpenBonnet() {
        g.Tap(At(level->c_car) + Vec2{0.03f, -0.1f});
        g.Seconds(1.2f);
    }
    // Drags a part from where it is to `to` (the parts sit 0.1 above the finger), holding it there
    // while the paw comes out.
    void DragPart(const eng::Component* part, Vec2 to, float after = 0.7f) {
        g.Down(At(part));
        g.Move(to - Vec2{0, 0.1f});
        g.Seconds(0.4f);
        g.Up();
        g.Seconds(after);
    }
    void DragNew(C_GoodKapot* part, Vec2 to, float after = 0.8f) {
        g.Down(At(part));
        g.Move(to);
        g.Up();
        g.Seconds(after);
    }
    void RemoveAll() {
        std::vector<C_ProblemKapot*> used = level->l_usedProblem;
        for (C_ProblemKapot* p : used) DragPart(p, Bag());
        g.Seconds(1.0f);
    }
};

TEST_F(StoKapotTest, EveryVisitShowsFourDifferentBrokenPartsDrawnUniformly) {
    std::map<int, int> drawn;
    const int visits = 200;
    for (int v = 0; v < visits; ++v) {
        level->f_Activ();
        std::set<C_ProblemKapot*> chosen(level->l_usedProblem.begin(), level->l_usedProblem.end());
        ASSERT_EQ(chosen.size(), 4u) << "visit " << v;
        ASSERT_EQ(level->l_allProblem.size(), level->c_problemKapot.size() - 4);
        for (C_ProblemKapot* p : level->c_problemKapot) {
            bool broken = chosen.count(p) > 0;
            ASSERT_EQ(p->m_broken, broken) << p->object()->name;
            ASSERT_EQ(p->ms_spriteRenderer->picture, p->ms_sprite[broken ? 0 : 1]) << p->object()->name;
            ASSERT_EQ(p->mc_collider->enabled, broken) << p->object()->name;
            if (broken) ++drawn[p->m_idProblem];
        }
    }
    ASSERT_GE(level->c_problemKapot.size(), 8u);
    const double expected = visits * 4.0 / double(level->c_problemKapot.size());
    for (size_t i = 0; i < level->c_problemKapot.size(); ++i)
        EXPECT_NEAR(drawn[int(i)], expected, expected * 0.3) << level->c_problemKapot[i]->object()->name;
}

TEST_F(StoKapotTest, IntactPartsWithoutAnEffectTurnSlowly) {
    g.Seconds(1.0f);
    for (C_ProblemKapot* p : level->c_problemKapot) {
        if (p->m_broken || p->mg_effect) continue;
        const float a0 = p->object()->localRotation;
        g.Seconds(1.0f);
        EXPECT_NEAR(p->object()->localRotation - a0, 2.0f, 0.1f) << p->object()->name;
        return;
    }
    GTEST_SKIP() << "every intact part of this draw has an effect object";
}

TEST_F(StoKapotTest, RemovalsArrowTheRestThenThePanelBringsTheNewPartsInDrawOrder) {
    OpenBonnet();
    ASSERT_TRUE(TouchOn());
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "arrows");
    const std::vector<C_ProblemKapot*> used = level->l_usedProblem;

    for (int k = 0; k < 4; ++k) {
        DragPart(used[size_t(k)], Bag());
        EXPECT_EQ(level->m_count, k + 1);
        EXPECT_FALSE(used[size_t(k)]->object()->activeSelf());
        // The thrown-away part's place stays marked until its new part is fitted.
        EXPECT_TRUE(used[size_t(k)]->c_target->mt_trans->activeSelf());
        int arrows = 0;
        for (eng::SceneObject* a : C_Help::mc_this->mt_arrow) arrows += a->activeInHierarchy() ? 1 : 0;
        EXPECT_EQ(arrows, 3 - k) << "after removal " << k + 1;
    }
    g.Seconds(1.0f);
    ASSERT_TRUE(level->c_panel->mt_trans->activeSelf());
    for (size_t slot = 0; slot < 4; ++slot) {
        C_GoodKapot* part = NewFor(used[slot]);
        EXPECT_EQ(part->object()->parent(), level->c_panel->mt_parentTrans[slot]) << "slot " << slot;
        EXPECT_TRUE(part->mc_collider->enabled) << "slot " << slot;
    }
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "drag");
    EXPECT_TRUE(TouchOn());
}

TEST_F(StoKapotTest, ANewPartFitsOnlyItsOwnPlace) {
    OpenBonnet();
    RemoveAll();
    const std::vector<C_ProblemKapot*> used = level->l_usedProblem;
    C_GoodKapot* first = NewFor(used[0]);
    eng::SceneObject* slot = level->c_panel->mt_parentTrans[0];

    // Onto every other part's place: back to its slot, pops, and can be taken again.
    for (size_t other = 1; other < 4; ++other) {
        DragNew(first, used[other]->c_target->mt_trans->position().xy());
        EXPECT_EQ(first->object()->parent(), slot) << "dropped on place " << other;
        EXPECT_EQ(first->object()->localPosition, eng::Vec3(0, 0, 0));
        EXPECT_TRUE(first->mc_collider->enabled);
        EXPECT_EQ(level->m_count, 4);
    }
    // Onto its own place: fitted, its marker gone, one less to go.
    DragNew(first, used[0]->c_target->mt_trans->position().xy());
    EXPECT_EQ(first->object()->parent(), first->mt_startParent);
    EXPECT_EQ(first->object()->position(), used[0]->c_target->mt_trans->position());
    EXPECT_FALSE(used[0]->c_target->mt_trans->activeSelf());
    EXPECT_EQ(level->m_count, 3);
    // The bonnet stays open until the fourth.
    EXPECT_TRUE(level->c_car->m_open);
}

TEST_F(StoKapotTest, BonnetClosesAfterTheFourthThenTheKeyAndTheRoadTwoSecondsAfterTheTurn) {
    OpenBonnet();
    RemoveAll();
    const std::vector<C_ProblemKapot*> used = level->l_usedProblem;
    for (size_t k = 0; k < 3; ++k) DragNew(NewFor(used[k]), used[k]->c_target->mt_trans->position().xy());
    EXPECT_TRUE(level->c_car->m_open);
    EXPECT_FALSE(Shown(level->c_key));
    DragNew(NewFor(used[3]), used[3]->c_target->mt_trans->position().xy(), 0.4f);
    EXPECT_EQ(level->m_count, 0);
    EXPECT_FALSE(TouchOn());
    g.Seconds(2.1f);
    EXPECT_FALSE(level->c_car->m_open);
    EXPECT_FALSE(level->c_panel->mt_trans->activeSelf());
    ASSERT_TRUE(Shown(level->c_key));
    g.Seconds(0.5f);
    ASSERT_TRUE(level->c_key->mc_collider->enabled);
    EXPECT_TRUE(TouchOn());

    g.Tap(At(level->c_key));
    EXPECT_FALSE(TouchOn());
    g.Seconds(1.0f);  // the key's half turn and full turn
    EXPECT_NEAR(level->c_key->mt_key->localRotation, 0, 1e-3);
    EXPECT_EQ(g.gm->a_usedLevel, level);
    g.Seconds(0.5f);
    EXPECT_FALSE(C_UI::mc_this->c_button[15]->object()->activeSelf());
    g.Seconds(1.6f);
    EXPECT_EQ(g.gm->a_usedLevel, C_MG_Road::mc_this);
    EXPECT_FALSE(level->object()->activeSelf());
    // The repair's salute stays behind: no star of it, not even a later burst, on the road.
    for (int i = 0; i < 300; ++i) {
        for (const eng::SceneObject* star : C_Particle::mc_this->mt_transStar)
            ASSERT_FALSE(star->activeInHierarchy()) << "a salute star on the road, frame " << i;
        g.Step();
    }
}

TEST_F(StoKapotTest, TakingTheNextPartBeforeThePawIsBackCountsThePreviousAtOnce) {
    OpenBonnet();
    const std::vector<C_ProblemKapot*> used = level->l_usedProblem;
    DragPart(used[0], Bag(), 0.1f);  // the paw is still on its way out with the part
    ASSERT_TRUE(used[0]->object()->activeSelf());
    EXPECT_EQ(level->m_count, 0);
    g.Down(At(used[1]));
    EXPECT_FALSE(used[0]->object()->activeSelf());
    EXPECT_EQ(level->m_count, 1);
    g.Up();
}

TEST_F(StoKapotTest, APartDroppedOutsideTheBagFliesBackAndRocksAgain) {
    OpenBonnet();
    C_ProblemKapot* p = level->l_usedProblem[0];
    DragPart(p, {0.9f, 0.6f});
    EXPECT_EQ(p->object()->parent(), p->mt_startParent);
    EXPECT_EQ(p->object()->localPosition, p->m_startPos);
    EXPECT_TRUE(p->mc_collider->enabled);
    EXPECT_FALSE(p->c_target->mt_trans->activeSelf());
    EXPECT_EQ(level->m_count, 0);
    if (!p->mg_effect) {
        EXPECT_TRUE(p->IsRunning("IEBroken"));
    }
}

TEST_F(StoKapotTest, BackToRoadLeavesAtOnceAndTheNextVisitStartsAfresh) {
    OpenBonnet();
    const std::vector<C_ProblemKapot*> first = level->l_usedProblem;
    DragPart(first[0], Bag());
    DragPart(first[1], Bag(), 0.1f);  // still in the bag on its way out
    C_Button* back = C_UI::mc_this->c_button[15];
    ASSERT_TRUE(back->object()->activeSelf());
    g.Tap(At(back));
    g.Seconds(0.4f);
    EXPECT_EQ(g.gm->a_usedLevel, C_MG_Road::mc_this);
    EXPECT_FALSE(level->object()->activeSelf());
    EXPECT_TRUE(TouchOn());

    C_MG_Road::mc_this->mt_trans->SetActive(false);
    g.gm->f_SetUsedLevel(level->f_Activ());
    EXPECT_EQ(level->m_count, 0);
    EXPECT_FALSE(level->c_car->m_open);
    EXPECT_FALSE(level->c_panel->mt_trans->activeSelf());
    for (C_ProblemKapot* p : level->c_problemKapot) {
        EXPECT_EQ(p->object()->parent(), p->mt_startParent) << p->object()->name;
        EXPECT_EQ(p->object()->localPosition, p->m_startPos) << p->object()->name;
        EXPECT_TRUE(p->object()->activeSelf()) << p->object()->name;
        EXPECT_FALSE(p->c_target->mt_trans->activeSelf()) << p->object()->name;
    }
    g.Seconds(1.2f);
    OpenBonnet();
    RemoveAll();
    EXPECT_EQ(level->m_count, 4);
    EXPECT_TRUE(level->c_panel->mt_trans->activeSelf());
}

// The car front's and the bonnet's body layers take the chosen car's colour every time the level
// opens (a teal when no car is chosen), open or closed, and its cabin is that car's (the first
// car's when none is chosen); the trims keep their own colours.
TEST_F(StoKapotTest, TheCarFrontWearsTheChosenCarsColourAndCabin) {
    C_CarController* cars = C_CarController::mc_this;
    C_CarKapot* car = level->c_car;
    ASSERT_EQ(car->ms_paint.size(), 3u);
    ASSERT_NE(car->ms_cabin, nullptr);
    ASSERT_NE(car->ms_cabinTrim, nullptr);
    ASSERT_NE(car->ms_trimRenderer, nullptr);
    const eng::SceneObject* frontTrim = car->object()->Find("Body/Trim");
    ASSERT_NE(frontTrim, nullptr);
    ASSERT_NE(cars->c_car[1]->c_drawinfo.mc_colorCar, cars->c_car[3]->c_drawinfo.mc_colorCar);
    const struct {
        int id;  // -1: no car chosen
        eng::Color want;
        const char* cabin;
    } cases[] = {
        {1, cars->c_car[1]->c_drawinfo.mc_colorCar, "van"},
        {3, cars->c_car[3]->c_drawinfo.mc_colorCar, "bus"},
        {4, cars->c_car[4]->c_drawinfo.mc_colorCar, "hover"},
        {-1, eng::Color::hex("#2ec4b6"), "bubble"},
    };
    const eng::Color white{1, 1, 1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.id));
        ASSERT_TRUE(g.Goto(E_Level::Map));
        cars->m_idCar = std::max(c.id, 0);
        cars->c_choiseCar = c.id < 0 ? nullptr : cars->c_car[size_t(c.id)];
        ASSERT_TRUE(g.Goto(E_Level::STOKapot));
        for (const eng::SpriteRenderer* paint : car->ms_paint) EXPECT_EQ(paint->tint, c.want);
        EXPECT_EQ(car->ms_cabin->picture, std::string("sto_kapot/cabin_") + c.cabin + "_body.svg");
        EXPECT_EQ(car->ms_cabinTrim->picture, std::string("sto_kapot/cabin_") + c.cabin + "_trim.svg");
        EXPECT_EQ(car->ms_cabinTrim->tint, white);
        EXPECT_EQ(car->ms_spriteRenderer->picture, car->ms_sprite[0]);
        EXPECT_EQ(car->ms_trimRenderer->picture, car->ms_trimSprite[0]);
        OpenBonnet();
        EXPECT_EQ(car->ms_spriteRenderer->tint, c.want);
        EXPECT_EQ(car->ms_spriteRenderer->picture, car->ms_sprite[1]);
        EXPECT_EQ(car->ms_trimRenderer->picture, car->ms_trimSprite[1]);
        EXPECT_EQ(car->ms_trimRenderer->tint, white);
        EXPECT_EQ(frontTrim->Get<eng::SpriteRenderer>()->tint, white);
    }
}

}  // namespace
