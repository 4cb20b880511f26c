// Keyframed curves: cubic Hermite segments through every key with automatic slopes.
#include "platform/curve.h"

#include <algorithm>

namespace eng {

// Keeps keys sorted by time and re-derives all slopes on each insertion, so evaluation only has to
// find the two keys around a time and blend them. The binary search in Evaluate relies on that
// order.
void Curve::AddKey(float time, float value) {
    auto it =
        std::lower_bound(keys_.begin(), keys_.end(), time, [](const Key& k, float t) { return k.time < t; });
    // A key whose time is already present goes in front of the existing one.
    keys_.insert(it, Key{time, value, 0});
    smooth();
}

void Curve::smooth() {
    size_t n = keys_.size();
    if (n < 2) {
        if (n == 1) keys_[0].slope = 0;
        return;
    }
    auto line = [&](size_t a, size_t b) {
        float dt = keys_[b].time - keys_[a].time;
        // Keys sharing a time count as joined by a flat line, which avoids dividing by zero.
        return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.0f;
    };
    keys_[0].slope = line(0, 1);
    keys_[n - 1].slope = line(n - 2, n - 1);
    for (size_t i = 1; i + 1 < n; ++i) keys_[i].slope = 0.5f * (line(i - 1, i) + line(i, i + 1));
}

float Curve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // With t strictly between the first and last times, the result is neither begin nor end, so it
    // - 1 is valid.
    auto it =
        std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float h = b.time - a.time;
    if (h <= 0) return b.value;
    float s = (t - a.time) / h;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    // Slopes are per unit of time, so h rescales them to s. Keys (0, 0) and (2, 4) with slope 2
    // give 0.5 + 2 - 0.5 = 2 at t = 1.
    return h00 * a.value + h10 * h * a.slope + h01 * b.value + h11 * h * b.slope;
}

}  // namespace eng
