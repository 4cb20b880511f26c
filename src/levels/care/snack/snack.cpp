// The snack bar's behaviour.
#include "levels/care/snack/snack.h"

#include "car/car_calls.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/coins.h"
#include "frame/curve.h"
#include "frame/ui.h"
#include "levels/garage_road/kassa/kassa.h"
#include "levels/shared/character_road.h"
#include "platform/motion.h"

namespace {

// Serves an order item by item. C_MG_Snack::f_Activ resets the level and each C_Snack draws a
// random kind; the bubble shows the kinds, and the player must tap the button whose m_id equals
// that of the item at m_count. f_ClikSnack judges the tap and starts IEClikItems for a right one:
// the item appears, the buttons leave, m_count moves on and the next round comes in. After the
// last item the level settles coins and progress and goes on to Kassa.
void setScale(eng::SceneObject* o, float s) { o->localScale = {s, s, 1}; }

// Pops an object in: 0 -> 1.1 -> 1 at 3 per second.
eng::Seq popIn(eng::SceneObject* o) {
    eng::Curve c = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, [&](float step) { setScale(o, c.Evaluate(step)); });
}

}  // namespace

// ---------------------------------------------------------------- item

void C_Snack::f_Init() {
    StopAllSeq();
    // The kind is fixed while the picture is still hidden, because the bubble copies it through
    // f_GetSprite before any item is shown. Two items may draw the same kind.
    m_id = eng::Random::Int(0, 3);
    ms_spriteRenderer->picture = ms_sprite[size_t(m_id)];
    setScale(mt_trans, 1);
    mt_trans->localPosition = m_startPos;
    ms_spriteRenderer->enabled = false;
}

C_Snack* C_Snack::f_Activ() {
    // Fully transparent before it is switched on, so no solid picture flashes up ahead of the
    // first blink step.
    ms_spriteRenderer->tint = {1, 1, 1, 0};
    ms_spriteRenderer->enabled = true;
    START_SEQ(IEBlink());
    return this;
}

// Fades the wanted item in and out until f_Used stops it. At 0.5 per second a fade takes about 2 s
// and peaks after 1 s; if its frames add up to only 1.98 s, the missing 0.02 s is waited out.
eng::Seq C_Snack::IEBlink() {
    for (;;) {
        eng::Curve c = C_Curve::f_GetCurve(0, 1, 0, 0.5f);
        float elapsed = 0;
        co_await eng::Motion(0.5f, [&](float step) {
            elapsed += eng::Dt();
            ms_spriteRenderer->tint = {1, 1, 1, c.Evaluate(step)};
        });
        if (elapsed < 2) co_await eng::Seconds{2 - elapsed};
    }
}

void C_Snack::f_Used() {
    // The blink never ends by itself and would go on overwriting the tint set below.
    STOP_SEQ(IEBlink);
    ms_spriteRenderer->tint = {1, 1, 1, 1};
    ms_spriteRenderer->enabled = true;
    setScale(mt_trans, 0);
    START_SEQ(IEUsed());
}

eng::Seq C_Snack::IEUsed() {
    co_await START_SEQ(popIn(mt_trans));
    particle::Clik(mt_trans->position().xy());
}

eng::Picture C_Snack::f_GetSprite() const { return ms_spriteRenderer->picture; }

// Half a second up to 0.25 while shrinking to 0.8, half a second held, half a second down to -0.5;
// x keeps the value read at the start.
eng::Seq C_Snack::IEDone() {
    eng::Vec3 p = mt_trans->localPosition;
    eng::Curve up = C_Curve::f_GetCurve(p.y, 0.25f);
    eng::Curve scale = C_Curve::f_GetCurve(1, 0.8f);
    co_await eng::Motion(2, [&](float step) {
        mt_trans->localPosition = {p.x, up.Evaluate(step), p.z};
        setScale(mt_trans, scale.Evaluate(step));
    });
    co_await eng::Seconds{0.5f};
    eng::Curve down = C_Curve::f_GetCurve(0.25f, -0.5f);
    co_await eng::Motion(2, [&](float step) { mt_trans->localPosition = {p.x, down.Evaluate(step), -1.2f}; });
}

// ---------------------------------------------------------------- choice button

void C_SnackIcon::f_Init() {
    StopAllSeq();
    object()->SetActive(false);
    setScale(object(), 0);
    object()->localRotation = 0;
}

void C_SnackIcon::f_Activ(bool _show, int _index) {
    // Cuts off any running animation, so a button can't grow and shrink at once. An index outside
    // a list leaves the old picture or size in place.
    StopAllSeq();
    if (_show) {
        object()->SetActive(true);
        if (_index >= 0 && _index < int(ms_sprite.size()))
            ms_spriteRenderer->picture = ms_sprite[size_t(_index)];
        if (_index >= 0 && _index < int(m_spriteSize.size()))
            ms_spriteRenderer->size = m_spriteSize[size_t(_index)];
        START_SEQ(IEActiv());
    } else if (object()->activeSelf()) {
        START_SEQ(IEDiactiv());
    }
}

eng::Seq C_SnackIcon::IEActiv() {
    sound::Clik(6);
    f_OnOffCollider(false);
    // IEWrong may have been cut off halfway through its tilt.
    object()->localRotation = 0;
    co_await START_SEQ(popIn(object()));
    f_OnOffCollider(true);
}

eng::Seq C_SnackIcon::IEDiactiv() {
    sound::Clik(6);
    f_OnOffCollider(false);
    // Starts from the present scale: a button caught at 0.6 shrinks from there without jumping to
    // 1.
    co_await eng::MotionDown(3, [&](float s) { setScale(object(), s); }, {.from = object()->localScale.x});
    object()->SetActive(false);
}

