// Prints a measurement table of every clip the game plays: its loudness class, length, peak,
// integrated loudness, DC, the level of its last 10 ms below its peak, and the shares of its
// energy above 8 kHz and between 300 Hz and 4 kHz. Usage: clip_report [SOUND_DIR] [--markdown]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/synth/loudness.h"
#include "platform/synth/synth.h"

int main(int argc, char** argv) {
    std::string dir = std::string(CCT_SOURCE_ASSETS) + "/sound";
    bool md = false, bands = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--markdown") == 0)
            md = true;
        else if (std::strcmp(argv[i], "--bands") == 0)
            bands = true;
        else
            dir = argv[i];
    }
    std::string error;
    if (!synth::LoadRecipes(dir, error, synth::TuneRendering::Now)) {
        std::fprintf(stderr, "[error] %s\n", error.c_str());
        return 1;
    }
    if (bands) {
        // The tunes' spectra in octave bands (dB of each band's share), and how far apart the
        // town tunes (5-11) are, pair by pair: the mean and the largest absolute difference of
        // their bands, and how many bands differ by 6 dB or more.
        const double lo[] = {62.5, 125, 250, 500, 1000, 2000, 4000, 8000};
        std::vector<std::vector<double>> spec;
        for (int t = 0; t < 12; ++t) {
            char name[24];  // room for any int, which the compiler checks
            std::snprintf(name, sizeof name, "music_%02d", t);
            const auto& s = synth::Clip(name)->samples;
            std::vector<double> b;
            std::printf("%s", name);
            for (double f : lo) {
                double db =
                    10 * std::log10(std::max(1e-9, synth::BandShare(s, synth::kSampleRate, f, 2 * f)));
                b.push_back(db);
                std::printf(" %6.1f", db);
            }
            std::printf("\n");
            spec.push_back(b);
        }
        double least = 1e9;
        for (int a = 5; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b) {
                double d = 0, most = 0;
                int apart = 0;
                for (size_t k = 0; k < spec[size_t(a)].size(); ++k) {
                    double x = std::fabs(spec[size_t(a)][k] - spec[size_t(b)][k]);
                    d += x;
                    most = std::max(most, x);
                    apart += x >= 6.0;
                }
                d /= double(spec[size_t(a)].size());
                std::printf(
                    "music_%02d ~ music_%02d: mean %.1f dB, largest %.1f dB, %d bands 6 dB or more apart\n",
                    a, b, d, most, apart);
                least = std::min(least, d);
            }
        std::printf("closest town tunes: %.1f dB apart\n", least);
        return 0;
    }
    if (md)
        std::printf(
            "| clip | class | seconds | peak dBFS | LUFS | target | DC | tail dB | >8 kHz %% | 0.3-4 kHz %% "
            "|\n"
            "|---|---|---|---|---|---|---|---|---|---|\n");
    else
        std::printf("%-10s %-6s %7s %7s %7s %7s %8s %8s %7s %7s\n", "clip", "class", "seconds", "peak",
                    "LUFS", "target", "DC", "tail", ">8k%", "body%");
    for (const std::string& n : synth::Names()) {
        const eng::AudioClip* c = synth::Clip(n);
        const auto& s = c->samples;
        double peak = 0, sum = 0, tail = 0;
        for (auto v : s) {
            peak = std::max(peak, std::fabs(v / 32767.0));
            sum += v / 32767.0;
        }
        size_t t0 = s.size() > 441 ? s.size() - 441 : 0;
        for (size_t i = t0; i < s.size(); ++i) tail = std::max(tail, std::fabs(s[i] / 32767.0));
        bool loop = synth::IsLoop(n);
        double lufs = synth::IntegratedLoudness(s, synth::kSampleRate);
        double hf = 100 * synth::BandShare(s, synth::kSampleRate, 8000, 0);
        double body = 100 * synth::BandShare(s, synth::kSampleRate, 300, 4000);
        double tailDb = loop ? 0 : 20 * std::log10(std::max(tail, 1e-9) / peak);
        std::string cls = synth::LoudnessClass(n, loop);
        if (md)
            std::printf("| %s | %s | %.2f | %.1f | %.1f | %.0f | %.4f | %s | %.1f | %.0f |\n", n.c_str(),
                        cls.c_str(), c->seconds(), 20 * std::log10(peak), lufs, synth::TargetLoudness(n),
                        sum / double(s.size()),
                        loop ? "loop" : std::to_string(int(std::lround(tailDb))).c_str(), hf, body);
        else
            std::printf("%-10s %-6s %7.2f %7.1f %7.1f %7.1f %8.4f %8.1f %7.2f %7.1f\n", n.c_str(),
                        cls.c_str(), c->seconds(), 20 * std::log10(peak), lufs, synth::TargetLoudness(n),
                        sum / double(s.size()), tailDb, hf, body);
    }
    return 0;
}
