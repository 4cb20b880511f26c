// Scene-authoring pieces the two repair levels share: a tool button with its icon and check
// mark, and a draggable tool's object with its picture, touch box and working point.
#pragma once

#include <string>

#include "frame/instrument.h"
#include "platform/builder.h"

namespace workshop {

inline constexpr float kButtonSize = 0.42f;
inline constexpr float kButtonRowY = -0.7f;
inline constexpr float kButtonGap = 0.55f;
inline constexpr float kButtonDepth = -1;

// A tool button at `pos` with its face colour ("sto/button_orange.svg") and icon.
inline C_ButtonInstrument* ToolButton(eng::SceneObject* parent, const std::string& name, E_Instrument e,
                                      eng::Vec3 pos, const eng::Picture& face, const eng::Picture& icon) {
    auto* o = eng::object(parent, {.name = name, .pos = pos, .active = false});
    eng::sprite(o, {.picture = face, .size = {kButtonSize, kButtonSize}});
    // Touch boxes a little larger than the pictures: small fingers miss by a little.
    eng::box(o, {.size = {kButtonSize * 1.15f, kButtonSize * 1.15f}, .tag = "Input"});
    auto* b = o->Add<C_ButtonInstrument>();
    b->e_enum = e;
    b->Bind();
    b->mt_icon = eng::object(o, {.name = "Icon", .pos = {0, 0.01f, 0}});
    eng::sprite(b->mt_icon, {.picture = icon, .size = {0.3f, 0.3f}, .order = 1});
    auto* check = eng::object(o, {.name = "Check", .pos = {0.15f, 0.15f, 0}});
    b->ms_sr = eng::sprite(check, {.picture = "", .size = {0.19f, 0.19f}, .order = 2});
    b->ms_sprite = {"", "sto/check.svg"};
    eng::CheckPicture(b->ms_sprite[1], name);
    return b;
}

// The common parts of a dragged tool: its object at rest (hidden until brought in), a touch
// box tagged "Player" and the working point `ray` (in the tool's coordinates).
template <class T>
T* Tool(eng::SceneObject* parent, const std::string& name, eng::Vec3 rest, eng::Vec2 boxCenter,
        eng::Vec2 boxSize, eng::Vec2 ray) {
    auto* o = eng::object(parent, {.name = name, .pos = rest, .active = false});
    eng::box(o, {.center = boxCenter, .size = boxSize, .tag = "Player", .enabled = false});
    auto* t = o->Add<T>();
    t->Bind();
    t->m_startPos = rest;
    t->mt_ray = eng::object(o, {.name = "Ray", .pos = {ray, 0}});
    return t;
}

}  // namespace workshop
