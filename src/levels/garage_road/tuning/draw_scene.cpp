// The painting canvas' scene: the canvas object and the view of the painted image.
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

    auto* view = eng::object(o, {.name = "CanvasView"});
    auto* sr = view->Add<eng::SpriteRenderer>();
    sr->picture = "dynamic:canvas";
    sr->enabled = false;
    view->Add<canvas::C_CanvasView>()->ms_view = sr;
    return draw;
}
