// Built-in components: animator, particle emitter, sound source, and the audio device switch.
#include "platform/components.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace eng {

// ---------------------------------------------------------------- audio

static AudioDevice g_silent;
// Not owned and never null: SetAudio(nullptr) falls back to the silent device, so callers use
// Audio() unchecked. A device must stay alive for as long as it is installed.
static AudioDevice* g_audio = &g_silent;
AudioDevice& Audio() { return *g_audio; }
void SetAudio(AudioDevice* dev) { g_audio = dev ? dev : &g_silent; }

namespace {
bool g_muted = false;
// Every source alive, so that the sound switch reaches all of them.
std::vector<AudioSource*>& liveSources() {
    // Built on first use, so it is ready even for a source constructed during static
    // initialisation.
    static std::vector<AudioSource*> v;
    return v;
}
}  // namespace

AudioSource::AudioSource() { liveSources().push_back(this); }
// Leaving the list first matters because SetMuted calls through every pointer in it. The channel,
// if one was ever opened, is silenced before it is given back.
AudioSource::~AudioSource() {
    auto& live = liveSources();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (channel_ >= 0) {
        Audio().Stop(channel_);
        Audio().CloseChannel(channel_);
    }
}

void AudioClip::SetSamples(const std::vector<float>& s) {
    samples.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        samples[i] = std::int16_t(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
}

// Unmuting only lets later Play() calls through; sounds stopped by muting do not resume, loops
// included.
void AudioSource::SetMuted(bool muted) {
    g_muted = muted;
    if (muted)
        for (AudioSource* s : liveSources()) s->Stop();
}

bool AudioSource::Muted() { return g_muted; }

void AudioSource::Play() {
    if (g_muted || !clip || clip->samples.empty()) {
        playing_ = false;
        return;
    }
    // The channel is opened on the first audible Play() and kept until the destructor. If the
    // device has none to give (-1), the source still counts as playing and Update() times it, and
    // the next Play() asks again.
    if (channel_ < 0) channel_ = Audio().OpenChannel();
    playing_ = true;
    t_ = 0;
    if (channel_ >= 0) Audio().Play(channel_, *clip, loop, volume);
}

void AudioSource::Stop() {
    // Also when it no longer counts as playing: a clip may still be ringing out.
    if (channel_ >= 0) Audio().Stop(channel_);
    playing_ = false;
    t_ = 0;
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (channel_ >= 0) Audio().SetVolume(channel_, v);
}

void AudioSource::Update(float dt) {
    if (!playing_ || !clip) return;
    t_ += dt;
    // Only the state changes here; the device is not stopped, so the tail rings on. A clip of
    // 88200 samples with busy at 44100 frees its source after 1 s and sounds for 2 s.
    if (!loop && t_ >= clip->busySeconds()) {
        playing_ = false;
        t_ = 0;
    }
}

// ---------------------------------------------------------------- animator

void Animator::SetSet(const AnimSet* s) {
    // The set is kept by pointer, so it must outlive the animator. Posing at once avoids showing
    // the unposed parts until the next Update().
    set = s;
    state_ = s ? s->defaultState : "";
    t_ = 0;
    apply();
}

void AspectFit::Apply() {
    Scene* s = scene();
    if (!s) return;
    width_ = s->camera.width;
    height_ = s->camera.height;
    // For example, a 16:9 screen gives (1.778 - 1.333) / (2.370 - 1.333) = 0.43, so a scale going
    // from 1 to 2 becomes 1.43. The clamp holds the end placements outside the range.
    float t = std::clamp((s->camera.aspect() - kNarrow) / (kWide - kNarrow), 0.0f, 1.0f);
    SceneObject* o = object();
    o->localPosition.x = at43.x + (at21.x - at43.x) * t;
    o->localPosition.y = at43.y + (at21.y - at43.y) * t;
    float k = scale43 + (scale21 - scale43) * t;
    o->localScale.x = k;
    o->localScale.y = k;
}

void AspectFit::Update(float) {
    Scene* s = scene();
    if (s && (s->camera.width != width_ || s->camera.height != height_)) Apply();
}

void ScreenBars::OnEnable() {
    if (Scene* s = scene()) s->camera.bars = colour;
}

// An unknown state is ignored and the current one plays on; naming the current state restarts it.
void Animator::SetTrigger(const std::string& st) {
    if (!set) return;
    if (set->clips.find(st) == set->clips.end()) return;
    state_ = st;
    t_ = 0;
    apply();
}

void Animator::Update(float dt) {
    if (!set) return;
    auto it = set->clips.find(state_);
    if (it == set->clips.end()) return;
    const AnimClip& c = it->second;
    t_ += dt;
    if (t_ >= c.length) {
        if (c.loop && c.length > 0) {
            // Keeps the overshoot so the loop does not drift: with a length of 0.6, a time of 0.65
            // becomes 0.05. The length check above keeps a zero out of fmod.
            t_ = std::fmod(t_, c.length);
        } else if (!c.next.empty() && set->clips.count(c.next)) {
            state_ = c.next;
            t_ = 0;
        } else {
            t_ = c.length;
        }
    }
    apply();
}

// Keys must be in ascending time order; before the first and after the last the end value holds.
// Between keys (0, 0.38) and (0.3, 0.33), time 0.075 gives s = 0.25, eased to 0.156, so the value
// is 0.372.
static float sampleKeys(const std::vector<std::pair<float, float>>& k, float t) {
    if (k.empty()) return 0;
    if (t <= k.front().first) return k.front().second;
    if (t >= k.back().first) return k.back().second;
    for (size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].first) {
            float a = k[i - 1].first, b = k[i].first;
            float s = b > a ? (t - a) / (b - a) : 1;
            s = s * s * (3 - 2 * s);  // ease between keys
            return k[i - 1].second + (k[i].second - k[i - 1].second) * s;
        }
    return k.back().second;
}

