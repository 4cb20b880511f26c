// Comparing two frames of one scene that the GPU drew along different paths (with and without
// the renderer's pixel savings, from atlas pages or single textures).
//
// A layer the GPU draws otherwise (as triangles of pieces of its quad instead of a rectangle
// copy, in a run of one texture instead of alone, cut to other texels) interpolates its texture
// coordinates with a rounding of its own, so it can put each pixel it covers a step of colour
// off; layers over one another add up (blending passes what is beneath on and rounds once
// more). That is the renderer's guarantee, and what these compare against: a pixel under n
// layers drawn otherwise may differ by n steps, no more.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/sdl/render.h"

namespace eng::sdl {

struct LayerCompare {
    long differ = 0;  // pixels that differ at all
    long beyond = 0;  // pixels that differ by more steps than layers drawn otherwise hold them
    int most = 0;     // the largest difference of a colour channel
    int layers = 0;   // the most layers drawn otherwise over one pixel
    // The worst pixel: the one furthest past its allowance (the one that differs most when none
    // is past it), its difference and the layers drawn otherwise over it; x -1 when none differs.
    int worstX = -1, worstY = -1, worstSteps = 0, worstLayers = 0;
};

// The layers drawn otherwise, each as the screen boxes it covers (a picture in pieces has one
// box a piece). A box holds the pixels whose centres it holds, and a pixel more all round for
// rounding; a pixel under several boxes of one layer is under that layer once.
using Layers = std::vector<std::vector<SDL_FRect>>;

// Compares two RGBA frames of w x h pixels.
LayerCompare CompareByLayers(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                             int h, const Layers& otherwise);
// The same with each box a layer of its own.
LayerCompare CompareByLayers(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                             int h, const std::vector<SDL_FRect>& otherwise);

// How a prepared frame's command reaches the screen.
enum class DrawPath {
    None,    // not drawn (dropped, hidden under a cover, no texture)
    Copy,    // a rectangle copy (alone, or whole in clip rectangles)
    Quad,    // the triangles of its quad (alone, or in a run of commands on one texture)
    Pieces,  // triangles of pieces of its quad
};

// The path of each of the prepared commands of `ren` (commands(), firstShown()), as Issue draws
// them.
std::vector<DrawPath> IssuePaths(const Renderer& ren);

// The commands two preparations of one scene draw otherwise: of another
// path, from another texture or other texels, or as pieces, and tinted plain pictures (drawn as
// their colour with the savings), with their screen boxes. `a` and `b` are the
// commands of the two preparations, index by index, with their paths.
Layers DrawnOtherwise(const std::vector<DrawCmd>& a, const std::vector<DrawPath>& pathsA,
                      const std::vector<DrawCmd>& b, const std::vector<DrawPath>& pathsB);

// Draws the scene as it is twice on `r` (w x h), with the renderer's pixel savings and without,
// each on a target first filled with a colour no picture has, and compares them by layers.
// `beforePass` (if any) is called before each drawing with whether it has the savings. Leaves
// the savings as they were; false when the pixels cannot be read.
bool CompareSavings(SDL_Renderer* r, Renderer& ren, Scene& scene, int w, int h, LayerCompare& out,
                    const std::function<void(bool savings)>& beforePass = {});

}  // namespace eng::sdl
