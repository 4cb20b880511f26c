// The cash desk's scene: the shop, the counter with the till, its keys and receipt, the tray of
// play money, the customer and the dog at the desk.
#include "frame/depth.h"
#include "levels/garage_road/kassa/kassa.h"
#include "levels/levels_scene.h"
#include "levels/shared/character_road.h"
#include "platform/builder.h"

namespace {
struct Piece {
    const char* name;
    eng::Picture picture;
    int value;
    eng::Vec2 pos;   // on the tray
    eng::Vec2 size;  // picture
};
// Notes on the upper row, coins below; the fourth piece (the 1 coin) is the one a refused payment
// points at. The 50 note is never needed: every bill is smaller.
const Piece kPieces[] = {
    {"Note50", "kassa/note_50.svg", 50, {-0.55f, 0.16f}, {0.5f, 0.26f}},
    {"Note20", "kassa/note_20.svg", 20, {0.0f, 0.16f}, {0.5f, 0.26f}},
    {"Note10", "kassa/note_10.svg", 10, {0.55f, 0.16f}, {0.5f, 0.26f}},
    {"Coin1", "kassa/coin_1.svg", 1, {-0.5f, -0.18f}, {0.3f, 0.3f}},
    {"Coin2", "kassa/coin_2.svg", 2, {0.0f, -0.18f}, {0.3f, 0.3f}},
    {"Coin5", "kassa/coin_5.svg", 5, {0.5f, -0.18f}, {0.3f, 0.3f}},
};
const char* kKeyLooks[] = {"red", "blue", "yellow", "green"};
constexpr float kTillZ = 1;
constexpr float kHeldZ = -2;  // where C_Money holds a piece under the finger

// The dog's two moods: a calm sway, and a happy bounce with a wave that falls back to the sway.
const eng::AnimSet& DogAnimations() {
    static const eng::AnimSet set = [] {
        using eng::AnimProp;
        eng::AnimSet s;
        s.defaultState = "Idle";
        s.clips["Idle"] = {.length = 2.4f,
                           .loop = true,
                           .next = "",
                           .tracks = {{"Head", AnimProp::Rotation, {{0, 0}, {1.2f, 5}, {2.4f, 0}}},
                                      {"Body", AnimProp::ScaleY, {{0, 1}, {1.2f, 1.03f}, {2.4f, 1}}},
                                      {"Paw", AnimProp::Rotation, {{0, 0}, {2.4f, 0}}}}};
        s.clips["Happy"] = {
            .length = 1.0f,
            .loop = false,
            .next = "Idle",
            .tracks = {{"Head",
                        AnimProp::PosY,
                        {{0, 0.32f}, {0.25f, 0.355f}, {0.5f, 0.32f}, {0.75f, 0.35f}, {1, 0.32f}}},
                       {"Head", AnimProp::Rotation, {{0, 0}, {0.25f, -8}, {0.75f, 8}, {1, 0}}},
                       {"Paw",
                        AnimProp::Rotation,
                        {{0, 0}, {0.2f, -150}, {0.4f, -110}, {0.6f, -150}, {0.8f, -110}, {1, 0}}}}};
        return s;
    }();
    return set;
}
}  // namespace

