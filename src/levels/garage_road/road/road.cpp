// Level Road: drive-in, boarding, departure under the dark overlay, the scrolling drive with lane
// changes, coins and obstacles, the breakdown hand-over to a repair level and back, the finish.
#include "levels/garage_road/road/road.h"

#include <algorithm>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/coins.h"
#include "frame/curve.h"
#include "frame/fader.h"
#include "frame/frame_hooks.h"
#include "frame/game_manager.h"
#include "frame/ui.h"
#include "levels/shared/character_road.h"
#include "platform/motion.h"

// The first instance to run f_Init registers itself here, and its destructor clears it.
C_MG_Road* C_MG_Road::mc_this = nullptr;

namespace {

// Background music for the town levels: 5 to 11.
void setScale(eng::SceneObject* o, float v) { o->localScale = {v, v, 1}; }

}  // namespace

// ---- C_RoadTouch ----

void C_RoadTouch::steer(eng::Vec2 pos) {
    // Steering does nothing until the press that closes the dark overlay sets m_help.
    if (!c_road || !c_road->m_help) return;
    // Only the side of this object's height counts, not the distance. The object sits below the
    // level root, so the dividing line follows the zoom.
    if (C_Car* car = cars::Chosen()) car->f_MuveUpDown(pos.y > object()->position().y);
}

void C_RoadTouch::f_Drag(eng::Vec2 _pos) { steer(_pos); }
// Releasing steers as well, so a plain tap changes lane without a drag.
void C_RoadTouch::f_Up(eng::Vec2 _pos) { steer(_pos); }

// ---- C_Barriers ----

void C_Barriers::f_Init() { mt_trans->SetActive(false); }

// Look and lane are drawn independently. The upper bound of Random::Int is exclusive, so Int(0, 2)
// gives 0 or 1, and m_pos must hold both lanes.
void C_Barriers::f_ActivBarriers() {
    if (!ms_sprite.empty())
        ms_spriteRenderer->picture = ms_sprite[eng::Random::Int(0, int(ms_sprite.size()))];
    mc_collider->center = {mc_collider->center.x, 0.1f};
    lane = eng::Random::Int(0, 2);
    mt_trans->localPosition = m_pos[lane];
    mc_collider->enabled = true;
    mt_trans->SetActive(true);
}

std::string C_Barriers::driverDetail() const { return lane < 0 ? "" : std::to_string(lane); }

// ---- Coins ----

void C_CoinsRoad::f_Init() { object()->SetActive(false); }

void C_CoinsRoad::f_ActivBarriers(eng::Vec3 _pos) {
    object()->localPosition = _pos;
    object()->SetActive(true);
}

void C_CoinsRoadController::f_Init() {
    for (C_CoinsRoad* c : c_coins) c->f_Init();
}

// Shows coins but hides none, so f_Init has to run first. A layout of three then leaves the last
// two coins of a pool of five hidden.
void C_CoinsRoadController::f_Activ() {
    if (s_coinPosRoads.empty()) return;
    layout = eng::Random::Int(0, int(s_coinPosRoads.size()));
    const auto& pos = s_coinPosRoads[layout].m_pos;
    for (size_t i = 0; i < pos.size() && i < c_coins.size(); ++i) c_coins[i]->f_ActivBarriers(pos[i]);
}

// ---- C_SceneryDrop ----

