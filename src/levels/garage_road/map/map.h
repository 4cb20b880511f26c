// Level Map: the draggable taxi map. Destination buttons draw their route of dots; a second tap
// on the same destination starts the trip unless a need is due. Small cars drive their circuits,
// animals walk to and fro, and street groups wobble when the map opens.
#pragma once

#include <array>
#include <vector>

#include "frame/button.h"
#include "frame/level.h"

class C_MG_Road;

// A destination button; its tap reports m_id to the level in use.
class C_ButtonMapTaxi : public C_ActivButton {
public:
    eng::SceneObject* mt_icon = nullptr;
    int m_id = 0;  // index into the map's routes

    void f_Init() override;  // icon at scale 0, then hidden
    void f_DoneClik() override;
    void f_DoneActiv() override;
    // Pops the icon in (with _pop), then breathes and tilts it, over and over.
    eng::Seq IEIcon(bool _pop);
    CLASS_NAME(C_ButtonMapTaxi);
    std::string driverDetail() const override { return std::to_string(m_id); }
};

// One dot of a route.
class C_MapPoint : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::SpriteRenderer* ms_spriteRender = nullptr;

    void f_Init();   // pop stopped, hidden
    void f_Activ();  // shown and popped to its resting scale 0.3
    void f_SetSprite(const eng::Picture& _sprite);
    eng::Seq IEActiv();
    CLASS_NAME(C_MapPoint);
};

// A route: dots from the start to the destination that pop in one by one, then a lit dot runs
// along them.
class C_RoadDirection : public eng::Component {
public:
    std::vector<C_MapPoint*> c_point;
    std::array<eng::Picture, 2> ms_sprite;  // 0 the unlit dot, 1 the lit dot

    void f_Init();
    void f_Activ();
    eng::Seq IEActiv();
    eng::Seq IEChaser(int _k);
    CLASS_NAME(C_RoadDirection);
    // Index of the lit dot, -1 when none is lit (for tests and the driver).
    int litPoint() const;
};

// An upright box in world units (for laying the map out on the screen).
struct S_MapBox {
    eng::Vec2 min, max;
};

// The sideways shift of the map's opening view that leaves each of `_pins` (boxes at shift 0)
// wholly on the screen, at least 0.03 inside its edges and 0.04 clear of every box of
// `_screenButtons`, or wholly off the screen: the smallest such shift within +-`_limit`, in steps
// of 0.01; 0 when no shift fits. A wide phone would otherwise open with a destination under the
// need buttons, and a tablet with one cut by its edge.
float OpeningShift(const std::vector<S_MapBox>& _pins, const std::vector<S_MapBox>& _screenButtons,
                   float _left, float _right, float _limit);

// The draggable map panel; its touch target is the whole panel.
class C_MapMuv : public C_Touch {
public:
    eng::Vec2 m_pos;  // grab offset from the touch to the panel
    eng::SceneObject* mt_targetLeft = nullptr;
    eng::SceneObject* mt_targetTop = nullptr;
    eng::Vec2 m_maxDistance;

    // Back to the centre; the drag limits from the edge markers and the screen.
    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    CLASS_NAME(C_MapMuv);
};

// Images of a map car: 0 side view facing right, 1 moving down the screen, 2 moving up.
struct S_CarMapSprite {
    std::array<eng::Picture, 3> ms_sprite;
};

// A small car driving its circuit of waypoints (siblings of the car).
class C_CarMap : public eng::Component {
public:
    eng::SpriteRenderer* ms_sr = nullptr;
    S_CarMapSprite ms_spriteMap;
    eng::SceneObject* mt_trans = nullptr;
    std::vector<eng::SceneObject*> mt_target;
    int m_step = 0;
    eng::Curve ac_muveX, ac_muveY;
    float m_time = 0;
    float m_speed = 0;  // legs per second
    bool m_direction = true;

    void f_Init(const S_CarMapSprite& _sprite);
    // One frame of driving, called by the map's frame loop.
    void f_Muve(float _dt);
    void f_NewLeg();
    CLASS_NAME(C_CarMap);
};

// An animal walking between two turning points (local x: m_pos.x left, m_pos.y right).
class C_MapAnimal : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::Vec2 m_pos;
    float m_speed = 0;

    void f_Init();
    void f_Muve(float _dt);
    CLASS_NAME(C_MapAnimal);
};

// A group of street objects that wobble together when the map opens.
class C_StreetMass : public eng::Component {
public:
    std::vector<eng::SceneObject*> mt_obj;

    void f_Work();
    eng::Seq IEWork();
    CLASS_NAME(C_StreetMass);
};

class C_MG_Map : public A_Level {
public:
    C_MG_Road* c_mg_road = nullptr;  // found among the levels when empty
    C_MapMuv* c_mapMuve = nullptr;
    std::vector<C_RoadDirection*> c_roadDirection;
    std::vector<C_ButtonMapTaxi*> c_buttonMapTaxi;
    std::vector<C_StreetMass*> c_street;
    std::vector<C_CarMap*> c_car;
    std::vector<S_CarMapSprite> ms_carSprite;
    std::vector<C_MapAnimal*> c_mapAnimal;
    int m_choiseRoad = -1;

    void f_Init() override;
    // Opens the map shifted sideways by OpeningShift, clear of the screen's buttons.
    A_Level* f_Activ() override;
    void f_ReactToClik(int _id) override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    void Update(float dt) override;
    CLASS_NAME(C_MG_Map);
};
