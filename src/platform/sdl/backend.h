// The desktop back end: window or off-screen surface, renderer, audio device, input.
// Only this folder includes SDL; the rest of the game sees this interface.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene.h"
#include "platform/sdl/raster.h"

namespace eng::sdl {

struct LayerCompare;  // platform/sdl/layer_compare.h

struct Options {
    bool headless = false;
    int width = 1920, height = 1080;
    bool fullscreen = false;
    bool audio = true;
};

struct FrameStats {
    double drawMs = 0;       // last frame's drawing
    int drawn = 0;           // quads drawn
    int textures = 0;        // rasterised pictures in the cache
    double textureMB = 0;    // their pixels (what the renderer keeps of them)
    int reusedTextures = 0;  // textures of pictures gone filled again with a new one (all told)
    double rasterMs = 0;     // total time spent rasterising pictures
    // The last frame: what it drew, and whether it was presented.
    double screens = 0;  // pixels drawn by its quads, in screens
    int calls = 0;       // draw calls it issued
    bool presented = false;
    bool held = false;       // not presented: a picture in view was not ready yet
    bool unchanged = false;  // it would have shown exactly what the last presented frame showed
    int missing = 0;         // pictures in the draw list not ready yet (under a cover or not)
    int uploads = 0;         // new pictures it uploaded, and the milliseconds that took
    double uploadMs = 0;
    int destroyed = 0;  // of those milliseconds: textures dropped earlier and destroyed now
    double destroyMs = 0;
    // Of drawMs: working out the draw list (with its uploads), issuing and presenting it, and
    // rasterising new pictures on this thread (a build without threads).
    double prepareMs = 0, presentMs = 0, jobsMs = 0;
    // Since the start (a window).
    long long presentedFrames = 0;
    long long heldFrames = 0;          // not presented while pictures in view were not ready
    long long unchangedFrames = 0;     // not drawn again: nothing on screen had changed
    long long missingShownFrames = 0;  // presented with a picture in view that was not ready
};

class Backend {
public:
    Backend();
    ~Backend();
    // Opens the window (or the off-screen surface) and the audio device. False with a message
    // when there is no display.
    bool Init(const Options& o, std::string& error);
    void Shutdown();
    // Window: reads events into scene.touches. Answers false when the window was closed.
    bool PumpEvents(Scene& scene);
    bool minimized() const;
    bool backPressed();  // Escape since the last call
    // Window: draws and presents. Headless: rasterises what is on screen (no drawing).
    void Render(Scene& scene);
    // Draws the scene at the current size into a PNG file.
    bool Screenshot(Scene& scene, const std::string& file, std::string& error);
    // Seconds since the last call, clamped to 0.1.
    float FrameTime();
    void Throttle();  // keeps a window at no more than 60 frames a second
    // A window draws and presents a frame only when something on screen changed; with this on,
    // every frame is drawn and presented (window benchmarks).
    void SetRedrawAlways(bool on);
    // Counts the screens of pixels each picture draws; PictureBreakdown gives the last frame's,
    // the most first.
    void SetBreakdown(bool on);
    std::vector<std::pair<std::string, double>> PictureBreakdown() const;
    // A window: draws the scene as it is twice, with and without the renderer's pixel savings
    // (what opaque pictures hide left out), each on a target first filled with a colour no picture
    // has, and compares them allowing a step of colour per layer drawn otherwise over a pixel
    // (layer_compare.h). False without a window or when the pixels cannot be read.
    bool CompareSavings(Scene& scene, LayerCompare& out);
    // How long a window keeps the last frame on screen while a picture in view is not ready
    // (1 s by default); after that the frame is presented without it.
    void SetHoldLimit(double seconds);
    // Prepares the scene as it is and draws its commands n times straight to the renderer, each
    // presented, and answers the mean ms: the floor of presenting that frame (window benchmarks).
    double BenchPresentFloor(Scene& scene, int n);
    const FrameStats& stats() const;
    // Pictures still being rasterised or waiting for their upload (0 once all on screen are there).
    int picturesWaiting() const;
    // Which pictures those are (for the window benchmark's report).
    std::vector<std::string> picturesWaitingNames() const;
    int width() const;
    int height() const;
    // Draws the scene n times into the off-screen target and answers the mean ms (benchmarks).
    double BenchDraw(Scene& scene, int n);

private:
    struct Impl;
    std::unique_ptr<Impl> p_;
};

// The per-user data folder for saves ("" when the system has none).
std::string PrefPath();

// SDL and SDL_image for tools that only rasterise (tests, benchmarks).
bool InitImageOnly();

}  // namespace eng::sdl
