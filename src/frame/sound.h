// Everything the game sounds: music, clicks, effects and the voice, and the sound switch.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/components.h"

// How often a clip was asked for, how often it sounded and how often it was dropped because
// its sources were busy (while sound is off nothing is asked for).
struct S_SoundCount {
    int requested = 0;
    int played = 0;
    int dropped = 0;
};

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
    CLASS_NAME(C_Sound);
    // Per clip name, since the scene was built (the driver reports them).
    const std::map<std::string, S_SoundCount>& f_Counts() const { return m_counts; }

private:
    void f_ShowButton();
    // Starts the music source's clip (at once when it is rendered) and its fade-in.
    void f_StartMusic();
    // Plays `clip` on `src` (or counts it dropped when src is null).
    void f_PlayOn(eng::AudioSource* src, const eng::AudioClip* clip, bool loop);
    std::map<std::string, S_SoundCount> m_counts;
};
