// The start screen's scene: the garage front, its roller door, the car inside, the child who
// drives it out, clouds and wobbling flowers, the white cover; and the idle driver of the cars.
#include "car/car.h"
#include "car/car_controller.h"
#include "frame/scenery.h"
#include "levels/garage_road/start/start.h"
#include "levels/levels_scene.h"
#include "platform/builder.h"

namespace {

// Everything drawn hangs under the one car object, which is also mt_trans, so C_CarStart moves and
// scales the shadow, body, wheels and exhaust together. The offsets below are in the car's own
// space, with y 0 at the ground under the wheels.
C_CarStart* buildCar(eng::SceneObject* root) {
    auto* car = eng::object(root, {.name = "StartCar", .pos = {-0.3f, -0.55f, 0.5f}});
    auto* c = car->Add<C_CarStart>();
    c->mt_trans = car;
    // The first entry repeats the position the object was created with. The last takes the car out
    // of the picture: its body is 1.5 wide, so at x 3.4 the rear edge is at 2.65, just past the
    // background's edge at 2.6.
    c->m_posCar = {{-0.3f, -0.55f, 0.5f}, {0.6f, -0.84f, 0.5f}, {3.4f, -0.84f, 0.5f}};
    // Needs one entry per position, as IEMuve uses the same index for both. At 0.78 the 1.5 wide
    // body measures 1.17 and fits the 1.5 wide door opening.
    c->m_scale = {0.78f, 1.0f, 1.0f};

    // A larger z is farther away: 0.02 puts the shadow behind the body, and the wheels' -0.01 puts
    // them in front of it.
    auto* shadow = eng::object(car, {.name = "Shadow", .pos = {0, 0.02f, 0.02f}});
    eng::sprite(shadow, {.picture = "start/car_shadow.svg", .size = {1.5f, 0.14f}});

    auto* body = eng::object(car, {.name = "Body"});
    eng::sprite(eng::object(body, {.name = "Picture", .pos = {0, 0.08f, 0}}),
                {.picture = "start/car_body.svg", .size = {1.5f, 0.85f}, .pivot = eng::kBottom});
    auto* bw = body->Add<C_BodyWork>();
    bw->mt_trans = body;
    bw->mt_shadow = shadow;
    c->c_bodyWork = bw;

    // The centre height of 0.17 is half the wheel's 0.34, so the wheels rest on the car's y 0.
    for (float x : {-0.45f, 0.45f}) {
        auto* w = eng::object(car, {.name = x < 0 ? "WheelBack" : "WheelFront", .pos = {x, 0.17f, -0.01f}});
        eng::sprite(w, {.picture = "start/car_wheel.svg", .size = {0.34f, 0.34f}});
        auto* cw = w->Add<C_Wheel>();
        cw->mt_trans = w;
        c->c_wheel.push_back(cw);
    }

    // Just behind the body's rear edge at -0.75. Emission starts off and f_MuveCar turns it on; at
    // 14 puffs a second living 0.9 s each, about 12 are in the air at once.
    auto* exhaust = eng::object(car, {.name = "Exhaust", .pos = {-0.76f, 0.14f, 0.03f}});
    auto* smoke = eng::emitter(exhaust, {
                                            .picture = "start/smoke.svg",
                                            .emitting = false,
                                            .rate = 14,
                                            .playOnEnable = false,
                                            .lifetime = 0.9f,
                                            .speed = 0.3f,
                                            .direction = 165,
                                            .spread = 30,
                                            .gravity = -0.15f,
                                            .startSize = 0.07f,
                                            .endSize = 0.2f,
                                            .startColor = {1, 1, 1, 0.85f},
                                            .endColor = {1, 1, 1, 0},
                                        });
    c->mp_smoke = smoke;
    return c;
}

void buildSky(eng::SceneObject* root) {
    // Depth 8.5 lies between the sky picture at 9 and the garage front at 8, so the clouds pass
    // behind the building.
    auto* sky = eng::object(root, {.name = "Sky", .pos = {0, 0, 8.5f}});
    auto* c = sky->Add<C_Sky>();
    c->m_pos[0] = -2.8f;
    c->m_pos[1] = 2.8f;
    c->m_pos[2] = 0.55f;
    c->m_pos[3] = 0.85f;
    const char* pics[] = {"scenery/cloud_0.svg", "scenery/cloud_1.svg", "scenery/cloud_2.svg",
                          "scenery/cloud_0.svg", "scenery/cloud_1.svg"};
    int i = 0;
    for (const char* p : pics) {
        auto* cloud = eng::object(sky, {.name = "Cloud" + std::to_string(i++)});
        eng::sprite(cloud, {.picture = p, .size = {0.7f, 0.35f}});
        c->mt_cloud.push_back(cloud);
    }
}

// The pivot is at the bottom, so pos is where the plant meets the ground and its height extends
// upward from there.
void wobble(eng::SceneObject* root, const std::string& name, const char* picture, eng::Vec3 pos,
            eng::Vec2 size) {
    auto* o = eng::object(root, {.name = name, .pos = pos});
    eng::sprite(o, {.picture = picture, .size = size, .pivot = eng::kBottom});
    o->Add<C_PlayAnim>()->mt_trans = o;
}

}  // namespace

