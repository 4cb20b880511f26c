// The paint shop's scene: the room with its window, the fan and the paint cans that bounce, the
// mechanic, the three tool buttons, the spray gun and the choice frame with its three sets.
#include "frame/scenery.h"
#include "levels/garage_road/tuning/tuning.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {

// Builds the paint shop's object tree and wires it to the level component that BuildLevelTuning
// returns. Small helpers make the objects, and the level keeps pointers to those it has to drive.
// The three tables here tie the choices together: an entry's position is both the m_id of its
// button in the frame and its index in the level's colour or picture list, so both sides must be
// filled in the same order. Depth runs along z with smaller values nearer, from the sky at 9 to
// the choice frame at -3.
const char* kTaxiSigns[] = {"tuning/taxi_0.svg", "tuning/taxi_1.svg", "tuning/taxi_2.svg",
                            "tuning/taxi_3.svg"};
const char* kStickers[] = {"tuning/sticker_0.svg", "tuning/sticker_1.svg", "tuning/sticker_2.svg",
                           "tuning/sticker_3.svg", "tuning/sticker_4.svg", "tuning/sticker_5.svg"};
// The loop in frame() makes exactly ten colour buttons from this table, so a colour added here
// also needs a higher count and a place in the grid.
const char* kColors[] = {"#ff5a5f", "#ff9f1c", "#ffd23f", "#7ed957", "#2ec4b6",
                         "#8fd3ff", "#3a86ff", "#9b5de5", "#f15bb5", "#ffffff"};

// Sky and clouds lie at z 9 and 8.5, behind the room picture at 8, so they show only where that
// picture leaves an opening.
void buildSky(eng::SceneObject* root) {
    eng::sprite(eng::object(root, {.name = "SkyBack", .pos = {0, 0, 9}}),
                {.picture = "start/sky.svg", .size = {5.2f, 2.0f}});
    auto* sky = eng::object(root, {.name = "Sky", .pos = {0, 0, 8.5f}});
    auto* c = sky->Add<C_Sky>();
    c->m_pos[0] = 0.1f;
    c->m_pos[1] = 2.0f;
    c->m_pos[2] = 0.45f;
    c->m_pos[3] = 0.68f;
    for (int i = 0; i < 3; ++i) {
        auto* cloud = eng::object(sky, {.name = "Cloud" + std::to_string(i)});
        eng::sprite(
            cloud, {.picture = i == 1 ? "scenery/cloud_1.svg" : "scenery/cloud_2.svg", .size = {0.4f, 0.2f}});
        c->mt_cloud.push_back(cloud);
    }
}

C_BGObjects* bgObject(eng::SceneObject* root, const std::string& name, const char* picture, eng::Vec3 pos,
                      eng::Vec2 size) {
    auto* o = eng::object(root, {.name = name, .pos = pos});
    // With the pivot at the bottom, pos is the point the object stands on, whatever its height.
    eng::sprite(o, {.picture = picture, .size = size, .pivot = eng::kBottom});
    auto* b = o->Add<C_BGObjects>();
    b->mt_trans = o;
    return b;
}

// Three layers a hundredth apart: the cage, the blades in front of it, and the front bars over
// both. The component sits on the blades and has them as mt_trans, so turning them leaves the cage
// still.
C_BGObjectsFan* fan(eng::SceneObject* root, eng::Vec3 pos) {
    auto* o = eng::object(root, {.name = "Fan", .pos = pos});
    eng::sprite(o, {.picture = "scenery/fan_cage.svg", .size = {0.4f, 0.4f}});
    auto* blades = eng::object(o, {.name = "Blades", .pos = {0, 0, -0.01f}});
    eng::sprite(blades, {.picture = "scenery/fan_blades.svg", .size = {0.36f, 0.36f}});
    eng::sprite(eng::object(o, {.name = "Cage", .pos = {0, 0, -0.02f}}),
                {.picture = "scenery/cage_front.svg", .size = {0.4f, 0.4f}});
    auto* f = blades->Add<C_BGObjectsFan>();
    f->mt_trans = blades;
    f->m_speed = 140;
    return f;
}

C_ButtonInstrument* toolButton(eng::SceneObject* root, const std::string& name, E_Instrument e,
                               const char* face, const char* icon, eng::Vec2 pos) {
    auto* o = eng::object(root, {.name = name, .pos = {pos, -1}, .tag = "Input"});
    eng::sprite(o, {.picture = face, .size = {0.44f, 0.44f}});
    auto* iconObj = eng::object(o, {.name = "Icon", .pos = {0, 0.01f, -0.01f}});
    eng::sprite(iconObj, {.picture = icon, .size = {0.28f, 0.28f}});
    auto* check = eng::object(o, {.name = "Check", .pos = {0.15f, 0.15f, -0.02f}});
    auto* b = o->Add<C_ButtonInstrument>();
    b->ms_sprite = {"tuning/check_off.svg", "tuning/check_on.svg"};
    b->ms_sr = eng::sprite(check, {.picture = b->ms_sprite[0], .size = {0.15f, 0.15f}});
    // The ticked picture is not on any sprite yet, so it is checked by name while the scene is
    // built.
    eng::CheckPicture(b->ms_sprite[1], name);
    b->mt_icon = iconObj;
    b->e_enum = e;
    // The touch box is a little larger than the 0.44 face. The tools stand 0.5 apart, so
    // neighbouring boxes still keep a gap of 0.04.
    eng::box(o, {.size = {0.46f, 0.46f}, .tag = "Input"});
    // Bind comes after the fields and the box are in place; sprayGun and choice keep the same
    // order.
    b->Bind();
    return b;
}

