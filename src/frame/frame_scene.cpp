// The frame services' scene: saved progress, the screen buttons on their edge anchors, the
// coin counter and coin panel, the hint finger and arrows, the star emitters, the balloons and
// the flying coins.
#include "frame/frame_scene.h"

#include <cmath>

#include "frame/coins.h"
#include "frame/depth.h"
#include "frame/help.h"
#include "frame/particle.h"
#include "frame/prefs.h"
#include "frame/ui.h"
#include "platform/builder.h"

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

constexpr float kSmall = 0.36f;  // corner buttons
constexpr float kMid = 0.46f;    // arrows, choose, next
constexpr float kBig = 0.6f;     // play
constexpr float kEdge = 0.3f;    // distance of a corner button's centre from the screen edge
// Rows keep every button 0.1 clear of the top and bottom edges.
constexpr float kTopRow = 0.72f;
// The screen's edge is at y = -1: the centre at -0.72 less half of kSmall (0.18) gives -0.9.
// Bigger buttons need a row of their own for the same gap, so kBig sits at -0.6 and kMid at -0.66.
constexpr float kBottomRow = -0.72f;

// Shared by the star emitters, which take it as their palette, and the balloons, which pick from
// it by index modulo its size.
const std::vector<Color> kFestive = {Color::hex("#ffd23f"), Color::hex("#ff5a5f"), Color::hex("#f15bb5"),
                                     Color::hex("#9b5de5"), Color::hex("#3a86ff"), Color::hex("#2ec4b6"),
                                     Color::hex("#ff9f1c"), Color::hex("#7ed957")};

// T has to offer e_enum and Bind(). The picture and the touch box go on before the component, so
// both are on the object by the time Bind runs.
template <class T>
T* MakeButton(eng::SceneObject* parent, const std::string& name, E_Button e, Vec3 pos,
              const eng::Picture& pic, Vec2 size) {
    auto* o = eng::object(parent, {.name = name, .pos = pos});
    eng::sprite(o, {.picture = pic, .size = size});
    // Touch boxes a little larger than the pictures: small fingers miss by a little.
    eng::box(o, {.size = {size.x * 1.1f, size.y * 1.1f}, .tag = "Input"});
    auto* b = o->Add<T>();
    b->e_enum = e;
    b->Bind();
    return b;
}

// For square pictures only; the price button is wider than it is high and calls MakeButton itself.
C_Button* Round(eng::SceneObject* parent, const std::string& name, E_Button e, Vec2 pos,
                const eng::Picture& pic, float size = kSmall) {
    return MakeButton<C_Button>(parent, name, e, {pos, 0}, pic, {size, size});
}

// The arrow icon is a child of its own, so it can slide while the round plate and the touch box
// under it stay still. One picture serves both directions: it points right and is mirrored for the
// left.
C_ButtonArrow* Arrow(eng::SceneObject* parent, const std::string& name, E_Button e, Vec2 pos, bool left) {
    auto* b = MakeButton<C_ButtonArrow>(parent, name, e, {pos, 0}, "frame/btn_arrow.svg", {kMid, kMid});
    auto* icon = eng::object(b->object(), {.name = "Arrow"});
    eng::sprite(icon, {.picture = "frame/arrow_icon.svg", .size = {0.27f, 0.27f}, .flipX = left, .order = 1});
    b->mt_arrow = icon;
    // Slides out towards where it points and back, once a second.
    float out = left ? -0.05f : 0.05f;
    // The first and last keys are equal, so the motion repeats without a jump: for the left arrow
    // 0, then -0.05 at half a second, then 0 again.
    b->ac_muve.AddKey(0, 0);
    b->ac_muve.AddKey(0.5f, out);
    b->ac_muve.AddKey(1, 0);
    return b;
}

