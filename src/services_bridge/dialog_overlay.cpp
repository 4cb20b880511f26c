// The overlay that draws the stand-ins' dialogs and the grown-up gate in front of everything in
// the current scene. It reads the scene's touches itself (so it works while the game's touch
// gate is off) and keeps the game's touches off while anything shows.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/app_services.h"
#include "platform/builder.h"
#include "services_bridge/desktop_standins.h"
#include "services_bridge/grown_up_gate.h"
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
constexpr float kShake = 0.35f;      // seconds the gate's slot shakes after a wrong answer

void Pop();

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

// A key of the grown-up gate's pad, listed among the touch targets ("GateKey", detail "0".."9",
// "erase", "ok" or "close") so the driver and the monkey find it like any other touchable thing.
class GateKey : public eng::Component {
public:
    std::string what;
    CLASS_NAME(GateKey);
    std::string driverDetail() const override { return what; }
};

class TarvixDialogs;
TarvixDialogs* g_overlay = nullptr;
eng::Scene* g_overlayScene = nullptr;

class TarvixDialogs : public eng::Component {
public:
    CLASS_NAME(TarvixDialogs);

    void Build();
    void Sync();
    void FitSeams();
    void Update(float dt) override;

private:
    SceneObject* group(const char* name, Vec2 cardSize, const char* card);
    Button button(SceneObject* parent, const char* name, Vec2 pos, Vec2 size, const char* picture);
    void tap(Vec2 w);
    void newGate();
    void gateKey(Button& b, const std::string& what);
    void gateShowEntry();
    void gatePress(services::GrownUpGate::Key key, int digit);
    void show(SceneObject* g, bool on);

public:
    const services::GrownUpGate& gate() const { return gate_state_; }

private:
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
    // Grown-up gate: the sum of two numbers, answered on a number pad.
    services::GrownUpGate gate_state_;
    Button gateClose_, digitKeys_[10], eraseKey_, okKey_;
    eng::TextLabel* task_ = nullptr;
    eng::TextLabel* entry_ = nullptr;
    SceneObject* slot_ = nullptr;
    eng::SpriteRenderer* slotSprite_ = nullptr;
    eng::SpriteRenderer* tries_[services::GrownUpGate::kTries] = {};
    float shakeT_ = 0;  // seconds left of the slot's shake after a wrong answer
    unsigned openings_ = 0;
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

