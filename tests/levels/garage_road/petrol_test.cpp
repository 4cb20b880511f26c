// The fuel station played in the real game scene: the nozzle's reach and fly-back, the filling,
// the bill and the fuel cost; and the petrol can and rag of the puncture repair.
#include "levels/garage_road/petrol/petrol.h"

#include <gtest/gtest.h>

#include <string>

#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/coins.h"
#include "frame/help.h"
#include "frame/prefs.h"
#include "levels/garage_road/kassa/kassa.h"
#include "levels/garage_road/petrol/petrol_can.h"
#include "support/harness.h"

namespace {

// Each test starts in the fuel station with the car stopped and the nozzle hanging, then plays
// with finger events at world positions and reads the outcome from the level's own fields. The
// fixture builds a new game every time, so no drag, price or open filler carries over between
// tests.
class PetrolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g.ok());
        // The slot in a_level is picked by the E_Level value, and the static_cast does not check
        // the type, so that slot must hold a C_MG_Petrol.
        level = static_cast<C_MG_Petrol*>(g.gm->a_level[size_t(E_Level::Petrol)]);
        ASSERT_TRUE(g.Goto(E_Level::Petrol));  // the car has stopped and the nozzle waits
        g.Seconds(0.35f);                      // its pulse
        gun = level->c_gun;
        car = C_CarController::mc_this->c_choiseCar;
    }
    eng::Vec2 nozzle() const { return gun->object()->position().xy(); }
    // Where the finger must let go for the tip to sit in the filler.
    eng::Vec2 plugPoint() const {
        eng::Vec2 tip = gun->mt_ray->position().xy(), grip = gun->object()->position().xy();
        return car->f_GetPetrolPosVector() - (tip - grip);
    }
    bool touchable() const { return gun->mc_collider->enabled; }
    // At rest means position, turn and scale all back together. The fly-back has to restore all
    // three, since taking the nozzle changes its turn as well as its place.
    bool atRest() const {
        const auto* o = gun->object();
        return o->localPosition == gun->m_startPos && o->localRotation == C_GunPetrol::kRestTurn &&
               o->localScale == eng::Vec3(0.8f, 0.8f, 1);
    }

    test::Game g;
    C_MG_Petrol* level = nullptr;
    C_GunPetrol* gun = nullptr;
    C_Car* car = nullptr;
};

TEST_F(PetrolTest, NozzleWaitsInItsHolderUntilTaken) {
    EXPECT_TRUE(atRest());
    EXPECT_TRUE(touchable());
    EXPECT_FALSE(car->mg_petrol->activeSelf());
    EXPECT_EQ(level->mt_oilText->text, "0");
    EXPECT_EQ(level->mt_coinText->text, "0");
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
}

TEST_F(PetrolTest, NozzleLetGoAwayFromTheFillerFliesBackIn02sAndStaysTouchable) {
    g.Down(nozzle());
    EXPECT_TRUE(car->mg_petrol->activeSelf()) << "taking the nozzle opens the filler";
    EXPECT_TRUE(gun->mg_cord->activeSelf());
    EXPECT_EQ(gun->object()->localRotation, C_GunPetrol::kHeldTurn);
    g.Move({1.2f, 0.7f});
    g.Move({1.3f, 0.7f});
    g.Up();
    EXPECT_FALSE(car->mg_petrol->activeSelf()) << "a miss closes the filler";
    EXPECT_FALSE(gun->mg_cord->activeSelf());
    EXPECT_FALSE(touchable()) << "untouchable while flying back";
    // The two waits bracket the 0.2 s flight: 0.1 s is halfway, and a further 0.12 s makes 0.22 s,
    // just past its end.
    g.Seconds(0.1f);
    EXPECT_FALSE(atRest()) << "still on the way after 0.1 s";
    g.Seconds(0.12f);
    EXPECT_TRUE(atRest());
    EXPECT_TRUE(touchable());
    EXPECT_EQ(level->mt_oilText->text, "0") << "a miss does not fill";

    // And it can be taken again.
    g.Down(nozzle());
    EXPECT_TRUE(gun->mg_cord->activeSelf());
}

