// Screen buttons: pop-in, squash and shrink of every button, the slots on the edge anchors
// and the action of each screen button.
#include "frame/ui.h"

#include "frame/calls.h"
#include "frame/coins.h"
#include "frame/curve.h"
#include "frame/fader.h"
#include "frame/frame_hooks.h"
#include "frame/game_manager.h"
#include "frame/sound.h"
#include "platform/motion.h"
#include "services_bridge/tarvix.h"

C_UI* C_UI::mc_this = nullptr;

namespace {

void SetScale(eng::SceneObject* o, float v) {
    if (o) o->localScale = {v, v, 1};
}

}  // namespace

const char* ButtonName(E_Button e) {
    // There is no default case, so a compiler can warn when E_Button gains a value that has no
    // name here.
    switch (e) {
        case E_Button::quit:
            return "quit";
        case E_Button::site:
            return "site";
        case E_Button::rate:
            return "rate";
        case E_Button::play:
            return "play";
        case E_Button::arrowLeft:
            return "arrowLeft";
        case E_Button::arrowRight:
            return "arrowRight";
        case E_Button::backStart:
            return "backStart";
        case E_Button::price:
            return "price";
        case E_Button::choiseCar:
            return "choiseCar";
        case E_Button::next:
            return "next";
        case E_Button::closeFrame:
            return "closeFrame";
        case E_Button::backGarage:
            return "backGarage";
        case E_Button::sound:
            return "sound";
        case E_Button::coin:
            return "coin";
        case E_Button::buyCoin_2:
            return "buyCoin_2";
        case E_Button::backRoad:
            return "backRoad";
    }
    return "";
}

// ---- C_ActivButton ----

void C_ActivButton::f_Down(eng::Vec2) { START_SEQ(IEClick()); }

// Shows or hides the button with a motion. The collider goes off first in both directions, so a
// button that is growing or shrinking takes no press; the end of IEActiv turns it on again.
void C_ActivButton::f_ActivButton(bool _activ) {
    eng::SceneObject* o = object();
    f_OnOffCollider(false);
    if (_activ) {
        // NOTE: a button shown again while it shrinks must not vanish at the end of the shrink.
        STOP_SEQ(IEDiactiv);
        // A second request to show restarts the pop-in from 0, so two motions never set the scale
        // at the same time.
        STOP_SEQ(IEActiv);
        o->SetActive(true);
        if (!o->activeInHierarchy()) {
            // Under a hidden parent no pop-in can play: be ready, full size, for when it shows.
            SetScale(o, 1);
            f_DoneActiv();
            f_OnOffCollider(true);
            return;
        }
        SetScale(o, 0);
        START_SEQ(IEActiv());
        return;
    }
    // Tests the button's own flag and not the hierarchy: under a hidden parent it must still be
    // switched off, or it would come back together with the parent. A button already off returns
    // here without a shrink or its sound.
    if (!o->activeSelf()) return;
    STOP_SEQ(IEActiv);
    STOP_SEQ(IEDiactiv);
    if (o->activeInHierarchy())
        START_SEQ(IEDiactiv());
    else
        o->SetActive(false);  // under a hidden parent no shrink can play
}

eng::Seq C_ActivButton::IEActiv() {
    sound::Clik(6);
    eng::Curve curve = C_Curve::f_GetCurve(0, 1.1f, 1, 0.8f);
    co_await eng::Motion(4, [&](float step) { SetScale(object(), curve.Evaluate(step)); });
    f_DoneActiv();
    // Last, because a press during the pop-in would start IEClick and two motions would fight over
    // the scale.
    f_OnOffCollider(true);
}

eng::Seq C_ActivButton::IEDiactiv() {
    sound::Clik(6);
    // Starts from the present scale: a button hidden when its pop-in has reached 0.6 shrinks from
    // 0.6 and does not jump to full size first.
    eng::Curve curve = C_Curve::f_GetCurve(object()->localScale.x, 0);
    co_await eng::Motion(4, [&](float step) { SetScale(object(), curve.Evaluate(step)); });
    // Only after the motion, since an inactive object would not show the shrink.
    object()->SetActive(false);
}

eng::Seq C_ActivButton::IEClick() {
    f_OnOffCollider(false);
    // Shuts touch for the whole game, not only this button, so nothing else can be pressed between
    // the squash and the action. Cases of C_UI::f_Clik that stay on the same screen open it again.
    touch::Gate(false);
    eng::Curve curve = C_Curve::f_GetCurve(1, 0.9f, 1, 0.5f);
    co_await eng::Motion(4, [&](float step) { SetScale(object(), curve.Evaluate(step)); });
    f_DoneClik();
}

// ---- C_Button ----

void C_Button::f_Down(eng::Vec2 _pos) {
    // Only the squash and the sound start on the press; the action waits in f_DoneClik until the
    // squash has ended.
    C_ActivButton::f_Down(_pos);
    switch (e_enum) {
        case E_Button::arrowLeft:
        case E_Button::arrowRight:
            sound::Clik(2);
            break;
        case E_Button::choiseCar:
        case E_Button::play:
            sound::Clik(1);
            break;
        case E_Button::price:
            sound::Clik(3);
            break;
        default:
            sound::Clik(0);
            break;
    }
}

void C_Button::f_DoneClik() {
    // The action runs first, so the test below sees what it did. After backRoad, for example, slot
    // 15 is already shrinking and its collider stays off.
    ui::Clik(e_enum);
    // NOTE: an action that hid this button has started its shrink; a shrinking button
    // stays untouchable until it is shown again.
    if (object()->activeInHierarchy() && !SEQ_RUNNING(IEDiactiv)) f_OnOffCollider(true);
}

// ---- C_ButtonArrow ----

