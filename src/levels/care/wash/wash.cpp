// The wash level: the car's arrival, the order of the tools, finishing a tool and the closing
// sweep of the bay brushes.
#include "levels/care/wash/wash.h"

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/scenery.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/care/wash/wash_tools.h"
#include "platform/motion.h"

namespace {

constexpr int kTools = 4;  // sponge, hose, dryer, wheel brush: tool, button and slot share the index
// These are group numbers in the car's dirt list. They equal the indexes of the sponge and the
// wheel brush, and f_DoneWorkInstrumet relies on that match for the sponge.
constexpr int kBodyMud = 0, kWheelMud = 3;

bool bodyMudDone() {
    // With no chosen car or no dirt list the body counts as done, so f_Clik never sends the player
    // to the sponge for mud that does not exist.
    C_CarProblem* dirt = ChosenCarWash();
    return !dirt || dirt->f_ChekProblem(kBodyMud);
}

}  // namespace

// ---------------------------------------------------------------- C_BrushWash

void C_BrushWash::f_Init() {
    mt_trans->localPosition = {m_muve.x, mt_trans->localPosition.y, mt_trans->localPosition.z};
    // Set before f_Work, which switches the spray through this pointer and skips it while it is
    // null.
    mp_emmision = mp_particle;
    f_Work(false);
}

void C_BrushWash::f_Work(bool _activ) {
    if (mp_emmision) mp_emmision->emitting = _activ;
    if (ma_anim) ma_anim->enabled = _activ;
    if (_activ) START_SEQ(IEWork());
}

// Moves only the local x, from m_muve.x to m_muve.y and back, for example 0 to 2.07 to 0 for the
// left side brush. The closing f_Work(false) starts no new sequence, so each call gives a single
// sweep.
eng::Seq C_BrushWash::IEWork() {
    sound::Play(40, true);
    eng::Curve sweep = C_Curve::f_GetCurve(m_muve.x, m_muve.y, m_muve.x, 0.5f);
    co_await eng::Motion(0.2f, [&](float step) {
        mt_trans->localPosition = {sweep.Evaluate(step), mt_trans->localPosition.y,
                                   mt_trans->localPosition.z};
    });
    sound::StopOther();
    f_Work(false);
}

// ---------------------------------------------------------------- C_MG_Wash

void C_MG_Wash::f_Init() {
    for (C_BGObjects* o : c_bg_obj) o->f_Init();
    for (C_BrushWash* b : c_brush) b->f_Init();
    f_InitInstrument();
    m_count = 0;
    A_Level::f_Init();
}

A_Level* C_MG_Wash::f_Activ() {
    A_LevelInstrument::mc_this = this;
    object()->SetActive(true);
    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

// The waits add up to about 2.4 s: one second before the car is called, one after it, then 0.1 s
// after each of the four buttons. The touch gate opens last, once all the buttons are up.
eng::Seq C_MG_Wash::IEActiv() {
    co_await eng::Seconds{1};
    cars::ActivWash();
    co_await eng::Seconds{1};
    for (int i = 0; i < kTools; ++i) {
        f_ActivButton(i, true);
        co_await eng::Seconds{0.1f};
    }
    ui::Button(E_Button::sound, true);
    f_ReactToClik();
    touch::Gate(true);
}

void C_MG_Wash::f_ReactToClik() {
    for (C_BGObjects* o : c_bg_obj) o->f_Clik();
}

void C_MG_Wash::f_TakeInstrument(int _id) {
    f_ActivInstrument(_id, true);
    for (int i = 0; i < kTools; ++i) f_ActivButton(i, false);
}

void C_MG_Wash::f_Clik(E_Instrument _enum) {
    hint::Stop();
    f_ReactToClik();
    auto tapHintOn = [this](int button) {
        hint::Tap(f_GetPosButton(button));
        touch::Gate(true);
    };
    // Each case first checks the steps that must come before it and points the hint at the
    // earliest one still open. Tapping the dryer after the sponge but before the hose, for
    // example, hints at button 1. Branches that hand out no tool open the gate here; after a tool
    // is taken, f_DoneWorkInstrumet does it.
    switch (_enum) {
        case E_Instrument::instrument_0:
            if (bodyMudDone()) return touch::Gate(true);
            return f_TakeInstrument(0);
        case E_Instrument::instrument_1:
            if (!bodyMudDone()) return tapHintOn(0);
            if (a_instrument.at(1)->m_done) return touch::Gate(true);
            return f_TakeInstrument(1);
        case E_Instrument::instrument_2:
            if (!bodyMudDone()) return tapHintOn(0);
            if (!a_instrument.at(1)->m_done) return tapHintOn(1);
            if (a_instrument.at(2)->m_done) return touch::Gate(true);
            return f_TakeInstrument(2);
        case E_Instrument::instrument_3: {
            C_CarProblem* dirt = ChosenCarWash();
            if (!dirt || dirt->f_ChekProblem(kWheelMud)) return touch::Gate(true);
            return f_TakeInstrument(3);
        }
        default:
            return touch::Gate(true);
    }
}

void C_MG_Wash::f_DoneWorkInstrumet(int _idInstrument) {
    f_ReactToClik();
    f_DiactivInstrument();
    // The sponge only lays foam, so the mud under it is finished here. Without this step
    // bodyMudDone would stay false and the hose and dryer would remain locked.
    if (_idInstrument == kBodyMud) {
        if (C_CarProblem* dirt = ChosenCarWash()) dirt->f_WorkProblem(kBodyMud);
    }
    ++m_count;
    // The fourth finished tool leaves before the buttons and the gate come back, so no tool can be
    // picked during the closing sweep. A tool counts once because f_Clik does not hand out a
    // finished one.
    if (m_count >= kTools) {
        START_SEQ(IEWin());
        return;
    }
    c_buttonInstruments.at(size_t(_idInstrument))->f_SetCheck(true);
    for (int i = 0; i < kTools; ++i) f_ActivButton(i, true);
    touch::Gate(true);
}

eng::Seq C_MG_Wash::IEWin() {
    // The sweeps run as sequences of their own. The fixed four seconds below do not wait for them,
    // so a change to the sweep's speed needs a look at this pause too.
    for (C_BrushWash* b : c_brush) b->f_Work(true);
    co_await eng::Seconds{4};
    particle::Salute(false);
    ui::Button(E_Button::sound, false);
    cars::RecatChosen();
    co_await eng::Seconds{2};
    game::ChoiseLevel(E_Level::Clean);
}

eng::Seq C_MG_Wash::IEDiactiv() {
    hint::Stop();
    f_DiactivInstrument();
    for (int i = 0; i < kTools; ++i) f_ActivButton(i, false);
    ui::Button(E_Button::sound, false);
    // This await also makes the function a coroutine, which its Seq return type needs.
    co_await eng::NextFrame{};
}
