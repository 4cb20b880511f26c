// The sound service: the music source with its fade-in, two-source pools for clicks and effects,
// the voice, and the sound switch kept in the saved progress.
#include "frame/sound.h"

#include <algorithm>
#include <string>

#include "frame/prefs.h"
#include "platform/synth/synth.h"
#include "services_bridge/overlay_hooks.h"

C_Sound* C_Sound::mc_this = nullptr;

C_Sound::~C_Sound() {
    if (mc_this == this) mc_this = nullptr;
}

namespace {
// The clip of a list, or null with an error naming the list when the number is out of range.
const eng::AudioClip* Pick(const std::vector<const eng::AudioClip*>& list, int id, const char* what) {
    if (id < 0 || id >= int(list.size()) || !list[size_t(id)]) {
        eng::LogError(std::string("C_Sound: no ") + what + " clip " + std::to_string(id));
        return nullptr;
    }
    return list[size_t(id)];
}

bool Free(const eng::AudioSource* s) { return s && !s->isPlaying(); }

void StopSource(eng::AudioSource* s) {
    if (s) s->Stop();
}
}  // namespace

void C_Sound::f_Init() {
    if (!mc_this) mc_this = this;
    // The services' dialogs click like the game's buttons.
    services::Overlay().click = [] {
        if (mc_this) mc_this->f_Clik(0);
    };
    if (C_Prefs::mc_this) m_sound = C_Prefs::mc_this->f_GetSound();
    f_ShowButton();
}

void C_Sound::f_SetButton(eng::SpriteRenderer* _button) {
    ms_button = _button;
    f_ShowButton();
}

void C_Sound::f_ShowButton() {
    if (!ms_button || ms_buttonSprite.size() < 2) return;
    ms_button->picture = ms_buttonSprite[m_sound ? 1 : 0];
}

eng::Seq C_Sound::IEBG() {
    float step = 0;
    for (;;) {
        step += eng::Dt() * 0.7f;
        ma_bg->SetVolume(step);
        co_await eng::NextFrame{};
        if (step >= 0.5f) break;
    }
}

void C_Sound::f_SetBG(int _id) {
    StopSeq("IEBG");
    const eng::AudioClip* clip = Pick(ma_clipBG, _id, "music");
    if (!clip || !ma_bg) return;
    // Tunes render in the background; the first one asked for may still be on its way.
    synth::WaitReady(clip);
    ma_bg->clip = clip;
    ma_bg->SetVolume(0);
    if (m_sound) {
        ma_bg->Play();
        StartSeq("IEBG", IEBG());
    }
}

void C_Sound::f_Clik(int _id) {
    if (!m_sound) return;
    eng::AudioSource* src = Free(ma_click_0) ? ma_click_0 : Free(ma_click_1) ? ma_click_1 : nullptr;
    if (!src) return;
    const eng::AudioClip* clip = Pick(ma_clipClick, _id, "click");
    if (!clip) return;
    src->loop = false;
    src->clip = clip;
    src->Play();
}

void C_Sound::f_Sound(int _id, bool _loop) {
    if (!m_sound) return;
    eng::AudioSource* src = Free(ma_other_0) ? ma_other_0 : Free(ma_other_1) ? ma_other_1 : nullptr;
    if (!src) return;
    const eng::AudioClip* clip = Pick(ma_clipOther, _id, "effect");
    if (!clip) return;
    src->loop = _loop;
    src->clip = clip;
    src->Play();
}

void C_Sound::f_SetParticle() {
    if (!m_sound) return;
    for (eng::AudioSource* src : {ma_click_0, ma_click_1, ma_other_0, ma_other_1}) {
        if (!Free(src)) continue;
        const eng::AudioClip* clip = Pick(ma_clipOther, 0, "effect");
        if (!clip) return;
        src->loop = false;
        src->clip = clip;
        src->Play();
        return;
    }
}

void C_Sound::f_StopSoundOther() {
    for (eng::AudioSource* src : {ma_other_0, ma_other_1}) {
        if (!src) continue;
        src->loop = false;
        src->Stop();
    }
}

void C_Sound::f_StopSound() {
    StopSeq("IEBG");
    StopSource(ma_bg);
    StopSource(ma_click_0);
    StopSource(ma_click_1);
    StopSource(ma_character);
    f_StopSoundOther();
}

void C_Sound::f_SetSoundWork() {
    m_sound = !m_sound;
    if (C_Prefs::mc_this) C_Prefs::mc_this->f_SetSound(m_sound);
    f_ShowButton();
    if (!m_sound) {
        f_StopSound();
        return;
    }
    if (ma_bg && ma_bg->clip) {
        ma_bg->SetVolume(0);
        ma_bg->Play();
        StartSeq("IEBG", IEBG());
    }
}

void C_Sound::f_CharacterReact() {
    if (!m_sound || !ma_character) return;
    int n = std::min(4, int(ma_clipCharacter.size()));
    if (n <= 0) return;
    const eng::AudioClip* clip = Pick(ma_clipCharacter, eng::Random::Int(0, n), "voice");
    if (!clip) return;
    ma_character->Stop();
    ma_character->loop = false;
    ma_character->clip = clip;
    ma_character->Play();
}

void C_Sound::f_MuveCharacter() {
    if (!m_sound || !ma_character || ma_character->isPlaying()) return;
    const eng::AudioClip* clip = Pick(ma_clipCharacter, 4, "voice");
    if (!clip) return;
    ma_character->loop = false;
    ma_character->clip = clip;
    ma_character->Play();
}

void C_Sound::f_StopCharacter() { StopSource(ma_character); }
