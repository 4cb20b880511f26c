// Application services: open an address (behind the grown-up gate), quit, the application's
// identifier, the system language, the platform kind, keeping the screen awake, loading a scene
// by index and encoding a picture as PNG. The back end installs the implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class PlatformKind { Desktop, Android, Browser };

class AppServices {
public:
    virtual ~AppServices() = default;
    // Asks a grown-up first (the gate); only when it is passed does the address leave the game.
    virtual void OpenURL(const std::string& url);
    virtual void Quit(int code = 0);
    virtual std::string Identifier() const { return "town.carcare.game"; }
    virtual std::string SystemLanguage() const;
    virtual PlatformKind Platform() const { return platform; }
    virtual void KeepScreenAwake(bool on) { awake = on; }
    virtual void LoadScene(int index);
    // RGBA8 pixels, row by row, top first.
    virtual std::vector<std::uint8_t> EncodePNG(const std::vector<std::uint8_t>& rgba, int w, int h);

    // What the program runs on (the browser build's entry point sets Browser).
    PlatformKind platform = PlatformKind::Desktop;
    // State read by the frame loop and the driver.
    bool quitRequested = false;
    int quitCode = 0;
    bool awake = false;
    int sceneRequested = -1;
    std::vector<std::string> openedURLs;  // addresses that passed the gate
    // The grown-up gate: set while it is showing; answer with GateAnswer.
    std::string gateURL;
    bool gateShowing() const { return !gateURL.empty(); }
    // Pictures the last drawn frame asked for that are not ready yet (a window rasterises new
    // pictures on worker threads): the fader keeps the screen covered while there are any.
    int picturesMissing = 0;
    void GateAnswer(bool passed);
    // The PNG encoder the back end provides (RGBA8 rows top first -> PNG file bytes).
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&, int, int)> pngEncoder;
    // How an address actually leaves the game once the gate is passed (desktop: xdg-open).
    std::function<bool(const std::string&)> openHandler;
};

AppServices& App();
void SetApp(AppServices* app);

}  // namespace eng