void C_SceneryDrop::Update(float) {
    eng::SceneObject* o = object();
    eng::SceneObject* parent = o->parent();
    if (!parent) return;
    const eng::Vec3 scale = parent->lossyScale();
    // The scale is a divisor below, so a collapsed parent is left alone.
    if (scale.x <= 0 || scale.y <= 0) return;
    // The screen's top edge, less the margin, in the parent's units above the parent's origin.
    const float top = (1 - parent->position().y) / scale.y - kMargin;
    if (!m_horizon) {
        // At zoom 1 the parent's origin is at -1, so top is 2 - 0.03 = 1.97, and a sun reaching
        // 2.775 sinks by 0.805. At zoom 0.7 top is about 2.83 and the layer stands at its own
        // height.
        o->localPosition.y = -std::max(0.0f, m_top - top);
        return;
    }
    const float h = *m_horizon;
    // Keeps the divisor below positive.
    if (m_top <= h) return;
    // With a horizon of 1.745 and m_top 2.7, zoom 1 gives 0.225 / 0.955, about 0.24; zoom 0.7
    // gives more than 1 and is clamped to full size. The lower limit keeps the layer from
    // vanishing or turning over when top falls below the horizon.
    const float k = std::clamp((top - h) / (m_top - h), 0.05f, 1.0f);
    // Scaled about the screen's middle (world x 0) and the horizon: those stay where they are.
    const float middle = -parent->position().x / scale.x;
    // A point p lands on k * p + h * (1 - k), so p = h does not move.
    o->localScale = {k, k, 1};
    o->localPosition.x = middle * (1 - k);
    o->localPosition.y = h * (1 - k);
}

// ---- C_MG_Road ----

C_MG_Road::~C_MG_Road() {
    // Another instance's end must not unregister the active one.
    if (mc_this == this) mc_this = nullptr;
}

float C_MG_Road::ScreenLeft() {
    eng::Scene* s = eng::Scene::current();
    return s ? s->camera.ScreenToWorld({0, 0}).x : -16.0f / 9.0f;
}

void C_MG_Road::f_Init() {
    if (!mc_this) mc_this = this;
    // The back-to-road button and the roadside repairs hand the car back through the frame.
    Hooks().returnToRoad = [] {
        // The hook looks the level up when it is called instead of holding this, so it does
        // nothing once the level is gone.
        if (mc_this) mc_this->f_ReturnWheelChange();
    };
    if (C_GameMananger* gm = C_GameMananger::mc_this) {
        // A repair level assigned beforehand is kept.
        if (!c_mg_chengeWheel) c_mg_chengeWheel = gm->a_level[int(E_Level::WheelChange)];
        if (!c_mg_stoCapot) c_mg_stoCapot = gm->a_level[int(E_Level::STOKapot)];
    }
    for (C_CharacterEmpty* p : c_characterEmptie) p->f_Init(false);
    for (C_CharacterRoad* p : c_characterRoad) p->f_Init();
    m_help = false;
    ms_srHelp->enabled = false;
    A_Level::f_Init();
}

