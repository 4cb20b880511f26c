// The running game: the back end, the current scene (logo, then the game scene), and one frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/scene.h"
#include "platform/sdl/backend.h"
#include "platform/settings.h"

class C_GameMananger;

struct RunOptions {
    bool headless = false;
    int width = 1920, height = 1080;
    float dt = 1.0f / 60.0f;
    bool fullscreen = false;
    std::string saveDir;
    unsigned long long seed = 0;
    bool seeded = false;
    bool resetProgress = false;
    // The clicks, effects and voices are rendered after the boot, while the logo shows (before any
    // tune; the game scene waits for any left), so that the first frame comes sooner.
    bool shortSoundsLater = false;
    // Where the save folder's files are kept (default: the folder on disk). The browser build
    // copies each write into the page's lasting storage through this.
    std::function<std::unique_ptr<eng::SettingsFiles>(const std::string& dir)> saveFiles;
};

class Runtime {
public:
    // Finds the assets, opens the save folder, the window or the off-screen target, loads the
    // sounds and builds the logo scene. False (with the reason logged) when it cannot start.
    bool Boot(const RunOptions& o);
    // One frame of the given length; switches scenes when one was asked for.
    void Frame(float dt);
    void Render();
    // True while a new scene's first frame waits for its pictures (a window rasterises them on
    // worker threads): the window loop then draws again without running a frame, so the scene's
    // opening starts once it can be seen (four seconds at most: the back end's hold limit).
    bool HoldsNewScene() const;
    eng::Scene& current() { return *scene; }
    C_GameMananger* game() const { return gm; }
    bool failed() const { return failed_; }
    eng::sdl::Backend backend;
    RunOptions opt;
    // Frames in which the current scene changed (the driver prepares pictures then).
    long long sceneChanges = 0;

private:
    bool switchScene(int index);
    std::unique_ptr<eng::Scene> scene;
    C_GameMananger* gm = nullptr;
    bool failed_ = false;
    bool newScene_ = false;  // no frame of the current scene presented yet
};

// The folder the game's assets are read from.
std::string FindAssets();