// Hangs each button on one of three parents and files it in C_UI's list under a fixed index.
// Several buttons share a place: Quit, BackStart, BackGarage and BackRoad the top left,
// CloseFrame, Sound and Coin the top right. Only one of each group can be shown at a time, or they
// cover each other.
void BuildButtons(C_UI* ui) {
    eng::SceneObject* uiObj = ui->object();
    // Positions under an anchor count inwards from its screen edge, so x is positive under the
    // left one and negative under the right one.
    auto* left = eng::object(uiObj, {.name = "LeftAnchor"});
    auto* right = eng::object(uiObj, {.name = "RightAnchor"});
    auto* middle = eng::object(uiObj, {.name = "Middle"});
    ui->mt_leftAnchor = left;
    ui->mt_rightAnchor = right;

    std::vector<C_Button*>& slot = ui->c_button;
    // The list gets its full length first because the slots are written by index. Index 3 stays
    // null, so a loop over the list has to test each pointer.
    slot.assign(16, nullptr);
    slot[0] = Round(left, "Quit", E_Button::quit, {kEdge, kTopRow}, "frame/btn_quit.svg");
    slot[1] = Round(left, "Site", E_Button::site, {kEdge, kBottomRow}, "frame/btn_site.svg");
    slot[2] = Round(right, "Rate", E_Button::rate, {-kEdge, kBottomRow}, "frame/btn_rate.svg");
    slot[4] = Round(middle, "Play", E_Button::play, {0, -0.6f}, "frame/btn_play.svg", kBig);
    slot[5] = Arrow(left, "ArrowLeft", E_Button::arrowLeft, {0.36f, -0.05f}, true);
    slot[6] = Arrow(right, "ArrowRight", E_Button::arrowRight, {-0.36f, -0.05f}, false);
    slot[7] = Round(left, "BackStart", E_Button::backStart, {kEdge, kTopRow}, "frame/btn_back_start.svg");

    auto* price = MakeButton<C_Button>(middle, "Price", E_Button::price, {0, -0.7f, 0}, "frame/btn_price.svg",
                                       {0.88f, 0.4f});
    // The car choice writes the car's price into this label.
    auto* priceText = eng::object(price->object(), {.name = "Label", .pos = {0.11f, 0.02f, 0}});
    eng::label(priceText, {.text = "0", .height = 0.2f, .order = 2});
    slot[8] = price;

    slot[9] = Round(middle, "ChoiseCar", E_Button::choiseCar, {0, -0.66f}, "frame/btn_choose.svg", kMid);
    slot[10] = Round(right, "Next", E_Button::next, {-0.34f, -0.66f}, "frame/btn_next.svg", kMid);
    slot[11] = Round(right, "CloseFrame", E_Button::closeFrame, {-kEdge, kTopRow}, "frame/btn_close.svg");
    slot[12] = Round(left, "BackGarage", E_Button::backGarage, {kEdge, kTopRow}, "frame/btn_back_garage.svg");
    // The sound switch's picture is set by the sound service (on or off).
    slot[13] = Round(right, "Sound", E_Button::sound, {-kEdge, kTopRow}, "");
    slot[14] = Round(right, "Coin", E_Button::coin, {-kEdge, kTopRow}, "frame/btn_coin.svg");
    slot[15] = Round(left, "BackRoad", E_Button::backRoad, {kEdge, kTopRow}, "frame/btn_back_road.svg");
}

