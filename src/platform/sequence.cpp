// Sequence machinery: promise wiring, waits and their registration with the owning scene.
#include "platform/sequence.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/scene.h"

namespace eng {

Seq Seq::promise_type::get_return_object() { return Seq(Handle::from_promise(*this)); }

void Seq::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        LogError(std::string("sequence ") + (state ? state->name : "?") + " threw: " + e.what());
    } catch (...) {
        LogError(std::string("sequence ") + (state ? state->name : "?") + " threw");
    }
}

Seq& Seq::operator=(Seq&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Seq::~Seq() {
    if (h_) h_.destroy();
}

void SeqState::destroyFrame() {
    if (handle && !running) {
        auto h = handle;
        handle = {};
        motion = nullptr;  // it lives in the frame
        h.destroy();
    }
}

namespace {
thread_local const std::shared_ptr<SeqState>* g_resuming = nullptr;
}  // namespace

SeqResumeScope::SeqResumeScope(const std::shared_ptr<SeqState>& s) : prev_(g_resuming) {
    g_resuming = &s;
    s->running = true;
}

SeqResumeScope::~SeqResumeScope() {
    (*g_resuming)->running = false;
    g_resuming = prev_;
}

const std::shared_ptr<SeqState>* SeqResumeScope::current() { return g_resuming; }

namespace {
SeqState* stateOf(std::coroutine_handle<Seq::promise_type> h) { return h.promise().state.get(); }
long long nowFrame() { return Scene::current() ? Scene::current()->frame() : 0; }
}  // namespace

void NextFrame::await_suspend(std::coroutine_handle<Seq::promise_type> h) const {
    SeqState* s = stateOf(h);
    s->wait = WaitKind::Frame;
    s->waitFrame = nowFrame();
}

void Seconds::await_suspend(std::coroutine_handle<Seq::promise_type> h) const {
    SeqState* s = stateOf(h);
    s->wait = WaitKind::Seconds;
    s->waitFrame = nowFrame();
    s->waitLeft = seconds;
}

MotionStep::MotionStep(float rate, MotionOptions options, Way way)
    : rate_(rate), options_(options), way_(way), step_(options.from.value_or(way == Way::Up ? 0.0f : 1.0f)) {}

bool MotionStep::valid() const { return std::isfinite(rate_) && rate_ > 0 && std::isfinite(step_); }

bool MotionStep::finished() const { return way_ == Way::Up ? !(step_ < 1) : !(step_ > 0); }

float MotionStep::Eased(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::In:
            return t * t;
        case Ease::Out:
            return t * (2 - t);
        case Ease::Smooth:
            return t * t * (3 - 2 * t);
    }
    return t;
}

void MotionStep::applyNow() {
    // Clamped only at the end it runs to, as a loop clamps: a start beyond the other end is kept.
    float t = way_ == Way::Up ? std::min(step_, 1.0f) : std::max(step_, 0.0f);
    apply(Eased(options_.ease, t));
}

void MotionStep::advance(float dt) {
    // NOTE: the increment is written as the loops it replaces wrote it (t += rate * dt), so the
    // values and the frame on which the end is reached are the same to the last bit.
    if (way_ == Way::Up)
        step_ += rate_ * dt;
    else
        step_ -= rate_ * dt;
    applyNow();
}

void MotionStep::jumpToEnd() {
    step_ = way_ == Way::Up ? 1.0f : 0.0f;
    applyNow();
}

bool AwaitMotion(std::coroutine_handle<Seq::promise_type> h, MotionStep& m) {
    SeqState* s = stateOf(h);
    if (!m.valid()) {
        LogError("sequence " + (s ? s->name : std::string("?")) +
                 ": a motion needs a rate above zero and a start that is a number, not rate " +
                 std::to_string(m.rate()) + " from " + std::to_string(m.progress()) +
                 "; it jumps to its end");
        m.jumpToEnd();
        return false;
    }
    if (m.finished()) return false;  // started at its end: as a loop whose condition fails at once
    s->wait = WaitKind::Motion;
    s->waitFrame = nowFrame();
    s->motion = &m;
    m.advance(Dt());
    if (m.endsInSameFrame() && m.finished() && !s->stopped) {
        s->wait = WaitKind::None;
        s->motion = nullptr;
        return false;
    }
    return true;
}

bool StepMotion(SeqState& s, float dt) {
    try {
        s.motion->advance(dt);
        return true;
    } catch (const std::exception& e) {
        LogError("sequence " + s.name + " threw: " + e.what());
    } catch (...) {
        LogError("sequence " + s.name + " threw");
    }
    return false;
}

void SeqHandle::await_suspend(std::coroutine_handle<Seq::promise_type> h) const {
    SeqState* s = stateOf(h);
    s->wait = WaitKind::Sequence;
    s->waitFrame = nowFrame();
    s->waitFor = s_;
}

}  // namespace eng