// Fills in the level's door, car, character and cover, which C_MG_Start uses without a null check,
// so each must be set before f_Activ runs. Depth is set by z, from the sky at 9 to the cover at
// -8.
A_Level* BuildLevelStart(eng::SceneObject* parent) {
    auto* root = eng::object(parent, {.name = "Start"});
    eng::bars(root, eng::Color::hex("#5B5F6B"));  // the floor colour, beside very wide screens
    auto* level = root->Add<C_MG_Start>();

    eng::sprite(eng::object(root, {.name = "SkyBack", .pos = {0, 0, 9}}),
                {.picture = "start/sky.svg", .size = {5.2f, 2.0f}});
    buildSky(root);
    eng::sprite(eng::object(root, {.name = "Background", .pos = {0, 0, 8}}),
                {.picture = "start/bg.svg", .size = {5.2f, 2.0f}});

    wobble(root, "BushLeft", "scenery/bush.svg", {-1.62f, -0.6f, 7.5f}, {0.5f, 0.25f});
    wobble(root, "BushRight", "scenery/bush.svg", {1.25f, -0.6f, 7.5f}, {0.46f, 0.23f});
    wobble(root, "FlowerA", "scenery/flower.svg", {-1.25f, -0.6f, 7.4f}, {0.11f, 0.19f});
    wobble(root, "FlowerB", "scenery/flower.svg", {0.95f, -0.6f, 7.4f}, {0.1f, 0.17f});
    wobble(root, "FlowerC", "scenery/flower.svg", {1.62f, -0.6f, 7.4f}, {0.1f, 0.18f});

    // The roller door: its own sprite holds the door's state (drawn by C_RollerDoorLook as two
    // halves that roll up into the lintel over the opening).
    auto* door = eng::object(root, {.name = "Door", .pos = {-0.3f, 0.45f, 7}});
    auto* dor = door->Add<C_DorStart>();
    dor->ms_sr =
        eng::sprite(door, {.picture = "start/door_upper.svg", .size = {1.5f, 1.0f}, .pivot = eng::kTop});
    // Only the drawing is off: C_DorStart still changes this sprite's height and C_RollerDoorLook
    // reads it. Drawn, it would show the door being squashed instead of rolling up.
    dor->ms_sr->enabled = false;
    level->c_dor = dor;
    auto* look = door->Add<C_RollerDoorLook>();
    look->c_door = dor;
    // The door hangs from its top edge at y 0 down to -1, so its two halves, 0.5 high each, have
    // their centres at -0.25 and -0.75. These values go with m_height left at 1; a door of another
    // height needs all three changed.
    look->m_upperY = -0.25f;
    look->m_lowerY = -0.75f;
    look->mt_upper = eng::object(door, {.name = "Upper", .pos = {0, look->m_upperY, 0}});
    eng::sprite(look->mt_upper, {.picture = "start/door_upper.svg", .size = {1.5f, 0.5f}});
    // The small step toward the viewer settles which half is in front once they overlap: fully
    // open, both centres are at 0.25.
    look->mt_lower = eng::object(door, {.name = "Lower", .pos = {0, look->m_lowerY, -0.001f}});
    eng::sprite(look->mt_lower, {.picture = "start/door_lower.svg", .size = {1.5f, 0.5f}});
    // The garage front over the opening (x 128..292, y 0..57 of the background's 480 x 200).
    eng::sprite(eng::object(root, {.name = "Lintel", .pos = {-0.3f, 0.715f, 6.9f}}),
                {.picture = "start/door_lintel.svg", .size = {1.64f, 0.57f}});

    // Built before the child, whose mt_car needs the car's object.
    level->c_car = buildCar(root);

    // The child stands midway between the corner button and Play (at 4:3 they are 0.5 apart).
    auto* kid = BuildFigure(root, "Character", KidLook(), {-0.583f, -0.86f, 0.3f});
    auto* ch = kid->Add<C_CharacterStart>();
    WireFigure(ch);
    // The same point the figure was built at; change the two together.
    ch->m_startPos = {-0.583f, -0.86f, 0.3f};
    ch->mt_startParent = root;
    ch->mt_car = level->c_car->mt_trans;
    level->c_character = ch;

    auto* cover = eng::object(root, {.name = "Cover", .pos = {0, 0, -8}});
    level->ms_preloader = eng::sprite(cover, {.picture = "start/cover.svg", .size = {5.2f, 2.0f}});

    // The same child drives the chosen car on the other levels.
    if (C_CarController* cars = FindCarController()) {
        auto* driver = BuildFigure(cars->object(), "IdleDriver", KidLook(), {0, 0.17f, 0}, false);
        auto* idle = driver->Add<C_CharacterCarIdle>();
        WireFigure(idle);
        // A missing car or seat still adds a null entry, so the indices in mt_parent stay in line
        // with those in c_car.
        for (C_Car* car : cars->c_car) idle->mt_parent.push_back(car ? car->mt_driverSeat : nullptr);
        cars->c_characterCar = idle;
        driver->SetActive(false);
    }
    return level;
}
