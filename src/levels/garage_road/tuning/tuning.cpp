// The paint shop's behaviour.
#include "levels/garage_road/tuning/tuning.h"

#include <algorithm>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/scenery.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/garage_road/tuning/draw.h"
#include "platform/motion.h"
#include "services_bridge/tarvix.h"

namespace {
// Runs the paint shop from its opening to the car's departure. A tool press opens the choice frame
// with the matching set; a press on a choice goes through the button's c_tuning to the level,
// which closes the frame and puts the choice on the chosen car. A colour also brings in the spray
// gun and is passed on to the canvas. The animations are sequences that can be stopped half way,
// and the touch gate is opened at set points in them, so a change to their order also changes when
// the player can touch again.
constexpr int kToolButtons = 3;
}  // namespace

// ---- C_ButtonFrame ----

std::string C_ButtonFrame::driverDetail() const {
    return std::string(InstrumentName(s_info.e_enum)) + " " + std::to_string(s_info.m_id);
}

// The collider goes off before the button is shown, and IEActiv puts it back after the pop, so a
// button that is still growing takes no press. With false the button is merely visible, which is
// how the frame shows a whole set while its panel scales in.
void C_ButtonFrame::f_ActivButton(bool _activ) {
    f_OnOffCollider(false);
    object()->SetActive(true);
    if (_activ) START_SEQ(IEActiv());
}

eng::Seq C_ButtonFrame::IEActiv() {
    eng::Curve curve = C_Curve::f_GetCurve(1, 1.2f, 1, 0.5f);
    co_await eng::Motion(4, eng::ScaleOf(object(), curve));
    f_DoneActiv();
    f_OnOffCollider(true);
}

void C_ButtonFrame::f_Down(eng::Vec2 _pos) {
    C_ActivButton::f_Down(_pos);
    if (s_info.e_enum == E_Instrument::color) sound::Clik(4);
}

void C_ButtonFrame::f_DoneClik() { c_tuning->f_Clik(s_info); }

// ---- C_FrameTuning ----

bool C_FrameTuning::shown() const { return object()->activeSelf(); }

// Closes the frame at once, without animation. The reset of m_idInstrument to -1 matters: without
// it, f_Activ would take the next request for the same set as already open and return early.
void C_FrameTuning::f_Init() {
    StopAllSeq();
    ms_spriteBG->tint = {0, 0, 0, 0};
    m_idInstrument = -1;
    object()->SetActive(false);
    for (auto* set : {&c_buttonColor, &c_buttonNakleyka, &c_buttonTaxiHead})
        for (C_ButtonFrame* b : *set) b->f_Init();
}

// Opens set _id (0 taxi signs, 1 colours, 2 stickers), or closes the frame when _activ is false,
// in which case _id is not looked at.
void C_FrameTuning::f_Activ(int _id, bool _activ) {
    if (_activ) {
        // NOTE: the set shown is asked for again by its own tool button's press, which switched
        // touch off; nothing restarts, but touch must come back or the game would be stuck.
        if (_id == m_idInstrument) {
            touch::Gate(true);
            return;
        }
        m_idInstrument = _id;
        object()->SetActive(true);
        std::vector<C_ButtonFrame*>* set = nullptr;
        if (_id == 0)
            set = &c_buttonTaxiHead;
        else if (_id == 1)
            set = &c_buttonColor;
        else if (_id == 2)
            set = &c_buttonNakleyka;
        if (!set) return;
        // A different set replaces the buttons of the one shown before.
        for (auto* other : {&c_buttonColor, &c_buttonNakleyka, &c_buttonTaxiHead})
            if (other != set)
                for (C_ButtonFrame* b : *other) b->f_Init();
        // Both sequences drive the panel's scale and the backdrop's tint, so whichever is still
        // running has to stop before the new opening starts.
        STOP_SEQ(IEActiv);
        STOP_SEQ(IEDiactiv);
        START_SEQ(IEActiv(*set));
    } else {
        // Closing a hidden frame does nothing, so f_ReactToClik() can ask for it without checking
        // first.
        if (!shown()) return;
        ui::Button(E_Button::closeFrame, false);
        STOP_SEQ(IEActiv);
        START_SEQ(IEDiactiv());
    }
}

