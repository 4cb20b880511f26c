// The wash bay's tools, the foam and drops they leave, and the mud they work on.
#include "levels/care/wash/wash_tools.h"

#include "car/car.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "platform/motion.h"

namespace {

constexpr int kWheelMud = 3;  // group of the dirt list the wheel brush finishes
// The foam pool must hold at least this many bubbles: the sponge's counter wraps at the pool's
// size, so with 40 bubbles it would never reach 41.
constexpr int kFoamToFinish = 41;

eng::Vec2 workingPoint(const A_Instrument* tool) {
    // The tool's own origin stands in when it has no separate ray point.
    return (tool->mt_ray ? tool->mt_ray : tool->object())->position().xy();
}

// Moves `o` to the world point (x, y), leaving its world depth as it is.
void placeAt(eng::SceneObject* o, eng::Vec2 p) { o->setPosition({p.x, p.y, o->worldDepth()}); }

}  // namespace

// ---------------------------------------------------------------- point tests

bool C_TouchShape::Contains(eng::Vec2 world) const {
    // The test runs in the object's local space, so the shape follows its rotation and scale.
    // Edges count as inside: a mud splat of 0.44 by 0.3 accepts local offsets up to 0.22 and 0.15.
    eng::Vec2 local = object()->InverseTransformPoint(world) - center;
    return std::abs(local.x) <= size.x / 2 && std::abs(local.y) <= size.y / 2;
}

bool C_TouchShape::driverArea(eng::Vec2& centre, eng::Vec2& worldSize) const {
    centre = object()->TransformPoint(center);
    eng::Vec3 sc = object()->lossyScale();
    worldSize = {size.x * std::abs(sc.x), size.y * std::abs(sc.y)};
    return true;
}

// Returns the first match in the scene's component order, not the nearest. The tag keeps the tools
// apart: sponge and dryer ask for "Problem", the hose for "TrashBag". Wheel mud carries the
// "Problem" tag too, but on a box instead of a C_TouchShape, so it is not found here.
C_TouchShape* PointTest(const eng::Scene* scene, eng::Vec2 world, const std::string& tag) {
    if (!scene) return nullptr;
    for (eng::Component* c : scene->allComponents()) {
        auto* shape = dynamic_cast<C_TouchShape*>(c);
        if (!shape || !shape->enabled || shape->object()->tag != tag) continue;
        if (!shape->object()->activeInHierarchy()) continue;
        if (shape->Contains(world)) return shape;
    }
    return nullptr;
}

// Null when there is no controller, no chosen car or no dirt list on that car, so callers must
// check the result.
C_CarProblem* ChosenCarWash() {
    C_CarController* cars = C_CarController::mc_this;
    if (!cars || !cars->c_choiseCar) return nullptr;
    return cars->c_choiseCar->c_carProblemWash;
}

// ---------------------------------------------------------------- foam and drops

void C_Bubble::f_Init(eng::SceneObject* _parent) {
    // Serves both as the reset, with the idle holder as parent, and as the rinse, with the hose's
    // holder. The pulse restarts itself, so it has to be stopped explicitly.
    StopAllSeq();
    mt_trans->SetParent(_parent, false);
    mt_trans->SetActive(false);
}

void C_Bubble::f_Activ(eng::SceneObject* _parent, eng::Vec2 _point) {
    StopAllSeq();
    // Parent first, then position: placeAt sets a world point, which must be applied under the new
    // parent. As a child of the mud splat the bubble moves along with the car.
    mt_trans->SetParent(_parent, false);
    placeAt(mt_trans, _point);
    mt_trans->localRotation = eng::quatZToDegrees(eng::Random::Float(-1, 1));
    mt_trans->SetActive(true);
    START_SEQ(IEWork());
}

// Each round draws a new peak between 0.9 and 1.1 but begins and ends at scale 1, so rounds join
// without a jump. It repeats until StopAllSeq.
eng::Seq C_Bubble::IEWork() {
    eng::Curve pulse = C_Curve::f_GetCurve(1, eng::Random::Float(0.9f, 1.1f), 1, 0.5f);
    co_await eng::Motion(2, eng::ScaleOf(mt_trans, pulse));
    START_SEQ(IEWork());
}

void C_Kaply::f_Init() {
    // Also called by the dryer when it finishes: the drop is hidden and its opacity restored for
    // the next use.
    object()->SetActive(false);
    ms_spriteRenderer->tint = {1, 1, 1, 1};
}

