// The calls on the frame's and the car layer's services: each reaches its service, and each is
// harmless without it.
#include "frame/calls.h"

#include <gtest/gtest.h>

#include "car/car_calls.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/button.h"
#include "frame/coins.h"
#include "frame/game_manager.h"
#include "frame/help.h"
#include "frame/level.h"
#include "frame/sound.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "support/harness.h"

namespace {

// Every call, in a scene that holds none of the services (a test scene of one component, or a
// scene being torn down): none of them may reach through an empty instance.
void CallEverything() {
    touch::Gate(true);
    sound::Clik(0);
    sound::Play(3, true);
    sound::StopOther();
    sound::Stop();
    sound::Music(2);
    sound::TownMusic();
    sound::CharacterReact();
    sound::MuveCharacter();
    sound::StopCharacter();
    sound::SetSoundWork();
    sound::SetParticle();
    hint::Tap({0, 0});
    hint::Drag({0, 0}, {1, 1});
    hint::Arrows({{0, 0}});
    hint::Stop();
    particle::Clik({0, 0});
    particle::Salute(true);
    particle::Coin({0, 0}, true);
    particle::Init();
    // Button has an overload for the plain index and one for the enum; both are called because
    // each has to cope with a missing service.
    ui::Button(2, true);
    ui::Button(E_Button::sound, false);
    ui::Clik(E_Button::sound);
    coins::Init();
    coins::Activ(true);
    coins::Add(5, false);
    game::ChoiseLevel(E_Level::Map);
    // Called with and without the click number, so that both forms are covered.
    game::ReactToClik();
    game::ReactToClik(1);
    game::DoneWork(0);
    cars::ActivSTO();
    cars::ActivWash();
    cars::ActivPetrol();
    cars::RecatChosen();
    problems::AddProgress(E_Problem::fuel, 0.5f);
    problems::ActivButton(true);
    problems::FinishRoad();
    problems::Clik(E_Problem::wash);
}

TEST(Calls, DoNothingWithoutTheirServices) {
    test::MiniScene s;
    // These are preconditions: an instance left behind by an earlier test would make the calls
    // below do real work and the test prove nothing.
    ASSERT_EQ(C_TouchController::mc_this, nullptr);
    ASSERT_EQ(C_Sound::mc_this, nullptr);
    ASSERT_EQ(C_Help::mc_this, nullptr);
    ASSERT_EQ(C_UI::mc_this, nullptr);
    ASSERT_EQ(C_GameMananger::mc_this, nullptr);
    // Draw one number, seed again, make the calls and draw once more. The two numbers agree only
    // if the calls took nothing from the generator in between.
    eng::Random::Seed(7);
    int expected = eng::Random::Int(0, 1 << 30);
    eng::Random::Seed(7);
    CallEverything();
    // Queries have to answer something as well: a null level, a null car and id 0.
    EXPECT_EQ(game::UsedLevel(), nullptr);
    EXPECT_EQ(cars::Chosen(), nullptr);
    EXPECT_EQ(cars::ChosenId(), 0);
    // Without music nothing is drawn from the shared generator (a seeded run stays the same).
    EXPECT_EQ(eng::Random::Int(0, 1 << 30), expected);
    // A few frames afterwards show that the calls left nothing behind that fails later.
    s.Step(3);
}

TEST(Calls, ReachTheGamesServices) {
    test::Game g;
    ASSERT_TRUE(g.ok());
    // The level where a car is chosen, because the checks on cars::Chosen() further down need one.
    ASSERT_TRUE(g.Goto(E_Level::ChoiseCar));

    touch::Gate(false);
    EXPECT_FALSE(C_TouchController::mc_this->m_clik);
    touch::Gate(true);
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);

    hint::Tap({0.1f, 0.2f});
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap");
    // Each hint takes the place of the one before without a stop in between; a drag holds two
    // points, its start and its end.
    hint::Drag({0, 0}, {0.5f, 0});
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "drag");
    EXPECT_EQ(C_Help::mc_this->hintPoints().size(), 2u);
    hint::Arrows({{0, 0}, {0.3f, 0}, {0.6f, 0}});
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "arrows");
    EXPECT_EQ(C_Help::mc_this->hintPoints().size(), 3u);
    hint::Stop();
    EXPECT_STREQ(C_Help::mc_this->hintKind(), "none");

    // The balance is compared with its value before the call, since the game may start with coins
    // of its own.
    int coinsBefore = C_CoinMananger::mc_this->m_countCoin;
    coins::Add(7, false);
    EXPECT_EQ(C_CoinMananger::mc_this->m_countCoin, coinsBefore + 7);

    C_Button* soundButton = C_UI::mc_this->c_button.at(size_t(E_Button::sound));
    // Off through the enum and on through the index, so both overloads are seen to reach the same
    // button.
    ui::Button(E_Button::sound, false);
    EXPECT_FALSE(soundButton->object()->activeSelf());
    ui::Button(int(E_Button::sound), true);
    EXPECT_TRUE(soundButton->object()->activeSelf());

    // Adds up the requests over the sound names. A total is enough here: one Play and one Clik
    // must raise it by two, whichever clips they pick.
    auto requested = [] {
        int n = 0;
        for (const auto& [name, count] : C_Sound::mc_this->f_Counts()) n += count.requested;
        return n;
    };
    int asked = requested();
    sound::Play(3, false);
    sound::Clik(1);
    EXPECT_EQ(requested(), asked + 2);

    ASSERT_NE(cars::Chosen(), nullptr);
    EXPECT_EQ(cars::Chosen(), C_CarController::mc_this->c_choiseCar);
    EXPECT_EQ(cars::ChosenId(), C_CarController::mc_this->m_idCar);
    C_ProblemController* needs = C_ProblemController::mc_this;
    // A start of 0.25 keeps the sum at 0.75, below the limit of 1, so the added amount arrives
    // whole.
    needs->m_timeProgress[int(E_Problem::snack)] = 0.25f;
    problems::AddProgress(E_Problem::snack, 0.5f);
    EXPECT_FLOAT_EQ(needs->m_timeProgress[int(E_Problem::snack)], 0.75f);

    EXPECT_EQ(game::UsedLevel(), g.gm->a_level[size_t(E_Level::ChoiseCar)]);
    // Left to the end because it leaves the level the checks above rely on. The switch takes time,
    // so the test waits for the map before it compares.
    game::ChoiseLevel(E_Level::Map);
    EXPECT_TRUE(g.Until(E_Level::Map));
    EXPECT_EQ(game::UsedLevel(), g.gm->a_level[size_t(E_Level::Map)]);
}

}  // namespace
