// The cash desk level, its till, its keys and the money pieces.
#include "levels/garage_road/kassa/kassa.h"

#include <algorithm>

#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/ui.h"
#include "levels/shared/character_road.h"
#include "platform/motion.h"

// Takes payment of a bill in play money. The level counts the amount due up on its label, then
// opens the tray; a piece dropped on a collider tagged "Problem" asks the level through f_SetCoin,
// which turns down a piece worth more than what is left. An accepted piece flies to its target
// while IEMuveCoin lowers the amount, runs the label down and makes the till react. The level's
// m_coin ties them together: pieces read it when picked up, and the tray when it picks its opening
// hint. At zero the level closes the tray and goes to the map.
C_MG_Kassa* C_MG_Kassa::mc_this = nullptr;

namespace {
constexpr int kSoundButton = static_cast<int>(E_Button::sound);

}  // namespace

// ---------------------------------------------------------------------------------------------
// C_KassaButton

void C_KassaButton::f_Init() {
    // With no looks the index stays 0, and the bounds check in f_SetWork then returns before any
    // picture is touched.
    m_idSprite = ms_sprite.empty() ? 0 : eng::Random::Int(0, int(ms_sprite.size()));
    f_SetWork(0);
}

// A tap's IEClik is stopped first, since its delayed return to the unlit picture would overwrite
// the one set here. An index outside the look leaves the picture as it was.
void C_KassaButton::f_SetWork(int _idSprite) {
    STOP_SEQ(IEClik);
    if (!ms_spriteRenderer || m_idSprite >= int(ms_sprite.size())) return;
    const auto& look = ms_sprite[m_idSprite].ms_sprite;
    if (_idSprite >= 0 && _idSprite < int(look.size())) ms_spriteRenderer->picture = look[_idSprite];
}

void C_KassaButton::f_Down(eng::Vec2) {
    STOP_SEQ(IEClik);
    START_SEQ(IEClik());
}

eng::Seq C_KassaButton::IEClik() {
    sound::Clik(9);
    const auto& look = ms_sprite[m_idSprite].ms_sprite;
    ms_spriteRenderer->picture = look[1];
    co_await eng::Seconds{0.2f};
    ms_spriteRenderer->picture = look[0];
}

// ---------------------------------------------------------------------------------------------
// C_Kassa

void C_Kassa::f_Init(int _count) {
    // Spreads the receipt's growth over the whole bill: for 30 dollars a step is 0.3 / 30 = 0.01,
    // so a 5 dollar piece adds 0.05. The lower limit of 1 keeps a zero bill from dividing by zero.
    m_step = kCheckGrowth / float(std::max(_count, 1));
    if (ms_check) ms_check->size = {ms_check->size.x, kCheckStart};
    for (C_KassaButton* key : c_kassaButton) key->f_Init();
}

void C_Kassa::f_React(int _count) {
    sound::Play(15, false);
    // A rattle cut short by the stop below would leave its key lit, so the keys are all put out
    // before a new one starts.
    for (C_KassaButton* key : c_kassaButton) key->f_SetWork(0);
    STOP_SEQ(IEReact);
    STOP_SEQ(IEMuveChek);
    START_SEQ(IEMuveChek(_count));
    START_SEQ(IEReact(6));
}

eng::Seq C_Kassa::IEMuveChek(int _count) {
    float from = ms_check->size.y;
    eng::Curve curve = C_Curve::f_GetCurve(from, from + m_step * float(_count));
    co_await eng::Motion(2, [&](float step) { ms_check->size = {ms_check->size.x, curve.Evaluate(step)}; });
}

// Lights one random key for 0.15 seconds, puts it out and starts itself again with one less.
// Called with 6 it gives six timed flashes; the round at 0 lights and clears its key without a
// wait and ends the chain.
eng::Seq C_Kassa::IEReact(int _count) {
    if (c_kassaButton.empty()) co_return;
    C_KassaButton* key = c_kassaButton[eng::Random::Int(0, int(c_kassaButton.size()))];
    key->f_SetWork(1);
    if (_count > 0) {
        co_await eng::Seconds{0.15f};
        key->f_SetWork(0);
        START_SEQ(IEReact(_count - 1));
    } else {
        key->f_SetWork(0);
    }
}

// ---------------------------------------------------------------------------------------------
// C_Money

void C_Money::playSound() const { sound::Play(m_coin > 4 ? 17 : 16, false); }

