// Level Map: destination taps and routes, the map drag, map cars, animals and street wobbles.
#include "levels/garage_road/map/map.h"

#include <algorithm>
#include <cmath>

#include "car/car_calls.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/curve.h"
#include "frame/game_manager.h"
#include "frame/ui.h"
#include "levels/garage_road/road/road.h"
#include "platform/motion.h"

namespace {

void setScale(eng::SceneObject* o, float v) { o->localScale = {v, v, 1}; }

}  // namespace

// ---- C_ButtonMapTaxi ----

void C_ButtonMapTaxi::f_Init() {
    mt_icon->localScale = {0, 0, 1};
    C_Touch::f_Init();
}

// Runs when the button has finished appearing. True plays the pop once, and the later rounds are
// started by IEIcon itself.
void C_ButtonMapTaxi::f_DoneActiv() { START_SEQ(IEIcon(true)); }

eng::Seq C_ButtonMapTaxi::IEIcon(bool _pop) {
    if (_pop) {
        eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
        co_await eng::Motion(3, [&](float step) { setScale(mt_icon, pop.Evaluate(step)); });
    }
    // Breath begins and ends at 1 and tilt at 0, so one round joins the next without a jump,
    // although each round draws a new random tilt.
    eng::Curve breath = C_Curve::f_GetCurve(1, 0.9f, 1, 0.7f);
    eng::Curve tilt = C_Curve::f_GetCurve(0, eng::Random::Float(-0.2f, 0.2f), 0, 0.5f);
    co_await eng::Motion(3, [&](float step) {
        setScale(mt_icon, breath.Evaluate(step));
        mt_icon->localRotation = eng::quatZToDegrees(tilt.Evaluate(step));
    });
    // The sequence ends by starting a fresh copy of itself, so the breathing goes on until the
    // button's sequences are stopped.
    START_SEQ(IEIcon(false));
}

void C_ButtonMapTaxi::f_DoneClik() {
    hint::Stop();
    game::ReactToClik(m_id);
    // The collider goes back on because the same button must be able to take the second tap, the
    // one that starts the trip.
    f_OnOffCollider(true);
}

// ---- Routes ----

void C_MapPoint::f_Init() {
    StopAllSeq();
    mt_trans->SetActive(false);
}

void C_MapPoint::f_Activ() {
    // Scale 0 is set before the dot is shown, otherwise it would appear at its old size before the
    // pop begins.
    mt_trans->localScale = {0, 0, 1};
    mt_trans->SetActive(true);
    START_SEQ(IEActiv());
}

eng::Seq C_MapPoint::IEActiv() {
    eng::Curve pop = C_Curve::f_GetCurve(0, 0.4f, 0.3f, 0.7f);
    co_await eng::Motion(4, [&](float step) { setScale(mt_trans, pop.Evaluate(step)); });
}

void C_MapPoint::f_SetSprite(const eng::Picture& _sprite) { ms_spriteRender->picture = _sprite; }

void C_RoadDirection::f_Init() {
    // The chaser restarts itself without end, so stopping the sequences is what ends a route. It
    // comes before the dots are hidden, so that IEActiv can't show another one afterwards.
    StopAllSeq();
    for (C_MapPoint* p : c_point) p->f_Init();
}

void C_RoadDirection::f_Activ() {
    f_Init();
    START_SEQ(IEActiv());
}

eng::Seq C_RoadDirection::IEActiv() {
    // A chaser stopped earlier may have left one dot with the lit picture, so all of them are
    // reset before the first pops in.
    for (C_MapPoint* p : c_point) p->f_SetSprite(ms_sprite[0]);
    for (C_MapPoint* p : c_point) {
        p->f_Activ();
        sound::Clik(6);
        co_await eng::Seconds{0.1f};
    }
    START_SEQ(IEChaser(0));
}

// Lights dot _k and unlights the rest, then hands over to the next index after 0.1 seconds.
eng::Seq C_RoadDirection::IEChaser(int _k) {
    for (int i = 0; i < int(c_point.size()); ++i) c_point[i]->f_SetSprite(ms_sprite[i == _k ? 1 : 0]);
    co_await eng::Seconds{0.1f};
    int k = _k + 1;
    // The index may equal the number of dots, which matches none of them and gives one dark step
    // between runs. With 5 dots, _k goes 0 to 5 and back to 0, a cycle of about 0.6 seconds.
    if (k > int(c_point.size())) k = 0;
    START_SEQ(IEChaser(k));
}

