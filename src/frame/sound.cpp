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
    if (mc_this == this) {
        mc_this = nullptr;
        eng::AudioSource::SetMuted(false);
    }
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
    // The switch holds for every source of the game, not only the service's own six.
    if (mc_this == this) eng::AudioSource::SetMuted(!m_sound);
    f_ShowButton();
}

void C_Sound::f_PlayOn(eng::AudioSource* src, const eng::AudioClip* clip, bool loop) {
    S_SoundCount& n = m_counts[clip->name];
    ++n.requested;
    if (!src) {
        ++n.dropped;
        return;
    }
    ++n.played;
    src->loop = loop;
    src->clip = clip;
    src->Play();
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
    // A tune is rendered when it is first needed; until it is ready the level opens in silence
    // (a fraction of a second), and then it starts and fades in as usual.
    if (!ma_bg->isPlaying()) {
        while (!synth::IsReady(ma_bg->clip)) co_await eng::NextFrame{};
        ma_bg->Play();
    }
    // NOTE: not a motion: the music fades in to half volume, and keeps the step past it.
    float step = 0;
    for (;;) {
        step += eng::Dt() * 0.7f;
        ma_bg->SetVolume(step);
        co_await eng::NextFrame{};
        if (step >= 0.5f) break;
    }
}

void C_Sound::f_SetBG(int _id) {
    STOP_SEQ(IEBG);
    const eng::AudioClip* clip = Pick(ma_clipBG, _id, "music");
    if (!clip || !ma_bg) return;
    ma_bg->Stop();
    ma_bg->clip = clip;
    ma_bg->SetVolume(0);
    if (m_sound)
        f_StartMusic();
    else
        synth::Prefetch(clip);  // ready for when sound is switched on
}

void C_Sound::f_StartMusic() {
    // Asked for again: a tune left long ago may have been freed and renders anew.
    synth::Prefetch(ma_bg->clip);
    if (synth::IsReady(ma_bg->clip)) ma_bg->Play();
    START_SEQ(IEBG());
}

void C_Sound::f_Clik(int _id) {
    if (!m_sound) return;
    eng::AudioSource* src = Free(ma_click_0) ? ma_click_0 : Free(ma_click_1) ? ma_click_1 : nullptr;
    const eng::AudioClip* clip = Pick(ma_clipClick, _id, "click");
    if (!clip) return;
    f_PlayOn(src, clip, false);
}

void C_Sound::f_Sound(int _id, bool _loop) {
    if (!m_sound) return;
    eng::AudioSource* src = Free(ma_other_0) ? ma_other_0 : Free(ma_other_1) ? ma_other_1 : nullptr;
    const eng::AudioClip* clip = Pick(ma_clipOther, _id, "effect");
    if (!clip) return;
    f_PlayOn(src, clip, _loop);
}

void C_Sound::f_SetParticle() {
    if (!m_sound) return;
    const eng::AudioClip* clip = Pick(ma_clipOther, 0, "effect");
    if (!clip) return;
    eng::AudioSource* free = nullptr;
    for (eng::AudioSource* src : {ma_click_0, ma_click_1, ma_other_0, ma_other_1})
        if (Free(src)) {
            free = src;
            break;
        }
    f_PlayOn(free, clip, false);
}

void C_Sound::f_StopSoundOther() {
    for (eng::AudioSource* src : {ma_other_0, ma_other_1}) {
        if (!src) continue;
        src->loop = false;
        src->Stop();
    }
}

void C_Sound::f_StopSound() {
    STOP_SEQ(IEBG);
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
        // Every other source of the game too (a level's own working sounds).
        eng::AudioSource::SetMuted(true);
        return;
    }
    eng::AudioSource::SetMuted(false);
    if (ma_bg && ma_bg->clip) {
        ma_bg->SetVolume(0);
        f_StartMusic();
    }
}

void C_Sound::f_CharacterReact() {
    if (!m_sound || !ma_character) return;
    int n = std::min(4, int(ma_clipCharacter.size()));
    if (n <= 0) return;
    const eng::AudioClip* clip = Pick(ma_clipCharacter, eng::Random::Int(0, n), "voice");
    if (!clip) return;
    ma_character->Stop();
    f_PlayOn(ma_character, clip, false);
}

void C_Sound::f_MuveCharacter() {
    if (!m_sound || !ma_character) return;
    const eng::AudioClip* clip = Pick(ma_clipCharacter, 4, "voice");
    if (!clip) return;
    f_PlayOn(ma_character->isPlaying() ? nullptr : ma_character, clip, false);
}

void C_Sound::f_StopCharacter() { StopSource(ma_character); }
