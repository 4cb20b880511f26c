// The engine's built-in components: sprites, box colliders, number labels, lines, character
// animators, particle emitters and sound sources.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/curve.h"
#include "platform/scene.h"

namespace eng {

// A picture: an SVG file under assets/art/, named by its path there ("garage/door.svg").
// An empty path draws nothing.
using Picture = std::string;

// Checks that a picture exists and can be read; logs an error naming it and the owner otherwise.
// Scene builders call it for every picture they use; the game refuses to start if any failed.
bool CheckPicture(const Picture& p, const std::string& owner);
int PictureErrors();  // how many CheckPicture calls failed since start-up
void ResetPictureErrors();

// Pictures made at run time (the painting canvas): a sprite whose picture is "dynamic:NAME" draws
// the latest RGBA8 image (rows top first) given here under NAME.
void SetDynamicPicture(const std::string& name, int w, int h, const std::vector<unsigned char>& rgba);
void RemoveDynamicPicture(const std::string& name);
// A dynamic picture as last given; `version` grows with every SetDynamicPicture of its name.
struct DynamicPicture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    unsigned version = 0;
};
// Calls `use` with the named dynamic picture while the store is locked (the picture may be given
// from another thread); false, without calling, when there is none under that name.
bool WithDynamicPicture(const std::string& name, const std::function<void(const DynamicPicture&)>& use);

class SpriteRenderer : public Component {
public:
    Picture picture;
    Vec2 size{1, 1};         // drawn size in world units (before the object's scale)
    Vec2 pivot{0.5f, 0.5f};  // 0,0 = bottom left of the picture, 1,1 = top right
    Color tint{1, 1, 1, 1};
    bool flipX = false;
    int sortingOrder = 0;  // among equal depths, higher draws later (on top)
    // Keep the picture rasterised while the sprite is hidden (its object inactive), so that it
    // shows the moment it appears (the fader). Sprites on active objects drawn fully transparent
    // are kept ready anyway.
    bool keepReady = false;
    // The picture is one flat colour (a shade, a cover): it is rasterised small and stretched to
    // its drawn size, which looks the same, rather than at a size a screen or more big.
    bool plain = false;
    CLASS_NAME(SpriteRenderer);
};

class BoxCollider : public Component {
public:
    Vec2 center{0, 0};
    Vec2 size{1, 1};
    bool isTrigger = false;
    BoxCollider();
    // True when the world point (x, y) lies inside the box (which turns and scales with its object).
    bool Contains(Vec2 world) const;
    CLASS_NAME(BoxCollider);
    // The game component this collider serves, for the driver's targets; set by game code.
    Component* owner = nullptr;
};

// A number label drawn from the digit pictures in assets/art/font/ ("0".."9", "$", ":", "+", "-", "x").
class TextLabel : public Component {
public:
    std::string text;
    float height = 0.2f;  // glyph height in world units
    Color color{1, 1, 1, 1};
    float align = 0.5f;  // 0 left, 0.5 centre, 1 right, around the object's position
    int sortingOrder = 0;
    CLASS_NAME(TextLabel);
};

// A line between two world points (the jack's screw).
class LineRenderer : public Component {
public:
    Vec3 start, end;
    float width = 0.03f;
    Color color{1, 1, 1, 1};
    int sortingOrder = 0;
    CLASS_NAME(LineRenderer);
};

// Keyframed animation of a character's parts, played by named states.
enum class AnimProp { PosX, PosY, Rotation, ScaleX, ScaleY, Alpha };
struct AnimTrack {
    std::string part;  // child path below the animator's object; "" for the object itself
    AnimProp prop = AnimProp::Rotation;
    std::vector<std::pair<float, float>> keys;  // (time in seconds, value)
};
struct AnimClip {
    float length = 1;
    bool loop = true;
    std::string next;  // state to go to when a non-looping clip ends ("" = stay on last frame)
    std::vector<AnimTrack> tracks;
};
struct AnimSet {
    std::string defaultState = "Idle";
    std::map<std::string, AnimClip> clips;
};

class Animator : public Component {
public:
    const AnimSet* set = nullptr;
    void SetSet(const AnimSet* s);  // switches set and restarts its default state
    void SetTrigger(const std::string& state);
    const std::string& state() const { return state_; }
    float stateTime() const { return t_; }
    void Update(float dt) override;
    CLASS_NAME(Animator);

private:
    void apply();
    std::string state_;
    float t_ = 0;
};

