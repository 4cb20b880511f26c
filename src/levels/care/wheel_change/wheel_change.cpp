// The wheel change: the level's step switch and its four actors (jack, wrench, bolt carrier,
// wheel) with the bolts.
#include "levels/care/wheel_change/wheel_change.h"

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "car/car_look.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/fader.h"
#include "frame/frame_hooks.h"
#include "frame/target_lamp.h"
#include "frame/ui.h"
#include "levels/care/wheel_latka/wheel_latka.h"
#include "platform/motion.h"

namespace {

// The point a tool works with is its mt_ray when one is set, otherwise the tool's own object. Drop
// tests and drag hints both start from it.
eng::SceneObject* workPoint(const A_Instrument* t) { return t->mt_ray ? t->mt_ray : t->object(); }

// The nearest collider along +z from `from` (20 units) when it is tagged "Problem", leaving out
// `own` (the caller's touch box).
eng::BoxCollider* rayProblem(eng::Vec3 from, eng::BoxCollider* own) {
    // Only the nearest box counts, so an untagged box in front of a problem makes the test fail.
    // The caller's own box is skipped because the ray starts at the tool and could meet that box
    // first.
    eng::RayHit hit = eng::Scene::current()->Raycast(from, 20, {.skip = own});
    if (!hit || hit.collider->object()->tag != "Problem") return nullptr;
    return hit.collider;
}

template <class T>
T* ownerOf(eng::BoxCollider* c) {
    // A null collider passes straight through as null, so callers can nest this around rayProblem
    // without a check. The collider's owner is tried first, then a component of type T on the same
    // object.
    if (!c) return nullptr;
    if (auto* t = dynamic_cast<T*>(c->owner)) return t;
    return c->object()->Get<T>();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// C_CarWheelChange

eng::Color C_CarWheelChange::f_ChosenColor() { return ChosenCarColor(eng::Color::hex("#2ec4b6")); }

void C_CarWheelChange::f_Paint() {
    if (c_look) {
        c_look->f_Show(cars::Chosen());
        // The wheel takes x and y from the body's arch and keeps its own z, so its place in the
        // drawing order does not change.
        if (mt_rearWheel) {
            eng::Vec2 rear = c_look->f_WheelPos(false);
            mt_rearWheel->localPosition = {rear.x, rear.y, mt_rearWheel->localPosition.z};
            // The car's own wheel; a hovering car stands on a plain road wheel here.
            const C_Car* chosen = cars::Chosen();
            if (auto* sr = mt_rearWheel->Get<eng::SpriteRenderer>())
                sr->picture =
                    chosen && !chosen->s_look.wheel.empty() ? chosen->s_look.wheel : "car/wheel.svg";
        }
    }
    if (ms_paint) ms_paint->tint = f_ChosenColor();
}

// ---------------------------------------------------------------------------------------------
// C_MG_WheelChange

void C_MG_WheelChange::f_Init() {
    A_Level::f_Init();
    if (c_mg_wheelLatka) c_mg_wheelLatka->f_Init();
}

A_Level* C_MG_WheelChange::f_Activ() {
    // Touch stays off until the jack is in: the road's hand-over may have let it on again.
    touch::Gate(false);
    // The paint job is redone at each activation because the chosen car may differ from the last
    // visit. The jack, wrench and wheel are used without a null check here, so they must be wired
    // before the level is activated.
    if (c_domkrat->c_car) c_domkrat->c_car->f_Paint();
    c_domkrat->f_Init();
    c_key->f_Init();
    c_wheel->f_Init();
    object()->SetActive(true);
    sound::Music(4);
    START_SEQ(IEActiv());
    return this;
}

void C_MG_WheelChange::f_ReactToClik(int _id) {
    // The steps arrive in a fixed order: 0 car lifted, 1 old bolts off, 2 flat wheel fallen, 3
    // wheel mounted or a new bolt placed, 4 new bolts tight, 5 car lowered. With three bolts a
    // full run sends 0, 1, 2, 3, 3, 3, 3, 4, 5; the first 3 comes from the wheel and the others
    // from the bolt carrier.
    switch (_id) {
        case 0:
            c_key->f_Activ(true);
            break;
        case 1:
            c_key->f_Activ(false);
            c_wheel->f_Activ();
            break;
        case 2:
            // The swap to the tyre bench waits in the fader's callback, while IEDiactiv takes the
            // sound button away at once.
            C_Fader::mc_this->f_Show([this] { f_DoneFader(); }, false);
            START_SEQ(IEDiactiv());
            break;
        case 3:
            c_key->f_ActivBolt();
            break;
        case 4:
            c_key->f_Activ(false);
            c_domkrat->f_SetWorkDown();
            break;
        case 5:
            START_SEQ(IEWin());
            break;
        default:
            break;
    }
}

void C_MG_WheelChange::f_DoneFader() {
    object()->SetActive(false);
    if (c_mg_wheelLatka) c_mg_wheelLatka->f_Activ();
}

void C_MG_WheelChange::f_SetBench(C_MG_WheelLatka* _bench) {
    c_mg_wheelLatka = _bench;
    _bench->mf_wheelBack = [this] { f_ReturnLatks(); };
}

void C_MG_WheelChange::f_ReturnLatks() {
    // Unlike f_Activ, this resets none of the actors: the jack must still be up, the bolts off and
    // the wheel's m_broken false, so that c_wheel->f_Activ brings in the mended wheel.
    sound::Music(4);
    object()->SetActive(true);
    ui::Button(E_Button::sound, true);
    c_wheel->f_Activ();
}

eng::Seq C_MG_WheelChange::IEActiv() {
    ui::Button(15, true);
    co_await eng::Seconds{1};
    c_domkrat->f_Activ(true);
    touch::Gate(true);
}

eng::Seq C_MG_WheelChange::IEWin() {
    ui::Button(15, false);
    touch::Gate(false);
    particle::Salute(false);
    co_await eng::Seconds{2};
    // The road resets this level (and stops this sequence with it) as it takes the trip back.
    if (Hooks().returnToRoad) Hooks().returnToRoad();
    // With no returnToRoad hook set, the sequence runs on to here and the level resets itself.
    f_Init();
}

eng::Seq C_MG_WheelChange::IEDiactiv() {
    ui::Button(E_Button::sound, false);
    // The co_await is what makes this function a coroutine; without one it would have to return a
    // Seq by hand.
    co_await eng::NextFrame{};
}

// ---------------------------------------------------------------------------------------------
// C_Domkrat

void C_Domkrat::f_Init() {
    C_Touch::f_Init();
    m_used = false;
    m_up = true;
    m_done = false;
    if (c_car && c_car->mt_car) c_car->mt_car->localPosition = {0, 0, 0};
    if (c_target) c_target->f_Activ(false, 1);
    if (mt_arrow) mt_arrow->SetActive(false);
    object()->localPosition = m_startPos;
    // f_WorkDomkrat poses the parts and the car from m_step, so the progress must be zero before
    // the call.
    m_step = 0;
    f_WorkDomkrat();
}

void C_Domkrat::f_DoneActiv() {
    // The first half stroke is made with the finger above the pump point. The touch box is set
    // back here to fit the whole jack, since IEUsed changes it for pumping.
    m_upDrag = true;
    if (mc_collider) {
        mc_collider->size = {1, 0.7f};
        mc_collider->center = {0.28f, 0.25f};
    }
    if (c_target) hint::Drag(workPoint(this)->position().xy(), c_target->object()->position().xy());
}

void C_Domkrat::f_Down(eng::Vec2 _pos) {
    hint::Stop();
    // Once the jack stands under the car, a press starts pumping; before that it picks the jack up
    // and lights the target lamp.
    if (m_used) {
        sound::Play(33, true);
        if (mt_arrow) {
            mt_arrow->SetActive(true);
            START_SEQ(IEArrow());
        }
    } else if (!m_done) {
        A_Instrument::f_Down(_pos);
        if (c_target) c_target->f_Activ(true, 1);
    }
}

eng::Seq C_Domkrat::IEArrow() {
    eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_arrow, pop));
}