// Nests the panel, its card and the offer, each nearer to the viewer than the panel behind it. The
// card has no touch box, so a press on it beside the offer falls on the panel's own box, which
// closes the panel.
C_CoinShop* BuildCoinShop(eng::SceneObject* root) {
    // In front of the screen buttons, behind the counter (which shows the reward coming in).
    auto* panel = eng::object(root, {.name = "CoinShop", .pos = {0, 0, layer::kUI - 0.2f}});
    // A height of 2.0 fills the screen from -1 to 1, and the width of 5.2 covers screens up to 2.6
    // times as wide as they are high.
    eng::sprite(panel, {.picture = "frame/panel_dim.svg", .size = {5.2f, 2.0f}});
    eng::box(panel, {.size = {5.2f, 2.0f}, .tag = "Input"});
    auto* shop = panel->Add<C_CoinShop>();
    shop->Bind();

    auto* card = eng::object(panel, {.name = "Card", .pos = {0, 0, -0.05f}});
    eng::sprite(card, {.picture = "frame/panel_card.svg", .size = {1.6f, 1.156f}});
    auto* cardCoin = eng::object(card, {.name = "CoinPile", .pos = {-0.5f, 0.32f, 0}});
    eng::sprite(cardCoin, {.picture = "frame/coin.svg", .size = {0.3f, 0.3f}, .order = 1});
    auto* cardCoin2 = eng::object(card, {.name = "CoinPile2", .pos = {0.5f, 0.3f, 0}, .rot = 15});
    eng::sprite(cardCoin2, {.picture = "frame/coin.svg", .size = {0.24f, 0.24f}, .order = 1});

    // In depth the offer ends up at -5 - 0.2 - 0.1 = -5.3, in front of the panel's touch box at
    // -5.2 and still behind the counter at -5.5.
    auto* offer = eng::object(panel, {.name = "Reward", .pos = {0, -0.06f, -0.1f}});
    eng::box(offer, {.size = {1.0f, 0.66f}, .tag = "Input"});
    auto* buy = offer->Add<C_BuyCoinButton>();
    buy->e_enum = E_Button::buyCoin_2;
    buy->Bind();
    // The picture sits on a child while the touch box stays on the offer itself, so squashing the
    // face leaves the area that takes the press at full size. The amount, its coin and the clock
    // hang on the face and squash along with it.
    auto* face = eng::object(offer, {.name = "Face"});
    buy->ms_face = eng::sprite(face, {.picture = "frame/reward_button.svg", .size = {0.96f, 0.64f}});
    auto* amount = eng::object(face, {.name = "Amount", .pos = {0.2f, 0.04f, 0}});
    // Fixed text that is not worked out from the reward, so a change of the reward has to be made
    // here too.
    eng::label(amount, {.text = "+200", .height = 0.15f, .order = 2});
    auto* amountCoin = eng::object(face, {.name = "AmountCoin", .pos = {0.2f, -0.14f, 0}});
    eng::sprite(amountCoin, {.picture = "frame/coin.svg", .size = {0.15f, 0.15f}, .order = 2});
    buy->mt_boutton = face;
    // The clock over the offer's screen while no advertisement is to be had.
    auto* clock = eng::object(face, {.name = "Clock", .pos = {-0.23f, 0.04f, -0.02f}, .active = false});
    eng::sprite(clock, {.picture = "frame/reward_clock.svg", .size = {0.4f, 0.4f}, .order = 3});
    buy->mt_clock = clock;
    // The pivot lies near the hand's lower end, on the clock's centre, so turning the object
    // swings the hand round. Its tip reaches 0.09, just short of the dots, whose inner edge is at
    // 0.108 - 0.017 = 0.091.
    buy->mt_clockHand = eng::object(clock, {.name = "Hand", .pos = {0, 0, -0.01f}});
    eng::sprite(
        buy->mt_clockHand,
        {.picture = "frame/reward_clock_hand.svg", .size = {0.03f, 0.1f}, .pivot = {0.5f, 0.1f}, .order = 5});
    for (int i = 0; i < 12; ++i) {
        // Subtracting makes the angle run clockwise: dot 0 is at 90 degrees (top), dot 3 at 0
        // (right), dot 6 at -90 (bottom). The dots are pushed in this order, which ms_clockDots
        // relies on.
        float a = eng::kPi / 2 - 2 * eng::kPi * float(i) / 12;  // clockwise from the top
        auto* d =
            eng::object(clock, {.name = "Dot", .pos = {0.108f * std::cos(a), 0.108f * std::sin(a), -0.01f}});
        buy->ms_clockDots.push_back(
            eng::sprite(d, {.picture = "frame/reward_clock_dot.svg", .size = {0.034f, 0.034f}, .order = 4}));
    }

    shop->c_button = {buy};
    return shop;
}

