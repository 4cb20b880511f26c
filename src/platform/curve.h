// Keyframed curves with automatic smooth slopes, evaluated at a time; clamped at the ends.
#pragma once

#include <vector>

namespace eng {

class Curve {
public:
    struct Key {
        float time, value, slope;
    };
    Curve() = default;
    // Adds a key, kept sorted by time; every key's slope is re-derived (smooth keys):
    // an end key takes the slope of the straight line to its neighbour, an inner key the mean
    // of the slopes of the straight lines to its two neighbours.
    void AddKey(float time, float value);
    float Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

private:
    void smooth();
    std::vector<Key> keys_;
};

}  // namespace eng
