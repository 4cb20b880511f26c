// Makes the page's PNG icons from the game's SVG icon, with the SVG renderer the game draws with.
// Built for node by the browser build and run there at build time (web/CMakeLists.txt).
//
//   web-icon IN.svg OUT.png SIZE     the square picture IN at SIZE x SIZE pixels
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "web-icon: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: web-icon IN.svg OUT.png SIZE");
    int size = std::atoi(argv[3]);
    if (size < 16 || size > 4096) return fail(std::string("size out of range: ") + argv[3]);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[1]);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string svg = ss.str();
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), int(svg.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return fail(std::string(argv[1]) + " is not a readable SVG: " + IMG_GetError());
    if (s->w != size || s->h != size) {
        SDL_FreeSurface(s);
        return fail(std::string(argv[1]) + " is not square");
    }
    int rc = IMG_SavePNG(s, argv[2]);
    SDL_FreeSurface(s);
    if (rc != 0) return fail(std::string("cannot write ") + argv[2] + ": " + IMG_GetError());
    return 0;
}
