// The scene model: object tree, placement, active flags, components, the frame loop,
// sequences, trigger contacts, ray tests, random draws and the main-thread queue.
#include "platform/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/components.h"

namespace eng {

// ---------------------------------------------------------------- logging

// The hook and the lock are never destroyed: a worker thread still running while the program's
// statics are destroyed (the tune worker, until the sound registry stops it) may still log.
static std::function<void(const char*, const std::string&)>& logHook() {
    static auto* h = new std::function<void(const char*, const std::string&)>;
    return *h;
}
// Worker threads log too: lines go out one at a time, each to the hook of the moment. (Recursive:
// a hook may log.)
static std::recursive_mutex& logMutex() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
void SetLogHook(std::function<void(const char* level, const std::string& msg)> hook) {
    // Waits until a line being written on another thread is finished, so the hook is not replaced
    // while that thread is inside it.
    std::lock_guard lock(logMutex());
    logHook() = std::move(hook);
}

static void logLine(const char* level, const std::string& msg) {
    std::lock_guard lock(logMutex());
    std::fprintf(stderr, "[%s] %s\n", level, msg.c_str());
    std::fflush(stderr);
    if (logHook()) logHook()(level, msg);
}
void LogInfo(const std::string& msg) { logLine("info", msg); }
void LogWarning(const std::string& msg) { logLine("warning", msg); }
void LogError(const std::string& msg) { logLine("error", msg); }

// ---------------------------------------------------------------- random

// The engine (a 64-bit Mersenne twister) is the same bit for bit on every standard library; the
// library's distributions are not, so the mappings from its words to ranges are written out here.
// One seed is one game on the desktop, in the browser and anywhere else.
static std::mt19937_64& rng() {
    // Without a call to Seed the draws start from this fixed seed, so two runs that make the same
    // draws get the same values.
    static std::mt19937_64 g(12345);
    return g;
}
void Random::Seed(unsigned long long seed) { rng().seed(seed); }
std::uint64_t Random::Below(std::uint64_t span, const std::function<std::uint64_t()>& next) {
    if (span <= 1) return 0;
    // Words at or above the largest multiple of span would favour the low results: draw again.
    // At most one word in two is refused, for a span just over half the words' range.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
    std::uint64_t w;
    // limit is the last word accepted. For span 10, 2^64 leaves a remainder of 6, so the top 6
    // words are refused and the accepted count divides evenly by 10. A span that is a power of two
    // leaves 0 and refuses nothing.
    do w = next();
    while (w > limit);
    return w % span;
}
static std::uint64_t nextWord() { return std::uint64_t(rng()()); }
int Random::Int(int a, int bExcluded) {
    // A range with at most one value takes no word from the generator: Int(3, 4) gives 3 and
    // Int(5, 2) gives 5, and the draws that follow are unaffected.
    if (bExcluded <= a + 1) return a;
    // Widened to 64 bits first because the span may not fit an int: from -2000000000 to 2000000000
    // it is 4000000000.
    std::uint64_t span = std::uint64_t(std::int64_t(bExcluded) - std::int64_t(a));
    return int(std::int64_t(a) + std::int64_t(Below(span, nextWord)));
}
float Random::Float(float a, float b) {
    if (b <= a) return a;
    double u = UnitInclusive(nextWord());
    return float(a + (b - a) * u);
}

// ---------------------------------------------------------------- camera

Vec3 Camera::ScreenToWorld(Vec2 px) const {
    float a = aspect();
    // On a 1920 x 1080 screen there are no bars and the aspect is about 1.778, so pixel (1440,
    // 270) gives x = 0.5 * 1.778 = 0.889 and y = 0.5. A pixel in a side bar gives an x beyond the
    // aspect.
    float x = ((px.x - viewLeft()) / viewWidth() * 2.0f - 1.0f) * a;
    float y = 1.0f - px.y / float(height) * 2.0f;
    return {x, y, -10.0f};
}
// Undoes ScreenToWorld for x and y. Depth plays no part because the camera is orthographic.
Vec2 Camera::WorldToScreen(Vec3 w) const {
    float a = aspect();
    return {viewLeft() + (w.x / a + 1.0f) * 0.5f * viewWidth(), (1.0f - w.y) * 0.5f * float(height)};
}

// ---------------------------------------------------------------- placement math

namespace {
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx ; y' = c x + d y + ty
    // The product applies the right-hand placement first, then the left-hand one, so a parent
    // belongs on the left.
    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
                c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vec2 inverseApply(Vec2 p) const {
        float det = a * d - b * c;
        // A scale of 0 on one axis flattens the plane and has no inverse. The origin is returned
        // instead of dividing by zero, so a caller that must tell the two apart has to test the
        // determinant itself, as BoxCollider::Contains does.
        if (std::fabs(det) < 1e-12f) return {0, 0};
        float x = p.x - tx, y = p.y - ty;
        return {(d * x - b * y) / det, (-c * x + a * y) / det};
    }
};
// Scales, then rotates, then moves. With scale (2, 1), a turn of 90 degrees and position (5, 0),
// the point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Affine localAffine(const SceneObject* o) {
    float r = o->localRotation * kPi / 180.0f;
    float cs = std::cos(r), sn = std::sin(r);
    Affine m;
    m.a = cs * o->localScale.x;
    m.b = -sn * o->localScale.y;
    m.c = sn * o->localScale.x;
    m.d = cs * o->localScale.y;
    m.tx = o->localPosition.x;
    m.ty = o->localPosition.y;
    return m;
}
Affine worldAffine(const SceneObject* o) {
    Affine m = localAffine(o);
    // Walks up to the top, putting each ancestor on the left. Nothing is cached, so a change to a
    // local placement shows in the next query, at a cost that grows with depth in the tree.
    for (const SceneObject* p = o->parent(); p; p = p->parent()) m = localAffine(p) * m;
    return m;
}
float worldZ(const SceneObject* o) {
    float z = o->localPosition.z;
    // Depth follows the z scales and ignores rotation: local z 2 under a parent at z 3 with z
    // scale 0.5 gives 3 + 2 * 0.5 = 4.
    for (const SceneObject* p = o->parent(); p; p = p->parent()) z = p->localPosition.z + z * p->localScale.z;
    return z;
}
}  // namespace