void C_ButtonArrow::Update(float dt) {
    m_step += dt;
    // The arrow's path repeats about once a second; the time past 1 is dropped.
    if (m_step > 1) m_step = 0;
    // Overwrites the whole local position, y and z included, so any fixed offset of the arrow has
    // to sit on its parent.
    if (mt_arrow) mt_arrow->localPosition = {ac_muve.Evaluate(m_step), 0, 0};
}

// ---- C_UI ----

C_UI::~C_UI() {
    if (mc_this == this) mc_this = nullptr;
}

void C_UI::f_Init() {
    if (!mc_this) mc_this = this;
    // The buttons hang from the anchors, so these are placed before any button is set up.
    placeAnchors();
    f_InitButton();
    // The sound service shows its switch's state on slot 13's picture.
    if (C_Sound::mc_this && c_button.size() > 13 && c_button[13])
        C_Sound::mc_this->f_SetButton(c_button[13]->object()->Get<eng::SpriteRenderer>());
}

void C_UI::placeAnchors() {
    const eng::Camera& cam = scene()->camera;
    // Noted before the early return, so that Update does not call this again every frame when
    // there is no left anchor.
    placedWidth_ = cam.width;
    placedHeight_ = cam.height;
    // The right anchor takes its z from the left one, so without a left anchor neither is placed.
    if (!mt_leftAnchor) return;
    float z = mt_leftAnchor->position().z;
    // Pixel columns 0 and cam.width are turned into world x; y becomes 0 and the depth is kept. In
    // a window 1280 wide the anchors land on columns 0 and 1280.
    mt_leftAnchor->setPosition({cam.ScreenToWorld({0, 0}).x, 0, z});
    if (mt_rightAnchor) mt_rightAnchor->setPosition({cam.ScreenToWorld({float(cam.width), 0}).x, 0, z});
}

void C_UI::Update(float) {
    const eng::Camera& cam = scene()->camera;
    // Comparing whole pixel sizes keeps the placing to frames in which the window has really
    // changed.
    if (cam.width != placedWidth_ || cam.height != placedHeight_) placeAnchors();
}

void C_UI::f_InitButton() {
    for (C_Button* b : c_button)
        if (b) b->f_Init();
}

void C_UI::f_ActivButton(int _idButton, bool _activ) {
    // Slot 3 is empty, so a request for it ends here with a warning and changes nothing, as does a
    // negative number or one past the end.
    if (_idButton < 0 || _idButton >= int(c_button.size()) || !c_button[_idButton]) {
        eng::LogWarning("C_UI: no button in slot " + std::to_string(_idButton));
        return;
    }
    c_button[_idButton]->f_ActivButton(_activ);
}

// IEClick has shut touch by the time a press gets here, so a case that leaves the player on the
// same screen has to open it again.
void C_UI::f_Clik(E_Button _enum) {
    hint::Stop();
    C_GameMananger* gm = C_GameMananger::mc_this;
    switch (_enum) {
        case E_Button::quit:
            touch::Gate(true);
            TarvixSupport::AppTryQuit();
            break;
        case E_Button::site:
            touch::Gate(true);
            TarvixSupport::ShowSite();
            break;
        case E_Button::rate:
            // No level shows this slot; a press must still not leave touch switched off.
            touch::Gate(true);
            break;
        case E_Button::play:
        case E_Button::closeFrame:
            // With no level in use the press has no effect here.
            if (gm && gm->a_usedLevel) gm->a_usedLevel->f_ReactToClik();
            break;
        case E_Button::arrowLeft:
            // The step is -1 for the left arrow and 1 for the right; with no hook set the press
            // changes no car.
            if (Hooks().nextCar) Hooks().nextCar(-1);
            break;
        case E_Button::arrowRight:
            if (Hooks().nextCar) Hooks().nextCar(1);
            break;
        case E_Button::backStart:
            gm->f_ChoiseLevel(E_Level::Start);
            break;
        case E_Button::price:
            C_CoinMananger::mc_this->f_TrayBayCar();
            break;
        case E_Button::choiseCar:
            gm->f_ChoiseLevel(E_Level::Tuning);
            if (Hooks().recatCar) Hooks().recatCar();
            break;
        case E_Button::next:
            gm->f_ChoiseLevel(E_Level::Map);
            break;
        case E_Button::backGarage:
            gm->f_ChoiseLevel(E_Level::ChoiseCar);
            break;
        case E_Button::sound:
            sound::SetSoundWork();
            touch::Gate(true);
            break;
        case E_Button::coin:
            // With no shop to open, nothing else would follow the press, so touch is opened again
            // at once.
            if (C_CoinMananger::mc_this && C_CoinMananger::mc_this->c_shop)
                C_CoinMananger::mc_this->c_shop->f_Activ(true);
            else
                touch::Gate(true);
            break;
        case E_Button::buyCoin_2:
            eng::LogError("---------- Reward 200 ----------");
            // The callback only opens touch again, through f_DoneFaderReward; the coins are added
            // in OnRewardedNotifier.
            C_Fader::mc_this->f_Show([] { C_UI::mc_this->f_DoneFaderReward(); }, true);
            break;
        case E_Button::backRoad:
            // Hidden before the hook runs. The shrink this starts is what makes f_DoneClik leave
            // the collider off.
            f_ActivButton(15, false);
            if (Hooks().returnToRoad) Hooks().returnToRoad();
            break;
    }
}

void C_UI::f_DoneFaderReward() { touch::Gate(true); }

void C_UI::OnRewardedNotifier(bool _isFinish, const std::string&, const std::string&) {
    // A balance of 50 becomes 250 after a finished advertisement and stays 50 after one cut short.
    if (_isFinish) coins::Add(200, true);
    // Outside the condition, so touch comes back whether or not the reward was earned.
    touch::Gate(true);
}
