// The cash desk: the amount due in dollars, the till with its keys and receipt, the tray of play
// money the player pays with piece by piece, and the customer who walks in.
#pragma once

#include <string>
#include <vector>

#include "frame/instrument.h"
#include "frame/level.h"
#include "frame/touch.h"

class C_CharacterRoad;
class C_MG_Kassa;

// One look of a till key: element 0 unlit, element 1 lit.
struct S_KassaSpariteButton {
    std::vector<eng::Picture> ms_sprite;
};

// A till key: shows one of its looks, drawn at random; a tap makes it click and light up.
class C_KassaButton : public C_Touch {
public:
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;
    std::vector<S_KassaSpariteButton> ms_sprite;
    int m_idSprite = 0;

    void f_Init() override;  // a random look, unlit; the key stays shown
    void f_SetWork(int _idSprite);
    void f_Down(eng::Vec2 _pos) override;
    eng::Seq IEClik();

    CLASS_NAME(C_KassaButton);
    std::string driverDetail() const override { return std::to_string(m_idSprite); }
};

// The till: its receipt grows with every dollar paid, its keys rattle when money comes in.
class C_Kassa : public eng::Component {
public:
    eng::SpriteRenderer* ms_check = nullptr;  // the receipt, drawn from its bottom edge up
    std::vector<C_KassaButton*> c_kassaButton;
    float m_step = 0;  // receipt growth per dollar

    static constexpr float kCheckStart = 0.05f, kCheckGrowth = 0.3f;

    void f_Init(int _count);
    void f_React(int _count);
    eng::Seq IEMuveChek(int _count);
    eng::Seq IEReact(int _count);

    CLASS_NAME(C_Kassa);
};

// One money piece on the tray.
class C_Money : public A_Instrument {
public:
    C_MG_Kassa* c_mg_kassa = nullptr;
    eng::SceneObject* mg_target = nullptr;  // where the piece goes in the till
    int m_coin = 1;                         // value in dollars

    void f_Init() override;
    eng::Seq IEActiv() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    bool f_Ray() override;
    bool f_Return() override { return false; }
    void f_SetHelp();
    eng::Seq IEUsed();

    CLASS_NAME(C_Money);
    std::string driverDetail() const override { return std::to_string(m_coin); }

private:
    void playSound() const;
};

// The tray of money pieces; opens and closes by scaling.
class C_PanelKassa : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;
    std::vector<C_Money*> c_money;

    // The piece a refused payment points the player to (a small coin).
    static constexpr int kHelpPiece = 3;

    void f_Init();
    void f_Activ(bool _activ);
    void f_SetHelp();
    eng::Seq IEActiv();
    eng::Seq IEDiactiv();

    CLASS_NAME(C_PanelKassa);
};

// The dog at the desk: a tap makes it bark happily.
class C_DogKassa : public A_Animation {
public:
    void f_Activ();
    void f_Down(eng::Vec2 _pos) override;
    CLASS_NAME(C_DogKassa);
};

// The cash desk level.
class C_MG_Kassa : public A_Level {
public:
    C_Kassa* c_kassa = nullptr;
    C_CharacterRoad* c_charcter = nullptr;
    eng::TextLabel* mt_textCoin = nullptr;
    C_PanelKassa* c_panel = nullptr;
    int m_coin = 0;  // the amount still due
    static C_MG_Kassa* mc_this;

    static constexpr int kBillMin = 20, kBillMaxExcluded = 50;

    ~C_MG_Kassa() override;
    void f_Init() override;
    A_Level* f_Activ() override;
    eng::Seq IEActiv() override;
    eng::Seq IEDiactiv() override;
    bool f_SetCoin(int _coin);
    eng::Seq IEMuveCoin(int _coin);
    void f_SetLabel(int _value);

    CLASS_NAME(C_MG_Kassa);
};
