// Sequences: C++20 coroutines owned by a component.
//
//   eng::Seq C_Foo::IEWork() {
//       co_await eng::NextFrame{};          // one frame
//       co_await eng::Seconds{0.5f};        // frame time reaches 0.5 s
//       co_await START_SEQ(IEOther());      // until that one has ended
//   }
//   START_SEQ(IEWork());  // runs the body at once up to its first wait
//
// A sequence is named after its method: START_SEQ(IEWork(true)) is StartSeq("IEWork",
// IEWork(true)), and STOP_SEQ(IEWork) and SEQ_RUNNING(IEWork) name it the same way, checked by
// the compiler (a misspelt or removed method does not build). The _ON forms act on another
// component: START_SEQ_ON(c_car, IEMuve(1)), STOP_SEQ_ON(c_car, IEMuve). The names show in
// warnings and the driver's reports.
//
// A motion (platform/motion.h) is a fourth wait: the runner steps it each frame in the
// sequence's place and resumes the body once it has run out.
//
// A sequence started on a component whose object is not active in the scene does not run
// (a warning is logged). A component's sequences stop when its object stops being active.
// Stopping never destroys a coroutine frame that is running; it is reclaimed once suspended.
// Stopping a sequence that waits for a sequence it started itself stops that one as well, and so
// on down; a sequence it waits for that was started elsewhere runs on.
#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Component;
struct SeqState;

// The coroutine type every IE... method returns. Holds the frame until StartSeq takes it.
class Seq {
public:
    struct promise_type {
        std::shared_ptr<SeqState> state;
        Seq get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Seq() = default;
    explicit Seq(Handle h) : h_(h) {}
    Seq(Seq&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Seq& operator=(Seq&& o) noexcept;
    Seq(const Seq&) = delete;
    Seq& operator=(const Seq&) = delete;
    ~Seq();
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

enum class WaitKind { None, Frame, Seconds, Sequence, Motion };

// What a motion wait steps once per frame (platform/motion.h has the awaitable). Progress runs
// up to 1 (from 0) or down to 0 (from 1) at `rate` per second of frame time; every step applies
// it, clamped at the end it runs to and eased, and the sequence resumes on the first frame after
// progress has reached its end (or in that frame, with `endInSameFrame`).
enum class Ease { Linear, In, Out, Smooth };

struct MotionOptions {
    Ease ease = Ease::Linear;
    // Where progress starts, when not at 0 (up) or 1 (down). A start at or past the end takes no
    // step and does not wait.
    std::optional<float> from = std::nullopt;
    // The body goes on in the frame the end is reached, after that step, without waiting a frame.
    bool endInSameFrame = false;
};

class MotionStep {
public:
    enum class Way { Up, Down };
    MotionStep(float rate, MotionOptions options, Way way);
    MotionStep(const MotionStep&) = delete;
    MotionStep& operator=(const MotionStep&) = delete;
    virtual ~MotionStep() = default;

    bool valid() const;      // a finite rate above zero and a finite start
    bool finished() const;   // progress has reached its end
    void advance(float dt);  // one frame: progress moves by rate * dt, then is applied
    void jumpToEnd();        // progress set to its end and applied
    bool endsInSameFrame() const { return options_.endInSameFrame; }
    float progress() const { return step_; }
    float rate() const { return rate_; }
    static float Eased(Ease ease, float t);

protected:
    virtual void apply(float value) = 0;

private:
    void applyNow();
    float rate_;
    MotionOptions options_;
    Way way_;
    float step_;
};

struct SeqState {
    std::string name;
    Component* owner = nullptr;
    Seq::Handle handle{};
    bool running = false;  // inside resume() right now
    bool done = false;     // body finished or stopped
    bool stopped = false;
    WaitKind wait = WaitKind::None;
    long long waitFrame = 0;  // frame on which the wait began
    float waitLeft = 0;       // seconds left
    std::shared_ptr<SeqState> waitFor;
    MotionStep* motion = nullptr;  // the motion waited for; it lives in the suspended frame
    // The sequence whose body started this one, if any. Stopping that one while it waits for
    // this one stops this one too (a sub-sequence dies with its parent).
    std::weak_ptr<SeqState> startedBy;
    void destroyFrame();
};

// Takes one frame's step of the motion `s` waits for; false when its apply threw (logged as a
// throwing sequence body is).
bool StepMotion(SeqState& s, float dt);

// Marks `s` as the sequence being resumed until the guard ends, so sequences started from its
// body know their parent. Nests.
class SeqResumeScope {
public:
    explicit SeqResumeScope(const std::shared_ptr<SeqState>& s);
    ~SeqResumeScope();
    SeqResumeScope(const SeqResumeScope&) = delete;
    SeqResumeScope& operator=(const SeqResumeScope&) = delete;
    static const std::shared_ptr<SeqState>* current();

private:
    const std::shared_ptr<SeqState>* prev_;
};

// A started sequence; awaiting it waits until it has ended. Empty handles count as ended.
class SeqHandle {
public:
    SeqHandle() = default;
    explicit SeqHandle(std::shared_ptr<SeqState> s) : s_(std::move(s)) {}
    bool running() const { return s_ && !s_->done; }
    const std::shared_ptr<SeqState>& state() const { return s_; }

    bool await_ready() const noexcept { return !running(); }
    void await_suspend(std::coroutine_handle<Seq::promise_type> h) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<SeqState> s_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Seq::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct Seconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Seq::promise_type> h) const;
    void await_resume() const noexcept {}
};

// The method's name in the spelling of a sequence call: "IEWork(true)" -> "IEWork".
consteval std::string_view SeqNameOf(std::string_view call) {
    std::string_view name = call.substr(0, call.find('('));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

}  // namespace eng

// The name of sequence method `method` of the component `self` points at; naming a method the
// component does not have fails to build.
#define CCT_SEQ_METHOD(self, method) \
    (static_cast<void>(&std::remove_cvref_t<decltype(*(self))>::method), std::string_view(#method))

#define START_SEQ(...) StartSeq(::eng::SeqNameOf(#__VA_ARGS__), __VA_ARGS__)
#define START_SEQ_ON(target, ...) (target)->StartSeq(::eng::SeqNameOf(#__VA_ARGS__), (target)->__VA_ARGS__)
#define STOP_SEQ(method) StopSeq(CCT_SEQ_METHOD(this, method))
#define STOP_SEQ_ON(target, method) (target)->StopSeq(CCT_SEQ_METHOD(target, method))
#define SEQ_RUNNING(method) IsRunning(CCT_SEQ_METHOD(this, method))
#define SEQ_RUNNING_ON(target, method) (target)->IsRunning(CCT_SEQ_METHOD(target, method))