A_Level* BuildLevelKassa(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Kassa"});
    eng::bars(root, eng::Color::hex("#E8484F"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Kassa>();

    auto* shop = eng::object(root, {.name = "Shop", .pos = {0, 0, layer::kFar}});
    eng::sprite(shop, {.picture = "kassa/background.svg", .size = {5.2f, 2.0f}});

    // The customer stands behind the counter, seen from the knees up.
    auto* customerHome = eng::object(root, {.name = "CustomerHome", .pos = {0, -0.45f, 3.5f}});
    level->c_charcter = BuildCharacterRoad(customerHome, 2, "Customer");

    // The dog behind the counter, left of the customer (beside the till there is no room on a 4:3
    // screen).
    auto* dogObj = eng::object(root, {.name = "Dog", .pos = {-0.95f, -0.25f, 2.5f}});
    auto* dogBody = eng::object(dogObj, {.name = "Body", .pos = {0, 0, 0}});
    eng::sprite(dogBody, {.picture = "kassa/dog_body.svg", .size = {0.5f, 0.45f}, .pivot = eng::kBottom});
    auto* paw = eng::object(dogObj, {.name = "Paw", .pos = {-0.15f, 0.27f, -0.02f}});
    eng::sprite(paw, {.picture = "kassa/dog_paw.svg", .size = {0.12f, 0.24f}, .pivot = {0.5f, 0.9f}});
    auto* head = eng::object(dogObj, {.name = "Head", .pos = {0, 0.32f, -0.01f}});
    eng::sprite(head, {.picture = "kassa/dog_head.svg", .size = {0.44f, 0.4f}, .pivot = {0.5f, 0.15f}});
    eng::box(dogObj, {.center = {0, 0.4f}, .size = {0.5f, 0.8f}, .tag = "Player"});
    auto* dog = dogObj->Add<C_DogKassa>();
    dog->Bind();
    dog->ma_anim = dogObj->Add<eng::Animator>();
    dog->ma_controller = {&DogAnimations(), &DogAnimations()};
    dog->ma_anim->SetSet(&DogAnimations());

    auto* counter = eng::object(root, {.name = "Counter", .pos = {0, -0.6f, 2}});
    eng::sprite(counter, {.picture = "kassa/counter.svg", .size = {5.2f, 0.8f}});

    // The till takes money anywhere on it and on the counter just in front. Its keys lie on it, in
    // front of its box, so taps reach them; a piece's ray starts behind the keys (kRayBehindKeys).
    auto* tillObj = eng::object(root, {.name = "Till", .pos = {0.85f, -0.28f, kTillZ}});
    eng::sprite(tillObj, {.picture = "kassa/till.svg", .size = {0.9f, 0.8f}, .pivot = eng::kBottom});
    auto* till = tillObj->Add<C_Kassa>();
    eng::box(tillObj, {.center = {0, 0.285f}, .size = {0.9f, 0.91f}, .tag = "Problem"})->owner = till;
    auto* receipt = eng::object(tillObj, {.name = "Receipt", .pos = {-0.18f, 0.48f, 0.05f}});
    till->ms_check = eng::sprite(
        receipt,
        {.picture = "kassa/receipt.svg", .size = {0.2f, C_Kassa::kCheckStart}, .pivot = eng::kBottom});
    std::vector<S_KassaSpariteButton> looks;
    for (const char* look : kKeyLooks) {
        S_KassaSpariteButton s;
        for (const char* lit : {"off", "on"}) {
            s.ms_sprite.push_back(std::string("kassa/key_") + look + "_" + lit + ".svg");
            eng::CheckPicture(s.ms_sprite.back(), "Till/Key");
        }
        looks.push_back(s);
    }
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            auto* keyObj = eng::object(tillObj, {.name = "Key" + std::to_string(row * 3 + col),
                                                 .pos = {-0.2f + 0.2f * col, 0.38f - 0.14f * row, -0.05f}});
            auto* key = keyObj->Add<C_KassaButton>();
            key->ms_spriteRenderer =
                eng::sprite(keyObj, {.picture = looks[0].ms_sprite[0], .size = {0.18f, 0.126f}});
            eng::box(keyObj, {.size = {0.16f, 0.1f}, .tag = "Input"});
            key->Bind();
            key->ms_sprite = looks;
            till->c_kassaButton.push_back(key);
        }
    auto* amount = eng::object(tillObj, {.name = "Amount", .pos = {0.1875f, 0.67f, -0.05f}});
    level->mt_textCoin =
        eng::label(amount, {.text = "0 $", .height = 0.13f, .color = eng::Color::hex("#c8ffb8")});
    level->c_kassa = till;

    // Where a paid piece goes: the drawer.
    auto* target = eng::object(root, {.name = "Target", .pos = {0.85f, -0.2f, 0.5f}, .active = false});
    eng::sprite(target, {.picture = "kassa/target.svg", .size = {0.36f, 0.36f}});

    // The tray of money.
    auto* trayObj = eng::object(root, {.name = "Tray", .pos = {-0.45f, -0.62f, -1}});
    auto* panel = trayObj->Add<C_PanelKassa>();
    panel->mt_trans = trayObj;
    auto* trayPicture = eng::object(trayObj, {.name = "Wood", .pos = {0, 0, 0.05f}});
    eng::sprite(trayPicture, {.picture = "kassa/tray.svg", .size = {1.6f, 0.7f}});
    for (const Piece& p : kPieces) {
        auto* o = eng::object(trayObj, {.name = p.name, .pos = {p.pos, -0.05f}, .active = false});
        eng::sprite(o, {.picture = p.picture, .size = p.size});
        eng::box(o, {.size = {std::max(p.size.x, 0.34f), std::max(p.size.y, 0.3f)}, .tag = "Input"});
        auto* money = o->Add<C_Money>();
        money->Bind();
        // A held piece lies at depth kHeldZ; its ray starts between the keys and the till.
        auto* ray = eng::object(o, {.name = "Ray", .pos = {0, 0, kTillZ - 0.02f - kHeldZ}});
        money->mt_ray = ray;
        money->m_startPos = {p.pos, -0.05f};
        money->c_mg_kassa = level;
        money->mg_target = target;
        money->m_coin = p.value;
        panel->c_money.push_back(money);
    }
    level->c_panel = panel;

    level->f_Init();
    return level;
}
