// A program linked against the engine core alone, without the SDL back end or any game layer:
// it builds a scene with a sprite and a running sequence and steps it. It links only while the
// core needs nothing from the layers above it.
#include "platform/builder.h"
#include "platform/components.h"
#include "platform/scene.h"

namespace {
struct Counter : eng::Component {
    int frames = 0;
    eng::Seq Count() {
        for (;;) {
            ++frames;
            co_await eng::NextFrame{};
        }
    }
    const char* className() const override { return "Counter"; }
};
}  // namespace

int main() {
    eng::Scene scene;
    scene.MakeCurrent();
    eng::SceneObject* o = eng::object(scene.root(), {.name = "Probe"});
    eng::sprite(o, {.picture = "", .size = {1, 1}});
    auto* c = o->Add<Counter>();
    c->StartSeq("Count", c->Count());
    for (int i = 0; i < 5; ++i) scene.Step(1.0f / 60.0f);
    return c->frames == 6 ? 0 : 1;
}
