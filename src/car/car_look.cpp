// The look of a roster car, drawn where the car itself cannot stand.
#include "car/car_look.h"

#include <algorithm>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "platform/builder.h"

namespace {

// Layer depths inside a view (world units, larger is farther), as in the roster's cars.
namespace z {
constexpr float kGlass = 0.004f, kBody = 0, kPaint = -0.001f, kPaintLayer = -0.002f, kTrim = -0.003f,
                kWheel = -0.006f;
}
// Parts and wheels beyond these counts are not drawn, because f_Show walks the pool and not the
// car's list. The plane, with propeller and spinner, needs two extras.
constexpr size_t kExtraPool = 3, kWheelPool = 2;

// The car whose shape stands in while no car is chosen.
const C_Car* firstCar() {
    const C_CarController* cc = C_CarController::mc_this;
    return cc && !cc->c_car.empty() ? cc->c_car.front() : nullptr;
}

float flipped(float x, bool flip) { return flip ? -x : x; }

}  // namespace

// Keeps a pointer into the shown car's s_look for f_WheelPos, so that car has to outlive its use
// here.
void C_CarLookView::f_Show(const C_Car* _car) {
    m_done = true;
    m_shown = _car;
    m_shownPaint = _car ? _car->f_GetPaint() : eng::Picture{};
    const C_Car* shape = _car ? _car : firstCar();
    if (!shape) return;
    const S_CarLook& look = shape->s_look;
    m_look = &look;
    const eng::Color color = _car ? _car->c_drawinfo.mc_colorCar : m_colorNone;

    auto layer = [&](eng::SpriteRenderer* sr, const eng::Picture& pic, eng::Color tint) {
        if (!sr) return;
        sr->picture = pic;
        sr->size = look.size;
        sr->pivot = eng::kBottom;
        sr->flipX = m_flip;
        sr->tint = tint;
        // An empty picture hides its layer, which is how an unpainted car gets no paint-job layer.
        sr->enabled = !pic.empty();
    };
    layer(ms_glass, look.glass, {1, 1, 1, 1});
    layer(ms_body, look.body, color);
    layer(ms_paint, look.paint, color);
    layer(ms_paintLayer, m_shownPaint, {1, 1, 1, 1});
    layer(ms_trim, look.trim, {1, 1, 1, 1});

    for (size_t i = 0; i < ms_extras.size(); ++i) {
        eng::SpriteRenderer* sr = ms_extras[i];
        bool on = i < look.extras.size();
        sr->enabled = on;
        if (!on) continue;
        const S_CarLook::Part& p = look.extras[i];
        sr->picture = p.picture;
        sr->size = p.size;
        // A mirrored picture needs its pivot mirrored too: 0.25 from the left becomes 0.75, while
        // a centred 0.5 stays put.
        sr->pivot = m_flip ? eng::Vec2{1 - p.pivot.x, p.pivot.y} : p.pivot;
        sr->flipX = m_flip;
        // The part's own z replaces the pool's trim depth, so an antenna at 0.001 falls behind the
        // body and a propeller at -0.001 in front.
        sr->object()->localPosition = {flipped(p.at.x, m_flip), p.at.y, p.z};
    }
    for (size_t i = 0; i < ms_wheels.size(); ++i) {
        eng::SpriteRenderer* sr = ms_wheels[i];
        // A hovering car lists its jets as wheels but has no wheel picture, so nothing is drawn
        // for them.
        bool on = m_ownWheels && i < look.wheels.size() && !look.wheel.empty();
        sr->enabled = on;
        if (!on) continue;
        sr->picture = look.wheel;
        sr->size = {look.wheelDiameter, look.wheelDiameter};
        sr->object()->localPosition = {flipped(look.wheels[i].x, m_flip), look.wheels[i].y, z::kWheel};
    }

    if (m_fitWheel && !look.wheels.empty()) {
        // The car's own wheel, or the jet pod of a hovering car, as if it were a road wheel.
        float own = look.wheelDiameter > 0 ? look.wheelDiameter : 0.36f;
        // The smaller ratio wins. With the default limits a 0.44 wheel on a 1.9 wide car gives
        // min(1.14, 1.26), so the wheel size decides; 0.36 on 1.8 gives min(1.39, 1.33), so the
        // width does.
        m_scale = std::min(m_wheelSize / own, m_maxWidth / look.size.x);
        // Wheels are listed rear to front, so the last one is the front wheel.
        eng::Vec2 front = look.wheels.back();
        eng::SceneObject* o = object();
        o->localScale = {m_scale, m_scale, 1};
        o->localPosition = {m_wheelAnchor.x - flipped(front.x, m_flip) * m_scale,
                            m_wheelAnchor.y - front.y * m_scale, o->localPosition.z};
    }
}

// Before a look is shown, or for a car without wheels, this returns the view's own position.
eng::Vec2 C_CarLookView::f_WheelPos(bool _front) const {
    const eng::SceneObject* o = object();
    if (!m_look || m_look->wheels.empty()) return o->localPosition.xy();
    eng::Vec2 w = _front ? m_look->wheels.back() : m_look->wheels.front();
    return {o->localPosition.x + flipped(w.x, m_flip) * o->localScale.x,
            o->localPosition.y + w.y * o->localScale.y};
}

void C_CarLookView::Update(float) {
    const C_Car* car = cars::Chosen();
    // Only a new car or paint picture triggers a redraw; flip or fitting fields changed after the
    // first one wait for the next f_Show. m_done forces that first draw even when no car is
    // chosen.
    if (!m_done || car != m_shown || (car && car->f_GetPaint() != m_shownPaint)) f_Show(car);
}

C_CarLookView* BuildCarLookView(eng::SceneObject* parent, const CarLookViewDesc& d) {
    auto* o = eng::object(parent, {.name = d.name, .pos = d.pos, .scale = {d.scale, d.scale}});
    auto* view = o->Add<C_CarLookView>();
    view->m_ownWheels = d.ownWheels;
    view->m_flip = d.flip;
    view->m_scale = d.scale;
    int order = d.order;
    auto layer = [&](const char* name, float depth) {
        auto* l = eng::object(o, {.name = name, .pos = {0, 0, depth}});
        auto* sr = l->Add<eng::SpriteRenderer>();
        // The order of the calls below is the stacking order: from 0, glass gets 0, trim 4, extras
        // 5 to 7 and wheels 8 and 9.
        sr->sortingOrder = order++;
        sr->enabled = false;
        return sr;
    };
    view->ms_glass = layer("Glass", z::kGlass);
    view->ms_body = layer("Body", z::kBody);
    view->ms_paint = layer("Paint", z::kPaint);
    view->ms_paintLayer = layer("PaintLayer", z::kPaintLayer);
    view->ms_trim = layer("Trim", z::kTrim);
    for (size_t i = 0; i < kExtraPool; ++i) view->ms_extras.push_back(layer("Extra", z::kTrim));
    // Without this pool, setting m_ownWheels later shows no wheels.
    if (d.ownWheels)
        for (size_t i = 0; i < kWheelPool; ++i) view->ms_wheels.push_back(layer("Wheel", z::kWheel));
    return view;
}
