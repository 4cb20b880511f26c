// The lamp task of the underbody.
#include "levels/workshop/sto_dno/lamp.h"

#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/target_lamp.h"
#include "frame/touch.h"
#include "levels/workshop/sto_dno/sto_dno.h"
#include "levels/workshop/sto_dno/wire.h"
#include "platform/motion.h"

namespace {

// The first box under a dropped object along +z (20 units), its own box left out.
eng::BoxCollider* dropTarget(C_Touch* t) {
    eng::RayHit hit = t->object()->scene()->Raycast(t->object()->position(), 20, {.skip = t->mc_collider});
    return hit ? hit.collider : nullptr;
}

bool onTrashBag(C_Touch* t) {
    eng::BoxCollider* hit = dropTarget(t);
    return hit && hit->object()->tag == "TrashBag";
}

// Local x and y glide to `to` (depth kept), `rate` per second.
eng::Seq glide(eng::SceneObject* o, eng::Vec2 to, float rate) {
    eng::Curve cx = C_Curve::f_GetCurve(o->localPosition.x, to.x);
    eng::Curve cy = C_Curve::f_GetCurve(o->localPosition.y, to.y);
    co_await eng::Motion(rate, eng::LocalXYOf(o, cx, cy));
}

// The pop-in: scale 0 -> 1.1 -> 1, `rate` per second.
eng::Seq popIn(eng::SceneObject* o, float rate) {
    eng::Curve c = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(rate, eng::ScaleOf(o, c));
}

constexpr eng::Vec3 kWaitPos{1.1f, 0, -10};  // a new lamp's place under its waiting parent

}  // namespace

// ---------------------------------------------------------------- C_Lamp

void C_Lamp::f_Init() {
    m_doneLamp = false;
    m_doneWire = false;
    c_wire->f_Init();
    c_wireClik->f_OnOffCollider(false);
    for (C_BrokenLampMuve* b : c_brokenLamp) b->f_Init();
    for (C_LampaWork* l : c_lamp) l->f_Init();
    c_frame->f_Init();
    _count = 0;
}

void C_Lamp::f_Activ(bool _activ) {
    if (!_activ) return;
    std::vector<eng::Vec2> points = {c_brokenLamp[0]->object()->position().xy(),
                                     c_brokenLamp[1]->object()->position().xy(),
                                     c_wire->object()->position().xy()};
    c_wireClik->f_OnOffCollider(true);
    // NOTE: the broken lamps become touchable only now, when the task starts.
    for (C_BrokenLampMuve* b : c_brokenLamp)
        if (b->m_work) b->f_OnOffCollider(true);
    hint::Arrows(points);
    touch::Gate(true);
    particle::Clik(object()->position().xy());
}

void C_Lamp::f_HintLeft(bool _withWire) {
    std::vector<eng::Vec2> points;
    for (C_BrokenLampMuve* b : c_brokenLamp)
        if (b->m_work) points.push_back(b->object()->position().xy());
    if (_withWire) points.push_back(c_wire->object()->position().xy());
    if (!points.empty()) hint::Arrows(points);
}

void C_Lamp::f_BrokenLamp() {
    if (!m_doneLamp) {
        ++_count;
        if (_count == 2) {
            m_doneLamp = true;
            c_lamp[0]->f_Activ();
        }
        f_HintLeft(!m_doneWire);
    } else {
        --_count;
        if (_count == 1) c_lamp[1]->f_Activ();
        f_SetDone(_count);
    }
    f_CheckDone();
}

void C_Lamp::f_DoneWire() {
    f_HintLeft(false);
    a_problem[2]->f_Activ(false);
    f_SetDone(2);
    m_doneWire = true;
    f_CheckDone();
}

void C_Lamp::f_ActivWire() { c_frame->f_Activ(true); }

void C_Lamp::f_SetDone(int _id) { a_problem.at(_id)->m_done = true; }

void C_Lamp::f_CheckDone() {
    if (m_doneLamp && _count == 0 && m_doneWire) START_SEQ(IEWait());
}

bool C_Lamp::f_Return() {
    C_MG_STODno* level = C_MG_STODno::mc_dno;
    if (!level || !level->c_carProblem->f_ChekProblem(2)) return false;
    game::DoneWork(2);
    return true;
}

eng::Seq C_Lamp::IEWait() {
    co_await eng::Seconds{1};
    f_Return();
}

// ---------------------------------------------------------------- C_BrokenLamp

void C_BrokenLamp::f_Activ(bool _activ) { object()->SetActive(_activ); }

// ---------------------------------------------------------------- C_TrashBag

void C_TrashBag::f_Init() {
    StopAllSeq();
    shown_ = false;
    mt_trans->SetActive(false);
}

void C_TrashBag::f_Activ(bool _show) {
    if (shown_ == _show) return;
    StopAllSeq();
    shown_ = _show;
    if (_show) {
        mt_trans->localScale = {0, 0, 1};
        mt_trans->SetActive(true);
        START_SEQ(IEActiv());
    } else {
        START_SEQ(IEDiactiv());
    }
}

eng::Seq C_TrashBag::IEActiv() {
    particle::Clik(mt_trans->position().xy());
    co_await START_SEQ(popIn(mt_trans, 4));
}

eng::Seq C_TrashBag::IEDiactiv() {
    co_await eng::MotionDown(4, [&](float v) { mt_trans->localScale = {v, v, 1}; }, {.endInSameFrame = true});
    mt_trans->SetActive(false);
}

// ---------------------------------------------------------------- C_BrokenLampMuve

