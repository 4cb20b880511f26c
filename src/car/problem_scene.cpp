// The four needs: their wear per trip and the map's need buttons (face, icon, progress bar),
// hanging in a column from the right screen edge.
#include <string>

#include "car/car_scene.h"
#include "car/problem_controller.h"
#include "frame/depth.h"
#include "frame/ui.h"
#include "platform/builder.h"

namespace {

constexpr float kSize = 0.36f;      // button face
constexpr float kButtonX = -0.42f;  // from the right edge
constexpr float kBarX = -0.17f;     // the bar beside the button
constexpr float kRows[4] = {0.56f, 0.16f, -0.24f, -0.64f};
const char* const kNames[4] = {"fuel", "repair", "snack", "wash"};

eng::SceneObject* rightEdge(eng::SceneObject* fallback) {
    for (eng::Component* c : eng::Scene::current()->allComponents())
        if (auto* ui = dynamic_cast<C_UI*>(c); ui && ui->mt_rightAnchor) return ui->mt_rightAnchor;
    return fallback;
}

}  // namespace

C_ProblemController* BuildProblems(eng::SceneObject* root) {
    auto* o = eng::object(root, {.name = "Problems"});
    auto* pc = o->Add<C_ProblemController>();
    // Wear per trip (fuel, repair, snack, wash): due after 3, 4, 2 and 3 trips; see docs/economy.md.
    pc->m_addProgress = {0.34f, 0.26f, 0.5f, 0.34f};

    eng::SceneObject* edge = rightEdge(o);
    auto* column = eng::object(edge, {.name = "NeedButtons", .pos = {0, 0, edge == o ? layer::kUI : 0}});
    for (int i = 0; i < 4; ++i) {
        std::string n = kNames[i];
        auto* b = eng::object(column, {.name = "Need_" + n, .pos = {kButtonX, kRows[i], 0}});
        eng::sprite(b, {.picture = "frame/needs/face_" + n + ".svg", .size = {kSize, kSize}});
        eng::box(b, {.center = {0.06f, 0}, .size = {kSize + 0.2f, kSize}, .tag = "Input"});
        auto* btn = b->Add<C_ButtonMiniGame>();
        btn->e_enum = E_Problem(i);
        btn->Bind();

        auto* icon = eng::object(b, {.name = "Icon", .pos = {0, 0.01f, -0.01f}});
        eng::sprite(icon, {.picture = "frame/needs/icon_" + n + ".svg", .size = {0.24f, 0.24f}});
        btn->mt_icon = icon;

        auto* bar = eng::object(b, {.name = "Bar", .pos = {kBarX - kButtonX, 0, 0}});
        eng::sprite(bar, {.picture = "frame/needs/bar_back.svg", .size = {0.08f, 0.32f}});
        auto* fill = eng::object(bar, {.name = "Progress", .pos = {0, -0.14f, -0.01f}, .scale = {1, 0}});
        eng::sprite(fill,
                    {.picture = "frame/needs/bar_fill.svg", .size = {0.045f, 0.28f}, .pivot = eng::kBottom});
        btn->mt_progress = fill;
        pc->c_buttonMiniGame.push_back(btn);
    }
    return pc;
}
