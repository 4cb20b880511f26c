// The painting canvas: opens the plug-in on the chosen car and feeds it the finger.
#include "levels/garage_road/tuning/draw.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>

#include "car/car.h"
#include "car/car_calls.h"
#include "car/car_controller.h"
#include "frame/calls.h"
#include "frame/instrument.h"
#include "frame/touch.h"
#include "levels/garage_road/tuning/plain_png.h"
#include "platform/app_services.h"
#include "platform/sdl/raster.h"
#include "platform/texture_handles.h"
#include "platform/threads.h"

using eng::java::Args;

// ---- DrawPlagin ----

DrawPlagin::DrawPlagin() { _javaObject = eng::java::Bridge::Get().New(kCanvasClass, {}); }

void DrawPlagin::call(const char* method, const Args& args) {
    if (_javaObject) _javaObject->Call(method, args);
}

void DrawPlagin::f_Start(eng::Color _color, int _diameter, int _idDraw) {
    float screenHeight = eng::Scene::current() ? float(eng::Scene::current()->camera.height) : 1280.0f;
    call("initPaint", {_color.r, _color.g, _color.b, _color.a, _diameter, _idDraw, screenHeight / 1280.0f});
}

void DrawPlagin::f_AddBitmap(int _x, int _y, const std::vector<std::uint8_t>& _bitmapArray,
                             int _textureHandle) {
    call("addBitmap", {_x, _y, _bitmapArray, _textureHandle});
}

void DrawPlagin::f_SetStrokeWidth(float _width) { call("setStrokeWidth", {_width}); }

void DrawPlagin::f_SetColor(eng::Color _color, bool _stars) {
    call("setColor", {_color.r, _color.g, _color.b, _color.a, _stars});
}

void DrawPlagin::f_TouchDown(float _x, float _y) { call("touchDown", {_x, _y}); }
void DrawPlagin::f_TouchDragg(float _x, float _y) { call("touchDragg", {_x, _y}); }
void DrawPlagin::f_TouchUp(float _x, float _y) { call("touchUp", {_x, _y}); }
void DrawPlagin::f_SetEraser() { call("setEraser", {}); }
void DrawPlagin::f_SetStars(const std::vector<std::uint8_t>& _bitmapArray) {
    call("setStars", {_bitmapArray});
}
// NOTE: the plug-in takes the diameter first.
void DrawPlagin::f_SetMask(bool _activ, float _dametr) { call("setSpray", {_dametr, _activ}); }
void DrawPlagin::f_SetAbstraction(const std::vector<std::uint8_t>& _bitmapArray, float _width) {
    call("setObstraction", {_bitmapArray, _width});
}

// ---- C_Draw ----

C_Draw* C_Draw::mc_this = nullptr;

namespace {
void dropBodyImage();
}

C_Draw::~C_Draw() {
    if (mc_this == this) mc_this = nullptr;
    // NOTE: a body image may still be in the making on its worker thread; it must end before the
    // scene (and, at exit, the process's statics) go away under it.
    dropBodyImage();
}

void C_Draw::f_Init() {
    if (!mc_this) mc_this = this;
    f_DoneDraw(false);
}

namespace {
// The sprite on the car that draws the body picture.
eng::SpriteRenderer* findBodySprite(eng::SceneObject* o, const eng::Picture& picture) {
    if (!o) return nullptr;
    for (eng::Component* c : o->components())
        if (auto* sr = dynamic_cast<eng::SpriteRenderer*>(c); sr && sr->picture == picture) return sr;
    for (eng::SceneObject* child : o->children())
        if (auto* sr = findBodySprite(child, picture)) return sr;
    return nullptr;
}

// The body picture as the canvas gets it: rasterised at the canvas' resolution and PNG-encoded.
// Making it takes tens of milliseconds, so the paint shop starts it on a worker thread as the
// level opens (C_Draw::f_Prepare) and the canvas opening only collects it. Without threads the
// main thread makes it over the frames of the level's opening instead (C_Draw::f_PrepareStep):
// the picture a band of rows at a time, then a plain PNG a few rows at a time.
struct BodyImage {
    eng::Picture picture;
    int w = 0, h = 0;
    std::shared_future<std::vector<std::uint8_t>> png;
};
BodyImage g_body;

// Without threads: the image in the making, and where it is due when made.
struct BodySteps {
    eng::RasteriseInSteps picture;
    PlainPngWriter png;
    std::promise<std::vector<std::uint8_t>> done;
};
std::unique_ptr<BodySteps> g_steps;

void dropBodyImage() {
    g_steps.reset();
    if (eng::kThreads && g_body.png.valid()) g_body.png.wait();
    g_body = {};
}

std::vector<std::uint8_t> makeBodyPng(const eng::Picture& picture, int w, int h) {
    std::vector<unsigned char> rgba;
    if (!eng::RasterisePicture(picture, w, h, rgba)) return {};
    std::vector<std::uint8_t> png = eng::App().EncodePNG(rgba, w, h);
    return png.empty() ? PlainPngWriter::Write(std::move(rgba), w, h) : png;
}

eng::SpriteRenderer* chosenBody(C_Car* car, int& w, int& h) {
    eng::SpriteRenderer* body = car ? findBodySprite(car->object(), car->c_drawinfo.ms_sprite) : nullptr;
    w = body ? int(std::lround(body->size.x * kCanvasPixelsPerUnit)) : 0;
    h = body ? int(std::lround(body->size.y * kCanvasPixelsPerUnit)) : 0;
    return w > 0 && h > 0 ? body : nullptr;
}

// The body image for this picture and size, started now unless it is already under way.
const BodyImage& bodyImage(const eng::Picture& picture, int w, int h) {
    if (g_body.png.valid() && g_body.picture == picture && g_body.w == w && g_body.h == h) return g_body;
    if (eng::kThreads) {
        g_body = {picture, w, h, std::async(std::launch::async, makeBodyPng, picture, w, h).share()};
        return g_body;
    }
    g_steps = std::make_unique<BodySteps>();
    g_steps->picture.Start(picture, w, h);  // when it cannot be banded, it is rasterised whole
    g_body = {picture, w, h, g_steps->done.get_future().share()};
    return g_body;
}
}  // namespace

