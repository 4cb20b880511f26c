// The interior cleaning: sorting the rubbish, wiping, vacuuming, the stages in between and the
// life around it (things that react to taps, cars passing outside).
#include "levels/care/clean/clean.h"

#include <algorithm>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/touch.h"
#include "frame/ui.h"
#include "levels/shared/sto_problems.h"
#include "platform/motion.h"

namespace {

// Runs a cleaning game in three stages: rubbish is dragged to its bag, stains are wiped with the
// rag, crumbs are taken up by the vacuum. Pieces and tools report finished work through
// game::ReactToClik with 0, 1 or 2, the ids that C_MG_Clean::f_ReactToClik handles. It counts the
// pieces or puts the finished tool away, then starts IEWait, which brings in the next stage or
// ends the level. The passing cars take no part in this and set themselves up on their first
// Update.
bool allDone(const std::vector<C_Mud*>& spots) {
    return std::all_of(spots.begin(), spots.end(), [](const C_Mud* m) { return m->m_done; });
}

void initSpots(const std::vector<C_Mud*>& spots) {
    for (C_Mud* m : spots) {
        m->f_Init();
        m->f_Activ(true);
    }
}

}  // namespace

// ---------------------------------------------------------------- bags

void C_TrashBagClean::f_Init() {
    StopAllSeq();
    mt_trans->localScale = {0, 0, 1};
    mt_trans->SetActive(false);
}

// Switches the bag on even for hiding, because the shrink has to be seen; IEDiactiv switches it
// off at the end. Stopping the running sequences first keeps a pop and a shrink from both writing
// the scale.
void C_TrashBagClean::f_Activ(bool _activ) {
    mt_trans->SetActive(true);
    StopAllSeq();
    if (_activ)
        START_SEQ(IEActiv());
    else
        START_SEQ(IEDiactiv());
}

eng::Seq C_TrashBagClean::IEActiv() {
    eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, pop));
}

eng::Seq C_TrashBagClean::IEDiactiv() {
    co_await eng::MotionDown(3, [&](float s) { mt_trans->localScale = {s, s, 1}; }, {.endInSameFrame = true});
    mt_trans->SetActive(false);
}

// ---------------------------------------------------------------- rubbish

void C_Trash::f_Init() {
    StopAllSeq();
    object()->SetActive(true);
    // A piece sorted earlier still hangs under its bag, so it goes back to its first parent, in
    // whose space m_startPos is given.
    mt_trans->SetParent(mt_startParent, false);
    mt_trans->localPosition = m_startPos;
    mt_trans->localScale = {1, 1, 1};
    f_OnOffCollider(false);
}

void C_Trash::f_Activ() { START_SEQ(IEActiv()); }

eng::Seq C_Trash::IEActiv() {
    sound::Clik(6);
    eng::Curve pop = C_Curve::f_GetCurve(1, 1.1f, 1, 0.5f);
    co_await eng::Motion(3, eng::ScaleOf(mt_trans, pop));
    f_OnOffCollider(true);
}

void C_Trash::f_Down(eng::Vec2) {
    sound::Clik(0);
    hint::Stop();
    eng::Vec2 bag = mt_trashBag->position().xy();
    hint::Arrows(std::vector<eng::Vec2>{{bag.x, bag.y + 0.1f}});
}

void C_Trash::f_Drag(eng::Vec2 _pos) { mt_trans->setPosition({_pos.x, _pos.y, -2}); }

void C_Trash::f_Up(eng::Vec2) {
    // Off before the ray is cast, or the piece itself could be hit instead of the bag under it.
    // After a good drop it stays off, so a sorted piece can't be counted twice; after a miss
    // IEReturn ends in IEActiv, which turns it on again.
    f_OnOffCollider(false);
    eng::RayHit hit = object()->scene()->Raycast(mt_trans->position(), 20);
    C_TrashBagClean* bag = nullptr;
    if (hit && hit.collider->object()->tag == "TrashBag")
        bag = hit.collider->object()->Get<C_TrashBagClean>();
    if (bag && bag->m_toy == m_toy) {
        mt_trans->SetParent(mt_trashBag, true);
        START_SEQ(IEPut());
    } else {
        START_SEQ(IEReturn());
    }
}

// Carries the piece to 0.2 above the bag's middle, then lowers it to 0 while it shrinks to 0.7.
// Each motion takes about a third of a second, so the report comes about two thirds after release.
// The piece stays the bag's child and vanishes with it when the bags are put away.
eng::Seq C_Trash::IEPut() {
    eng::Curve cx = C_Curve::f_GetCurve(mt_trans->localPosition.x, 0);
    eng::Curve cy = C_Curve::f_GetCurve(mt_trans->localPosition.y, 0.2f);
    co_await eng::Motion(3, eng::LocalXYOf(mt_trans, cx, cy));
    if (!m_toy) sound::Play(23, false);
    cy = C_Curve::f_GetCurve(mt_trans->localPosition.y, 0);
    eng::Curve scale = C_Curve::f_GetCurve(1, 0.7f);
    co_await eng::Motion(3, [&](float step) {
        float s = scale.Evaluate(step);
        mt_trans->localPosition = {0, cy.Evaluate(step), 0.5f};
        mt_trans->localScale = {s, s, 1};
    });
    game::ReactToClik(0);
    particle::Clik(mt_trashBag->position().xy());
}