TEST_F(PetrolTest, NozzleDragStaysWithinThePumpsReach) {
    // One unbroken drag covers both limits and the range between them. A finger at -0.9 leaves the
    // nozzle at kMinY and one at 1.4 leaves it at kMaxY, while -0.38, 0.3 and 1.0 are followed
    // exactly. Only the height is limited here: x keeps to the finger and z stays at -6.
    struct Case {
        float fingerY, expectY;
    } cases[] = {{-0.9f, C_GunPetrol::kMinY},
                 {-0.38f, -0.38f},
                 {0.3f, 0.3f},
                 {1.0f, 1.0f},
                 {1.4f, C_GunPetrol::kMaxY}};
    g.Down(nozzle());
    for (const Case& c : cases) {
        g.Move({0.4f, c.fingerY});
        eng::Vec3 p = gun->object()->position();
        EXPECT_NEAR(p.y, c.expectY, 1e-4f) << "finger at y " << c.fingerY;
        EXPECT_NEAR(p.x, 0.4f, 1e-4f);
        EXPECT_NEAR(p.z, -6, 1e-4f);
    }
}

// Every car of the roster stops with its filler in front of the pump, within the nozzle's reach,
// and the plugged nozzle's tip sits in that filler.
TEST(PetrolRoster, EveryCarStopsAtThePumpAndTheNozzleTipSitsInItsFiller) {
    test::Game g;
    ASSERT_TRUE(g.ok());
    auto* level = static_cast<C_MG_Petrol*>(g.gm->a_level[size_t(E_Level::Petrol)]);
    C_CarController* cars = C_CarController::mc_this;
    ASSERT_GE(cars->c_car.size(), 2u);
    // Both position tables run parallel to the roster and are indexed by car id, so a car added to
    // the roster needs an entry in each.
    ASSERT_EQ(level->m_posPetrol.size(), cars->c_car.size());
    ASSERT_EQ(level->c_gun->m_posGunWork.size(), cars->c_car.size());
    for (size_t id = 0; id < cars->c_car.size(); ++id) {
        SCOPED_TRACE("car " + std::to_string(id));
        // The id and the car pointer are separate fields and must name the same car before the
        // level is entered, because the stop mark checked below is looked up by id.
        cars->m_idCar = int(id);
        cars->c_choiseCar = cars->c_car[id];
        ASSERT_TRUE(g.Goto(E_Level::Petrol));
        g.Seconds(0.35f);
        C_GunPetrol* gun = level->c_gun;
        C_Car* car = cars->c_choiseCar;
        EXPECT_NEAR(car->mt_trans->localPosition.x, level->m_posPetrol[id], 1e-4f) << "stopped at its mark";

        g.Down(gun->object()->position().xy());
        eng::Vec2 filler = car->f_GetPetrolPosVector();
        EXPECT_GE(filler.y, C_GunPetrol::kMinY) << "the filler is within the nozzle's reach";
        EXPECT_LT(std::abs(filler.x - gun->object()->position().x), 1.0f);
        // The finger moves the grip, but the tip has to land in the filler, so the grip's target
        // is the filler minus the grip-to-tip offset. With an offset of (-0.3, 0.2) and a filler
        // at (0, 0.2), the grip goes to (0.3, 0). The offset is measured after Down because taking
        // the nozzle turns it, which moves the tip around the grip.
        eng::Vec2 offset = gun->mt_ray->position().xy() - gun->object()->position().xy();
        g.Move(filler - offset);
        g.Up();
        g.Seconds(0.4f);
        eng::Vec2 tip = gun->mt_ray->position().xy();
        EXPECT_NEAR(tip.x, filler.x, 0.01f);
        EXPECT_NEAR(tip.y, filler.y, 0.01f);
        EXPECT_FALSE(C_TouchController::mc_this->m_clik) << "plugged in: the pump runs";
    }
}

