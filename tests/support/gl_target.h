// A renderer drawing into a texture of a hidden OpenGL window, as the game's window draws (Mesa's
// software rasteriser under Xvfb in ctest). `target` is null when there is no window to be had.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace test {

struct GlTarget {
    SDL_Window* win = nullptr;
    SDL_Renderer* r = nullptr;
    SDL_Texture* target = nullptr;
    GlTarget(int w, int h) {
        const char* disp = std::getenv("DISPLAY");
        if (!disp || !*disp || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        win = SDL_CreateWindow("gl target", 0, 0, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        if (win) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (r) target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (target) SDL_SetRenderTarget(r, target);
    }
    ~GlTarget() {
        if (target) SDL_DestroyTexture(target);
        if (r) SDL_DestroyRenderer(r);
        if (win) SDL_DestroyWindow(win);
        if (win) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    GlTarget(const GlTarget&) = delete;
    GlTarget& operator=(const GlTarget&) = delete;
};

// Two frames drawn by OpenGL the same but for some layers: those layers' triangles (a picture's
// cells, a run of pictures from an atlas page) interpolate texture coordinates with a rounding of
// their own, so each can put a pixel it covers a step of colour off, and layers over one another
// add up (blending passes what is beneath on, and rounds once more). `otherwise` are the screen
// boxes of those layers; a pixel within n of them may differ by n steps, no more.
struct LayerCompare {
    int differ = 0;  // pixels that differ at all
    int beyond = 0;  // pixels that differ by more steps than layers drawn otherwise hold them
    int most = 0;    // the largest difference of a colour channel
    int layers = 0;  // the most layers drawn otherwise over one pixel
};
inline LayerCompare CompareByLayers(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                                    int w, int h, const std::vector<SDL_FRect>& otherwise) {
    // A box holds the pixels whose centres it holds, and a pixel more all round for rounding.
    std::vector<int> n(size_t(w) * size_t(h), 0);
    for (const SDL_FRect& f : otherwise) {
        int x0 = std::max(0, int(std::floor(f.x)) - 1), x1 = std::min(w, int(std::ceil(f.x + f.w)) + 1);
        int y0 = std::max(0, int(std::floor(f.y)) - 1), y1 = std::min(h, int(std::ceil(f.y + f.h)) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ++n[size_t(y) * size_t(w) + size_t(x)];
    }
    LayerCompare c;
    for (size_t i = 0; i < n.size() && i * 4 + 3 < a.size() && i * 4 + 3 < b.size(); ++i) {
        int d = 0;
        for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a[i * 4 + k]) - int(b[i * 4 + k])));
        c.differ += d > 0;
        c.beyond += d > n[i];
        c.most = std::max(c.most, d);
        c.layers = std::max(c.layers, n[i]);
    }
    return c;
}

}  // namespace test