void C_Domkrat::f_Drag(eng::Vec2 _pos) {
    if (m_used)
        pump(_pos.y);
    else if (!m_done)
        A_Instrument::f_Drag(_pos);
}

void C_Domkrat::pump(float y) {
    // The handle is part 3, so its angle curve exists only when there are at least four curves.
    if (m_done || !mt_targteMuve || ac_rotate.size() < 4) return;
    const float p = mt_targteMuve->position().y;
    const float h = ac_rotate[3].Evaluate(m_step);
    // Progress moves at 0.5 per second of pumping, so going from 0 to 1 takes about two seconds.
    // Lowering uses the same strokes with the sign turned round.
    const float delta = kPumpRate * eng::Dt() * (m_up ? 1.0f : -1.0f);
    // What counts is the side of the pump point the finger is on, not how far it moves. In the up
    // half stroke only a finger above the point adds progress; when the handle angle reaches 19,
    // m_upDrag flips and only a finger below counts, until the angle reaches -19. On the wrong
    // side the jack stands still.
    if (m_upDrag && y > p) {
        if (h >= kStroke) m_upDrag = false;
        m_step += delta;
    } else if (!m_upDrag && y < p) {
        if (h <= -kStroke) m_upDrag = true;
        m_step += delta;
    }
    // The last step may overshoot, say to 1.004, so progress is set to exactly 1 and the jack
    // posed again before the level hears of it. m_up turns false here, which prepares the
    // lowering, and the collider stays off until f_SetWorkDown.
    if (m_up && m_step > 1) {
        sound::StopOther();
        if (mt_arrow) mt_arrow->SetActive(false);
        particle::Clik(object()->position().xy());
        m_up = false;
        m_step = 1;
        f_OnOffCollider(false);
        touch::Gate(true);
        f_WorkDomkrat();
        game::ReactToClik(0);
        return;
    }
    if (!m_up && m_step < 0) {
        sound::StopOther();
        particle::Clik(object()->position().xy());
        if (mt_arrow) mt_arrow->SetActive(false);
        m_step = 0;
        m_used = true;
        // m_done makes pump return at once from now on, until f_Init clears it for the next run.
        m_done = true;
        f_WorkDomkrat();
        f_Activ(false);
        game::ReactToClik(5);
        return;
    }
    f_WorkDomkrat();
}

