// The overlay that draws the stand-ins' dialogs and the grown-up gate in front of everything in
// the current scene. It reads the scene's touches itself (so it works while the game's touch
// gate is off) and keeps the game's touches off while anything shows.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/app_services.h"
#include "platform/builder.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/overlay_hooks.h"
#include "services_bridge/standins_internal.h"
#include "services_bridge/tarvix.h"

namespace {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

constexpr float kPop = 0.18f;  // seconds of the card's pop-in
constexpr int kRingDots = 20;
constexpr float kRateDelay = 0.45f;  // the chosen stars show before the dialog closes

struct Button {
    SceneObject* obj = nullptr;
    Vec2 size;
    bool Hit(Vec2 w) const {
        if (!obj || !obj->activeInHierarchy()) return false;
        Vec3 c = obj->position();
        Vec3 s = obj->lossyScale();
        return std::abs(w.x - c.x) <= size.x * s.x * 0.5f && std::abs(w.y - c.y) <= size.y * s.y * 0.5f;
    }
};

// The left half of a wide picture, reaching a little under the right half (see FitSeams).
struct LeftHalf {
    SceneObject* obj = nullptr;
    eng::SpriteRenderer* sprite = nullptr;
    float width = 0;  // half the picture's width
};
std::vector<LeftHalf>* g_leftHalves = nullptr;  // of the overlay being built

class TarvixDialogs;
TarvixDialogs* g_overlay = nullptr;
eng::Scene* g_overlayScene = nullptr;

class TarvixDialogs : public eng::Component {
public:
    const char* className() const override { return "TarvixDialogs"; }

    void Build();
    void Sync();
    void FitSeams();
    void Update(float dt) override;

private:
    SceneObject* group(const char* name, Vec2 cardSize, const char* card);
    Button button(SceneObject* parent, const char* name, Vec2 pos, Vec2 size, const char* picture);
    void tap(Vec2 w);
    void newGate();
    void show(SceneObject* g, bool on);