void C_Draw::f_Prepare(C_Car* _car) {
    int w = 0, h = 0;
    if (eng::SpriteRenderer* body = chosenBody(_car, w, h)) bodyImage(body->picture, w, h);
}

bool C_Draw::f_PrepareStep() {
    if (eng::kThreads || !g_steps) return false;
    // A few milliseconds of it a frame, so a slow frame clock still gets it all done before the
    // canvas opens; the pixels are the same however it is cut.
    constexpr double kStepMs = 6;
    constexpr int kRows = 64;
    auto t0 = std::chrono::steady_clock::now();
    auto spent = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    BodySteps& st = *g_steps;
    if (st.picture.busy()) {
        while (st.picture.Step())
            if (spent() >= kStepMs) break;
        return true;
    }
    if (!st.png.busy()) {
        std::vector<unsigned char> rgba;  // a copy of the kept picture (or, unbanded, the whole of it)
        if (!eng::RasterisePicture(g_body.picture, g_body.w, g_body.h, rgba) ||
            !st.png.Start(std::move(rgba), g_body.w, g_body.h)) {
            st.done.set_value({});
            g_steps.reset();
            return false;
        }
        if (spent() >= kStepMs) return true;
    }
    while (st.png.Step(kRows))
        if (spent() >= kStepMs) return true;
    st.done.set_value(st.png.Take());
    g_steps.reset();
    return false;
}

void C_Draw::f_ActivDraw(eng::SceneObject* _carTransform) {
    m_draw = false;
    object()->SetActive(true);
    m_diametr = 80;
    drawPlagin = std::make_unique<DrawPlagin>();

    C_Car* car = cars::Chosen();
    eng::Color color = car ? car->c_drawinfo.mc_colorCar : eng::Color{1, 1, 1, 1};
    drawPlagin->f_Start(color, m_diametr, 5);

    const eng::Camera& cam = eng::Scene::current()->camera;
    float W = cam.aspect(), H = 1;  // the camera is centred on world (0, 0)
    float SW = float(cam.width), SH = float(cam.height);
    eng::Vec3 c = _carTransform ? _carTransform->position() : eng::Vec3{};

    int w = 0, h = 0;
    eng::SpriteRenderer* body = chosenBody(car, w, h);
    std::vector<std::uint8_t> png;
    if (body) {
        const BodyImage& image = bodyImage(body->picture, w, h);
        while (f_PrepareStep()) {
        }  // what is left of it, the same way
        png = image.png.get();
    } else {
        eng::LogWarning("painting canvas: the chosen car has no sprite drawing its body picture");
    }

    int x = int((W + c.x) / (2 * W) * SW * 1280 / SH - w / 2.0f);
    int y = int((H + c.y) / (2 * H) * 1280);
    drawPlagin->f_AddBitmap(x, y, png, eng::TextureHandle(body));
    drawPlagin->f_SetStrokeWidth(float(m_diametr));
    f_DoneDraw(true);
}

void C_Draw::f_ChangeColor(bool _stars, eng::Color _color) {
    m_draw = true;
    f_DoneDraw(true);
    if (drawPlagin) drawPlagin->f_SetColor(_color, _stars);
}

void C_Draw::f_DoneDraw(bool _activ) {
    sound::StopOther();
    object()->SetActive(_activ);
}

void C_Draw::f_Diametr(int _diametr) {
    if (drawPlagin) drawPlagin->f_SetStrokeWidth(float(_diametr));
}

void C_Draw::f_Diametr(int _diametr, bool _spray) {
    if (!_spray) f_Diametr(_diametr);
    f_DoneDraw(true);
}

eng::Vec2 C_Draw::PaintPoint(eng::Vec2 p) {
    float x = p.x > 0 ? p.x - p.x / 3 - 0.3f : p.x / 2 - 0.3f;
    return {x, p.y - 0.2f};
}

void C_Draw::Update(float) {
    if (!C_TouchController::mc_this || !C_TouchController::mc_this->m_clik || !m_draw || !drawPlagin) return;
    eng::Scene* scene = eng::Scene::current();
    if (!scene || scene->touches.empty()) return;
    const eng::Touch& t = scene->touches.front();
    eng::Vec2 p = scene->camera.ScreenToWorld(t.position).xy();
    eng::Vec2 s = scene->camera.WorldToScreen(eng::Vec3{PaintPoint(p), 0});
    A_LevelInstrument* level = A_LevelInstrument::mc_this;
    switch (t.phase) {
        case eng::TouchPhase::Began:
            if (level)
                for (int i = 0; i < 3; ++i) level->f_ActivButton(i, false);
            drawPlagin->f_TouchDown(s.x, s.y);
            break;
        case eng::TouchPhase::Moved:
        case eng::TouchPhase::Stationary:
            sound::Play(2, true);
            drawPlagin->f_TouchDragg(s.x, s.y);
            break;
        case eng::TouchPhase::Ended:
            if (level)
                for (int i = 0; i < 3; ++i) level->f_ActivButton(i, true);
            sound::StopOther();
            drawPlagin->f_TouchUp(s.x, s.y);
            break;
        case eng::TouchPhase::Cancelled:
            break;
    }
}