// The list is taken by value, so the sequence keeps its own copy across its waits.
eng::Seq C_FrameTuning::IEActiv(std::vector<C_ButtonFrame*> _buttons) {
    sound::Clik(5);
    if (A_LevelInstrument::mc_this)
        for (int i = 0; i < kToolButtons; ++i) A_LevelInstrument::mc_this->f_ActivButton(i, false);
    for (C_ButtonFrame* b : _buttons) b->f_ActivButton(false);
    eng::Curve alpha = C_Curve::f_GetCurve(0, 0.5f);
    eng::Curve scale = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    // The curves are captured by reference; they live in this sequence's own frame, which lasts
    // while it waits for the motion.
    co_await eng::Motion(3, [&](float step) {
        float v = scale.Evaluate(step);
        mt_trans->localScale = {v, v, 1};
        ms_spriteBG->tint = {0, 0, 0, alpha.Evaluate(step)};
    });
    ui::Button(E_Button::closeFrame, true);
    // The buttons pop one after another, 0.05 s apart, so with ten colours the touch gate opens
    // about half a second after the panel has grown.
    for (C_ButtonFrame* b : _buttons) {
        b->f_ActivButton(true);
        co_await eng::Seconds{0.05f};
    }
    touch::Gate(true);
}

eng::Seq C_FrameTuning::IEDiactiv() {
    eng::Curve alpha = C_Curve::f_GetCurve(0, 0.5f);
    sound::Clik(5);
    co_await eng::MotionDown(3, [&](float step) {
        mt_trans->localScale = {step, step, 1};
        ms_spriteBG->tint = {0, 0, 0, alpha.Evaluate(step)};
    });
    // The gate is opened before f_Init, which begins by stopping this component's sequences; work
    // that must still happen does not belong after it.
    touch::Gate(true);
    f_Init();
}

// ---- C_BrushTuning ----

void C_BrushTuning::f_Init() {
    f_SetWorkParticle(false, {1, 1, 1, 1});
    C_Touch::f_Init();
}

void C_BrushTuning::f_SetWorkParticle(bool _on, eng::Color _color) {
    if (mp_emission) mp_emission->emitting = _on;
    if (mp_main) {
        mp_main->startColor = _color;
        // The drops fade out in their own colour rather than turning pale on the way.
        mp_main->endColor = {_color.r, _color.g, _color.b, 0};
    }
    // Only the gun part moves. The collider and the spray hang on the parent, so they stay where
    // the finger has put it.
    if (mt_sprayGun) mt_sprayGun->localPosition = _on ? eng::Vec3{0, 0, 0} : eng::Vec3{-0.17f, 0, 0.01f};
}

void C_BrushTuning::f_Activ(bool _activ) {
    A_Instrument::f_Activ(_activ);
    ms_spriteRenderer->tint = c_tuning->f_GetColor();
}

void C_BrushTuning::f_DoneActiv() { START_SEQ(IEHelp()); }

eng::Seq C_BrushTuning::IEHelp() {
    co_await eng::Seconds{1};
    hint::Drag(object()->position().xy(), eng::Vec2{0, 0});
}

void C_BrushTuning::f_Down(eng::Vec2 _pos) {
    sound::Play(2, true);
    if (C_Car* car = cars::Chosen()) car->f_RecatCar();
    // Ends a waiting IEHelp, so the drag hint does not appear once the player has already picked
    // up the gun.
    StopAllSeq();
    f_SetWorkParticle(true, ms_spriteRenderer->tint);
    A_Instrument::f_Down(_pos);
}

