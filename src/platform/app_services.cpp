// Application services shared by every back end; the back end overrides what differs.
#include "platform/app_services.h"

#include <cstdlib>

#include "platform/scene.h"

namespace eng {

static AppServices g_default;
static AppServices* g_app = &g_default;
AppServices& App() { return *g_app; }
void SetApp(AppServices* app) { g_app = app ? app : &g_default; }

void AppServices::OpenURL(const std::string& url) {
    if (url.empty()) return;
    // A child must not leave the game by chance: a grown-up passes the gate first.
    gateURL = url;
}

void AppServices::GateAnswer(bool passed) {
    std::string url = gateURL;
    gateURL.clear();
    if (!passed || url.empty()) return;
    openedURLs.push_back(url);
    if (!openHandler || !openHandler(url)) LogWarning("no handler to open an address; staying in the game");
}

void AppServices::Quit(int code) {
    quitRequested = true;
    quitCode = code;
}

std::string AppServices::SystemLanguage() const {
    const char* l = std::getenv("LANG");
    if (!l || !*l) return "en";
    std::string s(l);
    return s.substr(0, s.find_first_of("_.@"));
}

void AppServices::LoadScene(int index) { sceneRequested = index; }

std::vector<std::uint8_t> AppServices::EncodePNG(const std::vector<std::uint8_t>& rgba, int w, int h) {
    if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) {
        LogWarning("EncodePNG: the picture is smaller than its size says");
        return {};
    }
    if (!pngEncoder) {
        LogWarning("EncodePNG: no PNG encoder on this platform");
        return {};
    }
    return pngEncoder(rgba, w, h);
}

}  // namespace eng
