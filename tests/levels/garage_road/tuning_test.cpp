// The paint shop: the choice frame, what a choice does to the spray gun and the canvas, the
// rate offer, and the drive-off to the map.
#include "frame/help.h"
#include "garage_fixture.h"
#include "services_bridge/desktop_standins.h"

namespace {

using test::GarageGame;

// gun() casts entry 0 of a_instrument, so it returns null if that entry is not a C_BrushTuning.
// The tests use the result unchecked, and they call gun() anew each time instead of keeping the
// pointer.
struct TuningTest : GarageGame {
    C_BrushTuning* gun() { return dynamic_cast<C_BrushTuning*>(tuning()->a_instrument[0]); }
};

// No frame is stepped between the second f_Activ and the scale comparison, so a restart that reset
// the scale would show at once. The single step after it then proves that the animation is still
// running, not frozen.
TEST_F(TuningTest, OpeningTheSameSetTwiceDoesNotRestartTheFrame) {
    openTuning();
    C_FrameTuning* f = tuning()->c_frame;
    f->f_Activ(1, true);
    // Eight frames leave the pop-in part way: the scale has passed 0.1 but must still have room to
    // grow, or the last comparison of this block could not hold.
    g->Step(8);
    float scale = f->mt_trans->localScale.x;
    ASSERT_GT(scale, 0.1f);
    f->f_Activ(1, true);
    EXPECT_FLOAT_EQ(f->mt_trans->localScale.x, scale);
    g->Step();
    EXPECT_GT(f->mt_trans->localScale.x, scale) << "the pop-in goes on where it was";

    // A different set replaces the buttons.
    g->Seconds(1.5f);
    // Set 1 must be showing its colour buttons here, otherwise finding them hidden after the
    // switch to set 2 would prove nothing.
    ASSERT_TRUE(f->c_buttonColor[0]->object()->activeSelf());
    f->f_Activ(2, true);
    EXPECT_EQ(f->m_idInstrument, 2);
    for (C_ButtonFrame* b : f->c_buttonColor) EXPECT_FALSE(b->object()->activeSelf());
    for (C_ButtonFrame* b : f->c_buttonNakleyka) EXPECT_TRUE(b->object()->activeSelf());
}

// A child taps the open set's tool button again (it can come back over the frame) or taps around
// the frame after painting: the game must never be left with touch switched off.
TEST_F(TuningTest, TheFrameNeverLeavesTouchOffOrPaintsUnderneath) {
    openTuning();
    choose(E_Instrument::color, 6);
    ASSERT_TRUE(C_Draw::mc_this->m_draw);
    C_ButtonInstrument* colorTool = tuning()->c_buttonInstruments[size_t(E_Instrument::color)];
    g->Tap(colorTool->object()->position().xy());
    g->Seconds(1.5f);
    ASSERT_TRUE(tuning()->c_frame->object()->activeSelf());
    EXPECT_FALSE(C_Draw::mc_this->m_draw) << "no painting while the frame is open";

    // Choosing and tapping earlier may have left recorded calls, so they are dropped to make the
    // empty list speak for this one tap.
    eng::java::Bridge::Get().ClearCalls();
    g->Tap({0.9f, 0.75f});  // on the frame, beside the choices
    g->Seconds(0.3f);
    EXPECT_TRUE(canvasCalls("touchDown").empty());
    for (C_ButtonInstrument* b : tuning()->c_buttonInstruments) EXPECT_FALSE(b->object()->activeSelf());

    // The same set asked for again (its button's press switched touch off): nothing restarts,
    // and touch comes back.
    C_TouchController::mc_this->f_DoneTouch(false);
    // No time passes between this direct call and the checks, so touch has to be back on by the
    // time f_Clik returns.
    tuning()->f_Clik(E_Instrument::color);
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    EXPECT_EQ(tuning()->c_frame->m_idInstrument, int(E_Instrument::color));
    EXPECT_TRUE(tuning()->c_frame->c_buttonColor[0]->mc_collider->enabled);
}

TEST_F(TuningTest, AColourBringsTheSprayGunAndSwitchesPaintingOn) {
    openTuning();
    choose(E_Instrument::color, 3);
    EXPECT_TRUE(C_Draw::mc_this->m_draw);
    EXPECT_EQ(tuning()->m_idColor, 3);
    EXPECT_TRUE(gun()->object()->activeSelf());
    EXPECT_TRUE(gun()->mc_collider->enabled);
    EXPECT_EQ(gun()->ms_spriteRenderer->tint, tuning()->mc_color[3]);
    EXPECT_FALSE(tuning()->c_frame->object()->activeSelf());
    EXPECT_TRUE(shown(E_Button::next));
    EXPECT_TRUE(shown(E_Button::backGarage));
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
    auto* check = tuning()->c_buttonInstruments[size_t(E_Instrument::color)]->ms_sr;
    EXPECT_EQ(check->picture, "tuning/check_on.svg");

    // Held, the gun rides just above the finger and sprays; let go, it flies home.
    g->Down(gun()->object()->position().xy() + eng::Vec2{0, 0.2f});
    // The finger's y of -0.9 is raised to the floor of -0.5 and the gun rides 0.1 above that,
    // giving -0.4; without the floor it would be at -0.8. The x follows the finger unchanged.
    g->Move({0.2f, -0.9f});
    EXPECT_NEAR(gun()->object()->position().y, -0.4f, 1e-4) << "the finger's height is kept above -0.5";
    EXPECT_NEAR(gun()->object()->position().x, 0.2f, 1e-4);
    EXPECT_TRUE(gun()->mp_emission->emitting);
    g->Up();
    EXPECT_FALSE(gun()->mp_emission->emitting);
    g->Seconds(0.6f);
    // The comparison is exact, so the flight has to end on m_startPos itself and not merely near
    // it.
    EXPECT_EQ(gun()->object()->localPosition, gun()->m_startPos);
    EXPECT_TRUE(gun()->mc_collider->enabled);
}

TEST_F(TuningTest, ASignOrStickerTakesTheGunAwayAndStopsPainting) {
    for (E_Instrument set : {E_Instrument::taxiHead, E_Instrument::nakleyka}) {
        SCOPED_TRACE(InstrumentName(set));
        // Each set starts from a new setup. The fixture has already run SetUp before the body, so
        // it must bear being run repeatedly, and no object pointer may be carried from one pass to
        // the next.
        SetUp();
        openTuning();
        choose(E_Instrument::color, 6);
        // The gun must be out and painting on before the second choice, or the checks that both
        // are gone would pass without testing anything.
        ASSERT_TRUE(gun()->object()->activeSelf());
        ASSERT_TRUE(C_Draw::mc_this->m_draw);

        choose(set, 2);
        EXPECT_FALSE(C_Draw::mc_this->m_draw);
        EXPECT_FALSE(gun()->object()->activeSelf());
        for (C_ButtonInstrument* b : tuning()->c_buttonInstruments)
            EXPECT_EQ(b->ms_sr->picture, "tuning/check_off.svg");
        // Both sets are given choice 2, but a sign lands on ms_taxiHeadSR and a sticker on
        // ms_nakleyka, each compared with its own picture list.
        if (set == E_Instrument::taxiHead) {
            EXPECT_EQ(car()->ms_taxiHeadSR->picture, tuning()->ms_taxiHead[2]);
        } else {
            EXPECT_EQ(car()->ms_nakleyka->picture, tuning()->ms_nakleyka[2]);
        }

        // Painting stays off: a finger on the car reaches the plug-in no more.
        eng::java::Bridge::Get().ClearCalls();
        g->Down({0, 0.1f});
        g->Up();
        EXPECT_TRUE(canvasCalls("touchDown").empty());
    }
}

TEST_F(TuningTest, ClosingTheFrameWithoutAChoiceBringsTheButtonsBack) {
    openTuning();
    g->Tap(tuning()->c_buttonInstruments[0]->object()->position().xy());
    g->Seconds(1.5f);
    EXPECT_FALSE(shown(E_Button::next));
    EXPECT_FALSE(tuning()->c_buttonInstruments[0]->object()->activeSelf());
    ASSERT_TRUE(shown(E_Button::closeFrame));
    g->Tap(slot(E_Button::closeFrame)->object()->position().xy());
    g->Seconds(1);
    EXPECT_FALSE(tuning()->c_frame->object()->activeSelf());
    // An id of -1 means no set is open. A kept id could make the next opening of the same set look
    // like a repeat, which does not restart the frame.
    EXPECT_EQ(tuning()->c_frame->m_idInstrument, -1);
    EXPECT_FALSE(shown(E_Button::closeFrame));
    EXPECT_TRUE(shown(E_Button::next));
    EXPECT_TRUE(shown(E_Button::backGarage));
    for (C_ButtonInstrument* b : tuning()->c_buttonInstruments) EXPECT_TRUE(b->object()->activeSelf());
    EXPECT_TRUE(C_TouchController::mc_this->m_clik);
}

// Of the four cases only car 2 with a stored 0 gets the offer: car 0 is refused whatever is
// stored, and a stored 4 refuses any car tried here.
TEST_F(TuningTest, RateIsOfferedOnlyForLaterCarsWhileNeverRated) {
    struct Case {
        int car, stored;
        bool offered;
    } cases[] = {{0, 0, false}, {0, 4, false}, {2, 0, true}, {2, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.car) + " stored " + std::to_string(c.stored));
        SetUp();
        eng::Settings::Get().SetInt(standins::kRateKey, c.stored);
        auto* cc = C_CarController::mc_this;
        // The chosen car is held both as an index and as a pointer, so both are set together,
        // before openTuning.
        cc->m_idCar = c.car;
        cc->c_choiseCar = cc->c_car[size_t(c.car)];
        openTuning();
        g->Seconds(1.5f);
        EXPECT_EQ(standins::CurrentDialog() == "rate", c.offered);
        if (c.car == 0) {
            EXPECT_STREQ(C_Help::mc_this->hintKind(), "tap") << "the first car gets a hint instead";
        }
    }
}

TEST_F(TuningTest, NextDrivesTheCarOffAndGoesToTheMap) {
    openTuning();
    g->Tap(slot(E_Button::next)->object()->position().xy());
    g->Seconds(1.5f);
    EXPECT_FALSE(shown(E_Button::next));
    // The position is sampled after the button has gone, so only the distance covered in the next
    // 1.5 s counts, whenever the drive began.
    float x0 = car()->mt_trans->localPosition.x;
    g->Seconds(1.5f);
    EXPECT_GT(car()->mt_trans->localPosition.x, x0 + 0.5f) << "the car drives off to the right";
    EXPECT_TRUE(g->Until(E_Level::Map, 5));
}

}  // namespace
