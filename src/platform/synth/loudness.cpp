// Integrated loudness and band shares (see loudness.h).
#include "platform/synth/loudness.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The K-weighting's first stage: a high shelf (+4 dB, centred near 1.68 kHz).
Biquad shelf(int sr) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent pre-warps the corner so that it lands on f0 after the bilinear transform at the
    // given sample rate. It needs sr above 2 * f0, because the tangent turns negative beyond that.
    double k = std::tan(kPi * f0 / sr);
    double vh = std::pow(10.0, gainDb / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad b;
    // Biquad has no a0 term, so the coefficients are divided by it here.
    b.b0 = (vh + vb * k / q + k * k) / a0;
    b.b1 = 2.0 * (k * k - vh) / a0;
    b.b2 = (vh - vb * k / q + k * k) / a0;
    b.a1 = 2.0 * (k * k - 1.0) / a0;
    b.a2 = (1.0 - k / q + k * k) / a0;
    return b;
}

// The K-weighting's second stage: a high-pass near 38 Hz.
Biquad lowCut(int sr) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(kPi * f0 / sr);
    double a0 = 1.0 + k / q + k * k;
    Biquad b;
    // The taps sum to 0 (1 - 2 + 1), so a constant offset dies out and adds no loudness.
    b.b0 = 1.0;
    b.b1 = -2.0;
    b.b2 = 1.0;
    b.a1 = 2.0 * (k * k - 1.0) / a0;
    b.a2 = (1.0 - k / q + k * k) / a0;
    return b;
}

// Butterworth sections (bilinear transform) for band edges.
Biquad butter(int sr, double f0, double q, bool high) {
    // f0 must stay below sr / 2: beyond it the sine, and alpha with it, goes negative and the
    // filter becomes unstable.
    double w = 2 * kPi * f0 / sr, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    Biquad b;
    if (high) {
        b.b0 = (1 + c) / 2 / a0;
        b.b1 = -(1 + c) / a0;
    } else {
        b.b0 = (1 - c) / 2 / a0;
        b.b1 = (1 - c) / a0;
    }
    b.b2 = b.b0;
    b.a1 = -2 * c / a0;
    b.a2 = (1 - alpha) / a0;
    return b;
}

// The floor keeps digital silence finite, at about -200.7, instead of taking the logarithm of 0.
double toLufs(double meanSquare) { return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20)); }

}  // namespace

// At 48000 Hz a hop is 4800 samples and a block 19200.
LoudnessMeter::LoudnessMeter(int sr)
    : hop_(size_t(0.1 * sr)), block_(size_t(0.4 * sr)), k1_(shelf(sr)), k2_(lowCut(sr)) {}

// Filter state and the unfinished hop carry over between calls, so slices of any size measure the
// same as one call with the whole clip.
void LoudnessMeter::Add(const float* x, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        double y = k2_.run(k1_.run(x[i]));
        acc_ += y * y;
        if (++inHop_ == hop_) {
            hops_.push_back(acc_);
            all_ += acc_;
            acc_ = 0;
            inHop_ = 0;
        }
    }
    n_ += n;
}

double LoudnessMeter::Integrated() const {
    if (n_ == 0) return -100;
    // The blocks are four hops long, so the squares are summed a hop at a time (no copy of the
    // clip is kept: a tune is over a million samples).
    std::vector<double> z;
    if (n_ <= block_) {
        // all_ holds only finished hops, so acc_ adds the started one and the sum matches n_.
        z.push_back((all_ + acc_) / double(n_));
    } else {
        const size_t per = block_ / hop_;
        // Blocks start one hop apart and overlap: 10 finished hops give 7 blocks. Samples after
        // the last finished hop are left out.
        for (size_t h = 0; h + per <= hops_.size(); ++h) {
            double e = 0;
            for (size_t k = 0; k < per; ++k) e += hops_[h + k];
            z.push_back(e / double(block_));
        }
    }
    auto gatedMean = [&](double gateLufs) {
        double sum = 0;
        int count = 0;
        for (double v : z)
            if (toLufs(v) > gateLufs) {
                sum += v;
                ++count;
            }
        // A mean square cannot be negative, so -1 marks that no block passed the gate.
        return count ? sum / count : -1.0;
    };
    double ungated = gatedMean(-70.0);
    if (ungated < 0) return -100;
    // An ungated level of -20 LUFS puts this gate at -30, so quiet passages do not pull the result
    // down.
    double gated = gatedMean(toLufs(ungated) - 10.0);
    return gated < 0 ? toLufs(ungated) : toLufs(gated);
}

double IntegratedLoudness(const float* x, size_t n, int sr) {
    LoudnessMeter m(sr);
    m.Add(x, n);
    return m.Integrated();
}

double IntegratedLoudness(const std::vector<float>& x, int sr) {
    return IntegratedLoudness(x.data(), x.size(), sr);
}

double IntegratedLoudness(const std::vector<std::int16_t>& x, int sr) {
    std::vector<float> f(x.size());
    for (size_t i = 0; i < x.size(); ++i) f[i] = float(x[i]) / 32767.0f;
    return IntegratedLoudness(f, sr);
}

double BandShare(const std::vector<std::int16_t>& x, int sr, double lo, double hi) {
    // Fourth-order Butterworth: two sections with Q 0.5412 and 1.3066.
    const double qs[2] = {0.5411961, 1.3065630};
    Biquad h[2], l[2];
    for (int i = 0; i < 2; ++i) {
        h[i] = butter(sr, lo, qs[i], true);
        // With hi at 0 or below, the low-pass pair is neither set up nor run.
        if (hi > 0) l[i] = butter(sr, hi, qs[i], false);
    }
    double all = 0, band = 0;
    for (std::int16_t s : x) {
        double v = double(s) / 32767.0;
        all += v * v;
        double y = h[1].run(h[0].run(v));
        if (hi > 0) y = l[1].run(l[0].run(y));
        band += y * y;
    }
    // A silent or empty clip answers 0 instead of dividing by zero.
    return all > 0 ? band / all : 0.0;
}

}  // namespace synth
