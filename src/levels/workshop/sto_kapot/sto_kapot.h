// Level STOKapot: the roadside repair under the bonnet. The bonnet is tapped open, four broken parts
// (drawn at random on every visit) go into the trash bag that a paw holds out, four new parts come
// down on a panel and go into the empty places, the bonnet closes and the ignition key starts the
// motor; then the trip goes on.
#pragma once

#include <vector>

#include "frame/level.h"
#include "frame/touch.h"

class C_TargetKapot;
class C_LapaKapot;
class C_GoodKapot;

// The front of the car with its bonnet. The front and the bonnet are each a body layer in light
// greys, tinted with the car's colour, under a trim layer that keeps its own colours.
class C_CarKapot : public C_Touch {
public:
    eng::SceneObject* mt_kapot = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;  // the bonnet's body layer
    std::vector<eng::Picture> ms_sprite;               // its pictures: 0 bonnet closed, 1 open
    eng::SpriteRenderer* ms_trimRenderer = nullptr;    // the bonnet's trim layer
    std::vector<eng::Picture> ms_trimSprite;           // 0 closed, 1 open
    std::vector<eng::SpriteRenderer*> ms_paint;        // every body layer: the front's, the bonnet's
    // The cabin over the front: the chosen car's own, so the front has that car's shape.
    eng::SpriteRenderer* ms_cabin = nullptr;      // its body layer (also in ms_paint)
    eng::SpriteRenderer* ms_cabinTrim = nullptr;  // its trim layer
    // The cabin's pictures for a car model: "<prefix><model>_body.svg" and "..._trim.svg".
    std::string m_cabinPrefix = "sto_kapot/cabin_";

    // The colour the chosen car shows (its paint job's where that covers most of it), or a teal
    // when none is chosen.
    static eng::Color f_ChosenColor();
    // Dresses the front as the chosen car: its cabin, and its colour on every body layer.
    void f_Paint();
    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Close();
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();
    eng::Seq IEWork();

    CLASS_NAME(C_CarKapot);
    std::string driverDetail() const override { return m_open ? "open" : "closed"; }

    bool m_open = false;  // the open picture is shown

private:
    eng::Seq fold(float _rate);
    eng::Seq unfold();
    void showBonnet(bool _open);
};

// The ignition key that slides in from the right edge.
class C_KeyKapot : public C_Touch {
public:
    eng::SceneObject* mt_key = nullptr;

    void f_Init() override;
    void f_Activ(bool _activ);
    void f_Down(eng::Vec2 _pos) override;
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();
    eng::Seq IEKeyWork();

    CLASS_NAME(C_KeyKapot);
};

// The panel that brings the new parts down from above the screen.
class C_PanelKapot : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    std::vector<eng::SceneObject*> mt_parentTrans;  // four slots, in order

    void f_Init();
    void f_Activ(bool _activ, std::vector<C_GoodKapot*> _parts);
    eng::Seq IEActiv(std::vector<C_GoodKapot*> _parts);
    eng::Seq IEDiactiv();

    CLASS_NAME(C_PanelKapot);
};

// The marker of a part's place; its box (tagged "Problem") takes the new part.
class C_TargetKapot : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::BoxCollider* mc_collider = nullptr;

    void f_Activ(bool _show, bool _pop);
    void f_OnOffCollider(bool _on);
    eng::Seq IEScale();

    CLASS_NAME(C_TargetKapot);
};

// The paw that holds out the trash bag from the left edge and carries thrown-away parts off.
class C_LapaKapot : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    class C_ProblemKapot* c_problem = nullptr;

    void f_Init();
    void f_ActivLapa(bool _activ, C_ProblemKapot* _problem);
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();

    CLASS_NAME(C_LapaKapot);
};

// One part of the motor compartment: intact (turning slowly), or broken (rocking) and touchable.
class C_ProblemKapot : public C_Touch {
public:
    eng::AudioSource* ma_audio = nullptr;  // optional
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;    // 0 broken, 1 intact
    eng::SceneObject* mg_effect = nullptr;  // optional, shown while broken
    eng::SceneObject* mt_startParent = nullptr;
    eng::Vec3 m_startPos{};
    C_TargetKapot* c_target = nullptr;
    C_LapaKapot* c_lapa = nullptr;
    int m_idProblem = 0;

    void f_Init() override;
    void f_Activ(bool _broken);
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    void f_Ray();
    void f_Diactiv();
    eng::Seq IEReturn();
    eng::Seq IEBroken();
    eng::Seq IEWork();

    CLASS_NAME(C_ProblemKapot);
    std::string driverDetail() const override { return m_broken ? "broken" : "intact"; }

    bool m_broken = false;
};

// One new part: waits on the panel, goes only onto its own place.
class C_GoodKapot : public C_Touch {
public:
    eng::SceneObject* mt_startParent = nullptr;
    C_TargetKapot* c_target = nullptr;
    float m_scaleWork = 0.6f;

    void f_Init() override;
    C_GoodKapot* f_Activ(eng::SceneObject* _slot);
    void f_StartWork();
    eng::Vec2 f_GetPosTarget() const;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    void f_Ray();
    eng::Seq IEScale();
    eng::Seq IEUsed();
    eng::Seq IEReturn();

    CLASS_NAME(C_GoodKapot);
};

class C_MG_STOKapot : public A_Level {
public:
    C_CarKapot* c_car = nullptr;
    C_KeyKapot* c_key = nullptr;
    C_PanelKapot* c_panel = nullptr;
    std::vector<C_ProblemKapot*> c_problemKapot;
    std::vector<C_GoodKapot*> c_goodKapot;
    eng::SceneObject* mt_lapaAnchor = nullptr;
    eng::SceneObject* mt_keyAnchor = nullptr;
    std::vector<C_ProblemKapot*> l_allProblem;
    std::vector<C_ProblemKapot*> l_usedProblem;
    int m_count = 0;

    static constexpr int kBroken = 4;

    A_Level* f_Activ() override;
    eng::Seq IEActiv() override;
    eng::Seq IEDone();
    eng::Seq IEDiactiv() override;
    void f_ReactToClik() override;
    void f_ReactToClik(int _id) override;

    CLASS_NAME(C_MG_STOKapot);
};