// Particles: emitted from the object's world position, drawn as tinted pictures.
// What a particle emitter emits and how: its settings with their defaults, set in one go by the
// scene builder (eng::emitter in platform/builder.h) and read and changed as the emitter's fields.
struct EmitterDesc {
    enum class StopAction { None, Disable };
    Picture picture{};
    bool emitting = true;         // continuous emission on/off (particles out live on)
    float rate = 0;               // particles per second while emitting
    int burst = 0;                // particles at Play()
    bool playOnEnable = true;     // burst when the object becomes active
    float duration = 1;           // how long a burst counts as playing
    float lifetime = 1;           // seconds a particle lives,
    float lifetimeJitter = 0.2f;  // ... give or take this many
    float speed = 1;              // world units per second at birth,
    float speedJitter = 0.3f;     // ... give or take this much
    float direction = 90;         // degrees; 90 = up
    float spread = 360;           // total cone in degrees
    float gravity = 0;            // world units / s^2 downward
    float startSize = 0.1f;       // world units at birth
    float endSize = 0.05f;        // ... and at the end of its life
    float spin = 0;               // degrees per second, random sign
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    std::vector<Color> palette{};  // when set, each particle starts with a random colour of it
    bool worldSpace = true;        // particles stay in the world (false: they move with the emitter)
    StopAction stopAction = StopAction::None;  // Disable: the object goes inactive after the burst
    int sortingOrder = 0;
};

class ParticleEmitter : public Component, public EmitterDesc {
public:
    void Play();  // emits the burst, restarts the duration
    void Clear();
    bool isPlaying() const;
    int aliveCount() const { return int(parts_.size()); }

    void Update(float dt) override;
    void OnEnable() override;
    CLASS_NAME(ParticleEmitter);

    struct Particle {
        Vec3 pos;
        Vec2 vel;
        float age = 0, life = 1, rot = 0, spin = 0;
        Color color;
    };
    const std::vector<Particle>& particles() const { return parts_; }

private:
    void emit(int n);
    std::vector<Particle> parts_;
    float clock_ = 0, carry_ = 0;
    bool playing_ = false;
};

// Lays its object out for the screen's shape: the local position (x, y) and uniform scale go in
// a straight line from the placement authored for a 4:3 screen to the one for 21:9 as the screen
// widens, and keep the nearer one beyond that range. Applied when the object becomes active and
// whenever the screen changes; put it on objects that only hold a layout (behaviour that moves an
// object itself moves a child of it).
class AspectFit : public Component {
public:
    static constexpr float kNarrow = 4.0f / 3.0f, kWide = 64.0f / 27.0f;  // 4:3 and 21:9
    Vec2 at43{0, 0}, at21{0, 0};
    float scale43 = 1, scale21 = 1;
    void Apply();
    void OnEnable() override { Apply(); }
    void Update(float dt) override;
    CLASS_NAME(AspectFit);

private:
    int width_ = 0, height_ = 0;
};

// While its object is active in the scene, the bars beside the world on screens wider than the
// world reaches take this colour (a level's floor colour, on the level's root).
class ScreenBars : public Component {
public:
    Color colour{0, 0, 0, 1};
    void OnEnable() override;
    CLASS_NAME(ScreenBars);
};

// A generated sound clip: mono 16-bit samples at 44100 Hz (what the sound device plays; half the
// memory of floats, which matters for some five minutes of music).
struct AudioClip {
    std::string name;
    std::vector<std::int16_t> samples;
    // How many samples its source counts as playing (0: all). What follows is the sound ringing
    // out: a source free again may start a new sound, and the ringing one fades on beneath it.
    size_t busy = 0;
    float seconds() const { return samples.size() / 44100.0f; }
    float busySeconds() const { return busy > 0 && busy < samples.size() ? busy / 44100.0f : seconds(); }
    // Stores float samples, clamped to -1..1 and rounded.
    void SetSamples(const std::vector<float>& s);
};

// A sound source. Its "playing" state follows frame time, so headless runs behave as with a device.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    bool loop = false;
    float volume = 1;
    AudioSource();
    ~AudioSource() override;
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    void SetVolume(float v);
    void Update(float dt) override;
    void OnDisable() override { Stop(); }
    CLASS_NAME(AudioSource);
    int channel() const { return channel_; }

    // The game's sound switch, for every source there is: while muted a Play() plays nothing,
    // and muting stops every source that plays.
    static void SetMuted(bool muted);
    static bool Muted();

private:
    bool playing_ = false;
    float t_ = 0;
    int channel_ = -1;
};

}  // namespace eng
