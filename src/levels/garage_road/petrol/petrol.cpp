// The fuel station level and its pump nozzle.
#include "levels/garage_road/petrol/petrol.h"

#include <algorithm>
#include <cmath>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "car/problem_controller.h"
#include "frame/calls.h"
#include "frame/coins.h"
#include "frame/curve.h"
#include "frame/ui.h"
#include "levels/garage_road/kassa/kassa.h"
#include "platform/motion.h"

namespace {
// Runs the fuel stop as a chain of sequences around the chosen car. The level's f_Activ shuts the
// touch gate, IEActiv rolls the car in and opens it, and the nozzle then waits to be dragged. A
// release over something tagged Problem plugs the nozzle in and reports through game::ReactToClik;
// any other release sends it back to the holder. The level's IEWork then runs the counters, calls
// the nozzle home with f_Return(true), drives the car off and switches to the cash desk. While its
// object is shown, the hose redraws itself between pump and nozzle on each Update.
constexpr int kSoundButton = static_cast<int>(E_Button::sound);

}  // namespace

// Keeps a car id inside a per-car table: with 5 entries, id 7 gives 4 and id -1 gives 0. The early
// return matters because std::clamp must not get an upper bound below its lower one. The 0 for an
// empty table is not a valid index, so callers test for empty first.
int PetrolCarIndex(size_t n) {
    if (n == 0) return 0;
    int id = cars::ChosenId();
    return std::clamp(id, 0, int(n) - 1);
}

// ---------------------------------------------------------------------------------------------
// C_GunPetrol

void C_GunPetrol::f_Init() {
    mp_emmision = mp_particle;
    if (mp_emmision) mp_emmision->emitting = false;
    auto* o = object();
    o->localPosition = m_startPos;
    o->localRotation = kRestTurn;
    o->localScale = {0.8f, 0.8f, 1};
    if (mg_cord) mg_cord->SetActive(false);
}

// f_Init goes first so that the nozzle is back in its holder, with flow and hose off, before it
// can be grabbed.
void C_GunPetrol::f_Activ(bool _activ) {
    f_Init();
    f_OnOffCollider(_activ);
}

void C_GunPetrol::f_ActivHelp() { START_SEQ(IEHelp()); }

eng::Seq C_GunPetrol::IEHelp() {
    eng::Curve curve = C_Curve::f_GetCurve(0.8f, 1.0f, 0.8f, 0.5f);
    co_await eng::Motion(3, eng::ScaleOf(object(), curve));
}

void C_GunPetrol::f_Down(eng::Vec2) {
    // The pulse would otherwise shrink the nozzle back in the player's hand.
    STOP_SEQ(IEHelp);
    hint::Stop();
    C_Car* car = cars::Chosen();
    if (car) {
        hint::Arrows(std::vector<eng::Vec2>{car->f_GetPetrolPosVector()});
        // Undone by the false call in IEReturn, which both a miss and a finished filling pass
        // through.
        car->f_SetPetrol(true);
    }
    auto* o = object();
    o->localScale = {1, 1, 1};
    o->localRotation = kHeldTurn;
    if (mg_cord) mg_cord->SetActive(true);
}

void C_GunPetrol::f_Drag(eng::Vec2 _pos) {
    // Only the height is limited: a finger at y 1.4 holds the nozzle at 1.0, one at -0.9 holds it
    // at -0.38, while x follows freely.
    object()->setPosition({_pos.x, std::clamp(_pos.y, kMinY, kMaxY), -6});
}

void C_GunPetrol::f_Up(eng::Vec2) {
    hint::Stop();
    // The nozzle can't be grabbed again while it plugs in or flies back; IEReturn(false) turns the
    // collider on again after a miss.
    f_OnOffCollider(false);
    eng::Vec3 tip = mt_ray ? mt_ray->position() : object()->position();
    // The ray starts at the nozzle's tip, not at the finger, so it is the tip that has to be over
    // the filler.
    eng::RayHit hit = scene()->Raycast(tip, 20);
    if (hit && hit.collider->object()->tag == "Problem")
        START_SEQ(IEWork());
    else
        f_Return(false);
}