A_Level* C_MG_Road::f_Activ() {
    // One index runs through all four arrays, so they must be equally long; checkRoad in the scene
    // builder tests that.
    for (size_t i = 0; i < mg_road.size(); ++i) {
        mg_road[i]->SetActive(false);
        mg_paralax_0[i]->SetActive(false);
        mg_paralax_1[i]->SetActive(false);
        mg_paralax_2[i]->SetActive(false);
    }

    // Pedestrians start at distinct spots.
    std::vector<float> free = m_characterPosEmpty;
    for (C_CharacterEmpty* p : c_characterEmptie) {
        // Drawn from a shrinking copy, so there must be at least as many starts as pedestrians.
        int i = eng::Random::Int(0, int(free.size()));
        p->f_Init(free[i]);
        free.erase(free.begin() + i);
    }

    // NOTE: the scenery is drawn here whatever destination the map passed in m_idFinish.
    m_idFinish = eng::Random::Int(0, int(mg_road.size()));
    mg_road[m_idFinish]->SetActive(true);
    mg_paralax_0[m_idFinish]->SetActive(true);
    mg_paralax_1[m_idFinish]->SetActive(true);
    mg_paralax_2[m_idFinish]->SetActive(true);

    for (C_Barriers* b : c_barriers) {
        b->f_Init();
        b->f_ActivBarriers();
    }
    // f_Init clears the coins left from the last trip before a new layout is drawn.
    for (C_CoinsRoadController* c : c_coinsRoads) {
        c->f_Init();
        c->f_Activ();
    }

    mg_roadTouch->SetActive(false);
    m_speed = 0;
    m_muve = false;
    f_InitCharacter();

    l_idCharacter.clear();
    for (int i = 0; i < int(c_characterRoad.size()); ++i) l_idCharacter.push_back(i);
    // Drawing without replacement gives two different passengers. If 2 is drawn from 0 to 5, the
    // list becomes 0, 1, 3, 4, 5, and index 2 then means passenger 3.
    for (int k = 0; k < 2; ++k) {
        int i = eng::Random::Int(0, int(l_idCharacter.size()));
        m_idCharacterUsed[k] = l_idCharacter[i];
        l_idCharacter.erase(l_idCharacter.begin() + i);
    }

    float left = ScreenLeft();
    // Order matters: the scale comes first, then the root, then the strip and layers, because
    // moving or scaling the root moves its children. Their world positions are then set back to
    // the left edge, which undoes the scrolling of the last trip.
    setScale(mt_trans, 1);
    float z = mt_road->position().z;
    mt_trans->setPosition({left, -1, z});
    mt_road->setPosition({left, -1, mt_road->position().z});
    for (eng::SceneObject* p : {mt_paralax_0, mt_paralax_1, mt_paralax_2}) {
        eng::Vec3 w = p->position();
        p->setPosition({left, w.y, w.z});
    }

    mt_trans->SetActive(true);
    for (C_CharacterEmpty* p : c_characterEmptie) p->f_Init(true);
    c_characterRoad[m_idCharacterUsed[0]]->f_SetPos(0, 0.6f);
    c_characterRoad[m_idCharacterUsed[1]]->f_SetPos(0.5f, 0.6f);

    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

void C_MG_Road::f_InitCharacter() {
    for (C_CharacterRoad* p : c_characterRoad) p->f_Init();
}

eng::Seq C_MG_Road::IEActiv() {
    // Touches stay closed until the car has stopped and both passengers' colliders are on.
    touch::Gate(false);
    C_CarController::mc_this->f_SetStartRoad();
    co_await eng::Seconds{0.5f};

    C_Car* car = cars::Chosen();
    eng::Vec2 p = car->f_GetCarPos();
    // The car drives to 0.8 right of the screen's left edge and keeps its height.
    eng::Curve curve = C_Curve::f_GetCurve(p.x, ScreenLeft() + 0.8f);
    sound::Play(4, false);
    co_await eng::Motion(1, [&](float step) {
        C_CarController::mc_this->f_MuveRoad({curve.Evaluate(step), p.y});
    });
    sound::StopOther();
    car->f_StopCar();
    ui::Button(13, true);
    coins::Activ(false);
    C_CharacterRoad* first = c_characterRoad[m_idCharacterUsed[0]];
    first->f_OnOffCollider(true);
    c_characterRoad[m_idCharacterUsed[1]]->f_OnOffCollider(true);
    hint::Tap(first->f_GetPos() + eng::Vec2{0, 0.1f});
    touch::Gate(true);
    // Arms the breakdown for this trip; after the first hit the flag stays set until the next
    // drive-in.
    m_dtp = false;
}

void C_MG_Road::f_ReactToClik(int _id) {
    if (_id == 0) {
        C_Car* car = cars::Chosen();
        if (car && car->m_idParent == 0) START_SEQ(IEWaitRoad());
    } else if (_id == 1) {
        // Runs for each arrival, but the win waits until both passengers are done.
        if (c_characterRoad[m_idCharacterUsed[0]]->m_done && c_characterRoad[m_idCharacterUsed[1]]->m_done)
            START_SEQ(IEWin());
    }
}

eng::Seq C_MG_Road::IEWaitRoad() {
    touch::Gate(true);
    co_await eng::Seconds{1.0f};
    sound::Play(7, true);
    eng::Curve zoom = C_Curve::f_GetCurve(1, 0.7f);
    co_await eng::Motion(0.5f, [&](float step) {
        // Half a second at 0.4 per second brings the speed to about 0.2. The road then stands
        // still, as m_muve is false, but the speed is kept and the drive goes on from it after the
        // press.
        if (m_speed < m_speedMax) m_speed += 0.4f * eng::Dt();
        f_MuveRoad();
        setScale(mt_trans, zoom.Evaluate(step));
    });

    ms_srHelp->tint = {0, 0, 0, 0};
    ms_srHelp->enabled = true;
    // NOTE: not a motion: the shade runs to 0.4, and its last frame keeps the step past it.
    for (float alpha = 0; alpha < 0.4f;) {
        alpha += 1.5f * eng::Dt();
        ms_srHelp->tint = {0, 0, 0, alpha};
        co_await eng::NextFrame{};
    }

    eng::Vec2 c = cars::Chosen()->f_GetCarPos();
    hint::Drag(c + eng::Vec2{0, 0.3f}, c + eng::Vec2{0, -0.1f});
    mg_roadTouch->SetActive(true);
}

// Moves the road by one frame. IEWaitRoad, Update and IEFinish call it, and each of them sets
// m_speed itself.
void C_MG_Road::f_MuveRoad() {
    if (C_Car* car = cars::Chosen()) car->f_MuveCarRoad();
    // The strip and the layers move in world units, whatever the zoom.
    float d = m_speed * eng::Dt();
    auto moveLeft = [](eng::SceneObject* o, float by) {
        eng::Vec3 w = o->position();
        o->setPosition({w.x - by, w.y, w.z});
    };
    moveLeft(mt_road, d);
    // Farther layers move less: at speed 1.2 the strip covers 1.2 units a second and the layers
    // 0.6, 0.4 and 0.3.
    moveLeft(mt_paralax_0, d / 2);
    moveLeft(mt_paralax_1, d / 3);
    moveLeft(mt_paralax_2, d / 4);
}

void C_MG_Road::Update(float dt) {
    if (m_muve) {
        if (mt_finish->position().x > ScreenLeft() + kFinishStop) {
            if (m_speed < m_speedMax) m_speed += 0.4f * dt;
        } else {
            // Cleared before the sequence starts, so the finish is started once. The speed is left
            // as it is, for IEFinish to brake from.
            m_muve = false;
            START_SEQ(IEFinish());
        }
        f_MuveRoad();
    }

    // The first press anywhere while the overlay is up starts the drive.
    if (ms_srHelp->enabled) {
        for (const eng::Touch& t : scene()->touches) {
            // A finger already resting on the screen does not count; the press has to begin while
            // the overlay is up.
            if (t.phase != eng::TouchPhase::Began) continue;
            m_help = true;
            ms_srHelp->enabled = false;
            m_muve = true;
            hint::Stop();
            break;
        }
    }
}

void C_MG_Road::f_ReactToClik() {
    // Later hits on the same trip only cost speed: m_muve stays true, so Update speeds the car up
    // again from 0.
    if (m_dtp) {
        m_speed = 0;
        return;
    }
    if (C_Car* car = cars::Chosen()) car->f_StopCar();
    mg_roadTouch->SetActive(false);
    m_speed = 0;
    m_muve = false;
    sound::StopOther();
    sound::Play(8, false);
    START_SEQ(IEDtp());
    m_dtp = true;
}

eng::Seq C_MG_Road::IEDtp() {
    ui::Button(13, false);
    touch::Gate(false);
    co_await eng::Seconds{1.0f};
    // The switch of levels is left to the fader's callback. Touches stay closed until
    // f_ReturnWheelChange opens them again.
    C_Fader::mc_this->f_Show([this] { f_DoneFader(); }, false);
}

void C_MG_Road::f_DoneFader() {
    coins::Init();
    if (C_Car* car = cars::Chosen()) car->object()->SetActive(false);
    mt_trans->SetActive(false);
    // A preset detour decides alone; otherwise it is an even draw, 1 for the hood and 0 for the
    // wheel.
    bool hood = m_nextDetour >= 0 ? m_nextDetour == int(E_Level::STOKapot) : eng::Random::Int(0, 2) == 1;
    m_nextDetour = -1;
    A_Level* side = hood ? c_mg_stoCapot : c_mg_chengeWheel;
    if (!side) {
        // NOTE: only a game scene without its repair levels gets here; the trip simply goes on.
        eng::LogError("level Road: the repair level for the breakdown is missing; the trip goes on");
        f_ReturnWheelChange();
        return;
    }
    C_GameMananger::mc_this->f_SetUsedLevel(side->f_Activ());
}

// Puts the road back as the used level and drives on from where the strip stopped. The strip is
// not reset, and m_help is still true, so steering works without the overlay.
void C_MG_Road::f_ReturnWheelChange() {
    // Both repair levels are reset, whichever was used, and either may be null.
    if (c_mg_chengeWheel) c_mg_chengeWheel->f_Init();
    if (c_mg_stoCapot) c_mg_stoCapot->f_Init();
    // NOTE: the detour's salute (its later bursts too) stays behind in the detour.
    particle::Init();
    sound::TownMusic();
    ui::Button(13, true);
    C_GameMananger::mc_this->f_SetUsedLevel(this);
    C_Car* car = cars::Chosen();
    if (car) car->object()->SetActive(true);
    mt_trans->SetActive(true);
    mg_roadTouch->SetActive(true);
    // From a standstill the car needs 1.2 / 0.4 = 3 seconds to reach full speed.
    m_speed = 0;
    m_muve = true;
    // Must follow the SetActive calls above, since activeInHierarchy is false for a figure below a
    // hidden parent.
    for (C_CharacterRoad* p : c_characterRoad)
        if (p->object()->activeInHierarchy()) p->f_SetAnimation(E_Animation::IdleCar);
    touch::Gate(true);
}

eng::Seq C_MG_Road::IEFinish() {
    mg_roadTouch->SetActive(true);
    C_Car* car = cars::Chosen();
    car->f_MuveUpDown(true);
    eng::Curve zoom = C_Curve::f_GetCurve(0.7f, 1);
    co_await eng::Motion(0.5f, [&](float step) {
        // The check stops the scrolling once the speed is used up, so the road never runs
        // backwards.
        if (m_speed > 0) {
            f_MuveRoad();
            m_speed -= 0.4f * eng::Dt();
        }
        setScale(mt_trans, zoom.Evaluate(step));
    });
    // Half a second of braking takes off only about 0.2, so the rest of the speed is dropped here.
    m_speed = 0;
    sound::StopOther();
    car->f_StopCar();
    problems::FinishRoad();
    touch::Gate(false);
    ui::Button(13, false);
    co_await eng::Seconds{1.0f};
    sound::Play(11, false);
    car->f_RecatCar();
    // The passengers leave one second apart and walk to spots half a unit from each other. Each
    // arrival comes back through f_ReactToClik(1), which starts the win.
    c_characterRoad[m_idCharacterUsed[0]]->f_Finish(44, 0);
    co_await eng::Seconds{1.0f};
    sound::Play(11, false);
    car->f_RecatCar();
    c_characterRoad[m_idCharacterUsed[1]]->f_Finish(44.5f, -0.5f);
}

eng::Seq C_MG_Road::IEWin() {
    // The upper bound is exclusive, so this picks one of the two passengers of this trip.
    C_CharacterRoad* who = c_characterRoad[m_idCharacterUsed[eng::Random::Int(0, 2)]];
    particle::Coin(who->f_GetPos(), true);
    co_await eng::Seconds{1.0f};
    particle::Salute(true);
    co_await eng::Seconds{2.0f};
    game::ChoiseLevel(E_Level::Map);
}

eng::Seq C_MG_Road::IEDiactiv() {
    coins::Init();
    ui::Button(13, false);
    // The wait of one frame also makes this function a coroutine, which its return type needs.
    co_await eng::NextFrame{};
}