    // The grown-up gate: "47+68" and the answer's slot under the header, three tries in the
    // header, and a pad of two rows: 1-5 and erase, 6-9, 0 and OK.
    gate_ = group("Gate", {2.2f, 1.5f}, "services/gate_card");
    eng::sprite(eng::object(gate_, {.name = "Lock", .pos = {-0.86f, 0.5f, -0.02f}}),
                {.picture = "services/gate_lock.svg", .size = {0.3f, 0.34f}});
    for (int i = 0; i < services::GrownUpGate::kTries; ++i)
        tries_[i] =
            eng::sprite(eng::object(gate_, {.name = "Try", .pos = {-0.14f + 0.14f * i, 0.62f, -0.02f}}),
                        {.picture = "services/gate_try.svg", .size = {0.11f, 0.1f}, .order = 1});
    task_ = eng::label(eng::object(gate_, {.name = "Task", .pos = {-0.36f, 0.3f, -0.02f}}),
                       {.text = "12+89", .height = 0.22f, .color = eng::Color::hex("#3b2f4a"), .order = 2});
    eng::sprite(eng::object(gate_, {.name = "Equals", .pos = {0.13f, 0.3f, -0.02f}}),
                {.picture = "services/gate_equals.svg", .size = {0.14f, 0.12f}, .order = 1});
    slot_ = eng::object(gate_, {.name = "Slot", .pos = {0.52f, 0.3f, -0.02f}});
    slotSprite_ =
        eng::sprite(slot_, {.picture = "services/gate_slot.svg", .size = {0.56f, 0.3f}, .order = 1});
    entry_ = eng::label(eng::object(slot_, {.name = "Entry", .pos = {0, 0, -0.01f}}),
                        {.text = "", .height = 0.19f, .color = eng::Color::hex("#3b2f4a"), .order = 2});
    const int pad[12] = {1, 2, 3, 4, 5, -1, 6, 7, 8, 9, 0, -2};  // -1 erase, -2 OK
    for (int i = 0; i < 12; ++i) {
        Vec2 p{-0.85f + 0.34f * float(i % 6), i < 6 ? -0.1f : -0.46f};
        if (pad[i] >= 0) {
            Button& k = digitKeys_[pad[i]];
            k = button(gate_, "Key", p, {0.3f, 0.3f}, "services/tile.svg");
            eng::label(eng::object(k.obj, {.name = "Digit", .pos = {0, 0.01f, -0.01f}}),
                       {.text = std::to_string(pad[i]), .height = 0.17f, .order = 3});
            gateKey(k, std::to_string(pad[i]));
        } else if (pad[i] == -1) {
            eraseKey_ = button(gate_, "Erase", p, {0.3f, 0.3f}, "services/gate_erase.svg");
            gateKey(eraseKey_, "erase");
        } else {
            okKey_ = button(gate_, "Ok", p, {0.3f, 0.3f}, "services/gate_ok.svg");
            gateKey(okKey_, "ok");
        }
    }
    gateClose_ = button(gate_, "Close", {0.97f, 0.6f}, {0.34f, 0.34f}, "services/btn_close.svg");
    gateKey(gateClose_, "close");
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

void TarvixDialogs::gateKey(Button& b, const std::string& what) {
    // Tagged so the game's own touch never takes it; the overlay reads its touches itself.
    b.obj->tag = "Dialog";
    auto* k = b.obj->Add<GateKey>();
    k->what = what;
    eng::BoxCollider* c = eng::box(b.obj, {.size = b.size});
    c->owner = k;
}

void TarvixDialogs::newGate() {
    // Seeded from the clock of the scene and the number of openings, not the game's generator, so
    // the game's draws stay as they are and headless runs repeat exactly.
    const std::uint32_t seed = std::uint32_t(scene()->frame() * 2654435761u) ^
                               std::uint32_t(scene()->time() * 1000) ^ (++openings_ * 40503u);
    gate_state_.Open(seed);
    task_->text = std::to_string(gate_state_.a()) + "+" + std::to_string(gate_state_.b());
    shakeT_ = 0;
    gateShowEntry();
}

void TarvixDialogs::gateShowEntry() {
    entry_->text = gate_state_.entry();
    for (int i = 0; i < services::GrownUpGate::kTries; ++i)
        tries_[i]->tint =
            i < gate_state_.triesLeft() ? eng::Color{1, 1, 1, 1} : eng::Color{0.45f, 0.4f, 0.5f, 0.55f};
}

void TarvixDialogs::gatePress(services::GrownUpGate::Key key, int digit) {
    using R = services::GrownUpGate::Result;
    Pop();
    R r = gate_state_.Press(key, digit);
    if (r == R::Passed) {
        standins::Answer("gate", "pass");
        return;
    }
    if (r == R::Failed) {
        // Wrong too often: the gate closes, and opens with a new task next time.
        standins::Answer("gate", "fail");
        return;
    }
    if (r == R::Wrong) shakeT_ = kShake;
    gateShowEntry();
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
        for (int d = 0; d < 10; ++d)
            if (digitKeys_[d].Hit(w)) return gatePress(services::GrownUpGate::Key::Digit, d);
        if (eraseKey_.Hit(w)) return gatePress(services::GrownUpGate::Key::Erase, 0);
        if (okKey_.Hit(w)) return gatePress(services::GrownUpGate::Key::Ok, 0);
    }
}

void TarvixDialogs::Update(float dt) {
    FitSeams();
    standins::TickPlay(dt);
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
    } else if (shown_ == "gate") {
        // A wrong answer: the slot shakes and flushes red, and the entry is empty again.
        shakeT_ = std::max(0.0f, shakeT_ - dt);
        float shake = shakeT_ / kShake;
        slot_->localPosition.x = 0.52f + 0.05f * shake * std::sin(shake * 6 * eng::kPi);
        slotSprite_->tint = eng::Color{1, 1 - 0.45f * shake, 1 - 0.45f * shake, 1};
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

bool GateTask(int& a, int& b) {
    if (!g_overlay || g_overlayScene != eng::Scene::current() || !eng::App().gateShowing()) return false;
    a = g_overlay->gate().a();
    b = g_overlay->gate().b();
    return true;
}

void detail::OverlaySync() {
    if (g_overlay && g_overlayScene == eng::Scene::current()) g_overlay->Sync();
}

}  // namespace standins