// The component sits on the outer object and everything visible on the plate below it. The plate
// is what swells, so the number, the coin and the plus swell together while the counter's own
// placement is untouched.
C_CoinMananger* BuildCoinCounter(eng::SceneObject* root, C_CoinShop* shop) {
    auto* counter = eng::object(root, {.name = "Coins", .pos = {0, 0.77f, layer::kCoins}});
    auto* coins = counter->Add<C_CoinMananger>();
    auto* plate = eng::object(counter, {.name = "Counter"});
    eng::sprite(plate, {.picture = "frame/counter_plate.svg", .size = {0.72f, 0.24f}});
    auto* coin = eng::object(plate, {.name = "Coin", .pos = {-0.3f, 0.01f, 0}});
    eng::sprite(coin, {.picture = "frame/coin.svg", .size = {0.3f, 0.3f}, .order = 1});
    auto* text = eng::object(plate, {.name = "Text", .pos = {0.06f, 0.01f, 0}});
    // White at rest: the shake flushes it red and brings it back to white.
    coins->mt_text = eng::label(text, {.text = "0", .height = 0.15f, .order = 2});

    // In the garage a plus beside the counter opens the coin panel.
    auto* plus = MakeButton<C_Button>(plate, "More", E_Button::coin, {0.44f, 0.01f, 0},
                                      "frame/plus_badge.svg", {0.26f, 0.26f});
    // Its box is larger than the picture: it is the smallest button of the game.
    plus->mc_collider->size = {0.34f, 0.34f};

    coins->mt_trans = plate;
    // Flying coins aim at the coin picture, left of the number, and not at the middle of the
    // counter.
    coins->mt_transTarget = coin;
    coins->mg_button = plus->object();
    coins->c_shop = shop;
    return coins;
}

C_Help* BuildHelp(eng::SceneObject* root) {
    auto* helpObj = eng::object(root, {.name = "Help", .pos = {0, 0, layer::kHelp}});
    auto* help = helpObj->Add<C_Help>();

    auto* finger = eng::object(helpObj, {.name = "Finger"});
    // The pivot is the fingertip, so the finger presses right on the spot.
    help->ms_spriteRen = eng::sprite(
        finger,
        {.picture = "frame/finger_up.svg", .size = {0.44f, 0.616f}, .pivot = {0.22f, 0.8f}, .order = 2});
    // Both pictures are shown with the size and pivot set above, so they must have the fingertip
    // in the same place or the finger jumps when it presses.
    help->ms_sprite = {"frame/finger_up.svg", "frame/finger_press.svg"};
    help->mt_finger = finger;
    eng::CheckPicture("frame/finger_press.svg", "Finger");

    // The finger's origin is its tip, so a child at 0, 0 is centred on the pressed spot; the 0.01
    // in depth puts the ring behind the finger.
    auto* ring = eng::object(finger, {.name = "Press", .pos = {0, 0, 0.01f}});
    // One ring per press, standing still: it grows from 0.12 to 0.42 while it fades out over half
    // a second. Without jitter each press looks the same.
    eng::emitter(ring, {
                           .picture = "frame/press_ring.svg",
                           .emitting = false,
                           .burst = 1,
                           .duration = 0.5f,
                           .lifetime = 0.5f,
                           .lifetimeJitter = 0,
                           .speed = 0,
                           .speedJitter = 0,
                           .startSize = 0.12f,
                           .endSize = 0.42f,
                           .startColor = {1, 1, 1, 0.95f},
                           .endColor = {1, 1, 1, 0},
                       });
    help->mg_particle = ring;

    for (int i = 0; i < 6; ++i) {
        auto* a = eng::object(helpObj, {.name = "Arrow" + std::to_string(i)});
        // The tip sits on the spot; the arrow stands above it.
        eng::sprite(a, {.picture = "frame/hint_arrow.svg", .size = {0.3f, 0.375f}, .pivot = eng::kBottom});
        help->mt_arrow.push_back(a);
    }
    return help;
}

// Emitters 2 and 5 throw sparks, the other four stars. None emits by itself; each waits to be set
// off and then throws 34 pieces at once.
eng::ParticleEmitter* StarEmitter(eng::SceneObject* o, int i) {
    auto* pe = eng::emitter(o, {
                                   .picture = i % 3 == 2 ? "frame/spark.svg" : "frame/star.svg",
                                   .emitting = false,
                                   .burst = 34,
                                   .duration = 1.2f,
                                   .lifetime = 1.4f,
                                   .lifetimeJitter = 0.3f,
                                   .speed = 1.25f,
                                   .speedJitter = 0.45f,
                                   .spread = 360,
                                   .gravity = 1.1f,
                                   .startSize = 0.15f,
                                   .endSize = 0.05f,
                                   .spin = 220,
                                   // Bright until late in their life, then gone: fireworks, not smoke.
                                   .endColor = {1, 1, 1, 0.3f},
                                   .palette = kFestive,
                               });
    return pe;
}

