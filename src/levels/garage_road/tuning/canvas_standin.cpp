// The desktop canvas stand-in: paints soft round strokes on the opaque part of the body picture.
#include "levels/garage_road/tuning/canvas_standin.h"

#include <algorithm>
#include <cmath>

#include "car/car.h"
#include "levels/garage_road/tuning/draw.h"
#include "platform/java_bridge.h"
#include "platform/sdl/raster.h"
#include "platform/texture_handles.h"

namespace canvas {
namespace {

State g_state;
bool g_hasLast = false;
eng::Vec2 g_last;

const std::string kDynamicName = "canvas";
C_Car* g_paintedCar = nullptr;  // the car whose paint layer shows this canvas

// The car whose body picture `sr` draws (the sprite sits on the car's paint overlay).
C_Car* carOf(eng::SpriteRenderer* sr) {
    for (eng::SceneObject* o = sr ? sr->object() : nullptr; o; o = o->parent())
        if (auto* car = o->Get<C_Car>()) return car;
    return nullptr;
}

// Shows the canvas on the car's paint layer, and on no other car.
void showOn(C_Car* car) {
    if (g_paintedCar && g_paintedCar != car && g_paintedCar->ms_paintLayer) {
        g_paintedCar->ms_paintLayer->picture.clear();
        g_paintedCar->ms_paintLayer->enabled = false;
    }
    g_paintedCar = car;
    if (!car) return;
    if (!car->ms_paintLayer) {
        eng::LogWarning("painting canvas: car " + car->object()->name +
                        " has no paint layer to show the paint on");
        return;
    }
    car->ms_paintLayer->picture = "dynamic:" + kDynamicName;
    car->ms_paintLayer->enabled = true;
    car->m_paintCover = 0;
}

// The paint job at a glance, for the car: the mean painted colour and the share of the body
// covered (weighted by cover).
void summarise() {
    if (!g_paintedCar || g_state.width <= 0) return;
    double r = 0, g = 0, b = 0, a = 0, body = 0;
    for (size_t i = 0; i < g_state.mask.size(); ++i) {
        if (g_state.mask[i] < 128) continue;
        body += 1;
        const unsigned char* p = &g_state.paint[i * 4];
        double w = p[3] / 255.0;
        r += p[0] * w;
        g += p[1] * w;
        b += p[2] * w;
        a += w;
    }
    g_paintedCar->m_paintCover = body > 0 ? float(a / body) : 0;
    if (a > 0) g_paintedCar->m_paintColor = {float(r / a / 255), float(g / a / 255), float(b / a / 255), 1};
}

void publish() {
    if (g_state.width > 0 && g_state.height > 0)
        eng::SetDynamicPicture(kDynamicName, g_state.width, g_state.height, g_state.paint);
}

// Width and height from a PNG file's header; false when it is not a PNG.
bool pngSize(const std::vector<std::uint8_t>& png, int& w, int& h) {
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (png.size() < 24 || !std::equal(sig, sig + 8, png.begin())) return false;
    auto be32 = [&](size_t at) {
        return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 | int(png[at + 3]);
    };
    w = be32(16);
    h = be32(20);
    return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

// The game hands its paint point moved toward the middle and down (to suit the device canvas'
// own layout); this canvas lies exactly over the body, so it maps the point back to the finger.
eng::Vec2 fingerFromPaintPoint(eng::Vec2 q) {
    float x = q.x > -0.3f ? (q.x + 0.3f) * 1.5f : (q.x + 0.3f) * 2.0f;
    return {x, q.y + 0.2f};
}

// Screen pixels -> pixel of the canvas image (may lie outside it).
bool toImage(float sx, float sy, eng::Vec2& out) {
    eng::Scene* scene = eng::Scene::current();
    eng::SpriteRenderer* t = g_state.target;
    if (!scene || !t || g_state.width <= 0) return false;
    eng::Vec2 world = fingerFromPaintPoint(scene->camera.ScreenToWorld({sx, sy}).xy());
    eng::Vec2 local = t->object()->InverseTransformPoint(world);
    if (t->size.x == 0 || t->size.y == 0) return false;
    float u = local.x / t->size.x + t->pivot.x;
    float v = local.y / t->size.y + t->pivot.y;
    if (t->flipX) u = 1 - u;
    out = {u * g_state.width, (1 - v) * g_state.height};
    return true;
}

// One soft round dab of the brush at image pixel c.
void dab(eng::Vec2 c) {
    const float r = std::max(1.0f, g_state.strokeWidth / 2);
    const float hard = r * 0.65f;  // full cover inside, soft fall-off to the rim
    int x0 = std::max(0, int(std::floor(c.x - r))), x1 = std::min(g_state.width - 1, int(std::ceil(c.x + r)));
    int y0 = std::max(0, int(std::floor(c.y - r))),
        y1 = std::min(g_state.height - 1, int(std::ceil(c.y + r)));
    const eng::Color col = g_state.color;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = x + 0.5f - c.x, dy = y + 0.5f - c.y;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d >= r) continue;
            float cover = d <= hard ? 1.0f : 1.0f - (d - hard) / (r - hard);
            cover = cover * cover * (3 - 2 * cover);
            size_t i = size_t(y) * g_state.width + x;
            float a = cover * (g_state.mask[i] / 255.0f) * col.a;
            if (a <= 0) continue;
            unsigned char* p = &g_state.paint[i * 4];
            float oldA = p[3] / 255.0f;
            // Keep the strongest cover seen at this pixel so overlapping dabs never stack up
            // into hard rings, and move the colour toward the brush by the new cover.
            float newA = std::max(oldA, a);
            float keep = oldA > 0 ? 1 - a : 0;
            p[0] =
                (unsigned char)std::lround(std::clamp(p[0] * keep + col.r * 255 * (1 - keep), 0.0f, 255.0f));
            p[1] =
                (unsigned char)std::lround(std::clamp(p[1] * keep + col.g * 255 * (1 - keep), 0.0f, 255.0f));
            p[2] =
                (unsigned char)std::lround(std::clamp(p[2] * keep + col.b * 255 * (1 - keep), 0.0f, 255.0f));
            p[3] = (unsigned char)std::lround(newA * 255);
        }
    }
}

