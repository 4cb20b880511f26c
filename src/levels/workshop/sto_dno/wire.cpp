// The wire puzzle.
#include "levels/workshop/sto_dno/wire.h"

#include <algorithm>

#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/touch.h"
#include "levels/workshop/sto_dno/lamp.h"
#include "platform/motion.h"

namespace {

// Deals every wire that is not connected to a row drawn from `rows`, each row used once.
void deal(const std::array<C_Wire*, 3>& wires, const std::array<eng::SceneObject*, 3>& rowObjects,
          std::vector<int> rows) {
    // The row list is a copy, so drawing from it leaves the caller's list of free rows intact.
    // With rows {0, 1} and a draw of k = 0, the first wire takes row 0 and the next can only get
    // row 1.
    for (C_Wire* w : wires) {
        if (w->m_used || rows.empty()) continue;
        int k = eng::Random::Int(0, int(rows.size()));
        w->f_Activ(rowObjects.at(rows[k]));
        rows.erase(rows.begin() + k);
    }
}

}  // namespace

// ---------------------------------------------------------------- C_WireFrame

void C_WireFrame::f_Init() {
    StopAllSeq();
    ms_spriteBG->tint = {0, 0, 0, 0};
    mt_trans->SetActive(false);
    for (C_Wire* w : c_wire) w->f_Init();
    m_count = 0;
}

// Touch is shut for the whole motion and opened again at the end of IEActiv, in both directions.
void C_WireFrame::f_Activ(bool _open) {
    touch::Gate(false);
    mt_trans->SetActive(true);
    START_SEQ(IEActiv(_open));
}

eng::Seq C_WireFrame::IEActiv(bool _open) {
    eng::Curve scale = _open ? C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f) : C_Curve::f_GetCurve(1, 0);
    eng::Curve shade = _open ? C_Curve::f_GetCurve(0, 0.5f) : C_Curve::f_GetCurve(0.5f, 0);
    co_await eng::Motion(3, [&](float step) {
        float v = scale.Evaluate(step);
        mt_trans->localScale = {v, v, 1};
        ms_spriteBG->tint = {0, 0, 0, shade.Evaluate(step)};
    });
    // Closing ends with a full reset, which hides the panel and parks the wires for the next
    // opening.
    if (!_open) {
        f_Init();
        touch::Gate(true);
        co_return;
    }
    l_usedPrent = {0, 1, 2};
    for (C_Wire* w : c_wire) {
        int k = eng::Random::Int(0, int(l_usedPrent.size()));
        w->f_Activ(mt_parent.at(l_usedPrent[k]));
        l_usedPrent.erase(l_usedPrent.begin() + k);
        co_await eng::Seconds{0.07f};
    }
    // The draw has emptied the list, yet no outlet is taken, so all three rows are free again for
    // later dealing.
    l_usedPrent = {0, 1, 2};
    c_wire.at(eng::Random::Int(0, int(c_wire.size())))->f_SetHelp();
    touch::Gate(true);
}

// _row is the row of the outlet just filled, not the row the wire was dealt to. Its cable now lies
// across that row, so the wires left over are kept out of it.
void C_WireFrame::f_SetUSedWire(int _row) {
    std::erase(l_usedPrent, _row);
    // The count is compared before it grows: three connections see 0, 1 and 2, so the third one
    // finishes the puzzle.
    if (m_count++ == 2) {
        c_lamp->f_DoneWire();
        c_wireDno->f_Activ(false);
        f_Activ(false);
        return;
    }
    deal(c_wire, mt_parent, l_usedPrent);
}

// With false, the loose wires other than the held one draw back; with true, they slide in again.
// Connected wires are left alone either way.
void C_WireFrame::f_DiactivWire(C_Wire* _wire, bool _activ) {
    for (C_Wire* w : c_wire) {
        if (w->m_used) continue;
        if (_activ)
            w->f_Activ();
        else if (w != _wire)
            w->f_Diactiv();
    }
}

// ---------------------------------------------------------------- C_Wire

void C_Wire::f_Init() {
    StopAllSeq();
    m_used = false;
    object()->localPosition = {1.7f, object()->localPosition.y, 0};
    f_OnOffCollider(false);
    c_wireTarget->f_Init();
}

void C_Wire::f_Activ(eng::SceneObject* _row) {
    m_used = false;
    object()->SetParent(_row, false);
    object()->localPosition = {0.4f, 0, 0};
    f_Activ();
    // The pulse runs from scale 1, so it also brings up an outlet that f_Init had shrunk to 0.
    c_wireTarget->f_SetTarget(false);
}

void C_Wire::f_Activ() {
    // The opposite slide is stopped first, otherwise two motions would write the same x. f_Diactiv
    // does the same the other way round.
    STOP_SEQ(IEDiactiv);
    START_SEQ(IEActiv());
}

eng::Seq C_Wire::IEActiv() {
    eng::SceneObject* o = object();
    // The curve starts at the present x, so a slide cut short goes on from where it is. The box
    // comes on only at the end.
    eng::Curve cx = C_Curve::f_GetCurve(o->localPosition.x, -0.1f, 0, 0.7f);
    co_await eng::Motion(3, [&](float step) {
        o->localPosition = {cx.Evaluate(step), o->localPosition.y, 0};
    });
    f_OnOffCollider(true);
}

void C_Wire::f_Diactiv() {
    f_OnOffCollider(false);
    STOP_SEQ(IEActiv);
    START_SEQ(IEDiactiv());
}