C_Particle* BuildParticles(eng::SceneObject* root) {
    auto* pObj = eng::object(root, {.name = "Particle"});
    auto* particle = pObj->Add<C_Particle>();

    const int kStars = 6;
    // At depth -4 the stars fly behind the screen buttons (-5) and in front of a held tool (-2);
    // the balloons, at -3.5, rise behind the stars.
    auto* stars = eng::object(pObj, {.name = "Stars", .pos = {0, 0, layer::kParticle}});
    for (int i = 0; i < kStars; ++i) {
        auto* s = eng::object(stars, {.name = "Star" + std::to_string(i)});
        // The two lists run in step: element i of both belongs to the same star, so they must grow
        // together.
        particle->mp_particleStar.push_back(StarEmitter(s, i));
        particle->mt_transStar.push_back(s);
    }

    auto* balloons = eng::object(pObj, {.name = "Balloons", .pos = {0, 0, layer::kParticle + 0.5f}});
    for (int i = 0; i < kStars; ++i) {
        // Six lanes, 0.8 apart and even about the middle: -2.0, -1.2, -0.4, 0.4, 1.2, 2.0. The
        // start and the step fit a count of six; another count would put the row off centre.
        float lane = -2.0f + 0.8f * float(i);
        auto* group = eng::object(balloons, {.name = "Balloon" + std::to_string(i), .pos = {lane, 0, 0}});
        group->Add<BalloonFloat>();
        for (int k = 0; k < 2; ++k) {
            // The pair spans -0.23 to 0.35 about its lane, which leaves 0.22 free before the next
            // pair.
            auto* b = eng::object(group, {.name = "B" + std::to_string(k), .pos = {k ? 0.22f : -0.1f, 0, 0}});
            // The two balloons of a pair are 5 places apart in a list of 8, so their colours
            // differ: pair 0 takes 0 and 5, pair 1 takes 3 and 0.
            Color c = kFestive[size_t((i * 3 + k * 5) % int(kFestive.size()))];
            eng::sprite(b, {.picture = "frame/balloon.svg", .size = {0.26f, 0.48f}, .tint = c, .order = k});
        }
        particle->mg_particleBallon.push_back(group);
    }

    // A tenth nearer than the counter, so a coin coming in passes over it and not behind.
    auto* fly = eng::object(pObj, {.name = "CoinFly", .pos = {0, 0, layer::kCoins - 0.1f}});
    auto* effect = fly->Add<C_CoinParticle>();
    for (int i = 0; i < C_CoinParticle::kBurstCoin; ++i) effect->f_AddCoinObject();
    particle->c_coinParticle = effect;
    return particle;
}

}  // namespace

// Only builds and wires the objects; C_GameMananger::Start initialises the services afterwards.
// The coin panel is not in the result and is reached through coins->c_shop.
FrameServices BuildFrameServices(eng::SceneObject* root) {
    FrameServices f;
    auto* prefs = eng::object(root, {.name = "Prefs"});
    f.prefs = prefs->Add<C_Prefs>();
    // The request is copied here once, before C_Prefs::f_Init runs, so SetResetProgressRequested
    // has to be called before the scene is built.
    f.prefs->m_clear = ResetProgressRequested();

    f.help = BuildHelp(root);
    f.particle = BuildParticles(root);

    auto* ui = eng::object(root, {.name = "UI", .pos = {0, 0, layer::kUI}});
    f.ui = ui->Add<C_UI>();
    BuildButtons(f.ui);

    C_CoinShop* shop = BuildCoinShop(root);
    f.coins = BuildCoinCounter(root, shop);
    return f;
}

static bool g_resetProgress = false;
bool ResetProgressRequested() { return g_resetProgress; }
void SetResetProgressRequested(bool on) { g_resetProgress = on; }
