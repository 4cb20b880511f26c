// The snack bar: a passenger walks up to the table and dreams of a meal; the player picks each item
// from three picture buttons; the finished meal costs 10 coins, clears the snack need and goes on to
// the cash desk.
#pragma once

#include <vector>

#include "frame/level.h"
#include "frame/touch.h"

class C_CharacterRoad;
class C_MG_Snack;

// One item of the meal on the table.
class C_Snack : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    eng::Vec3 m_startPos{};
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;  // one per variety
    int m_id = 0;

    void f_Init();
    C_Snack* f_Activ();
    void f_Used();
    eng::Picture f_GetSprite() const;
    eng::Seq IEDone();
    CLASS_NAME(C_Snack);
    std::string driverDetail() const override { return std::to_string(m_id); }

private:
    eng::Seq IEBlink();
    eng::Seq IEUsed();
};

// One of the three choice buttons.
class C_SnackIcon : public C_Touch {
public:
    C_MG_Snack* c_mg_snack = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<eng::Picture> ms_sprite;  // the picture shown while item k is chosen
    std::vector<eng::Vec2> m_spriteSize;  // its drawn size (authored; empty keeps the sprite's size)
    int m_id = 0;

    void f_Init() override;
    void f_Activ(bool _show, int _index);
    void f_Down(eng::Vec2 _pos) override;
    CLASS_NAME(C_SnackIcon);
    std::string driverDetail() const override { return std::to_string(m_id); }

private:
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();
    eng::Seq IEWrong();
};

// The dream bubble over the passenger's head.
class C_Dream : public eng::Component {
public:
    C_MG_Snack* c_mg_snack = nullptr;
    eng::SceneObject* mt_cloud_0 = nullptr;
    eng::SceneObject* mt_cloud_1 = nullptr;
    eng::SceneObject* mt_burger = nullptr;
    eng::SceneObject* mt_water = nullptr;
    std::vector<eng::SpriteRenderer*> ms_burger;

    void f_Init();
    eng::Seq IEActiv();
    CLASS_NAME(C_Dream);

private:
    eng::Seq IEBreath();
};

class C_MG_Snack : public A_Level {
public:
    C_Dream* c_dream = nullptr;
    std::vector<C_Snack*> c_snack;
    std::vector<C_SnackIcon*> c_snackIcon;
    C_CharacterRoad* c_charcter = nullptr;
    int m_count = 0;

    A_Level* f_Activ() override;
    bool f_ClikSnack(int _id);
    eng::Picture f_GetSprite(int _id) const;
    eng::Seq IEActiv() override;
    eng::Seq IEActivIcons(bool _show);
    eng::Seq IEClikItems();
    eng::Seq IEDiactiv() override;
    CLASS_NAME(C_MG_Snack);

private:
    bool m_busy = false;  // an accepted choice is being served
};
