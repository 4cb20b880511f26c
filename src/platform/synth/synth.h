// The game's own synthesiser: reads the text recipes in assets/sound/ and renders every clip
// (music, clicks, effects, voice) as mono 16-bit samples at 44100 Hz (rendered in floats).
//
// Clicks, effects and voices are rendered while LoadRecipes runs (or just after, see ShortClips). A tune is
// rendered only when it is needed: Prefetch asks a worker thread to render it in the background (or, without
// threads, Pump renders it in slices a frame), and Clip() or WaitReady() render it on the
// calling thread when nobody has started it yet; only the newest tunes asked for stay in memory
// (kKeptTunes). Every clip is
// normalised to the integrated loudness of its class (music, clicks, effects, loops, voices).
//
// Recipe files are <name>.snd in the folder (music_00.snd .. music_11.snd, click_0.snd ..
// click_9.snd, effect_0.snd .. effect_40.snd, voice_0.snd .. voice_4.snd); the format is
// described in assets/sound/README.md.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/components.h"

namespace synth {

inline constexpr int kSampleRate = 44100;

// How a tune asked for ahead of use (Prefetch) is rendered: at once on the calling thread
// (scenes built by tests, tools), by a worker thread in the background (the game), or in slices
// on the thread that calls Pump() each frame (builds without threads, where Background becomes
// Sliced).
enum class TuneRendering { Now, Background, Sliced };

// When the short clips (clicks, effects, voices) are rendered: while LoadRecipes runs, or
// afterwards as tunes asked for ahead of use are (before any tune: by a worker, or by Pump in
// slices), so that a program can draw its first frame sooner. A clip asked for by Clip() or
// WaitReady() before its turn is rendered at once. Later, a clip that fails to render logs the
// error instead of failing the load, and the set loaded before is replaced at once. Tunes that
// render Now render the short clips at load.
enum class ShortClips { AtLoad, Later };

// Reads and checks every recipe in `dir`, renders the short clips (or leaves them for later) and,
// unless tunes render Now, asks for the start screen's tune. On a missing or malformed recipe
// answers false with `error` naming the file (and the line); the clips already loaded (if any)
// stay as they were.
bool LoadRecipes(const std::string& dir, std::string& error, TuneRendering tunes = TuneRendering::Background,
                 ShortClips shortClips = ShortClips::AtLoad);

// The clip of that name, rendered; null when no recipe of that name was loaded.
const eng::AudioClip* Clip(const std::string& name);
// The clip of that name without waiting: its samples may still be empty while it renders.
// The pointer stays valid for the rest of the run.
const eng::AudioClip* Find(const std::string& name);
// Waits until a clip from Find() has its samples (returns at once for clips made elsewhere).
void WaitReady(const eng::AudioClip* clip);
// True when a clip's samples are complete (always true for clips made elsewhere).
bool IsReady(const eng::AudioClip* clip);
// True when the recipe behind a clip name loops seamlessly (the tunes and the working sounds).
bool IsLoop(const std::string& name);

// Asks for a clip ahead of its first use: where threads exist a worker renders it in the
// background (IsReady tells when it is done); with TuneRendering::Sliced, Pump renders it; with
// TuneRendering::Now it renders at once.
void Prefetch(const eng::AudioClip* clip);
// With TuneRendering::Sliced: goes on rendering what was asked for, for about `seconds`
// (a slice of a frame: the time is looked at after every note and every 4096 samples of a
// pass). True when nothing is left to render. Elsewhere it does nothing.
bool Pump(double seconds);

// Only the tunes asked for last (by Prefetch, Clip or WaitReady) keep their samples: the one
// playing and the one asked for next. An older one is freed when a newer one is asked for (once
// no channel of the sound device plays it) and is rendered again when it is asked for again, so
// a pointer from Find() stays valid but its samples may be empty until then.
inline constexpr size_t kKeptTunes = 2;
// Sets how many tunes are kept (at least 1; tools that compare every tune keep them all).
void KeepTunes(size_t n);
// The memory the rendered clips' samples take, in bytes.
size_t ClipBytes();

// The loudness class of a clip: "music", "click", "voice", "loop" (an effect that loops) or
// "effect"; and the integrated loudness (LUFS) a loaded clip is normalised to.
std::string LoudnessClass(const std::string& name, bool loop);
double TargetLoudness(const std::string& name);

// Every clip name the recipes define, in a fixed order (music, clicks, effects, voices).
std::vector<std::string> Names();
// The names LoadRecipes requires a recipe for.
std::vector<std::string> RequiredNames();

// Writes every clip as a 16-bit mono WAV file (music_00.wav, click_0.wav, effect_13.wav ...)
// into `outDir`, creating it. Answers 0, or prints an error on standard error and answers 1.
int ExportAll(const std::string& outDir);

// For tests: called with the recipe's file as each piece of a rendering begins, on the thread
// that renders it; what it throws stands for the renderer failing (running out of memory, say).
// A tune that fails so is not stored: it stays unready and the next ask renders it again; a short
// clip that fails so fails LoadRecipes. Null: none.
using RenderFault = void (*)(const std::string& file);
void SetRenderFault(RenderFault fault);

// For tests: called at four points of the tune worker's life, with the flag that tells the
// workers to end. Sleeping: on the worker, holding the registry's lock, after its last look at
// the flag and before it waits for work. Stopping: on the thread that stops the workers (a reload,
// the program's end), before it takes the lock. Picked: on the worker, not holding the lock, with
// the name of the tune it took and before it renders it. Storing: on the worker, not holding the
// lock, with the name of the tune rendered, before its samples are made ready to play. Null: none.
enum class WorkerPoint { Sleeping, Stopping, Picked, Storing };
using WorkerProbe = void (*)(WorkerPoint where, const std::string& tune, const std::atomic<bool>& stop);
void SetWorkerProbe(WorkerProbe probe);

// Renders one recipe text on the calling thread (for tools and tests); `file` names it in
// errors. Answers false with `error` set when the text is malformed.
bool RenderText(const std::string& text, const std::string& file, eng::AudioClip& out, std::string& error);

}  // namespace synth
