// Under the bonnet: the level's draw of broken parts and its progress reports, the bonnet, the
// key, the panel of new parts, the place markers, the paw with the trash bag and the parts.
#include "levels/workshop/sto_kapot/sto_kapot.h"

#include <algorithm>

#include "car/car.h"
#include "car/car_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/frame_hooks.h"
#include "frame/ui.h"
#include "platform/motion.h"

namespace {

// The first collider along +z from `from` (20 units), leaving out `own`.
eng::BoxCollider* rayFrom(eng::Vec3 from, eng::BoxCollider* own) {
    // A new part passes null for `own` because it has already switched its own box off, while a
    // broken part's box is still on and would otherwise be the first hit.
    return eng::Scene::current()->Raycast(from, 20, {.skip = own}).collider;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// C_MG_STOKapot

A_Level* C_MG_STOKapot::f_Activ() {
    // Touch stays off until the opening is over: the road's hand-over may have let it on again.
    touch::Gate(false);
    // One counter serves both halves of the repair: it climbs 0 to 4 as broken parts are thrown
    // away, then falls 4 to 0 as new ones are fitted.
    m_count = 0;
    eng::Scene* s = eng::Scene::current();
    // The edges are worked out from the camera again on each visit, so the two anchors follow the
    // current screen width.
    const float left = s->camera.ScreenToWorld({0, 0}).x;
    const float right = s->camera.ScreenToWorld({float(s->camera.width), 0}).x;
    mt_lapaAnchor->setPosition({left, 0, 0});
    mt_keyAnchor->setPosition({right, 0, 0});
    c_panel->f_Init();
    c_key->f_Init();

    l_allProblem.clear();
    l_usedProblem.clear();
    // The two lists run in parallel: there must be a new part at each index that has a broken one.
    for (size_t i = 0; i < c_problemKapot.size(); ++i) {
        c_problemKapot[i]->f_Init();
        l_allProblem.push_back(c_problemKapot[i]);
        c_goodKapot[i]->f_Init();
    }
    // Drawing without repeats: the chosen entry is erased, so the next draw is made from the rest.
    // The level needs at least kBroken parts, since the panel waits for m_count to reach exactly
    // that number.
    for (int n = 0; n < kBroken && !l_allProblem.empty(); ++n) {
        int k = eng::Random::Int(0, int(l_allProblem.size()));
        l_usedProblem.push_back(l_allProblem[size_t(k)]);
        l_allProblem.erase(l_allProblem.begin() + k);
    }

    c_car->f_Init();
    c_car->f_Paint();
    // This comes before the parts are started, because the slow turning in C_ProblemKapot::IEWork
    // ends as soon as it finds its part inactive in the hierarchy.
    object()->SetActive(true);
    sound::Music(3);
    // All parts are first shown intact, which also brings back those hidden on the last visit; the
    // drawn ones are then switched to broken.
    for (C_ProblemKapot* p : c_problemKapot) p->f_Activ(false);
    for (C_ProblemKapot* p : l_usedProblem) p->f_Activ(true);
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_STOKapot::IEActiv() {
    co_await eng::Seconds{1};
    ui::Button(15, true);
    touch::Gate(true);
    c_car->f_OnOffCollider(true);
    hint::Tap({0, 0});
}

// The paw reports here once a thrown-away part is gone. The first three reports point arrows at
// what is left; the fourth brings the panel down.
void C_MG_STOKapot::f_ReactToClik() {
    ++m_count;
    if (m_count == kBroken) {
        std::vector<C_GoodKapot*> parts;
        for (size_t slot = 0; slot < l_usedProblem.size() && slot < c_panel->mt_parentTrans.size(); ++slot) {
            C_ProblemKapot* p = l_usedProblem[slot];
            // m_idProblem is the index of the matching new part, while the slot follows the order
            // of the draw: if the second part drawn has id 5, c_goodKapot[5] goes into slot 1. An
            // id outside the list makes at() throw.
            parts.push_back(c_goodKapot.at(size_t(p->m_idProblem))->f_Activ(c_panel->mt_parentTrans[slot]));
        }
        c_panel->f_Activ(true, parts);
    } else {
        f_ReactToClik(0);
    }
}

// The steps of the repair, as the other classes report them: 0 the bonnet is open, 1 a new part is
// in place, 2 the bonnet is closed again, 3 the key has been turned.
void C_MG_STOKapot::f_ReactToClik(int _id) {
    switch (_id) {
        case 0: {
            std::vector<eng::Vec2> at;
            // Parts already carried off are inactive, so the arrows skip them.
            for (C_ProblemKapot* p : l_usedProblem)
                if (p->object()->activeSelf()) at.push_back(p->object()->position().xy());
            if (!at.empty()) hint::Arrows(at);
            break;
        }
        case 1:
            // The fourth fitted part brings the count to 0; the panel then leaves and the bonnet
            // starts closing in the same call.
            --m_count;
            if (m_count <= 0) {
                c_panel->f_Activ(false, {});
                c_car->f_Close();
            }
            break;
        case 2:
            c_key->f_Activ(true);
            break;
        case 3:
            touch::Gate(false);
            START_SEQ(IEDone());
            break;
        default:
            break;
    }
}

eng::Seq C_MG_STOKapot::IEDone() {
    ui::Button(15, false);
    // The shaking is not awaited: it runs on the car while this sequence goes on to send the key
    // away, fire the salute and, after two seconds in all, return to the road.
    START_SEQ_ON(c_car, IEWork());
    co_await eng::Seconds{1};
    c_key->f_Activ(false);
    particle::Salute(false);
    co_await eng::Seconds{1};
    if (Hooks().returnToRoad) Hooks().returnToRoad();
    A_Level::f_Init();
}

eng::Seq C_MG_STOKapot::IEDiactiv() {
    ui::Button(E_Button::sound, false);
    co_await eng::Seconds{1};
}

// ---------------------------------------------------------------------------------------------
// C_CarKapot

eng::Color C_CarKapot::f_ChosenColor() { return ChosenCarLookColor(eng::Color::hex("#2ec4b6")); }

void C_CarKapot::f_Paint() {
    const C_CarController* cars = C_CarController::mc_this;
    const C_Car* chosen = cars ? cars->c_choiseCar : nullptr;
    // Falls back to "bubble" when there is no controller, no chosen car or no look name; with the
    // default prefix the body is then "sto_kapot/cabin_bubble_body.svg".
    const std::string model = chosen && !chosen->s_look.name.empty() ? chosen->s_look.name : "bubble";
    if (ms_cabin) ms_cabin->picture = m_cabinPrefix + model + "_body.svg";
    if (ms_cabinTrim) ms_cabinTrim->picture = m_cabinPrefix + model + "_trim.svg";
    const eng::Color c = f_ChosenColor();
    for (eng::SpriteRenderer* s : ms_paint)
        if (s) s->tint = c;
}

void C_CarKapot::showBonnet(bool _open) {
    const size_t i = _open ? 1 : 0;
    if (ms_spriteRenderer && i < ms_sprite.size()) ms_spriteRenderer->picture = ms_sprite[i];
    if (ms_trimRenderer && i < ms_trimSprite.size()) ms_trimRenderer->picture = ms_trimSprite[i];
    m_open = _open;
}

void C_CarKapot::f_Init() {
    // A fold left running from the last visit would keep writing the bonnet's scale over the reset
    // below.
    StopAllSeq();
    if (mt_kapot) mt_kapot->localScale = {1, 1, 1};
    showBonnet(false);
    eng::SceneObject* o = object();
    // x -0.03 is the resting place that the shakes in IEWork start from and come back to.
    o->localPosition = {-0.03f, 0, o->localPosition.z};
    f_OnOffCollider(false);
}

void C_CarKapot::f_Down(eng::Vec2) {
    hint::Stop();
    // One tap is enough: the box stays off until the level's next opening switches it on.
    f_OnOffCollider(false);
    START_SEQ(IEActiv());
}

void C_CarKapot::f_Close() {
    // Touch stays off from here through the closing of the bonnet, until the key has slid in and
    // C_KeyKapot::IEActiv lets it on.
    touch::Gate(false);
    START_SEQ(IEDiactiv());
}

eng::Seq C_CarKapot::fold(float _rate) {
    // NOTE: not a motion: it stops once below 0.1 but clamps only at 0, so its last frame may
    // show anything down to 0.
    for (float v = 1; v > 0.1f;) {
        // At 1.5 a second the fall from 1 to 0.1 takes about 0.6 s. A long frame may overshoot:
        // from 0.15, a step of 0.3 gives -0.15, and the clamp below keeps that from turning the
        // bonnet upside down.
        v -= _rate * eng::Dt();
        if (mt_kapot) mt_kapot->localScale = {1, std::max(v, 0.0f), 1};
        co_await eng::NextFrame{};
    }
}

eng::Seq C_CarKapot::unfold() {
    co_await eng::Motion(3,
                         [&](float v) {
                             if (mt_kapot) mt_kapot->localScale = {1, v, 1};
                         },
                         {.from = 0.1f});
}

eng::Seq C_CarKapot::IEActiv() {
    sound::Play(25, false);
    touch::Gate(false);
    // The picture is changed between the fold and the unfold, when the bonnet is almost flat and
    // the swap hardly shows.
    co_await START_SEQ(fold(1.5f));
    showBonnet(true);
    co_await START_SEQ(unfold());
    game::ReactToClik(0);
    touch::Gate(true);
}

eng::Seq C_CarKapot::IEDiactiv() {
    co_await eng::Seconds{1};
    sound::Play(26, false);
    co_await START_SEQ(fold(1.5f));
    showBonnet(false);
    co_await START_SEQ(unfold());
    game::ReactToClik(2);
}

eng::Seq C_CarKapot::IEWork() {
    sound::Play(27, true);
    eng::SceneObject* o = object();
    // Four shakes, one after another, to offsets of -0.015, +0.015, -0.03 and +0.03 from rest.
    // Each ends at -0.03, where the next begins, so there is no jump between them.
    for (float centre : {-0.045f, -0.015f, -0.06f, 0.0f}) {
        eng::Curve shake = C_Curve::f_GetCurve(-0.03f, centre, -0.03f, 0.5f);
        co_await eng::Motion(4, [&](float step) {
            o->localPosition = {shake.Evaluate(step), 0, o->localPosition.z};
        });
    }
}

// ---------------------------------------------------------------------------------------------
// C_KeyKapot

void C_KeyKapot::f_Init() {
    StopAllSeq();
    object()->localPosition = {-0.3f, 0, -4};
    object()->localScale = {1, 1, 1};
    // IEKeyWork leaves the key at 0, so the upright 90 has to be restored for the next visit.
    if (mt_key) mt_key->localRotation = 90;
    object()->SetActive(false);
}

void C_KeyKapot::f_Activ(bool _activ) {
    // The object must be active for both directions; when leaving, IEDiactiv hides it after the
    // slide.
    object()->SetActive(true);
    f_OnOffCollider(false);
    if (_activ)
        START_SEQ(IEActiv());
    else
        START_SEQ(IEDiactiv());
}

eng::Seq C_KeyKapot::IEActiv() {
    sound::Clik(6);
    eng::SceneObject* o = object();
    // Slides from 0.3 past its place to -0.6 at 0.8 of the way, then settles back at -0.5, which
    // is where IEDiactiv picks it up.
    eng::Curve slide = C_Curve::f_GetCurve(0.3f, -0.6f, -0.5f, 0.8f);
    co_await eng::Motion(3, [&](float step) { o->localPosition = {slide.Evaluate(step), 0, -4}; });
    eng::Curve pop = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    co_await eng::Motion(3, eng::ScaleOf(o, pop));
    touch::Gate(true);
    hint::Tap(o->position().xy());
    f_OnOffCollider(true);
}

void C_KeyKapot::f_Down(eng::Vec2) {
    sound::Clik(0);
    hint::Stop();
    f_OnOffCollider(false);
    touch::Gate(false);
    START_SEQ(IEKeyWork());
}

eng::Seq C_KeyKapot::IEKeyWork() {
    sound::Play(27, false);
    // The motor fails to catch at first: the key goes from 90 to 45 and back. The second turn runs
    // through to 0 and reports step 3.
    eng::Curve half = C_Curve::f_GetCurve(90, 45, 90, 0.5f);
    co_await eng::Motion(2, eng::RotationOf(mt_key, half));
    sound::StopOther();
    sound::Play(27, false);
    eng::Curve turn = C_Curve::f_GetCurve(90, 0);
    co_await eng::Motion(2, eng::RotationOf(mt_key, turn));
    sound::StopOther();
    game::ReactToClik(3);
}

eng::Seq C_KeyKapot::IEDiactiv() {
    eng::SceneObject* o = object();
    eng::Curve slide = C_Curve::f_GetCurve(-0.5f, 0.3f);
    co_await eng::Motion(3, [&](float step) { o->localPosition = {slide.Evaluate(step), 0, -4}; });
    o->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// C_PanelKapot

void C_PanelKapot::f_Init() {
    StopAllSeq();
    mt_trans->localPosition = {0, 1.6f, -9};
    mt_trans->SetActive(false);
}

void C_PanelKapot::f_Activ(bool _activ, std::vector<C_GoodKapot*> _parts) {
    mt_trans->SetActive(true);
    if (_activ)
        START_SEQ(IEActiv(std::move(_parts)));
    else
        START_SEQ(IEDiactiv());
}

// The list is taken by value so that it lives as long as the sequence, which goes on after f_Activ
// has returned.
eng::Seq C_PanelKapot::IEActiv(std::vector<C_GoodKapot*> _parts) {
    touch::Gate(false);
    eng::Curve slide = C_Curve::f_GetCurve(1.6f, 1);
    co_await eng::Motion(3, [&](float step) { mt_trans->localPosition = {0, slide.Evaluate(step), -9}; });
    // The parts pop 0.1 s apart, and each becomes touchable at the end of its own pop.
    for (C_GoodKapot* g : _parts) {
        g->f_StartWork();
        co_await eng::Seconds{0.1f};
    }
    // The hint is worked out after the slide, when the parts' positions on the panel are final.
    // The test keeps the random draw off an empty list.
    if (!_parts.empty()) {
        C_GoodKapot* g = _parts[size_t(eng::Random::Int(0, int(_parts.size())))];
        hint::Drag(g->object()->position().xy(), g->f_GetPosTarget());
    }
    touch::Gate(true);
}

eng::Seq C_PanelKapot::IEDiactiv() {
    eng::Curve slide = C_Curve::f_GetCurve(1, 1.6f);
    co_await eng::Motion(3, [&](float step) { mt_trans->localPosition = {0, slide.Evaluate(step), -9}; });
    f_Init();
}

// ---------------------------------------------------------------------------------------------
// C_TargetKapot

void C_TargetKapot::f_Activ(bool _show, bool _pop) {
    mt_trans->SetActive(_show);
    if (_pop && _show) START_SEQ(IEScale());
}

// Kept apart from showing the marker: the box is on just while its own new part is being dragged,
// so that a drop cannot land on another part's place.
void C_TargetKapot::f_OnOffCollider(bool _on) {
    if (mc_collider) mc_collider->enabled = _on;
}

eng::Seq C_TargetKapot::IEScale() {
    eng::Curve pop = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    co_await eng::Motion(2, eng::ScaleOf(mt_trans, pop));
}

// ---------------------------------------------------------------------------------------------
// C_LapaKapot

void C_LapaKapot::f_Init() {
    StopAllSeq();
    // A part still in the bag is dropped without a report, so it cannot count towards the new
    // visit.
    c_problem = nullptr;
    mt_trans->localPosition = {-0.8f, 0, 0};
    mt_trans->SetActive(false);
}

void C_LapaKapot::f_ActivLapa(bool _activ, C_ProblemKapot* _problem) {
    mt_trans->SetActive(true);
    // Stops a slide in either direction; the next one starts from the paw's present x, so turning
    // round halfway does not make it jump.
    StopAllSeq();
    if (_activ) {
        // The stop above also cut off the report at the end of IEDiactiv. Without making it here,
        // that part would never be counted and the panel would not come down.
        if (c_problem) {
            // The player took the next part before the paw was back: the last one is gone now.
            C_ProblemKapot* p = c_problem;
            c_problem = nullptr;
            p->f_Diactiv();
            game::ReactToClik();
        }
        START_SEQ(IEActiv());
    } else {
        // Null when the part missed the bag: the paw then goes back with nothing to report.
        c_problem = _problem;
        START_SEQ(IEDiactiv());
    }
}

eng::Seq C_LapaKapot::IEActiv() {
    sound::Play(28, false);
    eng::Curve slide = C_Curve::f_GetCurve(mt_trans->localPosition.x, 0.5f);
    co_await eng::Motion(3, [&](float step) { mt_trans->localPosition = {slide.Evaluate(step), 0, 0}; });
}

eng::Seq C_LapaKapot::IEDiactiv() {
    sound::Play(28, false);
    eng::Curve slide = C_Curve::f_GetCurve(mt_trans->localPosition.x, -0.8f);
    co_await eng::Motion(3, [&](float step) { mt_trans->localPosition = {slide.Evaluate(step), 0, 0}; });
    // The part has ridden along as a child of the bag and is hidden and counted once the paw is
    // away. c_problem is cleared first so that the same part is not counted twice.
    if (c_problem) {
        C_ProblemKapot* p = c_problem;
        c_problem = nullptr;
        p->f_Diactiv();
        game::ReactToClik();
    }
    mt_trans->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// C_ProblemKapot

void C_ProblemKapot::f_Init() {
    StopAllSeq();
    if (ma_audio) ma_audio->enabled = sound::On();
    if (c_lapa) c_lapa->f_Init();
    // The part may still hang in the bag from the last visit, so it gets its old parent back
    // before its local position is set.
    mt_trans->SetParent(mt_startParent, false);
    mt_trans->localPosition = m_startPos;
    mt_trans->localRotation = 0;
    m_broken = false;
    f_OnOffCollider(false);
    if (c_target) c_target->f_Activ(false, false);
}

void C_ProblemKapot::f_Activ(bool _broken) {
    m_broken = _broken;
    mt_trans->SetActive(true);
    if (ms_spriteRenderer && ms_sprite.size() > 1) ms_spriteRenderer->picture = ms_sprite[_broken ? 0 : 1];
    f_OnOffCollider(_broken);
    // A part with an effect shows its state through that alone and neither rocks nor turns.
    if (mg_effect) {
        mg_effect->SetActive(_broken);
        return;
    }
    StopAllSeq();
    mt_trans->localRotation = 0;
    if (_broken)
        START_SEQ(IEBroken());
    else
        START_SEQ(IEWork());
}

eng::Seq C_ProblemKapot::IEBroken() {
    eng::Curve rock = C_Curve::f_GetCurve(0, 0.2f, 0, 0.5f);
    // The curve gives the z of a rotation quaternion, not an angle: its peak of 0.2 is a tilt of
    // about 23 degrees.
    co_await eng::Motion(
        0.5f, [&](float step) { mt_trans->localRotation = eng::quatZToDegrees(rock.Evaluate(step)); });
    // Starts itself again after each swing, so the rocking lasts until StopAllSeq, for instance
    // when the part is picked up.
    START_SEQ(IEBroken());
}

eng::Seq C_ProblemKapot::IEWork() {
    while (mt_trans->activeInHierarchy()) {
        // Two degrees a second, a full turn in three minutes.
        mt_trans->localRotation += 2 * eng::Dt();
        co_await eng::NextFrame{};
    }
}

void C_ProblemKapot::f_Down(eng::Vec2) {
    sound::Clik(0);
    hint::Stop();
    // The rocking must not go on turning the part while it is dragged.
    StopAllSeq();
    if (c_lapa) c_lapa->f_ActivLapa(true, nullptr);
    // The marker stays on after the part is thrown away, showing the empty place until the new
    // part is fitted; a miss hides it again.
    if (c_target) c_target->f_Activ(true, false);
}

// The part rides 0.1 above the finger so that it stays visible, and the drop is tested from the
// part's position, not the finger's.
void C_ProblemKapot::f_Drag(eng::Vec2 _pos) { mt_trans->setPosition({_pos.x, _pos.y + 0.1f, -2}); }

void C_ProblemKapot::f_Up(eng::Vec2) { f_Ray(); }

void C_ProblemKapot::f_Ray() {
    eng::BoxCollider* hit = rayFrom(mt_trans->position(), mc_collider);
    if (hit && hit->object()->tag == "TrashBag") {
        // Keeps the world position, so the part stays where it was dropped and then moves off with
        // the bag.
        mt_trans->SetParent(hit->object(), true);
        // NOTE: a part in the bag is on its way out; it cannot be taken back.
        f_OnOffCollider(false);
        if (c_lapa) c_lapa->f_ActivLapa(false, this);
    } else {
        if (c_lapa) c_lapa->f_ActivLapa(false, nullptr);
        START_SEQ(IEReturn());
    }
}

eng::Seq C_ProblemKapot::IEReturn() {
    sound::Play(3, false);
    // Off for the flight back, so the part cannot be caught while the motion is still setting its
    // position.
    f_OnOffCollider(false);
    const eng::Vec3 from = mt_trans->localPosition;
    eng::Curve cx = C_Curve::f_GetCurve(from.x, m_startPos.x), cy = C_Curve::f_GetCurve(from.y, m_startPos.y);
    co_await eng::Motion(3, [&](float step) {
        mt_trans->localPosition = {cx.Evaluate(step), cy.Evaluate(step), from.z};
    });
    if (c_target) c_target->f_Activ(false, false);
    // The motion held the z of the drag; this puts the part back at its own depth as well.
    mt_trans->localPosition = m_startPos;
    f_OnOffCollider(true);
    if (!mg_effect) START_SEQ(IEBroken());
}

void C_ProblemKapot::f_Diactiv() { mt_trans->SetActive(false); }

// ---------------------------------------------------------------------------------------------
// C_GoodKapot

void C_GoodKapot::f_Init() {
    StopAllSeq();
    mt_trans->SetParent(mt_startParent, false);
    mt_trans->SetActive(false);
    if (c_target) c_target->f_OnOffCollider(false);
}

C_GoodKapot* C_GoodKapot::f_Activ(eng::SceneObject* _slot) {
    mt_trans->SetParent(_slot, false);
    mt_trans->localPosition = {0, 0, 0};
    mt_trans->localRotation = 0;
    mt_trans->localScale = {m_scaleWork, m_scaleWork, 1};
    mt_trans->SetActive(true);
    // Not touchable until the pop in IEScale has ended.
    f_OnOffCollider(false);
    return this;
}

void C_GoodKapot::f_StartWork() { START_SEQ(IEScale()); }

eng::Vec2 C_GoodKapot::f_GetPosTarget() const {
    // Without a marker the part's own position is returned, so the hint still has an end point.
    return c_target ? c_target->mt_trans->position().xy() : mt_trans->position().xy();
}

eng::Seq C_GoodKapot::IEScale() {
    sound::Clik(6);
    const float w = m_scaleWork;
    eng::Curve pop = C_Curve::f_GetCurve(w, w + 0.1f, w, 0.5f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, pop));
    f_OnOffCollider(true);
}

void C_GoodKapot::f_Down(eng::Vec2) {
    StopAllSeq();
    if (c_target) c_target->f_OnOffCollider(true);
    sound::Clik(0);
    hint::Stop();
    if (c_target) c_target->f_Activ(true, true);
    // Full size while dragged, against m_scaleWork on the panel, so the part matches the place it
    // goes into.
    mt_trans->localScale = {1, 1, 1};
}

void C_GoodKapot::f_Drag(eng::Vec2 _pos) { mt_trans->setPosition({_pos.x, _pos.y, -2}); }

void C_GoodKapot::f_Up(eng::Vec2) { f_Ray(); }

void C_GoodKapot::f_Ray() {
    // Must come before the ray, which leaves out no collider here: the part's own box would be the
    // first hit. After a fit it stays off, so the part cannot be pulled out again.
    f_OnOffCollider(false);
    eng::BoxCollider* hit = rayFrom(mt_trans->position(), nullptr);
    // Another part's place does not count: the box hit must be tagged "Problem" and belong to this
    // part's own marker.
    bool own = hit && hit->object()->tag == "Problem" && c_target &&
               (hit == c_target->mc_collider || hit->object()->Get<C_TargetKapot>() == c_target);
    if (c_target) c_target->f_OnOffCollider(false);
    if (own)
        START_SEQ(IEUsed());
    else
        START_SEQ(IEReturn());
}

eng::Seq C_GoodKapot::IEUsed() {
    // Leaves the panel slot without moving on the screen; otherwise the part would be carried up
    // when the panel goes.
    mt_trans->SetParent(mt_startParent, true);
    const eng::Vec3 from = mt_trans->position();
    const eng::Vec3 to = c_target->mt_trans->position();
    eng::Curve cx = C_Curve::f_GetCurve(from.x, to.x), cy = C_Curve::f_GetCurve(from.y, to.y);
    co_await eng::Motion(3, [&](float step) {
        mt_trans->setPosition({cx.Evaluate(step), cy.Evaluate(step), from.z});
    });
    particle::Clik(mt_trans->position().xy());
    c_target->f_Activ(false, false);
    // The motion moved x and y but held the drag's z; this last step takes the marker's depth too.
    mt_trans->setPosition(c_target->mt_trans->position());
    game::ReactToClik(1);
}

eng::Seq C_GoodKapot::IEReturn() {
    sound::Play(3, false);
    const eng::Vec3 from = mt_trans->localPosition;
    const float w = m_scaleWork;
    // The slot's origin is the part's place on the panel, so the local position runs to 0 while
    // the size shrinks from 1 to m_scaleWork.
    eng::Curve cx = C_Curve::f_GetCurve(from.x, 0), cy = C_Curve::f_GetCurve(from.y, 0);
    eng::Curve cs = C_Curve::f_GetCurve(1, w);
    co_await eng::Motion(3, [&](float step) {
        float s = cs.Evaluate(step);
        mt_trans->localPosition = {cx.Evaluate(step), cy.Evaluate(step), from.z};
        mt_trans->localScale = {s, s, 1};
    });
    mt_trans->localPosition = {0, 0, 0};
    mt_trans->localScale = {w, w, 1};
    // The pop also switches the box back on; without it the part could not be picked up after a
    // miss.
    f_StartWork();
}
