// Sequence machinery: promise wiring, waits and their registration with the owning scene.
#include "platform/sequence.h"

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

void SeqHandle::await_suspend(std::coroutine_handle<Seq::promise_type> h) const {
    SeqState* s = stateOf(h);
    s->wait = WaitKind::Sequence;
    s->waitFrame = nowFrame();
    s->waitFor = s_;
}

}  // namespace eng