void C_Money::f_Init() {
    C_Touch::f_Init();
    if (mg_target) mg_target->SetActive(false);
}

eng::Seq C_Money::IEActiv() {
    eng::Curve curve = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(object(), curve));
    // The collider comes on only after the pop, so a piece cannot be picked up while it is still
    // growing.
    f_OnOffCollider(true);
    f_DoneActiv();
    particle::Clik(object()->position().xy());
}

void C_Money::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    // The target and arrow show only for a piece the desk would accept. With 3 dollars due, a 5
    // dollar piece gets neither, though it can still be dragged and is refused on the drop. With
    // nothing due, touch is switched off instead.
    if (c_mg_kassa && c_mg_kassa->m_coin >= m_coin) {
        if (mg_target) {
            hint::Arrows(std::vector<eng::Vec2>{mg_target->position().xy()});
            mg_target->SetActive(true);
        }
    } else if (c_mg_kassa && c_mg_kassa->m_coin <= 0) {
        touch::Gate(false);
    }
    playSound();
}

void C_Money::f_Drag(eng::Vec2 _pos) { object()->setPosition({_pos.x, _pos.y + 0.1f, -2}); }

void C_Money::f_Up(eng::Vec2) { f_Ray(); }

bool C_Money::f_Ray() {
    // The piece's own collider must be off before the cast, or the ray could hit the piece itself
    // instead of what lies under it.
    f_OnOffCollider(false);
    eng::Vec3 from = mt_ray ? mt_ray->position() : object()->position();
    eng::RayHit hit = scene()->Raycast(from, 20);
    // The order of the conditions matters: f_SetCoin starts the payment as well as answering, so
    // it may be asked only after the hit is known to be on the till.
    bool paid =
        hit && hit.collider->object()->tag == "Problem" && c_mg_kassa && c_mg_kassa->f_SetCoin(m_coin);
    if (mg_target) mg_target->SetActive(false);
    if (paid)
        START_SEQ(IEUsed());
    else
        START_SEQ(IEReturn());
    return false;
}

eng::Seq C_Money::IEUsed() {
    playSound();
    auto* o = object();
    eng::Vec3 from = o->position();
    eng::Vec3 to = mg_target ? mg_target->position() : from;
    eng::Curve scale = C_Curve::f_GetCurve(1, 0.7f);
    eng::Curve cx = C_Curve::f_GetCurve(from.x, to.x);
    eng::Curve cy = C_Curve::f_GetCurve(from.y, to.y);
    co_await eng::Motion(3, [&](float step) {
        o->setPosition({cx.Evaluate(step), cy.Evaluate(step), to.z});
        float v = scale.Evaluate(step);
        o->localScale = {v, v, 1};
    });
    particle::Clik(o->position().xy());
    // The same call the tray makes on opening, so the piece comes back out after being spent.
    f_Activ(true);
}

void C_Money::f_SetHelp() {
    if (mg_target) hint::Drag(object()->position().xy(), mg_target->position().xy());
}

// ---------------------------------------------------------------------------------------------
// C_PanelKassa

void C_PanelKassa::f_Init() {
    mt_trans->localScale = {0, 0, 1};
    mt_trans->SetActive(false);
    for (C_Money* money : c_money) money->f_Init();
}

// Closing a hidden tray does nothing, so both the last payment and the level's IEDiactiv can ask
// for it.
void C_PanelKassa::f_Activ(bool _activ) {
    if (_activ) {
        mt_trans->SetActive(true);
        START_SEQ(IEActiv());
    } else if (mt_trans->activeSelf()) {
        // An opening still under way would switch touch back on after the close.
        STOP_SEQ(IEActiv);
        START_SEQ(IEDiactiv());
    }
}

void C_PanelKassa::f_SetHelp() {
    if (c_money.empty()) return;
    // The index is held to the last piece when the tray is short: with two pieces, min(3, 1)
    // points at the second.
    C_Money* piece = c_money[std::min<size_t>(kHelpPiece, c_money.size() - 1)];
    hint::Tap(piece->object()->position().xy());
}

