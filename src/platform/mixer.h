// The game's own sound mixer: every sound source is a channel of it, summed in floats, with a
// master gain and a look-ahead limiter so that no overlap of sounds goes past its ceiling.
// A stop fades the channel out (kStopFadeSeconds) instead of cutting it, and a change of volume
// glides over a few milliseconds, so neither clicks. The sound device pulls mono 16-bit samples
// from Mix(); the device back end owns the thread that calls it.
//
// Clips are played in place, not copied: a clip's samples must stay alive while a channel plays
// it (Uses tells). The synthesiser frees a tune's samples only when no channel uses it;
// CloseChannel silences its channel at once, so an AudioSource that goes away takes its sound
// with it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/components.h"

namespace eng {

class Mixer {
public:
    static constexpr int kChannels = 48;
    static constexpr int kSampleRate = 44100;
    // How long a stopped sound takes to fade out.
    static constexpr float kStopFadeSeconds = 0.015f;
    // How long a change of volume takes.
    static constexpr float kVolumeGlideSeconds = 0.008f;
    // The loudest the mix may get: -1 dBFS.
    static constexpr float kCeiling = 0.8912f;
    // How far ahead the limiter looks (it is reached before the peak arrives).
    static constexpr int kLookahead = 64;

    explicit Mixer(float masterGain = 1.0f);

    int OpenChannel();
    void CloseChannel(int ch);  // silent at once
    void Play(int ch, const AudioClip& clip, bool loop, float volume);
    void Stop(int ch);  // fades out
    void SetVolume(int ch, float volume);
    void Pause(bool paused);
    // True while the channel still sounds (a stopped one until its fade has ended).
    bool Sounding(int ch) const;
    // True while any channel still reads the clip (a fading sound included).
    bool Uses(const AudioClip& clip) const;

    // Fills `out` with the next `n` samples of the mix (called by the sound device's thread).
    void Mix(std::int16_t* out, int n);
    // The same as floats, before the conversion to 16 bits (tests and tools).
    void MixFloat(float* out, int n);

    // The largest gain reduction the limiter has applied so far, in dB (0 = never engaged).
    float MaxReductionDb() const;

private:
    struct Voice {
        const AudioClip* clip = nullptr;
        size_t pos = 0;
        bool loop = false;
        bool active = false;
        bool stopping = false;
        float gain = 0;    // the gain applied now
        float target = 0;  // where it glides to
        float step = 0;    // per-sample change towards target
    };
    void SetTarget(Voice& v, float target, float seconds);
    static void MixVoice(Voice& v, float* out, int n);
    float Limit(float x);

    mutable std::mutex mu_;
    Voice voices_[kChannels];
    // What a channel was sounding when it was started again: fading out, or a clip past its
    // busy part ringing out to its end (AudioClip::busy). A few per channel, so that a quick
    // row of sounds on one source lets each ring out.
    static constexpr int kTails = 3;
    Voice tails_[kChannels][kTails];
    Voice& freeTail(int ch);
    bool used_[kChannels] = {};
    bool paused_ = false;
    float master_;
    // Limiter state: the delayed samples, the required gains of the look-ahead window, the held
    // gain with its release and the box average that smooths it.
    float delay_[kLookahead] = {};
    float need_[kLookahead] = {};
    float held_[kLookahead] = {};
    double heldSum_ = kLookahead;
    int at_ = 0;
    float minGain_ = 1;
    std::vector<float> scratch_;
};

// The AudioDevice that plays through a Mixer; the device back end pulls its samples.
class MixerAudioDevice : public AudioDevice {
public:
    explicit MixerAudioDevice(float masterGain = 1.0f) : mixer(masterGain) {}
    int OpenChannel() override { return mixer.OpenChannel(); }
    void CloseChannel(int ch) override { mixer.CloseChannel(ch); }
    void Play(int ch, const AudioClip& clip, bool loop, float volume) override {
        mixer.Play(ch, clip, loop, volume);
    }
    void Stop(int ch) override { mixer.Stop(ch); }
    void SetVolume(int ch, float volume) override { mixer.SetVolume(ch, volume); }
    void PauseAll(bool paused) override { mixer.Pause(paused); }
    bool Uses(const AudioClip& clip) const override { return mixer.Uses(clip); }
    Mixer mixer;
};

// The master gain the game plays at (the clips are normalised by loudness; this leaves room
// for several to overlap before the limiter has to act).
inline constexpr float kMasterGain = 0.84f;

}  // namespace eng
