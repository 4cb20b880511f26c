// Level Road: the taxi trip. The car drives in, two passengers board, the road scrolls with three
// parallax layers while the player switches lanes, coins are collected, the first obstacle hit
// hands over to a roadside repair level, and the finish brings the passengers to their stop.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "frame/level.h"
#include "frame/touch.h"

class C_CharacterRoad;
class C_CharacterEmpty;
class C_MG_Road;

// The steering area: its touch target covers the road, its world height divides the lanes.
class C_RoadTouch : public C_Touch {
public:
    C_MG_Road* c_road = nullptr;

    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    CLASS_NAME(C_RoadTouch);

private:
    void steer(eng::Vec2 pos);
};

// One obstacle on the road strip; its hit box is tagged "Problem".
class C_Barriers : public eng::Component {
public:
    eng::BoxCollider* mc_collider = nullptr;
    eng::SceneObject* mt_trans = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;  // the looks it can take
    std::vector<eng::Vec3> m_pos;         // local positions in the upper (0) and lower (1) lane

    void f_Init();
    void f_ActivBarriers();
    CLASS_NAME(C_Barriers);
    std::string driverDetail() const override;  // "0" upper lane, "1" lower lane

    int lane = -1;  // the lane drawn by the last f_ActivBarriers
};

// One road coin; its object is tagged "CoinRoad" and carries a trigger box.
class C_CoinsRoad : public eng::Component {
public:
    void f_Init();
    void f_ActivBarriers(eng::Vec3 _pos);
    CLASS_NAME(C_CoinsRoad);
};

// One coin layout: local positions, no more than the pool has coins.
struct S_CoinPosRoad {
    std::vector<eng::Vec3> m_pos;
};

class C_CoinsRoadController : public eng::Component {
public:
    std::vector<C_CoinsRoad*> c_coins;
    std::vector<S_CoinPosRoad> s_coinPosRoads;

    void f_Init();
    void f_Activ();
    CLASS_NAME(C_CoinsRoadController);

    int layout = -1;  // the layout drawn by the last f_Activ
};

// A scenery layer that keeps its tallest thing (at m_top above the parent's origin, in the
// parent's units) under the screen's top edge while the level is zoomed in. Without a horizon it
// sinks just far enough; with one it shrinks toward that line (in the parent's units) about the
// middle of the screen, so that a row of houses stays whole above the near scenery instead of
// showing only its roofs. Zoomed out it stands at its own height and size. The road zooms in
// while the passengers board and at the finish.
class C_SceneryDrop : public eng::Component {
public:
    float m_top = 0;
    std::optional<float> m_horizon;
    static constexpr float kMargin = 0.03f;  // below the top edge
    void Update(float dt) override;
    CLASS_NAME(C_SceneryDrop);
};

class C_MG_Road : public A_Level {
public:
    eng::SceneObject* mt_trans = nullptr;  // the level root, scaled for the zoom
    // The two roadside repair levels; found among the game's levels when empty.
    A_Level* c_mg_chengeWheel = nullptr;  // WheelChange
    A_Level* c_mg_stoCapot = nullptr;     // STOKapot
    eng::SceneObject* mg_roadTouch = nullptr;
    eng::SceneObject* mt_road = nullptr;  // the scrolling strip: obstacles, coins, finish
    std::vector<C_CharacterRoad*> c_characterRoad;
    std::vector<C_CharacterEmpty*> c_characterEmptie;
    std::vector<float> m_characterPosEmpty;
    std::vector<C_Barriers*> c_barriers;
    std::vector<C_CoinsRoadController*> c_coinsRoads;
    std::vector<eng::SceneObject*> mg_road, mg_paralax_0, mg_paralax_1, mg_paralax_2;
    eng::SceneObject* mt_paralax_0 = nullptr;
    eng::SceneObject* mt_paralax_1 = nullptr;
    eng::SceneObject* mt_paralax_2 = nullptr;
    eng::SceneObject* mt_finish = nullptr;
    eng::SpriteRenderer* ms_srHelp = nullptr;  // the dark overlay before the drive starts
    std::vector<int> l_idCharacter;
    std::array<int, 2> m_idCharacterUsed{0, 1};
    float m_speedMax = 1.2f;
    float m_speed = 0;
    bool m_muve = false;
    bool m_help = false;
    int m_idFinish = 0;
    bool m_dtp = false;
    // The repair level the next breakdown opens (E_Level WheelChange or STOKapot); -1: drawn at
    // random as always. The driver's goto of a repair level sets it; the breakdown clears it.
    int m_nextDetour = -1;
    static C_MG_Road* mc_this;

    ~C_MG_Road() override;
    void f_Init() override;
    A_Level* f_Activ() override;
    void f_ReactToClik() override;         // an obstacle was hit
    void f_ReactToClik(int _id) override;  // 0 a passenger sat down, 1 one arrived
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    void f_DoneFader();
    void f_ReturnWheelChange();
    void f_InitCharacter();
    void f_MuveRoad();
    eng::Seq IEWaitRoad();
    eng::Seq IEDtp();
    eng::Seq IEFinish();
    eng::Seq IEWin();
    void Update(float dt) override;
    CLASS_NAME(C_MG_Road);

    // The world x of the screen's left edge through the main camera.
    static float ScreenLeft();
    // The drive ends once the finish marker is this far (world units) right of the screen's left
    // edge, near which the car rides: the same way ahead of the car on every screen shape, so a
    // trip covers the same stretch of road and coins at 4:3 and at 21:9 (at 16:9 the marker is
    // then at x 1).
    static constexpr float kFinishStop = 1 + 16.0f / 9;
};
