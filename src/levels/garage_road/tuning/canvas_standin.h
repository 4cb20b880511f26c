// The desktop stand-in of the canvas plug-in: a real painting layer over the car body.
//
// It keeps an image the size of the body picture, paints round, soft-edged strokes of the given
// width and colour where the finger goes, only where the body picture is opaque, and shows the
// result on the car's paint layer (C_Car::ms_paintLayer, over the body picture), where it stays
// after the canvas closes: the paint goes with the car to every level that draws it.
#pragma once

#include <vector>

#include "platform/components.h"

namespace canvas {

// Registers the stand-in class with the Java bridge (idempotent).
void RegisterStandin();

// What the stand-in holds now (tests read it).
struct State {
    int width = 0, height = 0;
    std::vector<unsigned char> paint;  // RGBA8, rows top first
    std::vector<unsigned char> mask;   // the body picture's alpha
    eng::SpriteRenderer* target = nullptr;
    eng::Color color{1, 1, 1, 1};
    float strokeWidth = 80;
    int placeX = 0, placeY = 0;  // where the game laid the picture, in 1280-high virtual pixels
    bool open = false;
};
const State& Current();
// Forgets the canvas (scene teardown, tests).
void Reset();

}  // namespace canvas
