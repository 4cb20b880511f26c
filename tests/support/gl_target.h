// A renderer drawing into a texture of a hidden OpenGL window, as the game's window draws (Mesa's
// software rasteriser under Xvfb in ctest). `target` is null when there is no window to be had.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/layer_compare.h"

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

// Two frames drawn by OpenGL the same but for some layers: a pixel within n of `otherwise` (the
// screen boxes of the layers drawn otherwise) may differ by n steps of colour, no more. The
// window benchmark's --compare applies the same rule (platform/sdl/layer_compare.h).
using eng::sdl::CompareByLayers;
using eng::sdl::LayerCompare;

}  // namespace test