// ---------------------------------------------------------------- components

Component::~Component() {
    // The scene's list and outside handles may hold these states longer than the component lives.
    // Marking them done keeps runSequences from resuming a body whose owner is gone.
    for (auto& s : seqs_) {
        s->stopped = true;
        s->done = true;
        s->destroyFrame();
    }
}

Scene* Component::scene() const { return object_ ? object_->scene() : nullptr; }

// Takes the coroutine over from seq and runs it at once up to its first suspension, before the
// caller gets the handle. After that runSequences resumes it.
SeqHandle Component::StartSeq(std::string_view name, Seq seq) {
    auto h = seq.release();
    if (!h) return {};
    auto state = std::make_shared<SeqState>();
    state->name = std::string(name);
    state->owner = this;
    if (!object_ || !object_->activeInHierarchy()) {
        LogWarning("sequence " + state->name + " started on inactive object " +
                   (object_ ? object_->name : "?") + " does not run");
        // release() handed the frame to this function, so it must be destroyed here. The state is
        // marked done so that a sequence waiting for it does not wait forever.
        h.destroy();
        state->done = true;
        return SeqHandle(state);
    }
    state->handle = h;
    h.promise().state = state;
    // Remembers which sequence was being resumed when this one began; stopState uses it to decide
    // whether stopping that one stops this one too.
    if (auto* parent = SeqResumeScope::current()) state->startedBy = *parent;
    // Drop finished entries now and then so long-lived components do not grow.
    if (seqs_.size() > 16)
        seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](auto& s) { return s->done; }), seqs_.end());
    // Listed with the component and the scene before the first resume, so StopSeq and IsRunning
    // already find it while its opening part runs.
    seqs_.push_back(state);
    scene()->addSeq(state);
    {
        SeqResumeScope resuming(state);
        h.resume();
    }
    // The body may have finished, or been stopped from within, during that first resume. Its frame
    // could not be freed while it ran, so it is freed now.
    if (h.done() || state->stopped) {
        state->done = true;
        state->destroyFrame();
    }
    return SeqHandle(state);
}