// A stroke from a to b: dabs close enough that a fast finger leaves no gaps.
void stroke(eng::Vec2 a, eng::Vec2 b) {
    float len = (b - a).length();
    float spacing = std::max(1.0f, g_state.strokeWidth / 8);
    int n = std::max(1, int(std::ceil(len / spacing)));
    for (int i = 1; i <= n; ++i) dab(a + (b - a) * (float(i) / n));
}

class TextureCanvas : public eng::java::Object {
public:
    std::string className() const override { return kCanvasClass; }

    eng::java::Value Call(const std::string& method, const eng::java::Args& args) override {
        using eng::java::AsFloat;
        using eng::java::AsInt;
        eng::java::Bridge::Get().Record(kCanvasClass, method, args);
        if (method == "initPaint" && args.size() >= 7) {
            g_state.color = {AsFloat(args[0]), AsFloat(args[1]), AsFloat(args[2]), AsFloat(args[3])};
            g_state.strokeWidth = float(AsInt(args[4]));
        } else if (method == "addBitmap" && args.size() >= 4) {
            addBitmap(AsInt(args[0]), AsInt(args[1]), args[2], AsInt(args[3]));
        } else if (method == "setStrokeWidth" && !args.empty()) {
            g_state.strokeWidth = std::max(1.0f, AsFloat(args[0]));
        } else if (method == "setColor" && args.size() >= 4) {
            g_state.color = {AsFloat(args[0]), AsFloat(args[1]), AsFloat(args[2]), AsFloat(args[3])};
        } else if ((method == "touchDown" || method == "touchDragg" || method == "touchUp") &&
                   args.size() >= 2) {
            touch(method, AsFloat(args[0]), AsFloat(args[1]));
        }
        return {};
    }

private:
    void addBitmap(int x, int y, const eng::java::Value& bytes, int handle) {
        g_state.placeX = x;
        g_state.placeY = y;
        g_state.target = eng::TextureFromHandle(handle);
        g_hasLast = false;
        int w = 0, h = 0;
        const auto* png = std::get_if<std::vector<std::uint8_t>>(&bytes);
        std::vector<unsigned char> rgba;
        if (!png || !pngSize(*png, w, h) || !g_state.target ||
            !eng::RasterisePicture(g_state.target->picture, w, h, rgba)) {
            eng::LogWarning("painting canvas: the body picture could not be read; nothing will be painted");
            g_state.width = g_state.height = 0;
            g_state.open = false;
            showOn(nullptr);
            return;
        }
        g_state.width = w;
        g_state.height = h;
        g_state.paint.assign(size_t(w) * h * 4, 0);
        g_state.mask.assign(size_t(w) * h, 0);
        for (size_t i = 0; i < g_state.mask.size(); ++i) g_state.mask[i] = rgba[i * 4 + 3];
        g_state.open = true;
        publish();
        showOn(carOf(g_state.target));
    }

    void touch(const std::string& method, float sx, float sy) {
        if (!g_state.open) return;
        eng::Vec2 p;
        if (!toImage(sx, sy, p)) return;
        if (method == "touchDown" || !g_hasLast) {
            dab(p);
        } else {
            stroke(g_last, p);
        }
        g_last = p;
        g_hasLast = method != "touchUp";
        publish();
        if (method == "touchUp") summarise();
    }
};

}  // namespace

void RegisterStandin() {
    eng::java::Bridge::Get().RegisterClass(
        kCanvasClass, [](const eng::java::Args&) { return std::make_shared<TextureCanvas>(); });
}

const State& Current() { return g_state; }

void Reset() {
    g_state = State{};
    eng::ResetTextureHandles();
    g_hasLast = false;
    g_paintedCar = nullptr;
    eng::RemoveDynamicPicture(kDynamicName);
}

}  // namespace canvas
