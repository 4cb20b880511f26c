// Scene authoring helpers: scene files read like data.
//
//   auto* door = eng::object(root, {.name = "Door", .pos = {0, 0.4f, 1}});
//   eng::sprite(door, {.picture = "start/door_upper.svg", .size = {3.2f, 2.0f}, .pivot = eng::kTop});
//   eng::box(door, {.size = {3.2f, 2.0f}, .tag = "Input"});
#pragma once

#include <string>

#include "platform/components.h"

namespace eng {

inline constexpr Vec2 kCenter{0.5f, 0.5f}, kTop{0.5f, 1.0f}, kBottom{0.5f, 0.0f}, kLeft{0.0f, 0.5f},
    kRight{1.0f, 0.5f};

struct ObjectDesc {
    std::string name{};
    Vec3 pos{};
    Vec2 scale{1, 1};
    float rot = 0;
    bool active = true;
    std::string tag = "Untagged";
};
SceneObject* object(SceneObject* parent, const ObjectDesc& d);

struct SpriteDesc {
    Picture picture{};
    Vec2 size{1, 1};
    Vec2 pivot = kCenter;
    Color tint{1, 1, 1, 1};
    bool flipX = false;
    int order = 0;
    bool plain = false;  // one flat colour: rasterised small and stretched (SpriteRenderer::plain)
};
// Checks the picture (CheckPicture) with the object's name as owner.
SpriteRenderer* sprite(SceneObject* o, const SpriteDesc& d);

struct BoxDesc {
    Vec2 center{0, 0};
    Vec2 size{1, 1};
    std::string tag{};  // when set, becomes the object's tag
    bool trigger = false;
    bool enabled = true;
};
BoxCollider* box(SceneObject* o, const BoxDesc& d);

struct LabelDesc {
    std::string text{};
    float height = 0.2f;
    Color color{1, 1, 1, 1};
    float align = 0.5f;
    int order = 0;
};
TextLabel* label(SceneObject* o, const LabelDesc& d);

// Lays the object out by the screen's shape (AspectFit) and places it for the screen now.
struct FitDesc {
    Vec2 at43{0, 0}, at21{0, 0};
    float scale43 = 1, scale21 = 1;
};
AspectFit* fit(SceneObject* o, const FitDesc& d);

// A particle emitter with these settings (EmitterDesc's defaults for the rest); checks the
// picture with the object's name as owner.
ParticleEmitter* emitter(SceneObject* o, const EmitterDesc& d);

// The colour of the bars beside the world on very wide screens while `o` is shown (ScreenBars).
ScreenBars* bars(SceneObject* o, Color colour);

// Full path of an asset below the assets folder ("art/garage/door.svg").
std::string AssetPath(const std::string& relative);
void SetAssetRoot(const std::string& dir);
const std::string& AssetRoot();

}  // namespace eng
