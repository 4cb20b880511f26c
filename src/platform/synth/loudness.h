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
double IntegratedLoudness(const std::vector<float>& x, int sampleRate);
double IntegratedLoudness(const std::vector<std::int16_t>& x, int sampleRate);

// The share (0..1) of the clip's energy between lo and hi Hz (hi <= 0: everything above lo),
// measured through fourth-order Butterworth band edges.
double BandShare(const std::vector<std::int16_t>& x, int sampleRate, double lo, double hi);

}  // namespace synth