static void stopState(SeqState& s) {
    if (s.done) return;
    s.stopped = true;
    // Marked done before the frame goes: destroying it runs the destructors of the body's locals,
    // and a stop requested from there returns at the first line.
    s.done = true;
    // The sub-sequence this one waits for ends with it; one started elsewhere runs on.
    std::shared_ptr<SeqState> child = s.wait == WaitKind::Sequence ? s.waitFor : nullptr;
    s.destroyFrame();  // a running frame is reclaimed once it suspends
    // The stop follows the chain of waits: if A waits for B and B for C, each started by the one
    // that waits, stopping A ends all three.
    if (child && child->startedBy.lock().get() == &s) stopState(*child);
}

void Component::StopSeq(std::string_view name) {
    // Stops all sequences of that name, not just the first. The loop uses an index and its own
    // shared pointer because destroying a frame can run code that starts a sequence and changes
    // the vector.
    for (size_t i = 0; i < seqs_.size(); ++i) {
        auto s = seqs_[i];
        if (s->name == name) stopState(*s);
    }
}

void Component::StopAllSeq() {
    for (size_t i = 0; i < seqs_.size(); ++i) {
        auto s = seqs_[i];
        stopState(*s);
    }
}

bool Component::IsRunning(std::string_view name) const {
    for (auto& s : seqs_)
        if (!s->done && s->name == name) return true;
    return false;
}

// ---------------------------------------------------------------- objects

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active_ == active) return;
    // Callbacks depend on the effective state, not on the flag. Under an inactive parent the flag
    // changes silently, and OnEnable comes when the parent is activated.
    bool was = activeInHierarchy();
    active_ = active;
    bool now = activeInHierarchy();
    if (was != now) propagateActive(now);
}

void SceneObject::propagateActive(bool becameActive) {
    // This object's components hear before its children's. Indexing, with the size read again each
    // turn, tolerates callbacks that add components.
    for (size_t i = 0; i < comps_.size(); ++i) {
        Component* c = comps_[i];
        if (becameActive) {
            c->OnEnable();
        } else {
            // Sequences end before OnDisable runs and do not resume when the object becomes active
            // again; a component that needs one must start it anew, for example in OnEnable. The
            // enabled flag is not consulted for these callbacks.
            c->StopAllSeq();
            c->OnDisable();
        }
    }
    // A child whose own flag is off was inactive before and stays so, hence its whole branch is
    // skipped.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i]->active_) children_[i]->propagateActive(becameActive);
}

Vec3 SceneObject::position() const {
    Affine m = worldAffine(this);
    return {m.tx, m.ty, worldZ(this)};
}

void SceneObject::setPosition(Vec3 w) {
    if (!parent_) {
        localPosition = w;
        return;
    }
    Affine pm = worldAffine(parent_);
    Vec2 l = pm.inverseApply(w.xy());
    float pz = worldZ(parent_);
    float sz = parent_->lossyScale().z;
    // Solves the worldZ formula for the local value: target z 4 under a parent at z 3 with z scale
    // 0.5 gives (4 - 3) / 0.5 = 2. When the scale is practically 0 no local value can reach the
    // target, and 0 is used.
    localPosition = {l.x, l.y, std::fabs(sz) > 1e-9f ? (w.z - pz) / sz : 0.0f};
}

float SceneObject::rotation() const {
    float r = 0;
    // The sum is not folded into one turn: 350 under a parent at 20 reads 370.
    for (const SceneObject* o = this; o; o = o->parent_) r += o->localRotation;
    return r;
}

void SceneObject::setRotation(float worldDegrees) {
    localRotation = worldDegrees - (parent_ ? parent_->rotation() : 0.0f);
}

Vec3 SceneObject::lossyScale() const {
    Vec3 s{1, 1, 1};
    for (const SceneObject* o = this; o; o = o->parent_)
        s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
    return s;
}

Vec2 SceneObject::TransformPoint(Vec2 local) const { return worldAffine(this).apply(local); }
Affine2 SceneObject::WorldTransform() const {
    Affine m = worldAffine(this);
    return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}