// Writes absolute local values over whatever the parts had. A property the current clip has no
// track for keeps the value an earlier clip left, and a track whose part is not found is skipped.
void Animator::apply() {
    if (!set || !object()) return;
    auto it = set->clips.find(state_);
    if (it == set->clips.end()) return;
    for (const AnimTrack& tr : it->second.tracks) {
        SceneObject* o = tr.part.empty() ? object() : object()->Find(tr.part);
        if (!o) continue;
        float v = sampleKeys(tr.keys, t_);
        switch (tr.prop) {
            case AnimProp::PosX:
                o->localPosition.x = v;
                break;
            case AnimProp::PosY:
                o->localPosition.y = v;
                break;
            case AnimProp::Rotation:
                o->localRotation = v;
                break;
            case AnimProp::ScaleX:
                o->localScale.x = v;
                break;
            case AnimProp::ScaleY:
                o->localScale.y = v;
                break;
            case AnimProp::Alpha:
                if (auto* sr = o->Get<SpriteRenderer>()) sr->tint.a = v;
                break;
        }
    }
}

// ---------------------------------------------------------------- particles

void ParticleEmitter::Play() {
    // Only the burst and its clock restart; particles already out live on. Continuous emission
    // follows emitting and rate in Update(), whether or not Play() was called.
    playing_ = true;
    clock_ = 0;
    emit(burst);
}

void ParticleEmitter::Clear() {
    parts_.clear();
    playing_ = false;
}

bool ParticleEmitter::isPlaying() const { return playing_ || !parts_.empty(); }

void ParticleEmitter::OnEnable() {
    if (playOnEnable) {
        parts_.clear();
        Play();
    }
}

void ParticleEmitter::emit(int n) {
    if (n <= 0) return;
    Vec3 origin = worldSpace ? object()->position() : Vec3{};
    float scale = std::fabs(object()->lossyScale().y);
    // The cap of 2000 live particles bounds the cost; births beyond it are dropped, not postponed.
    for (int i = 0; i < n && parts_.size() < 2000; ++i) {
        Particle p;
        p.pos = origin;
        // The spread is centred on the direction: 90 with a spread of 120 gives angles from 30 to
        // 150 degrees.
        float ang = (direction + Random::Float(-spread * 0.5f, spread * 0.5f)) * kPi / 180.0f;
        float sp = std::max(0.0f, speed + Random::Float(-speedJitter, speedJitter)) * (scale > 0 ? scale : 1);
        p.vel = {std::cos(ang) * sp, std::sin(ang) * sp};
        p.life = std::max(0.05f, lifetime + Random::Float(-lifetimeJitter, lifetimeJitter));
        p.rot = Random::Float(0, 360);
        p.spin = spin * (Random::Int(0, 2) ? 1.0f : -1.0f);
        p.color = palette.empty() ? startColor : palette[size_t(Random::Int(0, int(palette.size())))];
        parts_.push_back(p);
    }
}

void ParticleEmitter::Update(float dt) {
    for (auto& p : parts_) {
        p.age += dt;
        p.vel.y -= gravity * dt;
        p.pos.x += p.vel.x * dt;
        p.pos.y += p.vel.y * dt;
        p.rot += p.spin * dt;
    }
    parts_.erase(
        std::remove_if(parts_.begin(), parts_.end(), [](const Particle& p) { return p.age >= p.life; }),
        parts_.end());
    if (emitting && rate > 0) {
        // Carries the fraction of a particle between frames, so low rates still emit: at rate 12
        // and 0.05 s a frame, 0.6 emits none, then 1.2 emits one and leaves 0.2.
        carry_ += rate * dt;
        int n = int(carry_);
        carry_ -= float(n);
        emit(n);
    }
    if (playing_) {
        clock_ += dt;
        if (clock_ >= duration) {
            playing_ = false;
        }
    }
    // Waits for the last particle to die even when the duration is over, so the burst is not cut
    // off. An emitter with continuous emission on never switches its object off here.
    if (!playing_ && parts_.empty() && (!emitting || rate <= 0) && stopAction == StopAction::Disable) {
        object()->SetActive(false);
    }
}

}  // namespace eng
