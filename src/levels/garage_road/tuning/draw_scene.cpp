// The painting canvas' scene: the canvas object (the paint shows on the car's own paint layer).
#include "levels/garage_road/tuning/canvas_standin.h"
#include "levels/garage_road/tuning/draw.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

C_Draw* BuildDraw(eng::SceneObject* root) {
    canvas::RegisterStandin();
    eng::Scene* scene = eng::Scene::current();
    scene->OnDestroy([] { canvas::Reset(); });

    auto* o = eng::object(root, {.name = "Draw"});
    auto* draw = o->Add<C_Draw>();
    draw->mt_ray = eng::object(o, {.name = "Ray"});

    return draw;
}
