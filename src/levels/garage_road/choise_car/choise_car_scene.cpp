// The garage's scene: the showroom, its stage, the lock over a closed car, the child standing
// by; the price label is the one on the price screen button.
#include "frame/scenery.h"
#include "frame/ui.h"
#include "levels/garage_road/choise_car/choise_car.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {
// The price screen button's number label (the frame's scene puts it on the button).
eng::TextLabel* priceLabel() {
    for (eng::Component* c : eng::Scene::current()->allComponents())
        if (auto* ui = dynamic_cast<C_UI*>(c)) {
            if (ui->c_button.size() > size_t(E_Button::price) && ui->c_button[size_t(E_Button::price)])
                if (eng::SceneObject* l = ui->c_button[size_t(E_Button::price)]->object()->Find("Label"))
                    return l->Get<eng::TextLabel>();
        }
    return nullptr;
}
}  // namespace

A_Level* BuildLevelChoiseCar(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "ChoiseCar"});
    eng::bars(root, eng::Color::hex("#B09A80"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_ChoiseCar>();

    eng::sprite(eng::object(root, {.name = "Background", .pos = {0, 0, 8}}),
                {.picture = "choise_car/bg.svg", .size = {5.2f, 2.0f}});

    for (auto [name, x] : {std::pair{"PlantLeft", -1.75f}, std::pair{"PlantRight", 1.75f}}) {
        auto* plant = eng::object(root, {.name = name, .pos = {x, -0.95f, 1}});
        eng::sprite(plant, {.picture = "scenery/plant.svg", .size = {0.32f, 0.4f}, .pivot = eng::kBottom});
        plant->Add<C_PlayAnim>()->mt_trans = plant;
    }

    auto* lock = eng::object(root, {.name = "Castle", .pos = {0, 0.12f, -1}, .active = false});
    eng::sprite(lock, {.picture = "choise_car/lock.svg", .size = {0.5f, 0.6f}});
    level->c_castle = lock->Add<C_Castle>();
    level->c_castle->mt_trans = lock;

    level->mt_text = priceLabel();
    if (!level->mt_text) {
        // Without the screen buttons (a bare test scene) the level keeps a label of its own.
        level->mt_text =
            eng::label(eng::object(lock, {.name = "Price", .pos = {0, -0.42f, 0}}), {.text = "0"});
    }

    // The boy stands left of the stage, under the left arrow on a narrow screen (smaller there),
    // his shoes clear of the bottom edge.
    auto* stand = eng::object(root, {.name = "Stand", .pos = {-1.0f, -0.948f, -0.5f}});
    eng::fit(stand, {.at43 = {-1.0f, -0.948f}, .at21 = {-1.0f, -0.948f}, .scale43 = 0.72f, .scale21 = 0.85f});
    auto* kid = BuildFigure(stand, "Character", KidLook(), {0, 0, 0});
    auto* ch = kid->Add<C_CharacterStart>();
    WireFigure(ch);
    ch->m_startPos = {0, 0, 0};
    ch->mt_startParent = stand;
    level->c_character = ch;
    return level;
}