eng::Seq C_Trash::IEReturn() {
    sound::Play(3, false);
    eng::Curve cx = C_Curve::f_GetCurve(mt_trans->localPosition.x, m_startPos.x);
    eng::Curve cy = C_Curve::f_GetCurve(mt_trans->localPosition.y, m_startPos.y);
    co_await eng::Motion(3, eng::LocalXYOf(mt_trans, cx, cy));
    // The motion covers x and y only; this also restores the depth, which f_Drag had set to -2.
    mt_trans->localPosition = m_startPos;
    START_SEQ(IEActiv());
}

// ---------------------------------------------------------------- rag

void C_TrapkaClean::f_Init() {
    C_Touch::f_Init();
    initSpots(c_mud);
}

void C_TrapkaClean::f_Down(eng::Vec2 _pos) {
    m_workTrapka = false;
    A_Instrument::f_Down(_pos);
    hint::Stop();
    std::vector<eng::Vec2> left;
    for (C_Mud* m : c_mud)
        if (m->object()->activeSelf()) left.push_back(m->object()->position().xy());
    if (!left.empty()) hint::Arrows(left);
}

void C_TrapkaClean::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_TrapkaClean::f_Up(eng::Vec2 _pos) {
    m_workTrapka = false;
    sound::StopOther();
    A_Instrument::f_Up(_pos);
}

// Wipes the spot under the rag, but only one from the rag's own list: crumbs are C_Mud too and are
// switched on from the start. m_workTrapka lets the sound start once per stretch of wiping and not
// at each drag step; losing the spot ends the stretch.
bool C_TrapkaClean::f_Ray() {
    C_Mud* spot = f_RayProblemOf<C_Mud>();
    bool own = spot && std::find(c_mud.begin(), c_mud.end(), spot) != c_mud.end();
    if (own && spot->f_Work()) {
        if (!m_workTrapka) {
            sound::Play(20, true);
            m_workTrapka = true;
        }
        return false;
    }
    m_workTrapka = false;
    sound::StopOther();
    return false;
}

bool C_TrapkaClean::f_Return() {
    // One unfinished spot keeps the stage open. For an empty list allDone gives true, so the first
    // call would report.
    if (allDone(c_mud)) game::ReactToClik(1);
    return false;
}

// ---------------------------------------------------------------- vacuum cleaner

void C_PulesosClean::f_Init() {
    C_Touch::f_Init();
    initSpots(c_mud);
    mg_air->SetActive(false);
}

void C_PulesosClean::f_Down(eng::Vec2 _pos) {
    sound::Play(31, true);
    A_Instrument::f_Down(_pos);
    mg_air->SetActive(true);
}

void C_PulesosClean::f_Drag(eng::Vec2 _pos) {
    A_Instrument::f_Drag(_pos);
    f_Ray();
}

void C_PulesosClean::f_Up(eng::Vec2 _pos) {
    sound::StopOther();
    A_Instrument::f_Up(_pos);
    mg_air->SetActive(false);
}

bool C_PulesosClean::f_Ray() {
    if (C_Mud* spot = f_RayProblemOf<C_Mud>()) spot->f_Work();
    return false;
}

bool C_PulesosClean::f_Return() {
    if (allDone(c_mud)) game::ReactToClik(2);
    return false;
}

// ---------------------------------------------------------------- things that react

void C_CleanOBJ::f_Init() {
    StopAllSeq();
    if (m_wheel)
        mt_trans->localScale = {1, 1, 1};
    else
        mt_trans->localPosition = {0.74f, -0.64f, mt_trans->localPosition.z};
}

void C_CleanOBJ::f_Down(eng::Vec2) { f_Done(); }

void C_CleanOBJ::f_Done() {
    if (!object()->activeInHierarchy()) return;
    START_SEQ(IEDone(eng::Random::Float(2, 4)));
}

eng::Seq C_CleanOBJ::IEDone(float _speed) {
    if (m_wheel) {
        sound::Clik(1);
        eng::Curve squeeze = C_Curve::f_GetCurve(1, 0.9f, 1, 0.5f);
        co_await eng::Motion(_speed, eng::ScaleOf(mt_trans, squeeze));
    } else {
        // Both curves start and end at the resting place set in f_Init and never read the current
        // position, so repeated taps can't make the thing creep away. The scene's layout holds the
        // same numbers; change them together.
        eng::Curve cx = C_Curve::f_GetCurve(0.74f, 0.77f, 0.74f, 0.5f);
        eng::Curve cy = C_Curve::f_GetCurve(-0.64f, -0.69f, -0.64f, 0.5f);
        co_await eng::Motion(_speed, eng::LocalXYOf(mt_trans, cx, cy));
    }
}

