// The grown-up gate's task and its number pad.
#include "services_bridge/grown_up_gate.h"

#include <random>

namespace services {

void GrownUpGate::Open(std::uint32_t seed) {
    // NOTE: a plain remainder, not a standard distribution, so a seed is the same task everywhere.
    std::mt19937 rng(seed);
    auto two = [&] { return 12 + int(rng() % 78); };
    do {
        a_ = two();
        b_ = two();
    } while (a_ % 10 == 0 || b_ % 10 == 0 || a_ == b_ || a_ + b_ < 100);
    entry_.clear();
    tries_ = kTries;
}

GrownUpGate::Result GrownUpGate::Press(Key key, int digit) {
    if (tries_ <= 0) return Result::Failed;
    switch (key) {
        case Key::Digit:
            if (digit >= 0 && digit <= 9 && int(entry_.size()) < kMaxDigits) entry_ += char('0' + digit);
            return Result::Open;
        case Key::Erase:
            if (!entry_.empty()) entry_.pop_back();
            return Result::Open;
        case Key::Ok:
            if (entry_.empty()) return Result::Open;
            if (entry_ == std::to_string(answer())) return Result::Passed;
            entry_.clear();
            return --tries_ > 0 ? Result::Wrong : Result::Failed;
    }
    return Result::Open;
}

}  // namespace services