    SceneObject* root_ = nullptr;
    SceneObject* dim_ = nullptr;
    std::vector<LeftHalf> leftHalves_;
    int seamForHeight_ = 0;
    SceneObject *reward_ = nullptr, *rate_ = nullptr, *quit_ = nullptr, *gate_ = nullptr;
    // Advertisement.
    Button rewardClose_;
    std::vector<eng::SpriteRenderer*> ringDots_;
    eng::TextLabel* count_ = nullptr;
    SceneObject* done_ = nullptr;
    // Rate dialog.
    Button stars_[5], later_;
    eng::SpriteRenderer* starOn_[5] = {};
    int rateChosen_ = 0;
    float rateDelay_ = 0;
    // Quit confirmation.
    Button quitYes_, quitNo_;
    // Grown-up gate: tap the numbers in the order the top row shows.
    Button gateClose_, tiles_[4];
    eng::TextLabel* guide_[3] = {};
    eng::SpriteRenderer* guideTile_[3] = {};
    eng::TextLabel* tileLabel_[4] = {};
    eng::SpriteRenderer* tileSprite_[4] = {};
    int tileNum_[4] = {}, order_[3] = {};
    int progress_ = 0;
    std::string gateFor_;
    // Which card shows.
    std::string shown_;
    float popT_ = 0;
};

// A wide picture drawn as its left and right halves ("<name>_l.svg", "<name>_r.svg"): one texture
// of the full width would be wider than the renderer draws cleanly.
SceneObject* Wide(SceneObject* parent, const char* name, const std::string& picture, Vec3 pos, Vec2 size,
                  int order = 0) {
    SceneObject* o = eng::object(parent, {.name = name, .pos = pos});
    const float q = size.x / 4;
    SceneObject* left = eng::object(o, {.name = "Left", .pos = {-q, 0, 0}});
    eng::SpriteRenderer* ls =
        eng::sprite(left, {.picture = picture + "_l.svg", .size = {size.x / 2, size.y}, .order = order});
    // Created after the left half, so it is drawn over the overlap.
    eng::sprite(eng::object(o, {.name = "Right", .pos = {q, 0, 0}}),
                {.picture = picture + "_r.svg", .size = {size.x / 2, size.y}, .order = order});
    if (g_leftHalves) g_leftHalves->push_back({left, ls, size.x / 2});
    return o;
}

SceneObject* TarvixDialogs::group(const char* name, Vec2 cardSize, const char* card) {
    SceneObject* g = eng::object(root_, {.name = name, .pos = {0, 0, -0.05f}, .active = false});
    Wide(g, "Card", card, {0, 0, 0}, cardSize);
    return g;
}

Button TarvixDialogs::button(SceneObject* parent, const char* name, Vec2 pos, Vec2 size,
                             const char* picture) {
    SceneObject* o = eng::object(parent, {.name = name, .pos = {pos, -0.05f}});
    eng::sprite(o, {.picture = picture, .size = size, .order = 1});
    return {o, size};
}

void TarvixDialogs::Build() {
    g_leftHalves = &leftHalves_;
    root_ = eng::object(object(), {.name = "Dialogs", .pos = {0, 0, services::kOverlayDepth}});
    dim_ = eng::object(root_, {.name = "Dim", .active = false});
    eng::sprite(dim_, {.picture = "services/dim.svg", .size = {5.2f, 2.2f}, .tint = {1, 1, 1, 0.62f}});

    // The rewarded advertisement: the offer's picture, a countdown ring and a close button.
    reward_ = group("Reward", {2.3f, 1.56f}, "services/ad_card");
    Wide(reward_, "Art", "services/ad_art", {0, 0.06f, -0.02f}, {1.9f, 1.0f});
    SceneObject* ring = eng::object(reward_, {.name = "Ring", .pos = {0, -0.6f, -0.04f}});
    eng::sprite(ring, {.picture = "services/ring_bg.svg", .size = {0.44f, 0.44f}});
    for (int i = 0; i < kRingDots; ++i) {
        float a = eng::kPi / 2 - 2 * eng::kPi * float(i) / kRingDots;  // clockwise from the top
        SceneObject* d =
            eng::object(ring, {.name = "Dot", .pos = {0.165f * std::cos(a), 0.165f * std::sin(a), -0.01f}});
        ringDots_.push_back(
            eng::sprite(d, {.picture = "services/ring_dot.svg", .size = {0.06f, 0.06f}, .order = 2}));
    }
    SceneObject* cnt = eng::object(ring, {.name = "Count", .pos = {0, 0, -0.02f}});
    count_ = eng::label(cnt, {.text = "5", .height = 0.16f, .color = eng::Color::hex("#3b2f4a"), .order = 3});
    done_ = eng::object(ring, {.name = "Done", .pos = {0, 0, -0.02f}, .active = false});
    eng::sprite(done_, {.picture = "services/check.svg", .size = {0.24f, 0.24f}, .order = 3});
    rewardClose_ = button(reward_, "Close", {1.02f, 0.63f}, {0.36f, 0.36f}, "services/btn_close.svg");

    // The rate dialog: a heart, five stars and a "later" button.
    rate_ = group("Rate", {2.2f, 1.5f}, "services/card");
    eng::sprite(eng::object(rate_, {.name = "Heart", .pos = {0, 0.36f, -0.02f}}),
                {.picture = "services/rate_heart.svg", .size = {0.62f, 0.56f}});
    for (int i = 0; i < 5; ++i) {
        Vec2 p{-0.8f + 0.4f * i, -0.14f};
        stars_[i] = button(rate_, "Star", p, {0.38f, 0.38f}, "services/star_off.svg");
        SceneObject* on = eng::object(stars_[i].obj, {.name = "On", .pos = {0, 0, -0.01f}});
        starOn_[i] = eng::sprite(on, {.picture = "services/star_on.svg", .size = {0.38f, 0.38f}, .order = 2});
        starOn_[i]->enabled = false;
    }
    later_ = button(rate_, "Later", {0, -0.54f}, {0.34f, 0.34f}, "services/btn_later.svg");

    // The quit confirmation: leave (a door) or keep playing (a play button).
    quit_ = group("Quit", {2.0f, 1.3f}, "services/quit_card");
    quitYes_ = button(quit_, "Leave", {-0.46f, -0.02f}, {0.66f, 0.66f}, "services/quit_yes.svg");
    quitNo_ = button(quit_, "Stay", {0.46f, -0.02f}, {0.66f, 0.66f}, "services/quit_no.svg");

    // The grown-up gate.
    gate_ = group("Gate", {2.2f, 1.5f}, "services/gate_card");
    eng::sprite(eng::object(gate_, {.name = "Lock", .pos = {-0.86f, 0.5f, -0.02f}}),
                {.picture = "services/gate_lock.svg", .size = {0.3f, 0.34f}});
    for (int i = 0; i < 3; ++i) {
        SceneObject* g = eng::object(gate_, {.name = "Guide", .pos = {-0.44f + 0.44f * i, 0.42f, -0.02f}});
        guideTile_[i] =
            eng::sprite(g, {.picture = "services/tile_small.svg", .size = {0.3f, 0.3f}, .order = 1});
        SceneObject* l = eng::object(g, {.name = "Digit", .pos = {0, 0, -0.01f}});
        guide_[i] =
            eng::label(l, {.text = "1", .height = 0.17f, .color = eng::Color::hex("#3b2f4a"), .order = 2});
        if (i < 2)
            eng::sprite(eng::object(gate_, {.name = "Arrow", .pos = {-0.22f + 0.44f * i, 0.42f, -0.02f}}),
                        {.picture = "services/gate_arrow.svg", .size = {0.14f, 0.12f}, .order = 1});
    }
    for (int i = 0; i < 4; ++i) {
        tiles_[i] = button(gate_, "Tile", {-0.75f + 0.5f * i, -0.2f}, {0.44f, 0.44f}, "services/tile.svg");
        tileSprite_[i] = tiles_[i].obj->Get<eng::SpriteRenderer>();
        SceneObject* l = eng::object(tiles_[i].obj, {.name = "Digit", .pos = {0, 0, -0.01f}});
        tileLabel_[i] = eng::label(l, {.text = "1", .height = 0.24f, .order = 3});
    }
    gateClose_ = button(gate_, "Close", {0.97f, 0.6f}, {0.34f, 0.34f}, "services/btn_close.svg");
    g_leftHalves = nullptr;
    FitSeams();
}

// NOTE: two halves that merely touch leave a dark line between them wherever half the picture's
// width is not a whole number of pixels (the edges are rounded apart). Each left half reaches
// 1.5 pixels of this screen under its right half; stretched by so little, nothing else changes.
void TarvixDialogs::FitSeams() {
    const int h = scene()->camera.height;
    if (h <= 0 || h == seamForHeight_) return;
    seamForHeight_ = h;
    const float overlap = 3.0f / float(h);  // the screen is 2 world units high
    for (LeftHalf& l : leftHalves_) {
        l.sprite->size.x = l.width + overlap;
        l.obj->localPosition.x = -l.width / 2 + overlap / 2;
    }
}

void TarvixDialogs::show(SceneObject* g, bool on) {
    if (g->activeSelf() != on) g->SetActive(on);
}

void TarvixDialogs::newGate() {
    // Seeded from the clock of the scene, not the game's generator, so the game's draws stay as they are.
    std::mt19937 rng(std::uint32_t(scene()->frame() * 2654435761u) ^ std::uint32_t(scene()->time() * 1000));
    int pool[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::shuffle(pool, pool + 9, rng);
    for (int i = 0; i < 4; ++i) tileNum_[i] = pool[i];
    int pick[4] = {0, 1, 2, 3};
    std::shuffle(pick, pick + 4, rng);
    for (int i = 0; i < 3; ++i) order_[i] = pick[i];
    for (int i = 0; i < 4; ++i) {
        tileLabel_[i]->text = std::to_string(tileNum_[i]);
        tileSprite_[i]->tint = {1, 1, 1, 1};
    }
    for (int i = 0; i < 3; ++i) {
        guide_[i]->text = std::to_string(tileNum_[order_[i]]);
        guideTile_[i]->tint = {1, 1, 1, 1};
    }
    progress_ = 0;
}

void TarvixDialogs::Sync() {
    std::string want = standins::CurrentDialog();
    if (want != shown_) {
        shown_ = want;
        popT_ = 0;
        rateChosen_ = 0;
        rateDelay_ = 0;
        for (auto* s : starOn_) s->enabled = false;
        if (want == "gate") {
            gateFor_ = eng::App().gateURL;
            newGate();
        }
    } else if (want == "gate" && gateFor_ != eng::App().gateURL) {
        gateFor_ = eng::App().gateURL;
        newGate();
    }
    show(dim_, !want.empty());
    show(reward_, want == "reward");
    show(rate_, want == "rate");
    show(quit_, want == "quit");
    show(gate_, want == "gate");

    // While a card shows the game below takes no touches; what it asks for meanwhile (on or
    // off) takes effect after.
    if (services::Overlay().holdTouches) services::Overlay().holdTouches(!want.empty());
}

void Pop() {
    if (services::Overlay().click) services::Overlay().click();
}

void TarvixDialogs::tap(Vec2 w) {
    if (shown_ == "reward") {
        if (rewardClose_.Hit(w)) {
            Pop();
            standins::Answer("reward", standins::detail::S().rewardPaid ? "finished" : "closed");
        }
    } else if (shown_ == "rate") {
        if (rateChosen_) return;
        for (int i = 0; i < 5; ++i)
            if (stars_[i].Hit(w)) {
                Pop();
                rateChosen_ = i + 1;
                for (int k = 0; k < 5; ++k) starOn_[k]->enabled = k <= i;
                return;
            }
        if (later_.Hit(w)) {
            Pop();
            standins::Answer("rate", std::to_string(standins::kRateLater));
        }
    } else if (shown_ == "quit") {
        if (quitYes_.Hit(w)) {
            Pop();
            standins::Answer("quit", "yes");
        } else if (quitNo_.Hit(w)) {
            Pop();
            standins::Answer("quit", "no");
        }
    } else if (shown_ == "gate") {
        if (gateClose_.Hit(w)) {
            Pop();
            standins::Answer("gate", "fail");
            return;
        }
        for (int i = 0; i < 4; ++i) {
            if (!tiles_[i].Hit(w)) continue;
            if (i != order_[progress_]) {
                // A wrong picture closes the gate: tapping at random never gets through.
                standins::Answer("gate", "fail");
                return;
            }
            Pop();
            tileSprite_[i]->tint = eng::Color::hex("#7ed957");
            guideTile_[progress_]->tint = eng::Color::hex("#7ed957");
            if (++progress_ == 3) standins::Answer("gate", "pass");
            return;
        }
    }
}

void TarvixDialogs::Update(float dt) {
    FitSeams();
    Sync();
    if (shown_.empty()) return;

    for (const eng::Touch& t : scene()->touches) {
        if (t.phase != eng::TouchPhase::Began) continue;
        tap(scene()->camera.ScreenToWorld(t.position).xy());
        Sync();
        if (shown_.empty()) return;
    }

    popT_ = std::min(popT_ + dt, kPop);
    float k = popT_ / kPop;
    float s = 0.86f + 0.14f * (1 - (1 - k) * (1 - k)) + 0.04f * std::sin(k * eng::kPi);
    for (SceneObject* g : {reward_, rate_, quit_, gate_}) g->localScale = {s, s, 1};

    if (shown_ == "reward") {
        standins::detail::TickReward(dt);
        const auto& st = standins::detail::S();
        float left = standins::kRewardSeconds - st.rewardElapsed;
        int lit = int(std::ceil(left / standins::kRewardSeconds * kRingDots - 1e-3f));
        for (int i = 0; i < kRingDots; ++i)
            ringDots_[i]->tint = i < kRingDots - lit ? eng::Color{1, 1, 1, 0.22f} : eng::Color{1, 1, 1, 1};
        count_->text = st.rewardPaid ? "" : std::to_string(std::max(1, int(std::ceil(left - 1e-3f))));
        if (done_->activeSelf() != st.rewardPaid) done_->SetActive(st.rewardPaid);
        Sync();
    } else if (shown_ == "rate" && rateChosen_) {
        rateDelay_ += dt;
        if (rateDelay_ >= kRateDelay) standins::Answer("rate", std::to_string(rateChosen_));
    }
}

}  // namespace

namespace standins {

void EnsureOverlay() {
    eng::Scene* sc = eng::Scene::current();
    if (!sc || sc == g_overlayScene) return;
    g_overlayScene = sc;
    SceneObject* host = sc->Create("_TarvixDialogs");
    g_overlay = host->Add<TarvixDialogs>();
    g_overlay->Build();
    // Answers left over from a scene that went away before its next frame run in this one.
    if (tarvix::PendingMain() > 0) sc->Post([] { tarvix::DrainMain(); });
    sc->OnDestroy([sc] {
        if (g_overlayScene == sc) {
            g_overlayScene = nullptr;
            g_overlay = nullptr;
        }
    });
}

void Refresh() { detail::OverlaySync(); }

void detail::OverlaySync() {
    if (g_overlay && g_overlayScene == eng::Scene::current()) g_overlay->Sync();
}

}  // namespace standins