float SceneObject::worldDepth() const { return worldZ(this); }
Vec2 SceneObject::InverseTransformPoint(Vec2 world) const { return worldAffine(this).inverseApply(world); }

void SceneObject::SetParent(SceneObject* np, bool keepWorld) {
    if (np == parent_ || np == this) return;
    bool was = activeInHierarchy();
    // The world placement has to be read before parent_ changes, since it is computed through the
    // parent chain.
    Vec3 wp = position();
    float wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    parent_ = np;
    if (np) np->children_.push_back(this);
    if (keepWorld) {
        Vec3 ps = np ? np->lossyScale() : Vec3{1, 1, 1};
        // World scale 2 under a parent of scale 4 becomes local 0.5. An axis the new parent scales
        // to nothing cannot be divided out, so it keeps the world value as its local one.
        auto safe = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        localScale = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
        setRotation(wr);
        setPosition(wp);
    }
    // Moving between an active and an inactive branch fires the callbacks, and does so last, so
    // that they see the new parent and the final placement.
    bool now = activeInHierarchy();
    if (was != now) propagateActive(now);
}

// An empty path returns this object. Inactive children are found too. Among children of the same
// name the first is taken without going back: "a/b" fails if the first "a" has no "b", even when a
// second one does.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_)
            if (c->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

// ---------------------------------------------------------------- scene

struct Scene::Queue {
    std::mutex mu;
    std::vector<std::function<void()>> items;
};

static Scene* g_current = nullptr;
Scene* Scene::current() { return g_current; }
void Scene::MakeCurrent() { g_current = this; }

Scene::Scene() : queue_(std::make_unique<Queue>()) {
    g_current = this;
    auto o = std::make_unique<SceneObject>();
    o->name = "Scene";
    o->scene_ = this;
    root_ = o.get();
    objects_.push_back(std::move(o));
}

Scene::~Scene() {
    Scene* prev = g_current;
    // Makes this scene current so that code run during teardown and asking for Scene::current()
    // gets the scene that is going away.
    g_current = this;
    // Frames go first, while the components and objects their locals may refer to still exist.
    for (auto& s : seqs_) {
        s->stopped = true;
        s->done = true;
        s->destroyFrame();
    }
    for (auto& fn : onDestroy_) fn();
    // Components go before the objects, so a component's destructor can still use object().
    owned_.clear();
    objects_.clear();
    // Puts back another scene that was current; if it was this one, the pointer is cleared so that
    // it does not dangle.
    g_current = (prev == this) ? nullptr : prev;
}

SceneObject* Scene::Create(std::string_view name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>();
    o->name = std::string(name);
    o->scene_ = this;
    SceneObject* p = parent ? parent : root_;
    o->parent_ = p;
    p->children_.push_back(o.get());
    // The scene owns the object until the scene itself is destroyed. The tree holds plain
    // pointers, which stay valid when this vector grows because the object lives on the heap.
    objects_.push_back(std::move(o));
    return objects_.back().get();
}

void Scene::adoptComponent(SceneObject* o, std::unique_ptr<Component> c) {
    // The link is set after the component's constructor has run, so a constructor cannot use
    // object() or scene(). OnEnable is not called here, even when the object is already active.
    c->object_ = o;
    o->comps_.push_back(c.get());
    comps_.push_back(c.get());
    if (auto* b = dynamic_cast<BoxCollider*>(c.get())) colliders_.push_back(b);
    owned_.push_back(std::move(c));
}

void Scene::addSeq(std::shared_ptr<SeqState> s) { seqs_.push_back(std::move(s)); }

void Scene::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queue_->mu);
    queue_->items.push_back(std::move(fn));
}

void Scene::OnDestroy(std::function<void()> fn) { onDestroy_.push_back(std::move(fn)); }

void Scene::Step(float dt) {
    Scene* prev = g_current;
    g_current = this;
    dt_ = dt;
    ++frame_;
    time_ += dt;
    // Components added during the loop run from the next frame on.
    size_t n = comps_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = comps_[i];
        // Tested just before the call, so a component can switch off a later one in the same
        // frame.
        if (c->enabled && c->object_->activeInHierarchy()) c->Update(dt);
    }
    // After the updates, so overlaps are judged at this frame's positions; sequences then see what
    // the triggers did.
    runTriggers();
    runSequences();
    drainQueue();
    // A scene stepped while another was current gives the place back; with none before, this one
    // stays current.
    g_current = prev ? prev : this;
}

