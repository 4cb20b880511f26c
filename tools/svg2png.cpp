// Rasterises one SVG picture to PNG with the same SVG renderer the game uses,
// so artists see exactly what the game will draw.
// Usage: svg2png IN.svg OUT.png WIDTH [HEIGHT]
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: svg2png IN.svg OUT.png WIDTH [HEIGHT]\n");
        return 2;
    }
    int w = std::atoi(argv[3]);
    int h = argc > 4 ? std::atoi(argv[4]) : 0;
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    if (!rw) {
        std::fprintf(stderr, "svg2png: cannot open %s\n", argv[1]);
        return 1;
    }
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) {
        std::fprintf(stderr, "svg2png: %s is not a readable SVG: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    // Put the picture on a checker so transparency is visible.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < out->h; ++y)
        for (int x = 0; x < out->w; ++x) {
            bool dark = ((x / 16) + (y / 16)) % 2;
            Uint8 c = dark ? 200 : 235;
            SDL_Rect r{x, y, 1, 1};
            SDL_FillRect(out, &r, SDL_MapRGBA(out->format, c, c, c, 255));
        }
    SDL_BlitSurface(s, nullptr, out, nullptr);
    if (IMG_SavePNG(out, argv[2]) != 0) {
        std::fprintf(stderr, "svg2png: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %dx%d\n", argv[2], s->w, s->h);
    return 0;
}
