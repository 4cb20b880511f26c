// Rasterising SVG pictures to pixels in memory, by the desktop back end's SVG reader.
#pragma once

#include <memory>
#include <vector>

#include "platform/components.h"

namespace eng {

namespace sdl {
class BandedPicture;
}

// Rasterises an SVG picture at w x h into RGBA8 (rows top first); false when it cannot be read.
// Safe to call from any thread; the last two results are kept, so asking again is a copy.
bool RasterisePicture(const Picture& p, int w, int h, std::vector<unsigned char>& rgba);

// RasterisePicture a band of rows at a time, for the build without threads, where a big picture
// in one go would hold a frame for tens of milliseconds. Once finished the picture is kept as
// RasterisePicture keeps its results, so RasterisePicture for the same picture and size is then a
// copy. Without a Start that succeeded, or after a failed step, RasterisePicture works as ever.
class RasteriseInSteps {
public:
    RasteriseInSteps();
    ~RasteriseInSteps();
    RasteriseInSteps(const RasteriseInSteps&) = delete;
    RasteriseInSteps& operator=(const RasteriseInSteps&) = delete;

    // False when the picture cannot be done in steps (RasterisePicture then does it whole), or
    // when it is already kept (nothing is left to do).
    bool Start(const Picture& p, int w, int h);
    // Rasterises the next band (the last step also puts the bands together and keeps the result).
    // False when nothing is left to do: finished, failed or never started.
    bool Step();
    bool busy() const;
    void Reset();

private:
    std::unique_ptr<sdl::BandedPicture> bands_;
    Picture picture_;
    int w_ = 0, h_ = 0;
};

}  // namespace eng
