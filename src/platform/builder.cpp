// Scene authoring helpers and asset paths.
#include "platform/builder.h"

namespace eng {

// Turns the description structs that scene code fills in into live objects and components. The
// component helpers each add one component to an object made earlier with object(), copy the
// settings over and return the pointer for further wiring. The asset root is shared by the whole
// program, and it has to be set before paths are asked for, since AssetPath joins whatever it
// holds at that moment.
static std::string g_assetRoot;
void SetAssetRoot(const std::string& dir) { g_assetRoot = dir; }
const std::string& AssetRoot() { return g_assetRoot; }
std::string AssetPath(const std::string& relative) { return g_assetRoot + "/" + relative; }

ParticleEmitter* emitter(SceneObject* o, const EmitterDesc& d) {
    auto* e = o->Add<ParticleEmitter>();
    // Assigning through the base class copies every setting in one go and leaves the emitter's own
    // particles and clocks alone.
    static_cast<EmitterDesc&>(*e) = d;
    if (!d.picture.empty()) CheckPicture(d.picture, o->name);
    return e;
}

SceneObject* object(SceneObject* parent, const ObjectDesc& d) {
    SceneObject* o = Scene::current()->Create(d.name, parent);
    o->localPosition = d.pos;
    o->localScale = {d.scale.x, d.scale.y, 1};
    o->localRotation = d.rot;
    o->tag = d.tag;
    if (!d.active) o->SetActive(false);
    return o;
}

SpriteRenderer* sprite(SceneObject* o, const SpriteDesc& d) {
    auto* s = o->Add<SpriteRenderer>();
    s->picture = d.picture;
    s->size = d.size;
    s->pivot = d.pivot;
    s->tint = d.tint;
    s->plain = d.plain;
    s->flipX = d.flipX;
    s->sortingOrder = d.order;
    if (!d.picture.empty()) CheckPicture(d.picture, o->name);
    return s;
}

BoxCollider* box(SceneObject* o, const BoxDesc& d) {
    auto* b = o->Add<BoxCollider>();
    b->center = d.center;
    b->size = d.size;
    b->isTrigger = d.trigger;
    b->enabled = d.enabled;
    // An empty tag keeps the one object() gave; with several boxes on one object the last
    // non-empty tag wins.
    if (!d.tag.empty()) o->tag = d.tag;
    return b;
}

TextLabel* label(SceneObject* o, const LabelDesc& d) {
    auto* l = o->Add<TextLabel>();
    l->text = d.text;
    l->height = d.height;
    l->color = d.color;
    l->align = d.align;
    l->sortingOrder = d.order;
    return l;
}

ScreenBars* bars(SceneObject* o, Color colour) {
    auto* b = o->Add<ScreenBars>();
    b->colour = colour;
    return b;
}

AspectFit* fit(SceneObject* o, const FitDesc& d) {
    auto* f = o->Add<AspectFit>();
    f->at43 = d.at43;
    f->at21 = d.at21;
    f->scale43 = d.scale43;
    f->scale21 = d.scale21;
    f->Apply();
    return f;
}

}  // namespace eng