void Scene::runSequences() {
    // Tick seconds-waits once per frame, then resume what is ready. A sequence whose awaited
    // sequence ends during this pass resumes in the same frame (further passes).
    for (auto& s : seqs_)
        if (!s->done && s->wait == WaitKind::Seconds && s->waitFrame < frame_) s->waitLeft -= dt_;
    bool again = true;
    bool first = true;
    while (again) {
        again = false;
        // Sequences started during this pass are appended behind n. Their opening part has already
        // run in StartSeq, so they can wait for a further pass or the next frame.
        size_t n = seqs_.size();
        for (size_t i = 0; i < n; ++i) {
            // A copy, not a reference: the resumed body may start a sequence, and the vector may
            // then move its elements.
            auto s = seqs_[i];
            if (s->done || s->running || !s->handle) continue;
            bool ready = false;
            switch (s->wait) {
                case WaitKind::Frame:
                    ready = first && s->waitFrame < frame_;
                    break;
                case WaitKind::Seconds:
                    // The small tolerance absorbs rounding, so a remainder just above zero does
                    // not cost another frame.
                    ready = first && s->waitFrame < frame_ && s->waitLeft <= 1e-4f;
                    break;
                case WaitKind::Sequence:
                    // Not tied to the first pass, unlike the other kinds; this is how a chain of
                    // waits unwinds within one frame.
                    ready = !s->waitFor || s->waitFor->done;
                    break;
                case WaitKind::None:
                    ready = first;
                    break;
                case WaitKind::Motion:
                    if (!first || s->waitFrame >= frame_) break;
                    // Reached when the last step finished the motion in an earlier frame and
                    // endsInSameFrame was false: the body goes on one frame after that step.
                    if (s->motion->finished()) {
                        ready = true;
                        break;
                    }
                    // One step in the sequence's place, as its body would have taken it.
                    s->waitFrame = frame_;
                    {
                        SeqResumeScope resuming(s);
                        // A false result ends the whole sequence; its body is not resumed.
                        if (!StepMotion(*s, dt_)) s->stopped = true;
                    }
                    if (s->stopped) {
                        bool wasDone = s->done;
                        s->done = true;
                        s->destroyFrame();
                        if (!wasDone) again = true;
                    } else if (s->motion->endsInSameFrame() && s->motion->finished()) {
                        ready = true;
                    }
                    break;
            }
            if (!ready) continue;
            // The wait must be cleared before resuming, because the body records its next wait
            // while it runs; clearing afterwards would wipe that out.
            s->wait = WaitKind::None;
            s->waitFor.reset();
            s->motion = nullptr;
            {
                SeqResumeScope resuming(s);
                s->handle.resume();
            }
            if (s->handle.done() || s->stopped) {
                bool wasDone = s->done;
                s->done = true;
                s->destroyFrame();
                // Asks for another pass. If A at index 0 waits for B at index 1 and B ends here, A
                // was already passed over; the next pass finds it ready.
                if (!wasDone) again = true;
            }
        }
        first = false;
    }
    // A state that is done but still has its frame stays listed until the frame has been
    // reclaimed.
    seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](auto& s) { return s->done && !s->handle; }),
                seqs_.end());
}

void Scene::drainQueue() {
    std::vector<std::function<void()>> items;
    {
        std::lock_guard<std::mutex> lock(queue_->mu);
        // Taken out under the lock and run without it, so a posted function may call Post itself.
        // What it posts runs in the next Step.
        items.swap(queue_->items);
    }
    for (auto& fn : items) fn();
}