void C_Domkrat::f_Up(eng::Vec2) {
    sound::StopOther();
    // Letting go of a jack that is not yet placed is a drop and gets the ray test. Once it is
    // placed, letting go just ends the stroke and keeps m_step, so the next press carries on from
    // there.
    if (!m_used) {
        f_Ray();
        return;
    }
    StopAllSeq();
    if (mt_arrow) mt_arrow->SetActive(false);
}

bool C_Domkrat::f_Ray() {
    if (rayProblem(workPoint(this)->position(), mc_collider)) {
        START_SEQ(IEUsed());
    } else {
        if (c_target) c_target->f_Activ(false, 1);
        START_SEQ(IEReturn());
    }
    return false;
}

eng::Seq C_Domkrat::IEUsed() {
    if (c_target) c_target->f_Activ(false, 1);
    // The collider stays off during the glide, so the jack cannot be grabbed again before its
    // touch box has been changed for pumping.
    f_OnOffCollider(false);
    m_used = true;
    sound::Play(32, false);
    eng::SceneObject* t = object();
    const eng::Vec3 from = t->position();
    const eng::Vec3 to = c_target ? c_target->object()->position() : from;
    eng::Curve cx = C_Curve::f_GetCurve(from.x, to.x), cy = C_Curve::f_GetCurve(from.y, to.y);
    // The lambda captures locals by reference; they live in the coroutine's frame, so they stay
    // valid while the motion is awaited.
    co_await eng::Motion(3, [&](float step) { t->setPosition({cx.Evaluate(step), cy.Evaluate(step), 0}); });
    particle::Clik(t->position().xy());
    if (mc_collider) {
        mc_collider->size = {0.54f, 1.18f};
        mc_collider->center = {0.8f, 0.16f};
    }
    f_OnOffCollider(true);
    if (mt_targteMuve) {
        eng::Vec2 p = mt_targteMuve->position().xy();
        hint::Drag(p, p + eng::Vec2{0, 0.3f});
    }
}