int C_RoadDirection::litPoint() const {
    // Hidden dots are skipped because hiding a dot doesn't change its picture, which may still be
    // the lit one.
    for (int i = 0; i < int(c_point.size()); ++i)
        if (c_point[i]->mt_trans->activeSelf() && c_point[i]->ms_spriteRender->picture == ms_sprite[1])
            return i;
    return -1;
}

// ---- C_MapMuv ----

void C_MapMuv::f_Init() {
    eng::SceneObject* o = object();
    // The panel is centred before the limits are measured, because the edge markers are its
    // children and their world positions move with it.
    o->localPosition = {0, 0, o->localPosition.z};
    const eng::Camera& cam = eng::Scene::current()->camera;
    float right = cam.ScreenToWorld({float(cam.width), 0}).x;
    float top = cam.ScreenToWorld({0, 0}).y;
    // The limit is how far the map reaches past the screen edge. With the left marker at -4 and
    // the screen's right edge at 1.78, the panel may move 2.22 either way.
    m_maxDistance = {-mt_targetLeft->position().x - right, mt_targetTop->position().y - top};
}

void C_MapMuv::f_Down(eng::Vec2 _pos) {
    hint::Stop();
    // Keeping the offset between panel and finger lets the map follow from where it was grabbed
    // instead of jumping its centre to the touch.
    m_pos = object()->position().xy() - _pos;
}

void C_MapMuv::f_Drag(eng::Vec2 _pos) {
    eng::Vec2 p = _pos + m_pos;
    p.x = std::clamp(p.x, -m_maxDistance.x, m_maxDistance.x);
    p.y = std::clamp(p.y, -m_maxDistance.y, m_maxDistance.y);
    object()->setPosition({p.x, p.y, object()->position().z});
}

// ---- C_CarMap ----

void C_CarMap::f_Init(const S_CarMapSprite& _sprite) {
    ms_spriteMap = _sprite;
    m_direction = eng::Random::Int(0, 2) == 1;
    m_speed = eng::Random::Float(0.2f, 0.5f);
    // The car starts on a random waypoint, so mt_target must not be empty.
    m_step = eng::Random::Int(0, int(mt_target.size()));
    eng::Vec3 w = mt_target[m_step]->localPosition;
    mt_trans->localPosition = {w.x, w.y, mt_trans->localPosition.z};
    // A time of 1 makes the first f_Muve with a positive dt begin a new leg, which fills the
    // curves before they are evaluated.
    m_time = 1;
}

// Time runs from 0 to 1 over a leg whatever its length, so at 0.5 legs per second each takes about
// 2 seconds and a longer leg is driven faster.
void C_CarMap::f_Muve(float _dt) {
    m_time += m_speed * _dt;
    if (m_time > 1) {
        f_NewLeg();
        m_time = 0;
    }
    mt_trans->localPosition = {ac_muveX.Evaluate(m_time), ac_muveY.Evaluate(m_time),
                               mt_trans->localPosition.z};
}

void C_CarMap::f_NewLeg() {
    int n = int(mt_target.size());
    eng::Vec3 from = mt_target[m_step]->localPosition;
    mt_trans->localPosition = {from.x, from.y, mt_trans->localPosition.z};
    // Adding n - 1 steps backwards without a negative remainder: with 4 waypoints, step 0 goes to
    // (0 + 3) % 4 = 3.
    m_step = m_direction ? (m_step + 1) % n : (m_step + n - 1) % n;
    eng::Vec3 to = mt_target[m_step]->localPosition;
    ac_muveX = C_Curve::f_GetCurve(from.x, to.x);
    ac_muveY = C_Curve::f_GetCurve(from.y, to.y);
    // The exact comparison works because the waypoints on one vertical side are built from the
    // same x value.
    if (from.x == to.x) {
        ms_sr->flipX = false;
        if (to.y < from.y)
            ms_sr->picture = ms_spriteMap.ms_sprite[1];
        else if (to.y > from.y)
            ms_sr->picture = ms_spriteMap.ms_sprite[2];
    } else {
        ms_sr->picture = ms_spriteMap.ms_sprite[0];
        ms_sr->flipX = to.x < from.x;
    }
}

