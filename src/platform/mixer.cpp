// The mixer: channels with gliding gains, fades on stop, a master gain and a look-ahead limiter.
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// The limiter lets go of a reduction with this time constant (per-sample coefficient).
const float kReleaseK = 1.0f - std::exp(-1.0f / (0.08f * Mixer::kSampleRate));
}  // namespace

Mixer::Mixer(float masterGain) : master_(masterGain) {
    std::fill(std::begin(need_), std::end(need_), 1.0f);
    std::fill(std::begin(held_), std::end(held_), 1.0f);
}

int Mixer::OpenChannel() {
    std::lock_guard lock(mu_);
    for (int i = 0; i < kChannels; ++i)
        if (!used_[i]) {
            used_[i] = true;
            voices_[i] = Voice{};
            for (Voice& t : tails_[i]) t = Voice{};
            return i;
        }
    return -1;
}

void Mixer::CloseChannel(int ch) {
    if (ch < 0 || ch >= kChannels) return;
    std::lock_guard lock(mu_);
    used_[ch] = false;
    voices_[ch] = Voice{};
    for (Voice& t : tails_[ch]) t = Voice{};
}

void Mixer::SetTarget(Voice& v, float target, float seconds) {
    v.target = target;
    float samples = std::max(1.0f, seconds * kSampleRate);
    v.step = (target - v.gain) / samples;
}

void Mixer::Play(int ch, const AudioClip& clip, bool loop, float volume) {
    if (ch < 0 || ch >= kChannels || clip.samples.empty()) return;
    std::lock_guard lock(mu_);
    Voice& v = voices_[ch];
    // What the channel still sounds (a sound cut off by the new one, or one still fading after
    // a stop) fades out beside the new one instead of being cut mid-wave.
    if (v.active && v.gain > 0) {
        Voice& t = freeTail(ch);
        // A clip past its busy part rings out to its end; anything else fades.
        const bool ringing = !v.loop && !v.stopping && v.clip->busy > 0 && v.pos >= v.clip->busy;
        t = v;
        if (!t.stopping && !ringing) {
            t.stopping = true;
            SetTarget(t, 0, kStopFadeSeconds);
        }
    }
    v = Voice{};
    v.clip = &clip;
    v.loop = loop;
    v.active = true;
    // The clip starts at its own fade-in; the level is the one asked for.
    v.gain = v.target = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::Stop(int ch) {
    if (ch < 0 || ch >= kChannels) return;
    std::lock_guard lock(mu_);
    auto fade = [this](Voice& v) {
        if (!v.active || v.stopping) return;
        v.stopping = true;
        SetTarget(v, 0, kStopFadeSeconds);
    };
    fade(voices_[ch]);
    for (Voice& t : tails_[ch]) fade(t);
}

Mixer::Voice& Mixer::freeTail(int ch) {
    // A free slot, else the one nearest its end (the quietest of the ringing ones).
    Voice* best = nullptr;
    size_t left = SIZE_MAX;
    for (Voice& t : tails_[ch]) {
        if (!t.active) return t;
        size_t l = t.stopping ? 0 : t.clip->samples.size() - std::min(t.pos, t.clip->samples.size());
        if (l < left) {
            left = l;
            best = &t;
        }
    }
    return *best;
}

void Mixer::SetVolume(int ch, float volume) {
    if (ch < 0 || ch >= kChannels) return;
    std::lock_guard lock(mu_);
    Voice& v = voices_[ch];
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (!v.active) {
        v.gain = v.target = volume;
        v.step = 0;
        return;
    }
    if (v.stopping) return;
    SetTarget(v, volume, kVolumeGlideSeconds);
}

void Mixer::Pause(bool paused) {
    std::lock_guard lock(mu_);
    paused_ = paused;
}

bool Mixer::Sounding(int ch) const {
    if (ch < 0 || ch >= kChannels) return false;
    std::lock_guard lock(mu_);
    return voices_[ch].active;
}

bool Mixer::Uses(const AudioClip& clip) const {
    std::lock_guard lock(mu_);
    for (int c = 0; c < kChannels; ++c) {
        if (voices_[c].active && voices_[c].clip == &clip) return true;
        for (const Voice& t : tails_[c])
            if (t.active && t.clip == &clip) return true;
    }
    return false;
}

float Mixer::MaxReductionDb() const {
    std::lock_guard lock(mu_);
    return -20.0f * std::log10(minGain_);
}

float Mixer::Limit(float x) {
    // The gain this sample needs to stay under the ceiling.
    float ax = std::fabs(x);
    float need = ax > kCeiling ? kCeiling / ax : 1.0f;
    need_[at_] = need;
    // The held gain: the smallest need in the window, or the release towards 1 if that is lower.
    float windowMin = 1.0f;
    for (float n : need_) windowMin = std::min(windowMin, n);
    float prev = held_[(at_ + kLookahead - 1) % kLookahead];
    float held = std::min(windowMin, prev + (1.0f - prev) * kReleaseK);
    heldSum_ += double(held) - double(held_[at_]);
    held_[at_] = held;
    delay_[at_] = x;
    at_ = (at_ + 1) % kLookahead;
    // The oldest sample of the window leaves now. The average of the held gains over the window
    // is never above the need of that sample, since every held gain in the window saw it.
    float gain = float(heldSum_ / kLookahead);
    minGain_ = std::min(minGain_, gain);
    float y = delay_[at_] * gain;
    return std::clamp(y, -kCeiling, kCeiling);
}

void Mixer::MixVoice(Voice& v, float* out, int n) {
    if (!v.active || !v.clip) return;
    const std::vector<std::int16_t>& s = v.clip->samples;
    const size_t len = s.size();
    for (int i = 0; i < n; ++i) {
        if (v.pos >= len) {
            if (!v.loop || len == 0) {
                v.active = false;
                return;
            }
            v.pos = 0;
        }
        if (v.step != 0) {
            v.gain += v.step;
            if ((v.step > 0 && v.gain >= v.target) || (v.step < 0 && v.gain <= v.target)) {
                v.gain = v.target;
                v.step = 0;
                if (v.stopping && v.target <= 0) {
                    v.active = false;
                    return;
                }
            }
        }
        out[i] += v.gain * float(s[v.pos++]) * (1.0f / 32767.0f);
    }
}

void Mixer::MixFloat(float* out, int n) {
    std::lock_guard lock(mu_);
    std::fill(out, out + n, 0.0f);
    if (paused_) return;
    for (int c = 0; c < kChannels; ++c) {
        MixVoice(voices_[c], out, n);
        for (Voice& t : tails_[c]) MixVoice(t, out, n);
    }
    for (int i = 0; i < n; ++i) out[i] = Limit(out[i] * master_);
}

void Mixer::Mix(std::int16_t* out, int n) {
    if (int(scratch_.size()) < n) scratch_.resize(size_t(n));
    MixFloat(scratch_.data(), n);
    for (int i = 0; i < n; ++i) out[i] = std::int16_t(std::lround(scratch_[size_t(i)] * 32767.0f));
}

}  // namespace eng