// A whole filling per case: the counters end at exactly 100 and the bill, the bill reaches the cash
// desk, the balance drops by 10 whatever the bill (never below 0), the fuel need is served.
TEST(PetrolFill, PumpsToExactly100ChargesTenCoinsAndOpensTheCashDesk) {
    // The charge is a flat 10 with a floor at zero: 25 leaves 15, 10 leaves exactly 0, and 4 would
    // give -6 but ends at 0.
    struct Case {
        unsigned seed;
        int coinsBefore, coinsAfter;
    } cases[] = {{1, 25, 15}, {2, 10, 0}, {3, 4, 0}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", " + std::to_string(c.coinsBefore) + " coins");
        // Seeding comes before the game is built, so random draws made during its set-up repeat as
        // well.
        eng::Random::Seed(c.seed);
        test::Game g;
        ASSERT_TRUE(g.ok());
        auto* level = static_cast<C_MG_Petrol*>(g.gm->a_level[size_t(E_Level::Petrol)]);
        // The balance lives both in the prefs and in the coin manager's own count, so both are set
        // to start in agreement.
        C_Prefs::f_SetCoin(c.coinsBefore);
        C_CoinMananger::mc_this->m_countCoin = c.coinsBefore;
        // Gives the fuel need some progress, so that the zero checked at the end shows it was
        // served.
        C_ProblemController::mc_this->f_AddProgressProblem(E_Problem::fuel, 2);
        ASSERT_TRUE(g.Goto(E_Level::Petrol));
        C_GunPetrol* gun = level->c_gun;
        C_Car* car = C_CarController::mc_this->c_choiseCar;

        eng::Vec2 grip = gun->object()->position().xy();
        g.Down(grip);
        g.Move({0.0f, 0.3f});
        eng::Vec2 offset = gun->mt_ray->position().xy() - gun->object()->position().xy();
        g.Move(car->f_GetPetrolPosVector() - offset);
        g.Up();
        EXPECT_FALSE(gun->mc_collider->enabled);

        // Plugged in after the 1/3 s glide; the litres only ever go up, to 100.
        int lastOil = 0, frames = 0;
        // The limit of 600 frames, 10 s, keeps a stalled pump from hanging the test; the check
        // after the loop then fails instead. Frames are counted from the release, so the glide
        // into the filler is included.
        while (level->mt_oilText->text != "100" && frames++ < 60 * 10) {
            g.Step();
            // std::stoi throws on text that does not start with a number, so the counter must show
            // a number from the first frame on.
            int oil = std::stoi(level->mt_oilText->text);
            ASSERT_GE(oil, lastOil);
            ASSERT_LE(oil, 100);
            lastOil = oil;
        }
        ASSERT_EQ(level->mt_oilText->text, "100");
        EXPECT_GE(frames, 60 * 6) << "the pump takes about 6.7 s";
        int bill = std::stoi(level->mt_coinText->text);
        EXPECT_EQ(bill, level->m_bill);
        EXPECT_GE(bill, 20);
        EXPECT_LE(bill, 49);
        // The cash desk already has the bill when the litres reach 100, while the fuel station is
        // still the current level.
        EXPECT_EQ(C_MG_Kassa::mc_this->m_coin, bill);
        EXPECT_TRUE(gun->mp_emmision->emitting) << "fuel flows while pumping";
        EXPECT_EQ(C_Prefs::f_GetCoin(), c.coinsBefore) << "nothing is charged before the car leaves";

        ASSERT_TRUE(g.Until(E_Level::Kassa, 8));
        EXPECT_EQ(C_Prefs::f_GetCoin(), c.coinsAfter);
        EXPECT_EQ(C_Prefs::f_GetTimeProgress(E_Problem::fuel), 0.0f);
        EXPECT_EQ(std::stoi(level->mt_coinText->text), bill) << "the price stays on the pump";
    }
}

// ---------------------------------------------------------------------------------------------
// The petrol can and rag as the puncture repair builds them, on a bench in the game scene.

class RecordingLevel : public A_LevelInstrument {
public:
    std::vector<int> done;
    A_Level* f_Activ() override { return this; }
    // The co_return makes each of these a coroutine that ends without waiting for anything.
    eng::Seq IEActiv() override { co_return; }
    eng::Seq IEDiactiv() override { co_return; }
    // Keeps every reported id in order, so a test can tell a missing report from a repeated one.
    void f_DoneWorkInstrumet(int _id) override { done.push_back(_id); }
};

class Dirt : public A_Problem {
public:
    int worked = 0;
    void f_Activ(bool _activ) override { object()->SetActive(_activ); }
    // True means there is more to do. Calls one to nine return true; the tenth sets m_done and
    // returns false.
    bool f_Work() override {
        if (++worked >= 10) m_done = true;
        return !m_done;
    }
};

class PetrolRagTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g.ok());
        ASSERT_TRUE(g.Goto(E_Level::Map));
        auto* root = eng::object(g.scene->root(), {.name = "Bench"});
        bench = root->Add<RecordingLevel>();
        // Code that goes through the static pointer now reaches the recorder instead of a level of
        // the game.
        A_LevelInstrument::mc_this = bench;

        trapka = BuildPetrolRag(root, {-0.8f, -0.4f, 0}, {-0.8f, 0.3f, 0});
        can = trapka->c_petrol;

        auto* tyre = eng::object(root, {.name = "Tyre"});
        faults = tyre->Add<C_CarProblem>();
        auto* spot = eng::object(tyre, {.name = "Mud", .pos = {0.6f, 0, 1}, .tag = "Problem"});
        dirt = spot->Add<Dirt>();
        // The owner link leads from the touched box back to the Dirt, which is the object that
        // counts the work.
        eng::box(spot, {.size = {0.3f, 0.3f}, .tag = "Problem"})->owner = dirt;
        faults->f_AddProblem(0, "dirt", dirt);
        trapka->c_carProblem = faults;
    }

    test::Game g;
    RecordingLevel* bench = nullptr;
    C_PetrolTrapka* trapka = nullptr;
    C_Petrol* can = nullptr;
    C_CarProblem* faults = nullptr;
    Dirt* dirt = nullptr;
};