eng::Vec2 C_GunPetrol::workPos() const {
    if (m_posGunWork.empty()) return m_startPos.xy();
    return m_posGunWork[PetrolCarIndex(m_posGunWork.size())];
}

eng::Seq C_GunPetrol::IEWork() {
    auto* o = object();
    eng::Vec2 target = workPos();
    // Both curves start from where the nozzle was let go, so it glides to the filler without a
    // jump. They work in local coordinates, as m_posGunWork does, although f_Drag places the
    // nozzle in world ones.
    eng::Curve cx = C_Curve::f_GetCurve(o->localPosition.x, target.x);
    eng::Curve cy = C_Curve::f_GetCurve(o->localPosition.y, target.y);
    co_await eng::Motion(3, eng::LocalXYOf(o, cx, cy));
    if (mp_emmision) mp_emmision->emitting = true;
    // Reported only after the move has ended, so filling can't begin with the nozzle still on its
    // way.
    game::ReactToClik();
}

void C_GunPetrol::f_Return(bool _done) {
    // Ends a running pulse or plug-in move first; otherwise two sequences would write the same
    // scale or position.
    StopAllSeq();
    START_SEQ(IEReturn(_done));
}

eng::Seq C_GunPetrol::IEReturn(bool _done) {
    if (C_Car* car = cars::Chosen()) car->f_SetPetrol(false);
    auto* o = object();
    o->localScale = {0.8f, 0.8f, 1};
    if (mg_cord) mg_cord->SetActive(false);
    o->localRotation = kRestTurn;
    eng::Curve cx = C_Curve::f_GetCurve(o->localPosition.x, m_startPos.x);
    eng::Curve cy = C_Curve::f_GetCurve(o->localPosition.y, m_startPos.y);
    co_await eng::Motion(5, eng::LocalXYOf(o, cx, cy));
    // After a miss (_done false) the nozzle can be taken again; after a filling it stays locked
    // until the next f_Activ. The f_Init that follows sets the exact rest pose and turns the flow
    // off.
    f_OnOffCollider(!_done);
    f_Init();
}

// ---------------------------------------------------------------------------------------------
// C_MG_Petrol

float C_MG_Petrol::stopX() const {
    if (m_posPetrol.empty()) return 0;
    return m_posPetrol[PetrolCarIndex(m_posPetrol.size())];
}

void C_MG_Petrol::f_SetText(int _oil, int _coin) {
    if (mt_oilText) mt_oilText->text = std::to_string(_oil);
    if (mt_coinText) mt_coinText->text = std::to_string(_coin);
}

A_Level* C_MG_Petrol::f_Activ() {
    // Stays shut until IEActiv has parked the car, so the nozzle can't be taken before there is a
    // filler to aim at.
    touch::Gate(false);
    f_SetText(0, 0);
    object()->SetActive(true);
    if (c_gun) c_gun->f_Activ(true);
    sound::TownMusic();
    START_SEQ(IEActiv());
    return this;
}

eng::Seq C_MG_Petrol::IEActiv() {
    co_await eng::Seconds{1};
    cars::ActivPetrol();
    C_Car* car = cars::Chosen();
    sound::Play(4, false);
    // The car enters from x = -3.2 and rolls right to its own stop; IEWork later carries it on
    // from there to x = 3.2.
    eng::Curve curve = C_Curve::f_GetCurve(-kCarOffX, stopX());
    co_await eng::Motion(kCarRate, [&](float step) {
        if (car) car->f_MuveCar(curve.Evaluate(step), 3);
    });
    if (car) car->f_StopCar();
    if (c_gun) {
        c_gun->f_ActivHelp();
        hint::Tap(c_gun->object()->position().xy());
    }
    ui::Button(kSoundButton, true);
    touch::Gate(true);
}

void C_MG_Petrol::f_ReactToClik() {
    sound::Clik(0);
    ui::Button(kSoundButton, false);
    // Nothing may be touched from here until the cash desk is up.
    touch::Gate(false);
    START_SEQ(IEWork());
}