void C_Domkrat::f_SetWorkDown() {
    // m_used is still true, m_up is false and m_step is 1 from the lift, so switching the collider
    // back on is enough for the next press to pump downwards.
    f_OnOffCollider(true);
    touch::Gate(true);
    if (mt_targteMuve) {
        eng::Vec2 p = mt_targteMuve->position().xy();
        hint::Drag(p, p + eng::Vec2{0, 0.3f});
    }
}

void C_Domkrat::f_WorkDomkrat() {
    // The shorter of the two lists sets the limit, so a part without a curve keeps its angle.
    for (size_t i = 0; i < mt_domkrat.size() && i < ac_rotate.size(); ++i)
        mt_domkrat[i]->localRotation = ac_rotate[i].Evaluate(m_step);
    if (c_car && c_car->mt_car) c_car->mt_car->localPosition = {0, c_car->ac_muve.Evaluate(m_step), 0};
}

void C_Domkrat::Update(float) {
    if (!ml_line || mt_domkrat.size() < 3) return;
    // The line keeps its own depth and takes only x and y from the two parts, so moving parts do
    // not change what it is drawn over.
    const float z = ml_line->object()->worldDepth();
    const eng::Vec3 a = mt_domkrat[0]->position(), b = mt_domkrat[2]->position();
    ml_line->start = {a.x, a.y, z};
    ml_line->end = {b.x, b.y, z};
}

// ---------------------------------------------------------------------------------------------
// C_KeyWheel

void C_KeyWheel::f_Init() {
    C_Touch::f_Init();
    // A negative count means the old bolts are coming off. f_ActivBolt later counts up to 3 as new
    // bolts are placed, and IEWork counts down again as they are tightened.
    m_count = -1;
    m_done = false;
    object()->localRotation = 0;
    for (C_BoltWheel* b : c_boltWheel) b->f_Init();
    if (c_boltMuve) c_boltMuve->f_Init();
}

void C_KeyWheel::f_DoneActiv() {
    if (c_boltWheel.empty()) return;
    C_BoltWheel* b = c_boltWheel[size_t(eng::Random::Int(0, int(c_boltWheel.size())))];
    hint::Drag(workPoint(this)->position().xy(), b->object()->position().xy());
}

void C_KeyWheel::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    std::vector<eng::Vec2> at;
    // Bolt colliders are off until the wrench is picked up, and only bolts still to be worked get
    // theirs switched on. m_done is false for a tight old bolt and for a new one just placed, so
    // the same loop serves both passes.
    for (C_BoltWheel* b : c_boltWheel)
        if (!b->m_done) {
            b->f_Activ(true);
            at.push_back(b->object()->position().xy());
        }
    if (!at.empty()) hint::Arrows(at);
}

void C_KeyWheel::f_Drag(eng::Vec2 _pos) { object()->setPosition({_pos.x - 0.5f, _pos.y + 0.1f, -2}); }

void C_KeyWheel::f_Up(eng::Vec2) { f_Ray(); }

bool C_KeyWheel::f_Ray() {
    // A problem box that belongs to no bolt counts as a miss, and the wrench goes back.
    C_BoltWheel* b = ownerOf<C_BoltWheel>(rayProblem(workPoint(this)->position(), mc_collider));
    if (b)
        START_SEQ(IEWork(b));
    else
        START_SEQ(IEReturn());
    return false;
}

