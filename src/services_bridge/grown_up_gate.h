// The grown-up gate before any link out of the game: the sum of two two-digit numbers, shown in
// digits and answered on a number pad. A child who cannot add cannot pass by copying what is
// shown (the answer is not on the card), and random taps almost never pass: the
// answer has three digits, the entry holds up to four, and three wrong answers close the gate.
#pragma once

#include <cstdint>
#include <string>

namespace services {

class GrownUpGate {
public:
    static constexpr int kTries = 3;      // wrong answers before the gate closes
    static constexpr int kMaxDigits = 4;  // what the entry holds; more digits are ignored

    enum class Key { Digit, Erase, Ok };
    enum class Result { Open, Wrong, Passed, Failed };

    // Draws a new task: a and b from 12 to 89, neither a multiple of ten, a != b, sum from 100 up.
    void Open(std::uint32_t seed);
    // One key of the pad (digit 0-9 for Key::Digit). Wrong: the entry was cleared and a try used.
    Result Press(Key key, int digit = 0);

    int a() const { return a_; }
    int b() const { return b_; }
    int answer() const { return a_ + b_; }
    const std::string& entry() const { return entry_; }
    int triesLeft() const { return tries_; }

private:
    int a_ = 0, b_ = 0;
    std::string entry_;
    int tries_ = kTries;
};

}  // namespace services