void C_BrokenLampMuve::f_Init() {
    StopAllSeq();
    m_work = true;
    // NOTE: untouchable until the lamp task starts (C_Lamp::f_Activ switches it on).
    f_OnOffCollider(false);
    object()->SetParent(mt_startParent, false);
    object()->localPosition = m_startPos;
    c_trashBag->f_Init();
}

void C_BrokenLampMuve::f_Down(eng::Vec2) { c_trashBag->f_Activ(true); }

void C_BrokenLampMuve::f_Drag(eng::Vec2 _pos) { object()->setPosition({_pos.x, _pos.y + 0.15f, -3}); }

void C_BrokenLampMuve::f_Up(eng::Vec2) { f_Ray(); }

bool C_BrokenLampMuve::f_Ray() {
    // NOTE: only the bin takes a broken lamp. The new lamps' sockets are "TrashBag" boxes too and
    // one lies right behind each broken lamp, so a plain tag test threw a lamp away on a mere tap
    // or when it was let go over a socket.
    // NOTE: a bag on its way out takes nothing: a lamp riding in it would be hidden with it
    // half-way down, uncounted.
    eng::BoxCollider* hit = dropTarget(this);
    if (hit && hit->object()->tag == "TrashBag" && hit->object() == c_trashBag->mt_trans &&
        c_trashBag->f_Shown()) {
        START_SEQ(IEUsed());
    } else {
        f_BagLeaves();
        START_SEQ(IEReturn());
    }
    return false;
}

void C_BrokenLampMuve::f_BagLeaves() {
    // NOTE: a lamp dropping into the bin rides inside it; were the bin hidden under it, its drop
    // would stop half-way, uncounted, and the lamp task could never end. While the other lamp is
    // still dropping, the bin stays: that lamp sends it away when it is in.
    // Nor does it leave from under the other lamp while a finger holds it on its way to the bin.
    const C_Touch* held = C_TouchController::mc_this ? C_TouchController::mc_this->c_touch : nullptr;
    for (C_BrokenLampMuve* b : c_lamp->c_brokenLamp)
        if (b && b != this && (SEQ_RUNNING_ON(b, IEUsed) || b == held)) return;
    c_trashBag->f_Activ(false);
}

eng::Seq C_BrokenLampMuve::IEReturn() {
    sound::Play(3, false);
    f_OnOffCollider(false);
    co_await START_SEQ(glide(object(), m_startPos.xy(), 4));
    f_OnOffCollider(true);
    object()->localPosition = m_startPos;
}

eng::Seq C_BrokenLampMuve::IEUsed() {
    eng::SceneObject* lamp = object();
    m_work = false;
    f_OnOffCollider(false);
    lamp->SetParent(c_trashBag->mt_trans, true);
    co_await START_SEQ(glide(lamp, {0, 0.45f}, 3));
    sound::Play(23, false);
    // Down into the bag, behind its front.
    eng::Curve drop = C_Curve::f_GetCurve(0.45f, -0.05f);
    co_await eng::Motion(3, [&](float step) { lamp->localPosition = {0, drop.Evaluate(step), 0.5f}; });
    c_lamp->f_BrokenLamp();
    f_BagLeaves();
    lamp->SetParent(mt_startParent, false);
    lamp->localPosition = m_startPos;
    lamp->SetActive(false);
}

// ---------------------------------------------------------------- C_LampaWork

void C_LampaWork::f_Init() {
    StopAllSeq();
    c_targetLamp->f_Activ(false, 1);
    eng::Color c = ms_light->tint;
    ms_light->tint = {c.r, c.g, c.b, 0};
    object()->SetActive(false);
    object()->SetParent(mt_startParent, false);
    object()->localPosition = kWaitPos;
}

void C_LampaWork::f_Activ() {
    object()->localScale = {0, 0, 1};
    object()->SetActive(true);
    START_SEQ(IEActiv());
}

eng::Seq C_LampaWork::IEActiv() {
    co_await eng::Seconds{1};
    particle::Clik(object()->position().xy());
    f_OnOffCollider(false);
    co_await START_SEQ(popIn(object(), 3));
    hint::Drag(object()->position().xy(), mt_doneParent->position().xy());

    f_OnOffCollider(true);
}

void C_LampaWork::f_Down(eng::Vec2) {
    hint::Stop();
    c_targetLamp->f_Activ(true, 1);
}

void C_LampaWork::f_Drag(eng::Vec2 _pos) { object()->setPosition({_pos.x, _pos.y + 0.15f, -3}); }

void C_LampaWork::f_Up(eng::Vec2) { f_Ray(); }

bool C_LampaWork::f_Ray() {
    bool hit = onTrashBag(this);
    c_targetLamp->f_Activ(false, 1);
    if (hit)
        START_SEQ(IEUsed());
    else
        START_SEQ(IEReturn());
    return false;
}

eng::Seq C_LampaWork::IEReturn() {
    sound::Play(3, false);
    f_OnOffCollider(false);
    co_await START_SEQ(glide(object(), kWaitPos.xy(), 3));
    object()->localPosition = kWaitPos;
    f_OnOffCollider(true);
}

eng::Seq C_LampaWork::IEUsed() {
    sound::Play(24, false);
    c_lamp->f_BrokenLamp();
    f_OnOffCollider(false);
    object()->SetParent(mt_doneParent, true);
    co_await START_SEQ(glide(object(), {-0.1f, 0}, 3));
    object()->localPosition = {-0.1f, 0, 0.1f};
    eng::Curve blink = C_Curve::f_GetCurve(0, 1, 0, 0.5f);
    for (int i = 0; i < 2; ++i) {
        sound::Play(24, false);
        co_await eng::Motion(3, [&](float step) {
            eng::Color c = ms_light->tint;
            ms_light->tint = {c.r, c.g, c.b, blink.Evaluate(step)};
        });
    }
}