eng::Seq C_PanelKassa::IEActiv() {
    touch::Gate(false);
    eng::Curve curve = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, curve));
    for (C_Money* money : c_money) {
        money->f_Activ(true);
        co_await eng::Seconds{0.1f};
    }
    touch::Gate(true);
    // Show a piece that can be paid: pointing at one the till refuses would teach the wrong move.
    std::vector<C_Money*> payable;
    // A piece without a desk has nothing to refuse it and counts as payable. If no piece fits the
    // amount, the hint falls back to the whole tray.
    for (C_Money* money : c_money)
        if (!money->c_mg_kassa || money->m_coin <= money->c_mg_kassa->m_coin) payable.push_back(money);
    if (payable.empty()) payable = c_money;
    if (!payable.empty()) payable[eng::Random::Int(0, int(payable.size()))]->f_SetHelp();
}

eng::Seq C_PanelKassa::IEDiactiv() {
    touch::Gate(false);
    // Starts from the present scale, so a tray caught half open shrinks from there without a jump.
    eng::Curve curve = C_Curve::f_GetCurve(mt_trans->localScale.x, 0);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, curve));
    mt_trans->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// C_DogKassa

void C_DogKassa::f_Activ() {
    sound::CharacterReact();
    if (ma_anim) ma_anim->SetTrigger("Happy");
}

void C_DogKassa::f_Down(eng::Vec2) { f_Activ(); }

// ---------------------------------------------------------------------------------------------
// C_MG_Kassa

C_MG_Kassa::~C_MG_Kassa() {
    if (mc_this == this) mc_this = nullptr;
}

void C_MG_Kassa::f_Init() {
    // The first desk initialised keeps the pointer; the destructor clears it only if it still
    // refers to the desk being destroyed.
    if (!mc_this) mc_this = this;
    A_Level::f_Init();
}

void C_MG_Kassa::f_SetLabel(int _value) {
    if (mt_textCoin) mt_textCoin->text = std::to_string(_value) + " $";
}

A_Level* C_MG_Kassa::f_Activ() {
    // Nobody set a bill (the desk was opened directly): draw one rather than wait for nothing.
    if (m_coin <= 0) m_coin = eng::Random::Int(kBillMin, kBillMaxExcluded);
    c_panel->f_Init();
    // Must follow the drawing of a bill above, because the receipt's step is worked out from the
    // amount.
    c_kassa->f_Init(m_coin);
    object()->SetActive(true);
    if (c_charcter) c_charcter->f_Init();
    f_SetLabel(0);
    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_Kassa::IEActiv() {
    eng::Curve curve = C_Curve::f_GetCurve(0, float(m_coin));
    if (c_charcter) {
        c_charcter->f_SetPos(-1.2f, 1);
        // At the desk the customer is no passenger: a tap must not send it off to a car.
        c_charcter->f_OnOffCollider(false);
        co_await START_SEQ_ON(c_charcter, IEMuveFromTable());
    }
    co_await eng::Motion(1, [&](float step) { f_SetLabel(int(curve.Evaluate(step))); });
    c_panel->f_Activ(true);
    ui::Button(kSoundButton, true);
}

eng::Seq C_MG_Kassa::IEDiactiv() {
    c_panel->f_Activ(false);
    ui::Button(kSoundButton, false);
    co_await eng::Seconds{0.5f};
}

// An exact payment is accepted and change is never given: with 5 due a 5 passes, with 3 due it is
// refused and the tray points to another piece.
bool C_MG_Kassa::f_SetCoin(int _coin) {
    if (m_coin >= _coin) {
        START_SEQ(IEMuveCoin(_coin));
        return true;
    }
    c_panel->f_SetHelp();
    return false;
}

eng::Seq C_MG_Kassa::IEMuveCoin(int _coin) {
    c_kassa->f_React(_coin);
    int from = m_coin;
    // Lowered before the count-down rather than after it, so a piece dropped while the label is
    // still running is checked against what is really left.
    m_coin -= _coin;
    // Only the payment that brought the amount to nothing closes the desk, even when an earlier
    // payment's count-down is still running.
    bool last = m_coin <= 0;
    eng::Curve curve = C_Curve::f_GetCurve(float(from), float(m_coin));
    if (c_charcter) c_charcter->f_SetAnimation(E_Animation::Happy);
    int shown = from;
    co_await eng::Motion(4, [&](float step) {
        shown = int(curve.Evaluate(step));
        f_SetLabel(shown);
    });
    if (!last) co_return;

    // An earlier payment's count-down may have written the label after this one's last step, so
    // the closing figure is set once more.
    f_SetLabel(shown);
    ui::Button(kSoundButton, false);
    touch::Gate(false);
    c_panel->f_Activ(false);
    particle::Salute(false);
    co_await eng::Seconds{2};
    game::ChoiseLevel(E_Level::Map);
}
