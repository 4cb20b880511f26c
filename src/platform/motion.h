// Motions: a sequence awaits a value that runs from 0 to 1 (or from 1 down to 0) at a rate per
// second of frame time, applied once a frame, in place of a hand-written loop of frames.
//
//   eng::Curve pop = C_Curve::f_GetCurve(0, 1.1f, 1, 0.7f);
//   co_await eng::Motion(3, eng::ScaleOf(o, pop));                  // a third of a second
//   co_await eng::Motion(2, [&](float t) { o->localRotation = 90 * t; }, {.ease = eng::Ease::Out});
//   co_await eng::MotionDown(4, eng::AlphaOf(sprite, fade));        // progress 1 -> 0
//   co_await eng::MotionDown(3, shrink, {.from = o->localScale.x, .endInSameFrame = true});
//
// `eng::Motion(rate, apply)` behaves frame for frame as the loop
//
//   for (float t = 0; t < 1;) {
//       t += rate * eng::Dt();
//       apply(std::min(t, 1.0f));
//       co_await eng::NextFrame{};
//   }
//
// and `eng::MotionDown` as the same loop from 1 while t > 0, clamped at 0. The first step is
// taken at once, in the frame the motion is awaited; each later step is taken by the sequence
// runner in the sequence's place among the sequences; the body resumes on the first frame after
// the step that reached the end. The value handed to `apply` is the progress clamped at the end
// it runs to, passed through the ease (linear by default). Awaiting gives the progress reached
// (unclamped: a last step may pass the end).
//
// Options (`MotionOptions`): an ease; another start (`from`; a start at or past the end takes no
// step, as a loop whose condition fails at once); and `endInSameFrame`, a body that goes on in
// the frame the end is reached, as a loop that breaks out when it gets there.
//
// Stopping the sequence, or deactivating its object, ends the motion with it: `apply` is not
// called again. A rate that is not a finite number above zero, or a start that is not a number,
// is an error: it is logged, the end value is applied at once, and the body goes on at once.
//
// `apply` is kept inside the awaitable, which lives in the suspended coroutine frame, so a lambda
// may capture the sequence's locals by reference.
#pragma once

#include <utility>

#include "platform/components.h"
#include "platform/curve.h"
#include "platform/scene.h"
#include "platform/sequence.h"

namespace eng {

// The common part of every motion's await: the first step, then the wait the runner advances.
// Returns false (do not suspend) when the rate is not valid.
bool AwaitMotion(std::coroutine_handle<Seq::promise_type> h, MotionStep& m);

template <class F>
class Motion final : public MotionStep {
public:
    Motion(float rate, F apply, MotionOptions options = {}, Way way = Way::Up)
        : MotionStep(rate, options, way), apply_(std::move(apply)) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Seq::promise_type> h) { return AwaitMotion(h, *this); }
    float await_resume() const noexcept { return progress(); }

protected:
    void apply(float value) override { apply_(value); }

private:
    F apply_;
};

template <class F>
Motion(float, F) -> Motion<F>;
template <class F>
Motion(float, F, MotionOptions) -> Motion<F>;

// The same motion with progress running from 1 (or `options.from`) down to 0.
template <class F>
Motion<F> MotionDown(float rate, F apply, MotionOptions options = {}) {
    return Motion<F>(rate, std::move(apply), options, MotionStep::Way::Down);
}

// What a motion moves, for the common cases: the value is looked up in `curve` (keys from time 0
// to 1) and set on the object. A missing object or sprite is skipped.

// Uniform scale: local scale (v, v, 1).
inline auto ScaleOf(SceneObject* o, Curve curve) {
    return [o, c = std::move(curve)](float t) {
        if (!o) return;
        float v = c.Evaluate(t);
        o->localScale = {v, v, 1};
    };
}

// Local rotation in degrees.
inline auto RotationOf(SceneObject* o, Curve curve) {
    return [o, c = std::move(curve)](float t) {
        if (o) o->localRotation = c.Evaluate(t);
    };
}

// The sprite's tint alpha; its colour is kept.
inline auto AlphaOf(SpriteRenderer* s, Curve curve) {
    return [s, c = std::move(curve)](float t) {
        if (s) s->tint.a = c.Evaluate(t);
    };
}

// Local x and y, each from its own curve; depth is kept.
inline auto LocalXYOf(SceneObject* o, Curve x, Curve y) {
    return [o, cx = std::move(x), cy = std::move(y)](float t) {
        if (o) o->localPosition = {cx.Evaluate(t), cy.Evaluate(t), o->localPosition.z};
    };
}

}  // namespace eng