TEST_F(PetrolRagTest, SoakingEndsOnTheFrameTheAlphaWouldPassOne) {
    // Alpha rises by 0.2 a second, so 0.1 s adds 0.02. From 0.5 that gives 0.52; from 0.99 it
    // would give 1.01, so the rag counts as soaked and alpha stays at 0.99. From 0.95, 0.2 s gives
    // 0.99, which is still short of one.
    struct Case {
        float alpha, dt;
        bool soaked;
        float alphaAfter;
    } cases[] = {{0.0f, 0.1f, false, 0.02f},
                 {0.5f, 0.1f, false, 0.52f},
                 {0.99f, 0.1f, true, 0.99f},
                 {0.999f, 1.0f / 60, true, 0.999f},
                 {0.95f, 0.2f, false, 0.99f}};
    for (const Case& c : cases) {
        trapka->ms_spriteRenderer->tint = {1, 1, 1, c.alpha};
        // The step comes first because it sets the frame time that f_Work then uses. Here true
        // means finished, the reverse of Dirt's f_Work.
        g.scene->Step(c.dt);
        EXPECT_EQ(trapka->f_Work(), c.soaked) << "alpha " << c.alpha;
        EXPECT_NEAR(trapka->ms_spriteRenderer->tint.a, c.alphaAfter, 1e-5f) << "alpha " << c.alpha;
    }
}

TEST_F(PetrolRagTest, CanPoursUntilTheRagIsSoakedThenHandsTheRagToThePlayer) {
    trapka->f_Activ(true);
    g.Seconds(0.7f);  // rag pops in, then the can
    EXPECT_FALSE(trapka->mc_collider->enabled) << "the rag waits for the can";
    ASSERT_TRUE(can->mc_collider->enabled);
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");

    g.Tap(can->object()->position().xy());
    EXPECT_FALSE(C_TouchController::mc_this->m_clik) << "nothing else while pouring";
    g.Seconds(1.1f);
    EXPECT_NEAR(can->object()->localRotation, C_Petrol::kPourTurn, 1e-3f);
    EXPECT_TRUE(can->mp_emission->emitting);

    // About 5 s of pouring from dry; the rag never turns fully opaque.
    int frames = 0;
    while (can->mp_emission->emitting && frames++ < 60 * 8) {
        g.Step();
        ASSERT_LE(trapka->ms_spriteRenderer->tint.a, 1.0f);
    }
    EXPECT_NEAR(0.1f + frames / 60.0f, 5.0f, 0.1f) << "0.1 s of it before the loop";
    // One frame adds about 0.0033, so the last alpha that does not pass one lies above 0.99.
    EXPECT_GT(trapka->ms_spriteRenderer->tint.a, 0.99f);

    g.Seconds(0.9f);  // tips back (0.5 s) and shrinks (1/3 s)
    EXPECT_FALSE(can->object()->activeSelf());
    EXPECT_TRUE(trapka->mc_collider->enabled);
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "drag");
}

TEST_F(PetrolRagTest, RagWipesTheDirtUnderItAndReportsWhenGroupZeroIsClean) {
    faults->f_ActivProblem(0);
    // The rag is shown at full size and started by hand, which skips the pop-in and the can.
    trapka->object()->SetActive(true);
    trapka->object()->localScale = {1, 1, 1};
    trapka->f_StartWork();
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "drag");

    g.Down(trapka->object()->position().xy());
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "arrows") << "arrows over the dirt";
    // The mud is centred on x 0.6 and is 0.3 wide, so the origin lies clear of it.
    g.Move({0.0f, 0.0f});
    EXPECT_EQ(dirt->worked, 0) << "nothing under the rag yet";
    g.Move({0.6f, 0.0f});
    // Twelve frames without a move exceed the ten calls the dirt needs, so wiping has to run per
    // frame and not per finger move.
    g.Step(12);  // a resting finger keeps wiping
    EXPECT_TRUE(dirt->m_done);
    g.Up();
    EXPECT_TRUE(bench->done.empty()) << "reported only when home";
    g.Seconds(0.6f);
    // Comparing the whole list also proves that the report came only once.
    EXPECT_EQ(bench->done, std::vector<int>{0});
    EXPECT_TRUE(trapka->mc_collider->enabled) << "the rag's f_Return answers false";
}

}  // namespace
