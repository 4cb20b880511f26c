// The paint shop: three tool buttons (taxi sign, paint, stickers), the choice frame with its
// three sets, the spray gun that paints the car on the finger-painting canvas, the mechanic and
// the bouncing background objects. On leaving, the car drives off to the right.
#pragma once

#include <vector>

#include "frame/button.h"
#include "frame/instrument.h"
#include "levels/shared/character.h"

class C_MG_Tuning;
class C_BGObjects;

// What a choice button stands for: the kind of choice and the id within that kind.
struct S_FarmeInfo {
    E_Instrument e_enum = E_Instrument::color;
    int m_id = 0;
};

// One choice in the frame: a colour, a taxi sign or a sticker.
class C_ButtonFrame : public C_ActivButton {
public:
    C_MG_Tuning* c_tuning = nullptr;
    S_FarmeInfo s_info;

    void f_Down(eng::Vec2 _pos) override;
    void f_DoneClik() override;
    void f_ActivButton(bool _activ) override;
    eng::Seq IEActiv() override;

    CLASS_NAME(C_ButtonFrame);
    std::string driverDetail() const override;
};

// The choice frame: a dark backdrop and a panel that pops in with one of the three sets.
class C_FrameTuning : public eng::Component {
public:
    eng::SceneObject* mt_trans = nullptr;  // the panel
    std::vector<C_ButtonFrame*> c_buttonColor, c_buttonNakleyka, c_buttonTaxiHead;
    eng::SpriteRenderer* ms_spriteBG = nullptr;  // the backdrop
    int m_idInstrument = -1;                     // the set shown; -1 when closed

    void f_Init();
    void f_Activ(int _id, bool _activ);
    eng::Seq IEActiv(std::vector<C_ButtonFrame*> _buttons);
    eng::Seq IEDiactiv();
    bool shown() const;

    CLASS_NAME(C_FrameTuning);
};

// The spray gun: brought in with a colour; rides above the finger and sprays while held.
class C_BrushTuning : public A_Instrument {
public:
    C_MG_Tuning* c_tuning = nullptr;
    eng::SpriteRenderer* ms_spriteRenderer = nullptr;  // the paint tank, tinted with the colour
    eng::ParticleEmitter* mp_particle = nullptr;       // the spray
    eng::ParticleEmitter* mp_emission = nullptr;       // its emission switch (`emitting`)
    eng::ParticleEmitter* mp_main = nullptr;           // its main settings (start colour)
    eng::SceneObject* mt_sprayGun = nullptr;           // the gun's moving part

    void f_Init() override;
    void f_Down(eng::Vec2 _pos) override;
    void f_Drag(eng::Vec2 _pos) override;
    void f_Up(eng::Vec2 _pos) override;
    void f_Activ(bool _activ) override;
    void f_DoneActiv() override;
    bool f_Return() override { return false; }
    void f_SetWorkParticle(bool _on, eng::Color _color);
    eng::Seq IEHelp();

    CLASS_NAME(C_BrushTuning);
    std::string driverDetail() const override { return "color"; }
};

// A sticker brush; after its pop-in it hints a drag towards the car. Not offered by the level.
class C_BrushNakleyki : public A_Instrument {
public:
    C_MG_Tuning* c_tuning = nullptr;

    void f_DoneActiv() override;
    bool f_Return() override { return false; }
    eng::Seq IEHelp();

    CLASS_NAME(C_BrushNakleyki);
};

class C_MG_Tuning : public A_LevelInstrument {
public:
    C_FrameTuning* c_frame = nullptr;
    std::vector<eng::Color> mc_color;       // paint colours by colour id
    std::vector<eng::Picture> ms_taxiHead;  // taxi signs by sign id
    std::vector<eng::Picture> ms_nakleyka;  // stickers by sticker id
    std::vector<C_BGObjects*> c_bgObjects;
    C_CharacterStart* c_character = nullptr;  // the mechanic
    int m_idColor = 0;

    void f_Init() override;
    A_Level* f_Activ() override;
    void f_ReactToClik() override;
    void f_ReactToClik(int _id) override;
    eng::Seq IEActiv() override;
    eng::Seq IEPrepareDraw();
    eng::Seq IEDiactiv() override;
    void f_Clik(E_Instrument _enum) override;
    void f_ChoiseInstrument(E_Instrument _enum, bool _choise) override;
    using A_LevelInstrument::f_Clik;
    void f_Clik(S_FarmeInfo _info);
    eng::Color f_GetColor() const;
    void f_ActivRate();
    void OnRate(int _value);

    CLASS_NAME(C_MG_Tuning);
};