// The gun follows the finger freely sideways, but the height is clamped before the lift is added:
// a finger at y -0.8 holds the gun at -0.5 + 0.1 = -0.4.
void C_BrushTuning::f_Drag(eng::Vec2 _pos) {
    // The gun rides just above the finger, so the finger never hides the spray.
    object()->setPosition({_pos.x, std::clamp(_pos.y, -0.5f, 1.0f) + 0.1f, -2});
}

void C_BrushTuning::f_Up(eng::Vec2 _pos) {
    f_SetWorkParticle(false, ms_spriteRenderer->tint);
    sound::StopOther();
    A_Instrument::f_Up(_pos);
}

// ---- C_BrushNakleyki ----

void C_BrushNakleyki::f_DoneActiv() { START_SEQ(IEHelp()); }

eng::Seq C_BrushNakleyki::IEHelp() {
    co_await eng::Seconds{1};
    hint::Drag(object()->position().xy(), eng::Vec2{0, 0});
}

// ---- C_MG_Tuning ----

void C_MG_Tuning::f_Init() {
    c_character->f_Init(false);
    for (C_BGObjects* o : c_bgObjects) o->f_Init();
    c_frame->f_Init();
    f_InitInstrument();
    A_Level::f_Init();
}

A_Level* C_MG_Tuning::f_Activ() {
    A_LevelInstrument::mc_this = this;
    c_frame->f_Init();
    C_CarController::mc_this->f_ActivTuning();
    C_Draw::f_Prepare(cars::Chosen());
    object()->SetActive(true);
    c_character->f_Init(true);
    sound::Music(2);
    START_SEQ(IEActiv());
    START_SEQ(IEPrepareDraw());
    return this;
}

// The canvas' body image, a piece a frame, where it is not made on a worker thread.
eng::Seq C_MG_Tuning::IEPrepareDraw() {
    do {
        co_await eng::NextFrame{};  // not in the frame that opens the level
    } while (C_Draw::f_PrepareStep());
}

// The tools come in 0.1 s apart, so with the extra wait the canvas opens and touch comes on after
// about 0.4 s. That delay gives the body image begun in f_Activ some time to get ready.
eng::Seq C_MG_Tuning::IEActiv() {
    for (int i = 0; i < kToolButtons; ++i) {
        f_ActivButton(i, true);
        co_await eng::Seconds{0.1f};
    }
    ui::Button(E_Button::backGarage, true);
    ui::Button(E_Button::next, true);
    co_await eng::Seconds{0.1f};
    C_Car* car = cars::Chosen();
    if (C_Draw::mc_this && car) C_Draw::mc_this->f_ActivDraw(car->mt_trans);
    if (car && car->mg_colorBody) car->mg_colorBody->SetActive(true);
    touch::Gate(true);
    co_await eng::Seconds{1};
    f_ActivRate();
}

// Car 0 gets the hint straight away. Other cars get the rating request while the stored value is
// 0, and the hint then waits for OnRate; with a value already stored, neither appears.
void C_MG_Tuning::f_ActivRate() {
    int idCar = cars::ChosenId();
    if (idCar == 0) {
        hint::Tap(f_GetPosButton(eng::Random::Int(0, kToolButtons)));
        return;
    }
    if (TarvixSupport::GetRateValue() == 0) TarvixSupport::ShowRate([this](int v) { OnRate(v); });
}

void C_MG_Tuning::OnRate(int /*_value*/) {
    touch::Gate(true);
    hint::Tap(f_GetPosButton(eng::Random::Int(0, kToolButtons)));
}

void C_MG_Tuning::f_Clik(E_Instrument _enum) { f_ReactToClik(int(_enum)); }

// All checks are cleared first, so choosing one kind replaces the one before it. With _choise
// false it stops there and _enum does not matter.
void C_MG_Tuning::f_ChoiseInstrument(E_Instrument _enum, bool _choise) {
    for (C_ButtonInstrument* b : c_buttonInstruments) b->f_SetCheck(false);
    if (!_choise) return;
    for (C_ButtonInstrument* b : c_buttonInstruments)
        if (b->e_enum == _enum) b->f_SetCheck(true);
}

