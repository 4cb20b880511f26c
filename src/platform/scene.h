// The scene model: a tree of objects with placement, active flags and components,
// the per-frame loop (components, trigger contacts, sequences, main-thread queue),
// frame time, the seeded random generator and the camera.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math.h"
#include "platform/sequence.h"

namespace eng {

class Scene;
class SceneObject;
class BoxCollider;

// Base of every component. Per-frame work goes in Update(); it runs once per frame, in creation
// order, while the object is active in the scene and the component is enabled.
class Component {
public:
    virtual ~Component();
    SceneObject* object() const { return object_; }
    Scene* scene() const;
    bool enabled = true;

    virtual void Update(float /*dt*/) {}
    virtual void OnEnable() {}   // the object became active in the scene
    virtual void OnDisable() {}  // the object stopped being active in the scene
    // Two trigger boxes started to overlap; each side hears once.
    virtual void OnTriggerEnter(BoxCollider* /*other*/) {}
    // The game class name that the automation driver reports for this component; a class
    // declares its own with CLASS_NAME (below).
    virtual const char* className() const { return "Component"; }
    // The E_Button / E_Instrument / E_Problem name, a value or an id, for the driver's targets.
    virtual std::string driverDetail() const { return ""; }
    // A flat touch area that is not a box collider (found by point tests of the level's own), for
    // the driver's targets: its world centre and size; false when the component is none.
    virtual bool driverArea(Vec2& /*centre*/, Vec2& /*size*/) const { return false; }

    // Sequences.
    SeqHandle StartSeq(std::string_view name, Seq seq);
    void StopSeq(std::string_view name);
    void StopAllSeq();
    bool IsRunning(std::string_view name) const;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* object_ = nullptr;
    std::vector<std::shared_ptr<SeqState>> seqs_;
};

// In a component's class body, CLASS_NAME(C_Sound); declares the name the driver reports for
// it, spelt once and checked: naming any other class does not build. A class that declares none
// reports the name of the nearest base class that does.
#define CLASS_NAME(Class)                                                          \
    const char* className() const override {                                       \
        static_assert(std::is_same_v<std::remove_cvref_t<decltype(*this)>, Class>, \
                      "CLASS_NAME(" #Class ") is not this class");                 \
        return #Class;                                                             \
    }

// A 2D placement as a matrix: x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
};

class SceneObject {
public:
    std::string name;
    std::string tag = "Untagged";

    // Local placement, relative to the parent.
    Vec3 localPosition{};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees, counter-clockwise as the viewer sees it

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // World placement.
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;  // world angle in degrees
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const;                       // product of the scales up the tree
    Vec2 TransformPoint(Vec2 local) const;         // local -> world (x, y)
    Affine2 WorldTransform() const;                // local -> world as one matrix
    float worldDepth() const;                      // world z alone
    Vec2 InverseTransformPoint(Vec2 world) const;  // world -> local (x, y)

    // Re-parenting: keepWorld true keeps the place in the world, false keeps the local placement.
    void SetParent(SceneObject* parent, bool keepWorld);

    SceneObject* Find(std::string_view childPath) const;  // "a/b/c" below this object