void C_Kaply::f_Activ(eng::Vec2 _point) {
    placeAt(object(), _point);
    object()->SetActive(true);
}

void C_Kaply::f_Work(float _alpha) { ms_spriteRenderer->tint = {1, 1, 1, _alpha}; }

// ---------------------------------------------------------------- mud

void C_MudCorpus::f_Init() {
    A_Problem::f_Init();
    ms_spriteRenderer->tint = {1, 1, 1, 1};
}

void C_MudCorpus::f_Activ(bool _activ) { object()->SetActive(_activ); }

bool C_MudCorpus::f_Work() {
    START_SEQ(IEWork());
    return false;
}

eng::Seq C_MudCorpus::IEWork() {
    // Marked done before the fade, not after it. The object stays active once transparent, because
    // the foam hangs under it and the dryer still looks for its touch shape.
    m_done = true;
    co_await eng::MotionDown(3,
                             [&](float a) {
                                 ms_spriteRenderer->tint = {1, 1, 1, a};
                             },
                             {.endInSameFrame = true});
}

void C_MudWheel::f_Init() {
    ms_spriteRenderer->tint = {1, 1, 1, 1};
    A_Problem::f_Init();
}

void C_MudWheel::f_Activ(bool _activ) { object()->SetActive(_activ); }

// Wears the mud down by 0.5 opacity per second, so a wheel takes about two seconds of brushing.
// Returns true while mud is left; the call that finishes it returns false, which also makes the
// brush stop.
bool C_MudWheel::f_Work() {
    float a = ms_spriteRenderer->tint.a - 0.5f * eng::Dt();
    ms_spriteRenderer->tint = {1, 1, 1, a};
    if (a > 0) return true;
    particle::Clik(object()->position().xy());
    m_done = true;
    object()->SetActive(false);
    return false;
}

// ---------------------------------------------------------------- sponge

void C_MochalkaWash::f_Init() {
    for (C_Bubble* b : c_bubble) b->f_Init(mt_startParent);
    m_count = 0;
    m_done = false;
    C_Touch::f_Init();
}

void C_MochalkaWash::f_Down(eng::Vec2 _pos) {
    m_sound = false;
    A_Instrument::f_Down(_pos);
}

void C_MochalkaWash::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_MochalkaWash::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    m_sound = false;
    A_Instrument::f_Up(_pos);
}

bool C_MochalkaWash::f_Ray() {
    if (c_bubble.empty()) return false;
    eng::Vec2 at = workingPoint(this);
    C_TouchShape* hit = PointTest(object()->scene(), at, "Problem");
    if (!hit) return false;
    // The sound starts at the first touch of mud rather than on pressing, and m_sound keeps later
    // calls from starting it again.
    if (!m_sound) {
        sound::Play(29, true);
        m_sound = true;
    }
    // Every call over mud lays one bubble. The index stays in range because m_count wraps below;
    // after the 48th bubble the oldest one is moved to the new spot.
    c_bubble[size_t(m_count)]->f_Activ(hit->object(), at);
    ++m_count;
    // Checked before the wrap, so a pool of exactly 41 bubbles would still finish.
    if (m_count >= kFoamToFinish && !m_done) {
        particle::Clik({0, 0});
        m_done = true;
    }
    if (m_count >= int(c_bubble.size())) m_count = 0;
    return false;
}

bool C_MochalkaWash::f_Return() {
    if (m_done) game::DoneWork(0);
    return false;
}

// ---------------------------------------------------------------- rinse hose

void C_Smuvach::f_Init() {
    C_Touch::f_Init();
    for (C_Kaply* k : c_kaply) k->f_Init();
    m_done = false;
    m_count = 0;
    mg_water->SetActive(false);
}

void C_Smuvach::f_Down(eng::Vec2 _pos) {
    sound::Play(30, true);
    A_Instrument::f_Down(_pos);
    mg_water->SetActive(true);
}

void C_Smuvach::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_Smuvach::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    mg_water->SetActive(false);
}

bool C_Smuvach::f_Ray() {
    C_TouchShape* hit = PointTest(object()->scene(), workingPoint(this), "TrashBag");
    if (!hit) return false;
    // NOTE: the drop pool is authored at least as large as the foam pool; a short pool simply
    // leaves the later bubbles without a drop.
    if (m_count < int(c_kaply.size())) c_kaply[size_t(m_count)]->f_Activ(hit->object()->position().xy());
    ++m_count;
    // Hiding the bubble takes it out of PointTest, so the next call can reach another one lying
    // beneath it.
    if (auto* bubble = hit->object()->Get<C_Bubble>())
        bubble->f_Init(mt_bubbleParent);
    else
        hit->object()->SetActive(false);
    // Bubbles that were never laid are already inactive, so only the foam really on the car has to
    // be rinsed.
    for (C_Bubble* b : c_bubble)
        if (b->mt_trans->activeSelf()) return false;
    if (!m_done) particle::Clik({0, 0});
    m_done = true;
    return false;
}