eng::Seq C_KeyWheel::IEWork(C_BoltWheel* _bolt) {
    eng::SceneObject* t = object();
    const eng::Vec3 from = t->position(), to = _bolt->object()->position();
    eng::Curve cx = C_Curve::f_GetCurve(from.x, to.x), cy = C_Curve::f_GetCurve(from.y, to.y);
    f_OnOffCollider(false);
    // Touch is shut for the glide and the turn, so no other press can come in while the bolt is
    // half worked.
    touch::Gate(false);
    co_await eng::Motion(3, [&](float step) {
        t->setPosition({cx.Evaluate(step), cy.Evaluate(step), from.z});
    });
    sound::Play(34, true);
    co_await eng::Motion(0.5f, [&](float step) {
        float a = ac_rotate.Evaluate(step);
        // Passing false only turns the bolt, keeping it at the wrench's angle; the call with true
        // after the motion changes its state.
        _bolt->f_Work(a, false);
        t->localRotation = a;
    });
    // The count and the bolt's m_done must both be updated before the wrench goes back, because
    // f_Return decides the next step from them.
    --m_count;
    sound::StopOther();
    particle::Clik(_bolt->object()->position().xy());
    touch::Gate(true);
    _bolt->f_Work(0, true);
    t->localRotation = 0;
    co_await START_SEQ(IEReturn());
}

bool C_KeyWheel::f_Return() {
    if (!m_done) {
        // An empty list never counts as finished. Three old bolts take m_count from -1 to -4,
        // which gives step 1; three new ones take it from 3 to 0, which gives step 4. After the
        // first or second bolt nothing is sent.
        bool all = !c_boltWheel.empty();
        for (C_BoltWheel* b : c_boltWheel) all = all && b->m_done;
        if (all && m_count < 0)
            game::ReactToClik(1);
        else if (all && m_count == 0)
            game::ReactToClik(4);
    }
    return false;
}

void C_KeyWheel::f_ActivHelp() {
    std::vector<eng::Vec2> at;
    for (C_BoltWheel* b : c_boltWheel)
        if (b->m_done) at.push_back(b->object()->position().xy());
    if (!at.empty()) hint::Arrows(at);
}

void C_KeyWheel::f_StartWorkDone() {
    for (C_BoltWheel* b : c_boltWheel) b->f_Work();
}

void C_KeyWheel::f_ActivBolt() {
    // The first call comes from the mounted wheel with m_count at -4: the bolts become holes, the
    // carrier comes on and the count ends at 0. The first and second placed bolts bring the
    // carrier again and leave 1 and 2. The third leaves 3, which is over 2, so the wrench comes on
    // instead.
    if (m_count < 0) {
        f_StartWorkDone();
        m_count = -1;
        if (c_boltMuve) c_boltMuve->f_Activ(true);
    } else if (m_count < 2) {
        if (c_boltMuve) c_boltMuve->f_Activ(true);
    }
    ++m_count;
    if (m_count > 2) f_Activ(true);
}

// ---------------------------------------------------------------------------------------------
// C_BoltMuve

void C_BoltMuve::f_Init() { C_Touch::f_Init(); }

void C_BoltMuve::f_DoneActiv() {
    if (!c_key) return;
    for (C_BoltWheel* b : c_key->c_boltWheel)
        if (b->m_done) {
            hint::Drag(workPoint(this)->position().xy(), b->object()->position().xy());
            return;
        }
}

void C_BoltMuve::f_Down(eng::Vec2) {
    if (c_key) c_key->f_ActivHelp();
}

void C_BoltMuve::f_Drag(eng::Vec2 _pos) { object()->setPosition({_pos.x, _pos.y + 0.2f, -2}); }

void C_BoltMuve::f_Up(eng::Vec2) { f_Ray(); }