// ---------------------------------------------------------------- passing cars

void C_CarClean::start() {
    started_ = true;
    if (c_body) c_body->f_Init();
    mt_trans->localPosition = {float(eng::Random::Int(-4, 4)), mt_trans->localPosition.y,
                               mt_trans->localPosition.z};
    mt_trans->localScale = {1, 1, 1};
    m_speed = eng::Random::Float(0.1f, 0.8f);
}

void C_CarClean::Update(float dt) {
    if (!started_) start();
    // Along its own x axis: its turn, not its mirroring, decides the direction.
    float turn = mt_trans->localRotation * eng::kPi / 180.0f;
    // With no turn, a speed of 0.4 and a frame of 0.02 s move the car by 0.008; the way from -4 to
    // 4 takes 20 s.
    mt_trans->localPosition =
        mt_trans->localPosition + eng::Vec3{std::cos(turn), std::sin(turn), 0} * (m_speed * dt);
    if (c_body) c_body->f_Work(true);
    for (size_t i = 0; i < c_wheel.size() && i < 2; ++i) c_wheel[i]->f_Rotate(3);
    // Past an end the car is mirrored and draws a new speed. Until it is back inside this repeats
    // each frame, but the sign stays the same, so it can't turn round again out there.
    if (mt_trans->localPosition.x > 4) {
        mt_trans->localScale = {-1, 1, 1};
        m_speed = -eng::Random::Float(0.1f, 0.8f);
    } else if (mt_trans->localPosition.x < -4) {
        mt_trans->localScale = {1, 1, 1};
        m_speed = eng::Random::Float(0.1f, 0.8f);
    }
}

// ---------------------------------------------------------------- the level

void C_MG_Clean::f_Init() {
    A_Level::f_Init();
    for (C_Trash* t : c_trash) t->f_Init();
    for (C_CleanOBJ* o : c_cleanOBJ) o->f_Init();
    c_pulesos->f_Init();
    c_trapka->f_Init();
    for (C_TrashBagClean* b : c_trashBagClean) b->f_Init();
    m_count = 0;
}

A_Level* C_MG_Clean::f_Activ() {
    // The aspect serves as half the visible width, with half the height counted as 1: at 16:9 the
    // anchors stand at about -1.78 and 1.78, and the bags hanging from them follow.
    float edge = object()->scene()->camera.aspect();
    mt_leftAnchor->setPosition({-edge, 0, mt_leftAnchor->worldDepth()});
    mt_rightAnchor->setPosition({edge, 0, mt_rightAnchor->worldDepth()});
    object()->SetActive(true);
    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_Clean::IEActiv() {
    for (C_Trash* t : c_trash) {
        t->f_Activ();
        co_await eng::Seconds{0.1f};
    }
    for (C_TrashBagClean* b : c_trashBagClean) b->f_Activ(true);
    co_await eng::Seconds{0.1f};
    ui::Button(E_Button::sound, true);
    touch::Gate(true);
    if (!c_trash.empty() && c_trashBagClean.size() > 1)
        hint::Drag(c_trash[0]->mt_trans->position().xy(), c_trashBagClean[1]->mt_trans->position().xy());
}

void C_MG_Clean::f_ReactToClik(int _id) {
    for (C_CleanOBJ* o : c_cleanOBJ) o->f_Done();
    switch (_id) {
        case 0:
            ++m_count;
            if (m_count >= int(c_trash.size())) {
                touch::Gate(true);
                for (C_TrashBagClean* b : c_trashBagClean) b->f_Activ(false);
                START_SEQ(IEWait(0));
            }
            break;
        case 1:
            c_trapka->f_Activ(false);
            START_SEQ(IEWait(1));
            break;
        case 2:
            c_pulesos->f_Activ(false);
            ui::Button(E_Button::sound, false);
            START_SEQ(IEWait(2));
            break;
        default:
            break;
    }
}

// _index is the stage just finished: 0 brings the rag and 1 the vacuum, while 2 falls to default,
// which celebrates for two seconds before the wash progress is changed and the map opens.
eng::Seq C_MG_Clean::IEWait(int _index) {
    co_await eng::Seconds{0.5f};
    switch (_index) {
        case 0:
            c_trapka->f_Activ(true);
            touch::Gate(true);
            break;
        case 1:
            c_pulesos->f_Activ(true);
            touch::Gate(true);
            break;
        default:
            for (C_CleanOBJ* o : c_cleanOBJ) o->f_Done();
            particle::Salute(false);
            co_await eng::Seconds{2};
            problems::AddProgress(E_Problem::wash, -2);
            game::ChoiseLevel(E_Level::Map);
            touch::Gate(true);
            break;
    }
}

eng::Seq C_MG_Clean::IEDiactiv() {
    ui::Button(E_Button::sound, false);
    // A co_await is what makes this function a coroutine; without one it would have no Seq to
    // return.
    co_await eng::NextFrame{};
}
