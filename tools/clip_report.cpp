// Prints a measurement table of every clip the game plays: its loudness class, length, peak,
// integrated loudness, DC, the level of its last 10 ms below its peak, and the shares of its
// energy above 8 kHz and between 300 Hz and 4 kHz. Usage: clip_report [SOUND_DIR] [--markdown]
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/synth/loudness.h"
#include "platform/synth/synth.h"

int main(int argc, char** argv) {
    std::string dir = std::string(CCT_SOURCE_ASSETS) + "/sound";
    bool md = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--markdown") == 0)
            md = true;
        else
            dir = argv[i];
    }
    std::string error;
    if (!synth::LoadRecipes(dir, error, false)) {
        std::fprintf(stderr, "[error] %s\n", error.c_str());
        return 1;
    }
    if (md)
        std::printf("| clip | class | seconds | peak dBFS | LUFS | target | DC | tail dB | >8 kHz %% | 0.3-4 kHz %% |\n"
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
            std::printf("| %s | %s | %.2f | %.1f | %.1f | %.0f | %.4f | %s | %.1f | %.0f |\n", n.c_str(), cls.c_str(),
                        c->seconds(), 20 * std::log10(peak), lufs, synth::TargetLoudness(n), sum / double(s.size()),
                        loop ? "loop" : std::to_string(int(std::lround(tailDb))).c_str(), hf, body);
        else
            std::printf("%-10s %-6s %7.2f %7.1f %7.1f %7.1f %8.4f %8.1f %7.2f %7.1f\n", n.c_str(), cls.c_str(),
                        c->seconds(), 20 * std::log10(peak), lufs, synth::TargetLoudness(n), sum / double(s.size()),
                        tailDb, hf, body);
    }
    return 0;
}