namespace {
struct Box2 {
    float x0, y0, x1, y1;
};
// The upright box around the four placed corners. For a turned box it is larger than the box
// itself: a 2 x 2 square turned by 45 degrees gets bounds about 2.83 wide.
Box2 worldBounds(const BoxCollider* b) {
    const SceneObject* o = b->object();
    Vec2 h = b->size * 0.5f;
    Vec2 pts[4] = {b->center + Vec2{-h.x, -h.y}, b->center + Vec2{h.x, -h.y}, b->center + Vec2{h.x, h.y},
                   b->center + Vec2{-h.x, h.y}};
    // Starts inside out, so the first corner sets all four sides.
    Box2 r{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vec2 p : pts) {
        Vec2 w = o->TransformPoint(p);
        r.x0 = std::min(r.x0, w.x);
        r.y0 = std::min(r.y0, w.y);
        r.x1 = std::max(r.x1, w.x);
        r.y1 = std::max(r.y1, w.y);
    }
    return r;
}
bool live(const BoxCollider* b) { return b->enabled && b->object()->activeInHierarchy(); }
}  // namespace

void Scene::runTriggers() {
    std::vector<BoxCollider*> t;
    for (BoxCollider* b : colliders_)
        if (b->isTrigger && live(b)) t.push_back(b);
    std::vector<std::pair<BoxCollider*, BoxCollider*>> now;
    std::vector<Box2> bounds;
    bounds.reserve(t.size());
    for (BoxCollider* b : t) bounds.push_back(worldBounds(b));
    for (size_t i = 0; i < t.size(); ++i)
        for (size_t j = i + 1; j < t.size(); ++j) {
            const Box2 &a = bounds[i], &b = bounds[j];
            // Boxes that just touch at an edge count as overlapping. Pairs keep the order of
            // colliders_, so the same two boxes form an equal pair in the next frame's comparison.
            if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) now.emplace_back(t[i], t[j]);
        }
    std::vector<std::pair<BoxCollider*, BoxCollider*>> fresh;
    for (auto& p : now)
        if (std::find(overlaps_.begin(), overlaps_.end(), p) == overlaps_.end()) fresh.push_back(p);
    // Stored before the callbacks run. A pair that separates, or has one side switched off for a
    // frame, drops out here and is reported again when it next overlaps.
    overlaps_ = now;
    for (auto& [a, b] : fresh) {
        // A copy, because a callback may add components to the object. The call goes to its
        // enabled components in general, not just to the collider.
        auto ca = a->object()->components();
        for (Component* c : ca)
            if (c->enabled) c->OnTriggerEnter(b);
        auto cb = b->object()->components();
        for (Component* c : cb)
            if (c->enabled) c->OnTriggerEnter(a);
    }
}

RayHit Scene::Raycast(Vec3 origin, float length, const RayFilter& filter) const {
    RayHit best;
    float bestZ = 1e30f;
    for (BoxCollider* b : colliders_) {
        if (!live(b) || b == filter.skip) continue;
        // The emptiness test matters: without it an empty skipTag would leave out boxes on objects
        // with an empty tag.
        if (!filter.skipTag.empty() && b->object()->tag == filter.skipTag) continue;
        float z = worldZ(b->object());
        // Both ends count: from depth -10 with length 20, boxes at -10 and at 10 can be hit.
        if (z < origin.z || z > origin.z + length) continue;
        if (!b->Contains(origin.xy())) continue;
        // At equal depth the collider registered first wins, because a later one must be strictly
        // nearer.
        if (z < bestZ) {
            bestZ = z;
            best.collider = b;
            best.depth = z;
        }
    }
    return best;
}

std::vector<BoxCollider*> Scene::ActiveColliders() const {
    std::vector<BoxCollider*> out;
    for (BoxCollider* b : colliders_)
        if (live(b)) out.push_back(b);
    return out;
}

// ---------------------------------------------------------------- box collider

BoxCollider::BoxCollider() = default;

bool BoxCollider::Contains(Vec2 world) const {
    // NOTE: a box on an object scaled to nothing (a button before it pops in) covers no point;
    // the inverse placement would otherwise answer its centre for every point of the screen.
    Affine2 m = object()->WorldTransform();
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    Vec2 l = object()->InverseTransformPoint(world);
    // Compared in the object's own space, so a turned box is tested by its true shape, unlike the
    // upright bounds used for triggers. Points on the edge count as inside.
    return std::fabs(l.x - center.x) <= size.x * 0.5f && std::fabs(l.y - center.y) <= size.y * 0.5f;
}

}  // namespace eng