eng::Seq C_Wire::IEDiactiv() {
    eng::SceneObject* o = object();
    eng::Curve cx = C_Curve::f_GetCurve(o->localPosition.x, 0.4f);
    co_await eng::Motion(3, [&](float step) {
        o->localPosition = {cx.Evaluate(step), o->localPosition.y, 0};
    });
}

void C_Wire::f_SetHelp() {
    eng::Vec3 w = object()->position();
    eng::Vec3 s = c_wireTarget->object()->position();
    // The finger holds the cable 0.9 left of the origin and the tip is at 1.4, so the finger
    // should stop 1.4 - 0.9 = 0.5 right of the outlet.
    hint::Drag({w.x - 0.9f, w.y}, {s.x + 0.5f, s.y});
}

void C_Wire::f_Down(eng::Vec2) {
    c_frame->f_DiactivWire(this, false);
    sound::Clik(0);
    hint::Stop();
    c_wireTarget->f_SetTarget(false);
}

void C_Wire::f_Drag(eng::Vec2 _pos) {
    // The origin stays 0.9 right of the finger and the plug 0.15 above it. With the level at the
    // origin, the smallest x of 0.71 puts the ray point at 0.71 - 1.37 = -0.66, still on an outlet
    // centred at 0.1 - 0.7 = -0.6.
    object()->setPosition(
        {std::clamp(_pos.x + 0.9f, 0.71f, 1.55f), std::clamp(_pos.y + 0.15f, -0.55f, 0.5f), -6});
}

void C_Wire::f_Up(eng::Vec2) { f_Ray(); }

bool C_Wire::f_Ray() {
    // The wire's own box covers the tip, so it has to be skipped or the ray would meet it before
    // the outlet.
    eng::RayHit hit =
        object()->scene()->Raycast((mt_ray ? mt_ray : object())->position(), 20, {.skip = mc_collider});
    C_WireTarget* target = nullptr;
    if (hit && hit.collider->object()->tag == "Input") {
        target = dynamic_cast<C_WireTarget*>(hit.collider->owner);
        if (!target) target = hit.collider->object()->Get<C_WireTarget>();
    }
    if (target && target == c_wireTarget) {
        // Set before the call, because f_SetUSedWire deals every wire not marked as used and would
        // pull this one off its outlet.
        m_used = true;
        c_frame->f_SetUSedWire(m_idParent);
        f_OnOffCollider(false);
        c_wireTarget->f_SetTarget(true);
        object()->localPosition.z = 0;
        return false;
    }
    // Marked as used only for the way back, so f_DiactivWire skips it and IEReturn alone moves it;
    // IEReturn clears the mark at the end.
    m_used = true;
    c_frame->f_DiactivWire(this, true);
    START_SEQ(IEReturn());
    return false;
}

eng::Seq C_Wire::IEReturn() {
    eng::SceneObject* o = object();
    f_OnOffCollider(false);
    eng::Curve cx = C_Curve::f_GetCurve(o->localPosition.x, 0.1f, 0, 0.7f);
    eng::Curve cy = C_Curve::f_GetCurve(o->localPosition.y, 0, 0, 0.7f);
    co_await eng::Motion(5, [&](float step) {
        o->localPosition = {cx.Evaluate(step), cy.Evaluate(step), 0};
    });
    f_OnOffCollider(true);
    o->localPosition = {0, 0, 0};
    m_used = false;
}

// ---------------------------------------------------------------- C_WireTarget

void C_WireTarget::f_Init() {
    StopAllSeq();
    object()->localScale = {0, 0, 1};
    // IEUsed switches the box off once a wire is in, so it has to come back on for the next round.
    f_OnOffCollider(true);
}

// Touching an outlet replays its wire's slide; from rest the wire dips to -0.1 and returns, which
// shows the matching one.
void C_WireTarget::f_Down(eng::Vec2) { c_wire->f_Activ(); }

void C_WireTarget::f_SetTarget(bool _used) {
    StopAllSeq();
    if (_used)
        START_SEQ(IEUsed());
    else
        START_SEQ(IETarget());
}

std::string C_WireTarget::driverDetail() const { return c_wire ? std::to_string(c_wire->m_idParent) : ""; }

eng::Seq C_WireTarget::IETarget() {
    eng::Curve c = C_Curve::f_GetCurve(1, 1.2f, 1, 0.5f);
    co_await eng::Motion(4, eng::ScaleOf(object(), c));
}

eng::Seq C_WireTarget::IEUsed() {
    // A filled outlet drops out of ray tests at once, before it pops up from scale 0.
    f_OnOffCollider(false);
    eng::Curve c = C_Curve::f_GetCurve(0, 1.2f, 1, 0.7f);
    co_await eng::Motion(4, eng::ScaleOf(object(), c));
    particle::Clik(object()->position().xy());
}

// ---------------------------------------------------------------- C_WireClik

void C_WireClik::f_Down(eng::Vec2) {
    c_lamp->f_ActivWire();
    // Switched off after the first tap, so the puzzle cannot be opened twice.
    f_OnOffCollider(false);
}

// ---------------------------------------------------------------- C_WireDno

void C_WireDno::f_Init() {
    // The sound setting is read here only; f_Activ relies on this stored state.
    ma_audio->enabled = sound::On();
    A_Problem::f_Init();
}

void C_WireDno::f_Activ(bool _activ) {
    object()->SetActive(_activ);
    // The object is activated first, since the audio source sits on it, and a crackle already
    // running is not restarted.
    if (_activ && ma_audio->enabled && ma_audio->clip && !ma_audio->isPlaying()) ma_audio->Play();
}