    template <class T, class... A>
    T* Add(A&&... args);
    template <class T>
    T* Get() const;
    template <class T>
    std::vector<T*> GetAll() const;
    const std::vector<Component*>& components() const { return comps_; }

private:
    friend class Scene;
    void propagateActive(bool becameActive);
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<Component*> comps_;
    bool active_ = true;
};

// The screen and the orthographic camera: world y from -1 (bottom) to +1 (top),
// x from -aspect to +aspect, camera plane at depth -10 looking along +z.
// Screens wider than kMaxAspect show the world up to x = +-kMaxAspect in the middle, with bars in
// `bars` (the level's floor colour) at both sides; every scene is drawn to reach that far.
struct Camera {
    static constexpr float kMaxAspect = 2.6f;
    int width = 1920, height = 1080;  // pixels
    Color bars{0, 0, 0, 1};
    // Half the width of the world on view (the screen's shape, up to kMaxAspect).
    float aspect() const {
        float a = height > 0 ? float(width) / float(height) : 1.0f;
        return a < kMaxAspect ? a : kMaxAspect;
    }
    float pixelsPerUnit() const { return height / 2.0f; }
    // The part of the screen the world is drawn in, in pixels from the left.
    float viewLeft() const { return (float(width) - viewWidth()) * 0.5f; }
    float viewWidth() const { return aspect() * float(height); }
    bool hasBars() const { return viewWidth() < float(width) - 0.5f; }
    Vec3 ScreenToWorld(Vec2 px) const;  // z = -10
    Vec2 WorldToScreen(Vec3 w) const;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  // screen pixels, (0,0) top left
};

// The one seeded random generator. Int(a, b) draws a..b-1; Float(a, b) draws a..b inclusive.
// The same seed gives the same draws on every standard library (the mappings are our own).
struct Random {
    static void Seed(unsigned long long seed);
    static int Int(int a, int bExcluded);
    static float Float(float a, float b);
    // The mappings, for other generators that must also draw alike everywhere: a uniform value
    // 0..span-1 from 64-bit words (drawing again where a word would bias the result), and a
    // word as a value 0..1 inclusive.
    static std::uint64_t Below(std::uint64_t span, const std::function<std::uint64_t()>& next);
    static double UnitInclusive(std::uint64_t word) { return double(word) / double(UINT64_MAX); }
};

struct RayHit {
    BoxCollider* collider = nullptr;
    float depth = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// What a ray test leaves out, as if it were not there; the world itself is left as it is.
struct RayFilter {
    const BoxCollider* skip = nullptr;  // e.g. the box of the thing being dropped
    std::string_view skipTag = {};      // boxes on objects with this tag (empty: none)
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene running frames now (tests may make several in turn).
    static Scene* current();
    void MakeCurrent();

    SceneObject* Create(std::string_view name, SceneObject* parent = nullptr);
    SceneObject* root() const { return root_; }

    Camera camera;
    std::vector<Touch> touches;  // this frame's touches, filled by the back end

    // One frame: components' Update, trigger contacts, sequences, main-thread queue.
    void Step(float dt);
    float dt() const { return dt_; }
    double time() const { return time_; }
    long long frame() const { return frame_; }

    // Ray from (origin.x, origin.y) starting at depth origin.z along +z, `length` long: the
    // nearest box it meets that the filter does not leave out.
    RayHit Raycast(Vec3 origin, float length, const RayFilter& filter = {}) const;
    // Every enabled collider on an active object (for the driver's targets and for tests).
    std::vector<BoxCollider*> ActiveColliders() const;

    // Run on the frame loop after the sequences of the next frame; safe from any thread.
    void Post(std::function<void()> fn);
    // Called when the scene is destroyed (services clear their statics here).
    void OnDestroy(std::function<void()> fn);

    // Internal bookkeeping used by components and sequences.
    void addSeq(std::shared_ptr<SeqState> s);
    const std::vector<Component*>& allComponents() const { return comps_; }
    const std::vector<std::unique_ptr<SceneObject>>& allObjects() const { return objects_; }
    void registerCollider(BoxCollider* c) { colliders_.push_back(c); }

private:
    void runSequences();
    void runTriggers();
    void drainQueue();
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<Component>> owned_;
    std::vector<Component*> comps_;
    std::vector<BoxCollider*> colliders_;
    std::vector<std::shared_ptr<SeqState>> seqs_;
    std::vector<std::pair<BoxCollider*, BoxCollider*>> overlaps_;
    std::vector<std::function<void()>> onDestroy_;
    struct Queue;
    std::unique_ptr<Queue> queue_;
    SceneObject* root_ = nullptr;
    float dt_ = 0;
    double time_ = 0;
    long long frame_ = 0;
    friend class SceneObject;

public:
    void adoptComponent(SceneObject* o, std::unique_ptr<Component> c);
};

// Frame time of the current frame (the clamped real time, or the fixed headless step).
inline float Dt() { return Scene::current() ? Scene::current()->dt() : 0.0f; }

template <class T, class... A>
T* SceneObject::Add(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    scene_->adoptComponent(this, std::move(c));
    return raw;
}

template <class T>
T* SceneObject::Get() const {
    for (Component* c : comps_)
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetAll() const {
    std::vector<T*> out;
    for (Component* c : comps_)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

void LogInfo(const std::string& msg);
void LogWarning(const std::string& msg);
void LogError(const std::string& msg);
// Sees every log line (level "info", "warning" or "error") after it is written; empty: none.
// It is called on the thread that logs (worker threads log too), one line at a time. The
// driver's monkey counts the error lines with it.
void SetLogHook(std::function<void(const char* level, const std::string& msg)> hook);

}  // namespace eng