bool C_BoltMuve::f_Ray() {
    // With the carrier's own collider switched off first, the ray needs no box to leave out.
    f_OnOffCollider(false);
    C_BoltWheel* b = ownerOf<C_BoltWheel>(rayProblem(workPoint(this)->position(), nullptr));
    if (b) {
        hint::Stop();
        b->f_SetBolt();
        // The carrier must hide before step 3 is sent, because f_ActivBolt may switch this same
        // carrier on for the next bolt; in the other order that bolt would be hidden again.
        object()->SetActive(false);
        game::ReactToClik(3);
    } else {
        START_SEQ(IEReturn());
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// C_BoltWheel

void C_BoltWheel::setImage(int _id) {
    // The id is kept even when it has no picture, since f_Work and driverDetail read the bolt's
    // state from it. An id outside ms_sprite, such as -1, clears the picture.
    image = _id;
    if (ms_spriteRenderer)
        ms_spriteRenderer->picture = _id >= 0 && _id < int(ms_sprite.size()) ? ms_sprite[size_t(_id)] : "";
}

std::string C_BoltWheel::driverDetail() const {
    switch (image) {
        case 0:
            return "tight";
        case 1:
            return "loose";
        case 2:
            return "new";
        default:
            return "hole";
    }
}

void C_BoltWheel::f_Init() {
    // A drop still running would go on moving the bolt and then hide it, so it is stopped before
    // the pose is reset.
    StopAllSeq();
    mt_trans->localRotation = 0;
    mt_trans->localScale = {1, 1, 1};
    m_done = false;
    mt_trans->localPosition = m_startPos;
    setImage(0);
    mt_trans->SetActive(true);
    if (mc_collider) mc_collider->enabled = false;
}

void C_BoltWheel::f_Activ(bool _activ) {
    if (mc_collider) mc_collider->enabled = _activ;
}

bool C_BoltWheel::f_Work() {
    // IEDrop ends by hiding the object, so it must not outlive this call. m_done is left true from
    // the unscrewing, which is how the carrier knows the hole is empty, and the collider goes on
    // so that the carrier's ray can find it.
    StopAllSeq();
    mt_trans->localPosition = m_startPos;
    mt_trans->localScale = {1, 1, 1};
    mt_trans->localRotation = 0;
    mt_trans->SetActive(true);
    setImage(-1);
    if (mc_collider) mc_collider->enabled = true;
    return false;
}

void C_BoltWheel::f_Work(float _angle, bool _done) {
    mt_trans->localRotation = _angle;
    if (!_done) return;
    // Picture 0 means an old tight bolt, which comes loose and drops. Otherwise it is a new bolt,
    // which now gets the tight picture. Both ends set m_done, so f_Return can test the two passes
    // in the same way.
    if (image == 0) {
        m_done = true;
        if (mc_collider) mc_collider->enabled = false;
        setImage(1);
        START_SEQ(IEDrop());
    } else {
        particle::Clik(mt_trans->position().xy());
        setImage(0);
        if (mc_collider) mc_collider->enabled = false;
        m_done = true;
    }
}

void C_BoltWheel::f_SetBolt() {
    particle::Clik(mt_trans->position().xy());
    // A filled hole gives up its collider, so the carrier cannot place a second bolt there.
    // Clearing m_done takes it off the carrier's hints and makes it work for the wrench, whose
    // f_Down switches the collider on again.
    if (mc_collider) mc_collider->enabled = false;
    m_done = false;
    setImage(2);
}

eng::Seq C_BoltWheel::IEDrop() {
    eng::Curve pulse = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, pulse));
    // The motion only sets how long the fall lasts; the bolt itself moves down 3 units per second
    // by frame time.
    co_await eng::Motion(2, [&](float) {
        eng::Vec3 p = mt_trans->position();
        mt_trans->setPosition({p.x, p.y - 3 * eng::Dt(), p.z});
    });
    mt_trans->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// C_WheelChange

void C_WheelChange::f_Init() {
    StopAllSeq();
    if (c_target) c_target->f_Activ(false, 1);
    if (ms_spriteRenderer && !ms_sprite.empty()) ms_spriteRenderer->picture = ms_sprite[0];
    mt_trans->localPosition = m_startPos;
    m_broken = true;
    mt_trans->localScale = {1, 1, 1};
    mt_trans->SetActive(true);
    f_OnOffCollider(false);
}

void C_WheelChange::f_Activ() {
    // m_broken picks the visit: the flat wheel waits on the car for a tap, while the mended one
    // pops up at kWaitPos from zero scale.
    if (m_broken) {
        touch::Gate(true);
        hint::Tap(mt_trans->position().xy());
        f_OnOffCollider(true);
        return;
    }
    if (ms_spriteRenderer && ms_sprite.size() > 1) ms_spriteRenderer->picture = ms_sprite[1];
    mt_trans->localScale = {0, 0, 1};
    mt_trans->setPosition({kWaitPos, mt_trans->worldDepth()});
    mt_trans->SetActive(true);
    START_SEQ(IEActiv());
}

void C_WheelChange::f_Down(eng::Vec2) {
    hint::Stop();
    if (m_broken) {
        sound::Clik(0);
        touch::Gate(false);
        f_OnOffCollider(false);
        START_SEQ(IEFall());
    } else if (c_target) {
        c_target->f_Activ(true, 1);
    }
}

void C_WheelChange::f_Drag(eng::Vec2 _pos) {
    // The flat wheel only answers a tap, so dragging does nothing until it has fallen.
    if (!m_broken) mt_trans->setPosition({_pos.x, _pos.y, -2});
}

void C_WheelChange::f_Up(eng::Vec2) {
    if (!m_broken) f_Ray();
}

void C_WheelChange::f_Ray() {
    // The wheel's own box must be off before the ray starts from its centre, as no box is left out
    // here. A miss switches it on again at the end of IEReturn; a hit leaves it off, so the
    // mounted wheel can no longer be moved.
    f_OnOffCollider(false);
    bool hit = rayProblem(mt_trans->position(), nullptr) != nullptr;
    if (c_target) c_target->f_Activ(false, 1);
    if (hit)
        START_SEQ(IEUsed());
    else
        START_SEQ(IEReturn());
}

eng::Seq C_WheelChange::IEFall() {
    sound::Play(3, false);
    eng::Curve pulse = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, pulse));
    particle::Clik(mt_trans->position().xy());
    co_await eng::Motion(2, [&](float) {
        eng::Vec3 p = mt_trans->position();
        mt_trans->setPosition({p.x, p.y - 3 * eng::Dt(), p.z});
    });
    // This must be false before the wheel is activated again after the bench, or f_Activ would ask
    // for another tap on a flat wheel.
    m_broken = false;
    game::ReactToClik(2);
    mt_trans->SetActive(false);
}

