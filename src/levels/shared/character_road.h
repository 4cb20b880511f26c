// The road's figures: passengers (also the customer of the cash desk and the snack bar) and the
// pedestrians that stroll by the road. Both are touchable animated figures drawn in parts.
#pragma once

#include <string>

#include "frame/instrument.h"

// A passenger: waits by the road, walks to the car when tapped, rides in a seat, and at the
// destination gets out and walks to its end point. Reports to the level in use with
// f_ReactToClik(0) once seated and f_ReactToClik(1) once arrived.
class C_CharacterRoad : public A_Animation {
public:
    float m_pos = 0;
    bool m_done = false;
    eng::SceneObject* mt_startParent = nullptr;  // the home parent by the road (or by the counter)

    using A_Animation::f_Init;
    // Not done, sequences stopped, hidden, back under mt_startParent.
    void f_Init() override;
    // Shows the figure waiting at local (x, 0, -x) under mt_startParent with scale (s, s, 1).
    void f_SetPos(float _x, float _scale);
    // A tap on the waiting figure starts the walk to the car.
    void f_Down(eng::Vec2 _pos) override;
    // Gets out (keeping its place in the world) and walks to local x `_x` at depth `_depth`.
    void f_Finish(float _x, float _depth);
    eng::Vec2 f_GetPos() const;

    eng::Seq IEMuveFromCar();
    // A tap with no free seat to walk to: a happy hop, then tappable again.
    eng::Seq IEHappy();
    eng::Seq IEFinish(float _x);
    // The walk-in of the cash desk and snack customer: to world x 0, then Happy. Started by name
    // ("IEMuveFromTable") by those levels, which wait for it to end.
    eng::Seq IEMuveFromTable();

    CLASS_NAME(C_CharacterRoad);
};

// A pedestrian: strolls 1.5 to either side of its start point for as long as it is shown.
class C_CharacterEmpty : public A_Animation {
public:
    float m_startPos = 0;
    bool m_waitFlip = true;

    using A_Animation::f_Init;
    // Places the pedestrian at local (x, 0, 0), facing right.
    void f_Init(float _x);
    void Update(float dt) override;

    CLASS_NAME(C_CharacterEmpty);
};

// The figures' looks. Passengers: 0 girl, 1 boy, 2 mum, 3 dad, 4 grandma, 5 grandpa.
// Pedestrians: 0 jogger, 1 lady with a handbag, 2 boy with a balloon.
inline constexpr int kPassengerLooks = 6;
inline constexpr int kPedestrianLooks = 3;

// Builds a passenger figure of look `_look` as a child of `_parent`: a touchable object (box
// tagged "Player") with its parts, animator and the two animation sets, hidden. The figure stands
// on its local origin (feet), is 1 unit tall at scale 1 and faces left; mt_startParent is set to
// `_parent`. Any level may use it (the cash desk and snack customer: f_SetPos(-1.2, 1)).
C_CharacterRoad* BuildCharacterRoad(eng::SceneObject* _parent, int _look, const std::string& _name);
// The same for a pedestrian.
C_CharacterEmpty* BuildCharacterEmpty(eng::SceneObject* _parent, int _look, const std::string& _name);
