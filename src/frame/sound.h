// Everything the game sounds: music, clicks, effects and the voice, and the sound switch.
#pragma once

#include <vector>

#include "platform/components.h"

class C_Sound : public eng::Component {
public:
    // The sound button's sprite, showing on or off. The screen buttons own the button itself and
    // hand its sprite over (f_SetButton or a plain assignment); it may stay empty.
    eng::SpriteRenderer* ms_button = nullptr;
    // Element 0: the "off" image, element 1: the "on" image.
    std::vector<eng::Picture> ms_buttonSprite;
    eng::AudioSource* ma_bg = nullptr;
    std::vector<const eng::AudioClip*> ma_clipBG;  // music 0-11
    eng::AudioSource* ma_click_0 = nullptr;
    eng::AudioSource* ma_click_1 = nullptr;
    std::vector<const eng::AudioClip*> ma_clipClick;  // clicks 0-9
    eng::AudioSource* ma_other_0 = nullptr;
    eng::AudioSource* ma_other_1 = nullptr;
    std::vector<const eng::AudioClip*> ma_clipOther;  // effects 0-40
    eng::AudioSource* ma_character = nullptr;
    std::vector<const eng::AudioClip*> ma_clipCharacter;  // 0-3 reactions, 4 the moving voice
    bool m_sound = true;
    static C_Sound* mc_this;

    ~C_Sound() override;
    void f_Init();
    void f_SetBG(int _id);
    void f_Clik(int _id);
    void f_Sound(int _id, bool _loop);
    void f_SetParticle();
    void f_StopSoundOther();
    void f_StopSound();
    void f_SetSoundWork();
    void f_CharacterReact();
    void f_MuveCharacter();
    void f_StopCharacter();
    // Takes the sound button's sprite and shows the current state on it.
    void f_SetButton(eng::SpriteRenderer* _button);
    eng::Seq IEBG();
    const char* className() const override { return "C_Sound"; }

private:
    void f_ShowButton();
};
