// The logo scene that runs first: starts the services library, shows the maker's logo for a
// moment and loads the game scene.
#include "services_bridge/logo_scene.h"

#include "platform/app_services.h"
#include "platform/builder.h"
#include "platform/motion.h"
#include "services_bridge/preloader.h"
#include "services_bridge/tarvix.h"

TarvixPreloader* TarvixPreloader::mc_this = nullptr;

// Clears the pointer only when it names this instance, so destroying a second preloader leaves the
// first one registered.
TarvixPreloader::~TarvixPreloader() {
    if (mc_this == this) mc_this = nullptr;
}

void TarvixPreloader::Start() {
    if (!mc_this) mc_this = this;
    // Init answers true only to the call that creates the services object, so a second run of this
    // scene shows the logo without starting the library again.
    if (TarvixAds::Init()) {
        TarvixAds::launching([] {
            TarvixExtra::Init();
            tarvix::SetCurrentCulture("en-GB");
        });
    }
    // A square view counts as landscape, because portrait needs the height to be strictly greater.
    const bool portrait = scene()->camera.height > scene()->camera.width;
    if (mg_portrait) mg_portrait->SetActive(portrait);
    if (mg_landscape) mg_landscape->SetActive(!portrait);
    Canvas& c = portrait ? m_portrait : m_landscape;
    START_SEQ(IEShowLogo(c));
}

// The canvas comes by value, so its two pointers live in the coroutine's own frame after Start has
// returned.
eng::Seq TarvixPreloader::IEShowLogo(Canvas c) {
    c.logo->tint.a = 0;
    const float shown = co_await eng::Motion(m_showRate, [&](float t) { c.logo->tint.a = t; });
    // NOTE: the fade-out carries on from where the fade-in passed 1, not from 1.
    co_await eng::MotionDown(m_hideRate, [&](float t) { c.logo->tint.a = t; }, {.from = shown});
    co_await eng::MotionDown(m_backRate, [&](float t) { c.back->tint.a = t; });
    m_done = true;
    eng::App().LoadScene(1);
}

void TarvixPreloader::Update(float) {
    // Start waits for the first frame, when BuildLogoScene has already filled in the canvases that
    // Start chooses between.
    if (!m_started) {
        m_started = true;
        Start();
    }
}

namespace {
// One canvas: a full-screen background and the logo in its middle.
TarvixPreloader::Canvas BuildCanvas(eng::SceneObject* parent, const char* name, eng::Vec2 backSize,
                                    eng::Vec2 logoSize) {
    eng::SceneObject* root = eng::object(parent, {.name = name});
    TarvixPreloader::Canvas c;
    c.back = eng::sprite(eng::object(root, {.name = "Background", .pos = {0, 0, 1}}),
                         {.picture = "services/logo_bg.svg", .size = backSize});
    // Alpha starts at 0, so the logo stays unseen until IEShowLogo raises it.
    c.logo = eng::sprite(eng::object(root, {.name = "Logo", .pos = {0, 0.02f, 0}}),
                         {.picture = "services/logo.svg", .size = logoSize, .tint = {1, 1, 1, 0}});
    return c;
}
}  // namespace

void BuildLogoScene(eng::Scene& scene) {
    eng::SceneObject* root = eng::object(scene.root(), {.name = "TarvixPreloader"});
    auto* pre = root->Add<TarvixPreloader>();
    pre->m_landscape = BuildCanvas(root, "CanvasLandscape", {5.0f, 2.2f}, {1.6f, 1.2f});
    pre->m_portrait = BuildCanvas(root, "CanvasPortrait", {2.2f, 5.0f}, {0.9f, 0.675f});
    // The background's parent is the canvas root, so switching it on or off takes the logo with
    // it.
    pre->mg_landscape = pre->m_landscape.back->object()->parent();
    pre->mg_portrait = pre->m_portrait.back->object()->parent();
    scene.OnDestroy([] { TarvixPreloader::mc_this = nullptr; });
}
