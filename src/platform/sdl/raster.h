// Rasterising SVG pictures to pixels in memory, by the desktop back end's SVG reader.
#pragma once

#include <vector>

#include "platform/components.h"

namespace eng {

// Rasterises an SVG picture at w x h into RGBA8 (rows top first); false when it cannot be read.
// Safe to call from any thread; the last two results are kept, so asking again is a copy.
bool RasterisePicture(const Picture& p, int w, int h, std::vector<unsigned char>& rgba);

}  // namespace eng
