// Measuring sound the way ears hear it: integrated loudness (K-weighted, gated, in LUFS) and
// the share of a clip's energy in a band of frequencies. The synthesiser normalises every clip
// by loudness with these, and the tests and tools check the clips with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

// Integrated loudness of mono samples (full scale 1.0) in LUFS: K-weighting (a high shelf of
// about +4 dB above 1.5 kHz and a high-pass near 38 Hz), 400 ms blocks every 100 ms, an absolute
// gate at -70 LUFS and a relative gate 10 LU below the ungated level. A clip shorter than one
// block is measured as a single block of its own length. Silence answers -100.
double IntegratedLoudness(const float* x, size_t n, int sampleRate);

// One second-order filter section (direct form II transposed).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The same measure fed a piece at a time (a tune rendered in slices).
class LoudnessMeter {
public:
    explicit LoudnessMeter(int sampleRate);
    void Add(const float* x, size_t n);
    double Integrated() const;

private:
    size_t hop_, block_;
    Biquad k1_, k2_;
    std::vector<double> hops_;
    double acc_ = 0, all_ = 0;
    size_t inHop_ = 0, n_ = 0;
};
double IntegratedLoudness(const std::vector<float>& x, int sampleRate);
double IntegratedLoudness(const std::vector<std::int16_t>& x, int sampleRate);

// The share (0..1) of the clip's energy between lo and hi Hz (hi <= 0: everything above lo),
// measured through fourth-order Butterworth band edges.
double BandShare(const std::vector<std::int16_t>& x, int sampleRate, double lo, double hi);

}  // namespace synth