// ---- C_MapAnimal ----

void C_MapAnimal::f_Init() {
    m_speed = eng::Random::Float(-0.05f, 0.05f);
    // The pictures face left, so an animal walking right is mirrored. Its position is left alone
    // and it walks on from where it was.
    mt_trans->localScale = m_speed > 0 ? eng::Vec3{-1, 1, 1} : eng::Vec3{1, 1, 1};
}

void C_MapAnimal::f_Muve(float _dt) {
    mt_trans->localPosition.x += m_speed * _dt;
    if (mt_trans->localPosition.x >= m_pos.y) {
        // The new speed always points back inside and is never 0, so an animal that overshot its
        // turning point returns instead of sticking there.
        m_speed = eng::Random::Float(-0.05f, -0.01f);
        mt_trans->localScale = {1, 1, 1};
    } else if (mt_trans->localPosition.x <= m_pos.x) {
        m_speed = eng::Random::Float(0.01f, 0.05f);
        mt_trans->localScale = {-1, 1, 1};
    }
}

// ---- C_StreetMass ----

void C_StreetMass::f_Work() {
    // A wobble still running is stopped first and the scales restored, so two sequences never
    // scale the same objects.
    STOP_SEQ(IEWork);
    for (eng::SceneObject* o : mt_obj) o->localScale = {1, 1, 1};
    START_SEQ(IEWork());
}

eng::Seq C_StreetMass::IEWork() {
    std::vector<eng::Curve> curves;
    for (size_t i = 0; i < mt_obj.size(); ++i)
        curves.push_back(C_Curve::f_GetCurve(1, eng::Random::Float(0.9f, 1.2f), 1, 0.5f));
    co_await eng::Motion(3, [&](float step) {
        for (size_t i = 0; i < mt_obj.size(); ++i) setScale(mt_obj[i], curves[i].Evaluate(step));
    });
    for (eng::SceneObject* o : mt_obj) o->localScale = {1, 1, 1};
}

// ---- the opening view ----

float OpeningShift(const std::vector<S_MapBox>& _pins, const std::vector<S_MapBox>& _screenButtons,
                   float _left, float _right, float _limit) {
    constexpr float kEdge = 0.03f, kApart = 0.04f;
    // Tells whether shift dx suits every pin. Pins wholly off the screen are passed over and need
    // no clearance.
    auto fits = [&](float dx) {
        for (const S_MapBox& p : _pins) {
            S_MapBox b{{p.min.x + dx, p.min.y}, {p.max.x + dx, p.max.y}};
            if (b.max.x <= _left || b.min.x >= _right || b.max.y <= -1 || b.min.y >= 1) continue;  // off
            if (b.min.x < _left + kEdge || b.max.x > _right - kEdge) return false;
            for (const S_MapBox& s : _screenButtons) {
                // Each gap is 0 where the boxes overlap on that axis, so the test measures the
                // straight distance between them. Gaps of 0.03 and 0.03 pass, being about 0.042
                // apart.
                float gx = std::max({s.min.x - b.max.x, b.min.x - s.max.x, 0.0f});
                float gy = std::max({s.min.y - b.max.y, b.min.y - s.max.y, 0.0f});
                if (gx * gx + gy * gy < kApart * kApart) return false;
            }
        }
        return true;
    };
    // The small addition keeps a product rounded to just under a whole number from losing its last
    // step. A negative limit counts as 0, so only shift 0 is tried.
    int steps = int(std::floor(std::max(_limit, 0.0f) * 100 + 1e-3f));
    for (int k = 0; k <= steps; ++k)
        for (float dx : {-0.01f * float(k), 0.01f * float(k)})
            if (fits(dx)) return dx;
    return 0;
}

namespace {

S_MapBox restingBox(const eng::BoxCollider* _b) {
    // The box at the button's resting scale of 1 (a button may still be popping in).
    eng::Vec2 c = _b->object()->position().xy() + _b->center;
    return {c - _b->size * 0.5f, c + _b->size * 0.5f};
}

}  // namespace

// ---- C_MG_Map ----

void C_MG_Map::f_Init() {
    if (!c_mg_road && C_GameMananger::mc_this)
        c_mg_road = dynamic_cast<C_MG_Road*>(C_GameMananger::mc_this->a_level[int(E_Level::Road)]);
    // No button has the id -1, so the first tap always draws a route and can't start a trip.
    m_choiseRoad = -1;
    for (C_ButtonMapTaxi* b : c_buttonMapTaxi) b->f_Init();
    A_Level::f_Init();
}