eng::Seq C_WheelChange::IEActiv() {
    // Touch on the wheel waits until the pop-in ends, so it cannot be dragged while still growing.
    f_OnOffCollider(false);
    eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, pop));
    touch::Gate(true);
    f_OnOffCollider(true);
    // The mended wheel shows the way to its mount, as the other actors do when they arrive.
    if (c_target) hint::Drag(mt_trans->position().xy(), c_target->object()->position().xy());
}

eng::Seq C_WheelChange::IEReturn() {
    sound::Play(3, false);
    const eng::Vec3 from = mt_trans->position();
    // A missed drop goes back to the waiting place, not to the mount. kWaitPos is a world
    // position, so this glide works in world coordinates.
    eng::Curve cx = C_Curve::f_GetCurve(from.x, kWaitPos.x), cy = C_Curve::f_GetCurve(from.y, kWaitPos.y);
    co_await eng::Motion(3, [&](float step) {
        mt_trans->setPosition({cx.Evaluate(step), cy.Evaluate(step), from.z});
    });
    mt_trans->setPosition({kWaitPos, from.z});
    f_OnOffCollider(true);
}

eng::Seq C_WheelChange::IEUsed() {
    // m_startPos is a local position, so this glide runs in local coordinates, unlike IEReturn.
    const eng::Vec3 from = mt_trans->localPosition;
    eng::Curve cx = C_Curve::f_GetCurve(from.x, m_startPos.x), cy = C_Curve::f_GetCurve(from.y, m_startPos.y);
    co_await eng::Motion(3, [&](float step) {
        mt_trans->localPosition = {cx.Evaluate(step), cy.Evaluate(step), from.z};
    });
    sound::Play(35, false);
    game::ReactToClik(3);
    // The glide kept the depth the wheel was dragged at; this puts back the mount's own z along
    // with the exact x and y.
    mt_trans->localPosition = m_startPos;
    particle::Clik(mt_trans->position().xy());
}