void C_SnackIcon::f_Down(eng::Vec2) {
    if (!c_mg_snack->f_ClikSnack(m_id)) START_SEQ(IEWrong());
}

// Untouchable while it wobbles, so taps can't pile up wobbles. The tilt is a quaternion's z, not
// an angle: for a plain turn about z, 0.3 means about 35 degrees.
eng::Seq C_SnackIcon::IEWrong() {
    f_OnOffCollider(false);
    sound::Play(39, false);
    eng::Curve scale = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    eng::Curve tilt = C_Curve::f_GetCurve(0, eng::Random::Float(-0.3f, 0.3f), 0, 0.5f);
    for (int round = 0; round < 2; ++round) {
        co_await eng::Motion(3, [&](float step) {
            setScale(object(), scale.Evaluate(step));
            object()->localRotation = eng::quatZToDegrees(tilt.Evaluate(step));
        });
    }
    f_OnOffCollider(true);
}

// ---------------------------------------------------------------- dream bubble

void C_Dream::f_Init() {
    StopAllSeq();
    for (eng::SceneObject* o : {mt_burger, mt_cloud_0, mt_cloud_1, mt_water}) setScale(o, 0);
}

eng::Seq C_Dream::IEActiv() {
    // Needs the items' f_Init to have run, and no more bubble pictures than items, since
    // f_GetSprite doesn't check the index.
    for (size_t k = 0; k < ms_burger.size(); ++k) ms_burger[k]->picture = c_mg_snack->f_GetSprite(int(k));
    for (eng::SceneObject* o : {mt_cloud_0, mt_cloud_1, mt_burger, mt_water}) co_await START_SEQ(popIn(o));
    particle::Clik(mt_cloud_1->position().xy());
    START_SEQ(IEBreath());
}

eng::Seq C_Dream::IEBreath() {
    for (;;) {
        // Begins and ends at 1, so one breath joins the next without a jump, whether the random
        // middle swells or shrinks the cloud.
        eng::Curve c = C_Curve::f_GetCurve(1, eng::Random::Float(0.9f, 1.1f), 1, 0.5f);
        // NOTE: not a motion: each breath lasts 2 s of frame time, whatever the curve's step.
        float step = 0, elapsed = 0;
        while (elapsed < 2) {
            step += eng::Dt() * 0.5f;
            elapsed += eng::Dt();
            setScale(mt_cloud_1, c.Evaluate(step));
            co_await eng::NextFrame{};
        }
    }
}

// ---------------------------------------------------------------- level

A_Level* C_MG_Snack::f_Activ() {
    // Nothing is touchable until the customer has arrived and the buttons are in.
    touch::Gate(false);
    c_dream->f_Init();
    m_count = 0;
    m_busy = false;
    for (C_Snack* s : c_snack) s->f_Init();
    for (C_SnackIcon* b : c_snackIcon) b->f_Init();
    c_charcter->f_Init();
    object()->SetActive(true);
    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

bool C_MG_Snack::f_ClikSnack(int _id) {
    // Presses that arrive while an accepted choice is served are ignored (neither right nor wrong).
    if (m_busy || m_count >= int(c_snack.size())) return true;
    if (_id != c_snack[size_t(m_count)]->m_id) return false;
    // Set before the sequence starts, so further taps during serving are swallowed.
    // IEActivIcons(true) clears it once the next item blinks; after the last item it stays set.
    m_busy = true;
    START_SEQ(IEClikItems());
    return true;
}

eng::Picture C_MG_Snack::f_GetSprite(int _id) const { return c_snack[size_t(_id)]->f_GetSprite(); }

eng::Seq C_MG_Snack::IEActiv() {
    co_await eng::Seconds{0.5f};
    c_charcter->f_SetPos(-1.2f, 1);
    // At the table the customer is no passenger: a tap must not send it off to a car seat.
    c_charcter->f_OnOffCollider(false);
    co_await START_SEQ_ON(c_charcter, IEMuveFromTable());
    co_await START_SEQ_ON(c_dream, IEActiv());
    co_await START_SEQ(IEActivIcons(true));
    ui::Button(13, true);
    touch::Gate(true);
}

eng::Seq C_MG_Snack::IEActivIcons(bool _show) {
    for (C_SnackIcon* b : c_snackIcon) {
        b->f_Activ(_show, m_count);
        co_await eng::Seconds{0.1f};
    }
    if (_show && m_count < int(c_snack.size())) {
        c_snack[size_t(m_count)]->f_Activ();
        m_busy = false;
    }
}

eng::Seq C_MG_Snack::IEClikItems() {
    c_snack[size_t(m_count)]->f_Used();
    co_await START_SEQ(IEActivIcons(false));
    ++m_count;
    if (m_count < int(c_snack.size())) {
        START_SEQ(IEActivIcons(true));
        co_return;
    }
    touch::Gate(false);
    ui::Button(13, false);
    coins::Add(-10, false);
    problems::AddProgress(E_Problem::snack, -2);
    c_charcter->f_SetAnimation(E_Animation::Happy);
    // Also stops the endless breathing, which would scale a cloud up again.
    c_dream->f_Init();
    C_Snack* first = c_snack[0];
    START_SEQ_ON(first, IEDone());
    co_await eng::Seconds{0.12f};
    particle::Salute(false);
    // The fixed index needs at least six items in c_snack.
    C_Snack* last = c_snack[5];
    co_await START_SEQ_ON(last, IEDone());
    co_await eng::Seconds{2};
    if (C_MG_Kassa::mc_this) C_MG_Kassa::mc_this->m_coin = eng::Random::Int(20, 50);
    game::ChoiseLevel(E_Level::Kassa);
}

eng::Seq C_MG_Snack::IEDiactiv() {
    ui::Button(13, false);
    co_await eng::NextFrame{};
}