A_Level* C_MG_Map::f_Activ() {
    for (C_MapAnimal* a : c_mapAnimal) a->f_Init();
    // This must come before the boxes are measured: it puts the panel at shift 0 and sets the
    // limit that OpeningShift is given.
    c_mapMuve->f_Init();
    {
        std::vector<S_MapBox> pins, buttons;
        for (C_ButtonMapTaxi* b : c_buttonMapTaxi)
            if (b->mc_collider) pins.push_back(restingBox(b->mc_collider));
        if (C_ProblemController::mc_this)
            for (C_ButtonMiniGame* b : C_ProblemController::mc_this->c_buttonMiniGame)
                if (b && b->mc_collider) buttons.push_back(restingBox(b->mc_collider));
        if (C_UI::mc_this && int(C_UI::mc_this->c_button.size()) > int(E_Button::backGarage))
            if (C_Button* back = C_UI::mc_this->c_button[size_t(E_Button::backGarage)];
                back && back->mc_collider)
                buttons.push_back(restingBox(back->mc_collider));
        // The view is 2 units high, from -1 to 1, so the aspect ratio is also half its width.
        float a = eng::Scene::current()->camera.aspect();
        float dx = OpeningShift(pins, buttons, -a, a, c_mapMuve->m_maxDistance.x);
        eng::SceneObject* panel = c_mapMuve->object();
        panel->localPosition.x += dx;
    }
    for (C_RoadDirection* r : c_roadDirection) r->f_Init();
    object()->SetActive(true);
    for (C_CarMap* c : c_car) c->f_Init(ms_carSprite[eng::Random::Int(0, int(ms_carSprite.size()))]);
    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_Map::IEActiv() {
    for (C_ButtonMapTaxi* b : c_buttonMapTaxi) {
        b->f_ActivButton(true);
        co_await eng::Seconds{0.1f};
    }
    problems::ActivButton(true);
    for (C_StreetMass* s : c_street) {
        s->f_Work();
        co_await eng::Seconds{0.05f};
    }
    ui::Button(E_Button::backGarage, true);
    // Touches are let in only after the buttons and street groups have been started one by one,
    // about 1.1 seconds with 6 destinations and 10 groups.
    touch::Gate(true);
    hint::Drag(eng::Vec2{0, 0.5f}, eng::Vec2{0, -0.5f});
}

// Taps on 2, 4 and 4 draw route 2, then route 4, then start the trip to 4. The id indexes
// c_roadDirection unchecked here, so it must belong to a route.
void C_MG_Map::f_ReactToClik(int _id) {
    C_ProblemController* needs = C_ProblemController::mc_this;
    if (_id == m_choiseRoad) {
        if (!needs || needs->f_CheckProblem()) {
            sound::Clik(0);
            // The destination is handed over before the level change is asked for, so the road
            // level already has it when it opens.
            if (c_mg_road) c_mg_road->m_idFinish = _id;
            game::ChoiseLevel(E_Level::Road);
        } else {
            // A need is due, so the map stays open and touches are let in again. The choice is
            // kept, and another tap on this destination tries once more.
            touch::Gate(true);
        }
    } else {
        for (C_RoadDirection* r : c_roadDirection) r->f_Init();
        c_roadDirection[_id]->f_Activ();
        touch::Gate(true);
        if (!needs || needs->f_CheckProblem()) {
            sound::Play(1, false);
            for (C_ButtonMapTaxi* b : c_buttonMapTaxi)
                if (b->m_id == _id) hint::Tap(b->object()->position().xy());
        }
    }
    m_choiseRoad = _id;
}

void C_MG_Map::Update(float dt) {
    for (C_CarMap* c : c_car) c->f_Muve(dt);
    for (C_MapAnimal* a : c_mapAnimal) a->f_Muve(dt);
}

eng::Seq C_MG_Map::IEDiactiv() {
    hint::Stop();
    for (C_ButtonMapTaxi* b : c_buttonMapTaxi) b->f_ActivButton(false);
    ui::Button(E_Button::backGarage, false);
    problems::ActivButton(false);
    co_await eng::Seconds{0.4f};
}