void C_MG_Tuning::f_ReactToClik(int _id) {
    // The spray gun goes away while the frame is open, and so does painting: otherwise every
    // touch on the frame would paint the hidden car and bring the tool buttons up over the frame.
    if (C_Draw::mc_this) C_Draw::mc_this->m_draw = false;
    c_character->f_SetAnimation(E_Animation::Happy);
    for (C_BGObjects* o : c_bgObjects) o->f_Clik();
    // The entry sequence shows its hint or rating request a second after touch comes on; stopping
    // it keeps a quick tool press from getting that over the open frame.
    STOP_SEQ(IEActiv);
    hint::Stop();
    c_frame->f_Activ(_id, true);
    ui::Button(E_Button::next, false);
    ui::Button(E_Button::backGarage, false);
    f_DiactivInstrument();
}

// The way back from the frame to the room. It does not turn painting on again; after a colour
// choice, f_Clik(S_FarmeInfo) goes on to f_ChangeColor for that.
void C_MG_Tuning::f_ReactToClik() {
    c_character->f_SetAnimation(E_Animation::Happy);
    for (C_BGObjects* o : c_bgObjects) o->f_Clik();
    hint::Stop();
    f_ChoiseInstrument(E_Instrument::color, false);
    for (int i = 0; i < kToolButtons; ++i) f_ActivButton(i, true);
    ui::Button(E_Button::next, true);
    ui::Button(E_Button::backGarage, true);
    c_frame->f_Activ(0, false);
    if (C_Car* car = cars::Chosen()) car->f_RecatCar();
}

void C_MG_Tuning::f_Clik(S_FarmeInfo _info) {
    if (C_Draw::mc_this) C_Draw::mc_this->m_draw = false;
    // This has to come before the switch, because it clears the colour tool's check, which the
    // colour case then sets.
    f_ReactToClik();
    C_Car* car = cars::Chosen();
    switch (_info.e_enum) {
        case E_Instrument::taxiHead:
            if (car && _info.m_id >= 0 && _info.m_id < int(ms_taxiHead.size()))
                car->f_SetTaxiHead(ms_taxiHead[_info.m_id]);
            break;
        case E_Instrument::nakleyka:
            if (car && _info.m_id >= 0 && _info.m_id < int(ms_nakleyka.size()))
                car->f_SetNakleyka(ms_nakleyka[_info.m_id], _info.m_id);
            break;
        case E_Instrument::color:
            // Stored before the gun is activated, since C_BrushTuning::f_Activ tints the tank with
            // f_GetColor().
            m_idColor = _info.m_id;
            f_ChoiseInstrument(E_Instrument::color, true);
            f_ActivInstrument(0, true);
            if (C_Draw::mc_this) C_Draw::mc_this->f_ChangeColor(false, f_GetColor());
            break;
        default:
            break;
    }
    touch::Gate(true);
}

// An id outside the palette gives white, so callers need no range check of their own.
eng::Color C_MG_Tuning::f_GetColor() const {
    if (m_idColor < 0 || m_idColor >= int(mc_color.size())) return {1, 1, 1, 1};
    return mc_color[m_idColor];
}

// The open frame has already sent the tool buttons away, so just one of the two needs removing
// here.
eng::Seq C_MG_Tuning::IEDiactiv() {
    if (c_frame->shown()) {
        c_frame->f_Activ(0, false);
    } else {
        f_DiactivInstrument();
        for (int i = 0; i < kToolButtons; ++i) f_ActivButton(i, false);
    }
    if (C_Draw::mc_this) C_Draw::mc_this->f_DoneDraw(false);
    ui::Button(E_Button::next, false);
    ui::Button(E_Button::backGarage, false);
    sound::Play(5, false);
    hint::Stop();
    // Leaving is finished only when the car's own sequence is; with no chosen car there is nothing
    // to wait for.
    if (C_Car* car = cars::Chosen()) co_await START_SEQ_ON(car, IEDoneTuning());
}
