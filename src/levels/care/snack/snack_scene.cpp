// The snack bar's scene: the room, the table with the plate, the meal items, the dream bubble,
// the three choice buttons and the customer.
#include "frame/depth.h"
#include "levels/care/snack/snack.h"
#include "levels/levels_scene.h"
#include "levels/shared/character_road.h"
#include "platform/builder.h"

namespace {

struct ItemArt {
    const char* name;
    const char* picture;  // "snack/<picture>_<variety>.svg"
    eng::Vec2 size;       // drawn size on the table
    eng::Vec3 pos;        // on the table: item 0 on the plate, items 1-4 stacked on it, item 5 beside
    eng::Vec2 iconSize;   // drawn size on a choice button
};

// The meal in serving order. Items 1-4 sit on item 0, so they ride along in its finishing move;
// each layer overlaps the one under it, so the built burger is one stack. The three varieties of
// an item differ in kind and colour (a golden, a pink and a charcoal bun; beef, crispy chicken
// and a veggie patty; cheese, tomato and egg; lettuce, onion and cucumber; juice, a milkshake
// and water), so a child tells the choice buttons apart at a glance.
const ItemArt kItems[] = {
    {"BunBottom", "bun_bottom", {0.56f, 0.196f}, {0.42f, -0.44f, 1.7f}, {0.38f, 0.133f}},
    {"Patty", "patty", {0.56f, 0.157f}, {0, 0.12f, -0.01f}, {0.38f, 0.106f}},
    {"Cheese", "cheese", {0.59f, 0.157f}, {0, 0.21f, -0.02f}, {0.38f, 0.101f}},
    {"Salad", "salad", {0.6f, 0.147f}, {0, 0.29f, -0.03f}, {0.38f, 0.093f}},
    {"BunTop", "bun_top", {0.56f, 0.252f}, {0, 0.35f, -0.04f}, {0.36f, 0.162f}},
    {"Drink", "drink", {0.25f, 0.4f}, {-0.42f, -0.44f, 1.7f}, {0.16f, 0.256f}},
};
constexpr int kItemCount = 6;

std::string art(const ItemArt& a, int variety) {
    return std::string("snack/") + a.picture + "_" + std::to_string(variety) + ".svg";
}

}  // namespace

A_Level* BuildLevelSnack(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Snack"});
    eng::bars(root, eng::Color::hex("#DCB887"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Snack>();

    auto* room = eng::object(root, {.name = "Room", .pos = {0, 0, layer::kFar}});
    eng::sprite(room, {.picture = "snack/background.svg", .size = {5.2f, 2.0f}});

    auto* customerHome = eng::object(root, {.name = "CustomerHome", .pos = {0, -0.62f, 3}});
    level->c_charcter = BuildCharacterRoad(customerHome, 0, "Customer");

    auto* table = eng::object(root, {.name = "Table", .pos = {0, -0.38f, 2}});
    eng::sprite(table, {.picture = "snack/table.svg", .size = {2.6f, 0.98f}, .pivot = eng::kTop});
    auto* plate = eng::object(root, {.name = "Plate", .pos = {0.42f, -0.47f, 1.8f}});
    eng::sprite(plate, {.picture = "snack/plate.svg", .size = {0.8f, 0.19f}});

    // The meal on the table.
    eng::SceneObject* base = nullptr;
    for (int k = 0; k < kItemCount; ++k) {
        const ItemArt& a = kItems[k];
        eng::SceneObject* p = (k >= 1 && k <= 4) ? base : root;
        auto* o = eng::object(p, {.name = a.name, .pos = a.pos});
        auto* item = o->Add<C_Snack>();
        item->mt_trans = o;
        item->m_startPos = a.pos;
        item->ms_spriteRenderer =
            eng::sprite(o, {.picture = art(a, 0), .size = a.size, .pivot = eng::kBottom});
        for (int v = 0; v < 3; ++v) {
            item->ms_sprite.push_back(art(a, v));
            eng::CheckPicture(art(a, v), a.name);
        }
        level->c_snack.push_back(item);
        if (k == 0) base = o;
    }

    // The dream bubble above the customer's head, towards the left.
    auto* dreamObj = eng::object(root, {.name = "Dream", .pos = {0, 0, 1}});
    auto* dream = dreamObj->Add<C_Dream>();
    dream->c_mg_snack = level;
    dream->mt_cloud_0 = eng::object(dreamObj, {.name = "CloudSmall", .pos = {-0.3f, 0.42f, 0}});
    eng::sprite(dream->mt_cloud_0, {.picture = "snack/cloud_small.svg", .size = {0.22f, 0.18f}});
    dream->mt_cloud_1 = eng::object(dreamObj, {.name = "CloudBig", .pos = {-0.78f, 0.58f, 0}});
    eng::sprite(dream->mt_cloud_1, {.picture = "snack/cloud_big.svg", .size = {0.96f, 0.64f}});
    dream->mt_burger = eng::object(dream->mt_cloud_1, {.name = "Meal", .pos = {-0.12f, -0.12f, -0.01f}});
    dream->mt_water = eng::object(dream->mt_cloud_1, {.name = "Drink", .pos = {0.24f, -0.12f, -0.01f}});
    constexpr float kMini = 0.5f;
    for (int k = 0; k < kItemCount; ++k) {
        const ItemArt& a = kItems[k];
        eng::SceneObject* holder = k == 5 ? dream->mt_water : dream->mt_burger;
        eng::Vec3 p = (k >= 1 && k <= 4) ? eng::Vec3{0, a.pos.y * kMini, a.pos.z} : eng::Vec3{0, 0, 0};
        auto* o = eng::object(holder, {.name = std::string("Dream") + a.name, .pos = p});
        dream->ms_burger.push_back(
            eng::sprite(o, {.picture = art(a, 0), .size = a.size * kMini, .pivot = eng::kBottom}));
    }

    // The three choice buttons in a row at the bottom: button j shows variety j of the item chosen now.
    for (int j = 0; j < 3; ++j) {
        auto* o = eng::object(root, {.name = "Choice" + std::to_string(j),
                                     .pos = {-0.75f + 0.75f * float(j), -0.68f, 0.5f},
                                     .tag = "Input"});
        eng::sprite(o, {.picture = "snack/button.svg", .size = {0.46f, 0.46f}});
        eng::box(o, {.size = {0.5f, 0.5f}});
        auto* iconObj = eng::object(o, {.name = "Icon", .pos = {0, 0.0f, -0.01f}});
        auto* b = o->Add<C_SnackIcon>();
        b->Bind();
        b->c_mg_snack = level;
        b->m_id = j;
        b->ms_spriteRenderer =
            eng::sprite(iconObj, {.picture = art(kItems[0], j), .size = kItems[0].iconSize});
        for (int k = 0; k < kItemCount; ++k) {
            b->ms_sprite.push_back(art(kItems[k], j));
            b->m_spriteSize.push_back(kItems[k].iconSize);
        }
        level->c_snackIcon.push_back(b);
    }

    level->c_dream = dream;
    level->f_Init();
    return level;
}