bool C_Smuvach::f_Return() {
    if (m_done) game::DoneWork(1);
    return false;
}

// ---------------------------------------------------------------- dryer

void C_Syshulka::f_Init() {
    C_Touch::f_Init();
    for (C_Kaply* k : c_kaply) k->f_Init();
    m_done = false;
    // Shared opacity of all drops. It is not reset in f_Down, so drying continues where it stopped
    // when the tool is picked up again.
    m_step = 1;
    mg_air->SetActive(false);
}

void C_Syshulka::f_Down(eng::Vec2 _pos) {
    sound::Play(31, true);
    A_Instrument::f_Down(_pos);
    mg_air->SetActive(true);
}

void C_Syshulka::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_Syshulka::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    mg_air->SetActive(false);
}

bool C_Syshulka::f_Ray() {
    // The body mud has faded by now, but its shapes still mark where the dryer works.
    if (m_done || !PointTest(object()->scene(), workingPoint(this), "Problem")) return false;
    // Falls from 1 to below 0.1 at 0.3 per second, about three seconds over the body. All drops
    // fade together, wherever the air points.
    m_step -= 0.3f * eng::Dt();
    for (C_Kaply* k : c_kaply) k->f_Work(m_step);
    if (m_step < 0.1f) {
        m_done = true;
        particle::Clik({0, 0});
        for (C_Kaply* k : c_kaply) k->f_Init();
    }
    return false;
}

bool C_Syshulka::f_Return() {
    if (m_done) game::DoneWork(2);
    return false;
}

// ---------------------------------------------------------------- wheel brush

void C_SchetkaWash::f_Init() {
    C_Touch::f_Init();
    mp_emission = mp_particle;
    if (mp_emission) mp_emission->emitting = false;
    mt_shetka->localPosition = {0, 0, 0};
}

void C_SchetkaWash::f_Down(eng::Vec2 _pos) {
    A_Instrument::f_Down(_pos);
    m_work = false;
    C_CarProblem* dirt = ChosenCarWash();
    if (dirt) hint::Arrows(dirt->f_GetPosProblem(kWheelMud));
}

void C_SchetkaWash::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_SchetkaWash::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    f_StopWork();
}

void C_SchetkaWash::f_StopWork() {
    m_work = false;
    // The jiggle is stopped before the head is centred; otherwise its next step would push the
    // head aside again.
    STOP_SEQ(IEWork);
    if (mp_emission) mp_emission->emitting = false;
    mt_shetka->localPosition = {0, 0, 0};
}

bool C_SchetkaWash::f_Ray() {
    C_MudWheel* mud = f_RayProblemOf<C_MudWheel>();
    // f_Work is what wears the mud, so this condition must run on every call. m_work limits the
    // start of sound, spray and jiggle to once per contact.
    if (mud && mud->f_Work()) {
        if (!m_work) {
            sound::Play(21, true);
            if (mp_emission) mp_emission->emitting = true;
            START_SEQ(IEWork());
            m_work = true;
        }
        return false;
    }
    sound::StopOther();
    f_StopWork();
    return false;
}

bool C_SchetkaWash::f_Return() {
    C_CarProblem* dirt = ChosenCarWash();
    // Asks the dirt list instead of a flag of its own, since the mud is spread over several wheels
    // and the job ends with the last.
    if (!dirt || !dirt->f_ChekProblem(kWheelMud)) return false;
    game::DoneWork(3);
    return true;
}

eng::Seq C_SchetkaWash::IEWork() {
    // One jiggle to each side, 0 to -0.05 to 0 and then 0 to 0.05 to 0, repeated until f_StopWork.
    for (float to : {-0.05f, 0.05f}) {
        eng::Curve jiggle = C_Curve::f_GetCurve(0, to, 0, 0.5f);
        co_await eng::Motion(3, [&](float step) {
            mt_shetka->localPosition = {jiggle.Evaluate(step), 0, 0};
        });
    }
    START_SEQ(IEWork());
}