eng::Seq C_MG_Petrol::IEWork() {
    C_Car* car = cars::Chosen();
    if (car) car->f_SetPetrol(true);
    sound::Play(13, true);
    co_await eng::Seconds{0.35f};

    eng::Curve oil = C_Curve::f_GetCurve(0, float(kLitres));
    // The upper bound is excluded, so the bill is 20 to 49. The cash desk gets it here, well
    // before the level changes.
    m_bill = eng::Random::Int(kBillMin, kBillMaxExcluded);
    if (C_MG_Kassa::mc_this) C_MG_Kassa::mc_this->m_coin = m_bill;
    eng::Curve coin = C_Curve::f_GetCurve(0, float(m_bill));
    sound::Play(14, true);
    // Both counters follow the same step and finish together. The casts cut off fractions, so 49.7
    // litres shows as 49.
    co_await eng::Motion(kFillRate,
                         [&](float step) { f_SetText(int(oil.Evaluate(step)), int(coin.Evaluate(step))); });

    sound::StopOther();
    if (car) car->f_SetPetrol(false);
    if (mt_oilText) particle::Clik(mt_oilText->object()->position().xy());
    co_await eng::Seconds{0.45f};

    if (c_gun) c_gun->f_Return(true);
    // The nozzle's return is started but not awaited; this second gives it time to leave the car
    // before the car moves.
    co_await eng::Seconds{1};

    particle::Salute(false);
    eng::Curve away = C_Curve::f_GetCurve(stopX(), kCarOffX);
    sound::Play(5, false);
    co_await eng::Motion(kCarRate, [&](float step) {
        if (car) car->f_MuveCar(away.Evaluate(step), 3);
    });

    // The coins taken are a fixed 10, whatever bill the counter showed.
    coins::Add(-kFuelCost, false);
    problems::AddProgress(E_Problem::fuel, -2);
    game::ChoiseLevel(E_Level::Kassa);
}

eng::Seq C_MG_Petrol::IEDiactiv() {
    ui::Button(kSoundButton, false);
    co_await eng::NextFrame{};
}

// ---------------------------------------------------------------------------------------------
// C_PetrolHose

eng::Vec3 C_PetrolHose::f_Point(float _t) const {
    eng::Vec3 a = mt_from ? mt_from->position() : object()->position();
    // Without a nozzle end both ends coincide, so the span is 0 and the hose hangs from one point.
    eng::Vec3 b = mt_to ? mt_to->position() : a;
    float span = (b - a).xy().length();
    // A slack hose sags most in the middle; pulled taut it runs straight.
    float sag = std::max(0.0f, m_length - span) * 0.45f;
    eng::Vec3 p = a + (b - a) * _t;
    // The factor 4t(1 - t) is 0 at both ends and 1 in the middle, so the ends stay attached. With
    // length 1.6 and span 1.0 the sag is 0.27: the middle drops by 0.27, the quarter points by
    // about 0.2.
    p.y -= sag * 4 * _t * (1 - _t);
    return p;
}

void C_PetrolHose::Update(float) {
    // The shorter list sets the count, so both can be indexed by i. Neighbouring pieces share a
    // point, and the last one ends at t = 1. With no pieces the loop, and its division by n, is
    // skipped.
    size_t n = std::min(m_outline.size(), m_core.size());
    for (size_t i = 0; i < n; ++i) {
        eng::Vec3 p0 = f_Point(float(i) / n), p1 = f_Point(float(i + 1) / n);
        // Each piece reaches a little past both ends so that the bends show no notches.
        eng::Vec2 d = (p1 - p0).xy();
        float len = d.length();
        // A piece of almost no length has no direction; a zero vector avoids dividing by zero and
        // adds no overlap.
        eng::Vec2 u = len > 1e-6f ? d * (1 / len) : eng::Vec2{};
        for (eng::LineRenderer* line : {m_outline[i], m_core[i]}) {
            eng::Vec2 ext = u * (line->width * 0.2f);
            line->start = {p0.x - ext.x, p0.y - ext.y, p0.z};
            line->end = {p1.x + ext.x, p1.y + ext.y, p1.z};
        }
    }
}

void C_PetrolHose::OnEnable() {
    if (mg_rest) mg_rest->SetActive(false);
    // Lays the pieces out at once, so the hose doesn't appear where it was when last hidden.
    Update(0);
}

void C_PetrolHose::OnDisable() {
    if (mg_rest) mg_rest->SetActive(true);
}