C_BrushTuning* sprayGun(eng::SceneObject* root, C_MG_Tuning* level) {
    // One value serves both the object's position and m_startPos, so the two cannot drift apart.
    const eng::Vec3 rest{1.05f, 0.05f, -1};
    auto* o = eng::object(root, {.name = "SprayGun", .pos = rest});
    auto* b = o->Add<C_BrushTuning>();
    b->c_tuning = level;
    b->m_startPos = rest;
    b->mt_ray = eng::object(o, {.name = "Ray"});

    // The moving part: at rest the gun leans back a little; held, it aims right over the finger.
    auto* gun = eng::object(o, {.name = "Gun"});
    eng::sprite(gun, {.picture = "tuning/gun_body.svg", .size = {0.4f, 0.4f}, .pivot = {0.458f, 0.1f}});
    // The tank sits just behind the gun body, which overlaps it, and is the only part that takes
    // the paint colour.
    auto* tank = eng::object(gun, {.name = "Tank", .pos = {0.025f, 0.25f, 0.001f}});
    b->ms_spriteRenderer =
        eng::sprite(tank, {.picture = "tuning/gun_tank.svg", .size = {0.17f, 0.23f}, .pivot = eng::kBottom});
    b->mt_sprayGun = gun;

    // The spray hangs on the outer object rather than on the gun part, so it does not shift when
    // f_SetWorkParticle moves the gun. It starts switched off and waits for that method.
    auto* spray = eng::object(o, {.name = "Spray", .pos = {0, 0, 0.005f}});
    auto* p = eng::emitter(spray, {
                                      .picture = "tuning/spray_dot.svg",
                                      .emitting = false,
                                      .rate = 70,
                                      .playOnEnable = false,
                                      .lifetime = 0.25f,
                                      .speed = 0.6f,
                                      .direction = 270,
                                      .spread = 40,
                                      .startSize = 0.045f,
                                      .endSize = 0.1f,
                                      .endColor = {1, 1, 1, 0},
                                  });
    // One emitter stands behind all three pointers, so the emission switch and the colours set in
    // f_SetWorkParticle act on the same spray.
    b->mp_particle = b->mp_emission = b->mp_main = p;

    // The box reaches from -0.34 to 0.18 across and from -0.04 to 0.48 up. It leans left, as the
    // resting gun does, which sits 0.17 to the left of the origin.
    eng::box(o, {.center = {-0.08f, 0.22f}, .size = {0.52f, 0.52f}, .tag = "Input"});
    b->Bind();
    return b;
}

// Each choice starts inactive and is shown by f_ActivButton when its set opens. The tint colours
// the paint blob; signs and stickers pass white, which leaves their pictures unchanged.
C_ButtonFrame* choice(eng::SceneObject* panel, C_MG_Tuning* level, S_FarmeInfo info, eng::Vec2 pos,
                      float face, const char* item, eng::Vec2 itemSize, eng::Color tint) {
    std::string name = std::string(InstrumentName(info.e_enum)) + "_" + std::to_string(info.m_id);
    auto* o = eng::object(panel, {.name = name, .pos = {pos, -0.05f}, .active = false});
    eng::sprite(o, {.picture = "tuning/choice_face.svg", .size = {face, face}});
    eng::sprite(eng::object(o, {.name = "Item", .pos = {0, 0.015f, -0.01f}}),
                {.picture = item, .size = itemSize, .tint = tint});
    auto* b = o->Add<C_ButtonFrame>();
    b->c_tuning = level;
    b->s_info = info;
    eng::box(o, {.size = {face + 0.01f, face + 0.01f}, .tag = "Input"});
    b->Bind();
    return b;
}

