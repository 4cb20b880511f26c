// Picture checks and the store of pictures made at run time. Drawing and rasterising pictures
// belong to the back end (platform/sdl/render.cpp).
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/builder.h"
#include "platform/components.h"

namespace eng {

// ---------------------------------------------------------------- picture checks

static int g_pictureErrors = 0;
// The verdict for a path is kept until ResetPictureErrors, so a file changed on disk in between is
// not looked at again.
static std::unordered_map<std::string, bool> g_checked;

bool CheckPicture(const Picture& p, const std::string& owner) {
    if (p.empty() || p.rfind("dynamic:", 0) == 0) return true;
    auto it = g_checked.find(p);
    if (it != g_checked.end()) {
        // A repeated use of a bad picture counts as another error but is not logged again: three
        // uses of one missing file give a count of 3 and one log line.
        if (!it->second) ++g_pictureErrors;
        return it->second;
    }
    std::ifstream in(AssetPath("art/" + p), std::ios::binary);
    bool ok = false;
    std::string why = "missing";
    if (in) {
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        // A text search, not a parse: it catches a file cut off before its closing tag.
        ok = s.find("<svg") != std::string::npos && s.find("</svg>") != std::string::npos;
        why = "not a complete SVG file";
    }
    g_checked[p] = ok;
    if (!ok) {
        ++g_pictureErrors;
        LogError("picture art/" + p + " (used by " + owner + ") is " + why);
    }
    return ok;
}
int PictureErrors() { return g_pictureErrors; }
void ResetPictureErrors() {
    g_pictureErrors = 0;
    g_checked.clear();
}

// ---------------------------------------------------------------- dynamic pictures

static std::mutex g_dynMu;
static std::map<std::string, DynamicPicture> g_dyn;

void SetDynamicPicture(const std::string& name, int w, int h, const std::vector<unsigned char>& rgba) {
    std::lock_guard<std::mutex> lock(g_dynMu);
    DynamicPicture& d = g_dyn[name];
    d.w = w;
    d.h = h;
    d.rgba = rgba;
    // The higher version lets a reader that remembers the last number notice new pixels, even at
    // the same size.
    ++d.version;
}
void RemoveDynamicPicture(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_dynMu);
    g_dyn.erase(name);
}
bool WithDynamicPicture(const std::string& name, const std::function<void(const DynamicPicture&)>& use) {
    std::lock_guard<std::mutex> lock(g_dynMu);
    auto it = g_dyn.find(name);
    if (it == g_dyn.end()) return false;
    // The callback runs under the lock, so the pixels cannot change while it reads. It must not
    // call back into these functions, since the mutex is not recursive, nor keep the reference.
    use(it->second);
    return true;
}

}  // namespace eng