C_FrameTuning* frame(eng::SceneObject* root, C_MG_Tuning* level) {
    // At z -3 the frame is in front of the tool buttons at -1 and of the gun, which is at -2 while
    // dragged.
    auto* o = eng::object(root, {.name = "Frame", .pos = {0, 0, -3}, .active = false});
    auto* f = o->Add<C_FrameTuning>();
    // The backdrop belongs to the frame and not to the panel, so it covers the whole screen while
    // the panel scales. It starts transparent, and the frame's sequences fade it.
    f->ms_spriteBG =
        eng::sprite(eng::object(o, {.name = "Backdrop", .pos = {0, 0, 0.05f}}),
                    {.picture = "tuning/backdrop.svg", .size = {5.2f, 2.0f}, .tint = {0, 0, 0, 0}});
    // Narrow screens get the panel a little smaller, clear of the close button.
    auto* fitted = eng::object(o, {.name = "Fit"});
    // The fit needs an object of its own: the opening and closing sequences write the panel's
    // localScale at each step and would overwrite a scale set there.
    eng::fit(fitted, {.scale43 = 0.88f});
    auto* panel = eng::object(fitted, {.name = "Panel", .pos = {0, 0.02f, 0}});
    eng::sprite(panel, {.picture = "tuning/frame.svg", .size = {2.9f, 1.6f}});
    f->mt_trans = panel;

    // Two rows of five: button 7 has column 7 % 5 = 2, so it lands at x -1.0 + 0.5 * 2 = 0 in the
    // lower row.
    for (int i = 0; i < 10; ++i) {
        eng::Vec2 pos{-1.0f + 0.5f * float(i % 5), i < 5 ? 0.27f : -0.27f};
        f->c_buttonColor.push_back(choice(panel, level, {E_Instrument::color, i}, pos, 0.44f,
                                          "tuning/paint_blob.svg", {0.32f, 0.32f},
                                          eng::Color::hex(kColors[i])));
    }
    // A single row centred on zero, at x -0.99, -0.33, 0.33 and 0.99. The step of 0.66 leaves room
    // between the 0.61 touch boxes.
    for (int i = 0; i < 4; ++i) {
        eng::Vec2 pos{-0.99f + 0.66f * float(i), 0.02f};
        f->c_buttonTaxiHead.push_back(choice(panel, level, {E_Instrument::taxiHead, i}, pos, 0.6f,
                                             kTaxiSigns[i], {0.52f, 0.26f}, {1, 1, 1, 1}));
    }
    // Two rows of three: button 4 has column 4 % 3 = 1, which puts it at x 0 in the lower row.
    for (int i = 0; i < 6; ++i) {
        eng::Vec2 pos{-0.62f + 0.62f * float(i % 3), i < 3 ? 0.27f : -0.28f};
        f->c_buttonNakleyka.push_back(choice(panel, level, {E_Instrument::nakleyka, i}, pos, 0.46f,
                                             kStickers[i], {0.32f, 0.32f}, {1, 1, 1, 1}));
    }
    return f;
}

}  // namespace

A_Level* BuildLevelTuning(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Tuning"});
    eng::bars(root, eng::Color::hex("#9D94B0"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Tuning>();

    buildSky(root);
    eng::sprite(eng::object(root, {.name = "Background", .pos = {0, 0, 8}}),
                {.picture = "tuning/bg.svg", .size = {5.2f, 2.0f}});

    // The fan goes into the same list as the cans and the jar, so it also gets the f_Clik that the
    // level sends to its background objects on a press.
    level->c_bgObjects = {
        bgObject(root, "PaintCans", "tuning/cans.svg", {-1.2f, -0.46f, 6}, {0.6f, 0.5f}),
        bgObject(root, "BrushJar", "tuning/brush_jar.svg", {1.22f, -0.46f, 6}, {0.3f, 0.41f}),
        fan(root, {-0.62f, 0.6f, 7}),
    };
    auto* plant = eng::object(root, {.name = "Plant", .pos = {1.62f, -0.42f, 6.5f}});
    eng::sprite(plant, {.picture = "scenery/plant.svg", .size = {0.3f, 0.38f}, .pivot = eng::kBottom});
    plant->Add<C_PlayAnim>()->mt_trans = plant;

    auto* mech = BuildFigure(root, "Mechanic", MechanicLook(), {-1.05f, -0.93f, -0.5f});
    auto* ch = mech->Add<C_CharacterStart>();
    WireFigure(ch);
    // The same position as the figure was built with above; move both together.
    ch->m_startPos = {-1.05f, -0.93f, -0.5f};
    ch->mt_startParent = root;
    level->c_character = ch;

    // The level's loops run over kToolButtons, which is 3 in tuning.cpp, so a tool added or
    // removed here needs that count changed too.
    level->c_buttonInstruments = {
        toolButton(root, "ToolTaxiHead", E_Instrument::taxiHead, "tuning/tool_face_taxi.svg",
                   "tuning/icon_taxi.svg", {-0.55f, -0.72f}),
        toolButton(root, "ToolColor", E_Instrument::color, "tuning/tool_face_paint.svg",
                   "tuning/icon_paint.svg", {-0.05f, -0.72f}),
        toolButton(root, "ToolNakleyka", E_Instrument::nakleyka, "tuning/tool_face_sticker.svg",
                   "tuning/icon_sticker.svg", {0.45f, -0.72f}),
    };
    // The gun is the sole instrument and so has index 0, the one the colour choice activates.
    level->a_instrument = {sprayGun(root, level)};

    for (const char* c : kColors) level->mc_color.push_back(eng::Color::hex(c));
    for (const char* s : kTaxiSigns) {
        level->ms_taxiHead.push_back(s);
        // The level shows these pictures in the frame and later hands them to the car by id.
        eng::CheckPicture(s, "Tuning");
    }
    for (const char* s : kStickers) {
        level->ms_nakleyka.push_back(s);
        eng::CheckPicture(s, "Tuning");
    }
    level->c_frame = frame(root, level);
    return level;
}
