// A picture rasterised a band of rows at a time, for the build without threads: there the main
// thread rasterises every picture, and a big background in one go would hold a frame for hundreds
// of milliseconds. Each band is the same picture with its view narrowed to the band's rows, so
// the bands put together are the picture as a whole rasterisation gives it.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <string>

namespace eng::sdl {

// Whether a surface's pixels are RGBA32. SDL gives every surface of one format the same shared
// description, made and handed out under a lock of its own that the thread sanitizer cannot see
// (the library is not instrumented); read through here, uninstrumented, pictures rasterised on
// worker threads raise no false report.
bool IsRgba32(const SDL_Surface* s);

class BandedPicture {
public:
    BandedPicture() = default;
    ~BandedPicture();
    BandedPicture(const BandedPicture&) = delete;
    BandedPicture& operator=(const BandedPicture&) = delete;

    // Reads the picture for a height of `wantH` pixels, to be rasterised in bands of about
    // `bandPixels` pixels. False when it cannot be done in bands (unreadable, or a size given in
    // units other than pixels): the caller rasterises it whole.
    bool Start(const std::string& file, int wantH, long bandPixels) {
        return Start(file, 0, wantH, bandPixels);
    }
    // The same within a box of `wantW` x `wantH` pixels, the aspect kept (as the SVG reader sizes a
    // picture asked for at both a width and a height).
    bool Start(const std::string& file, int wantW, int wantH, long bandPixels);
    // Reads the picture for a height of `wantH` pixels (within `wantW` x `wantH` when wantW > 0)
    // without rasterising any of it (false as for Start); then Rasterise gives any band of it.
    bool Read(const std::string& file, int wantH) { return Read(file, 0, wantH); }
    bool Read(const std::string& file, int wantW, int wantH);
    int width() const { return w_; }
    int height() const { return h_; }
    // Rows [row, row + rows) of the picture read, as a new RGBA32 surface (null when that failed).
    SDL_Surface* Rasterise(int row, int rows) const;
    // Rasterises the next band (of at most `rows` rows when given). False when that failed (the
    // picture is then given up).
    bool Step() { return Step(rows_); }
    bool Step(int rows);
    // Rows of a whole next band (fewer at the bottom).
    int nextRows() const { return out_ ? std::min(rows_, out_->h - row_) : 0; }
    bool finished() const { return out_ && row_ >= out_->h; }
    bool active() const { return out_ != nullptr; }
    // Pixels of the next band (for the cost of the next step).
    long nextPixels() const;
    // The rows rasterised so far, and the picture they go into (null unless active).
    int rowsDone() const { return row_; }
    const SDL_Surface* surface() const { return out_; }
    // The finished picture (RGBA32); the caller owns it. Resets this object.
    SDL_Surface* Take();
    void Reset();

private:
    std::string head_, tail_;                  // the text before and after the root element's attributes
    float vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;  // the picture's view box
    float imgW_ = 0, imgH_ = 0;                // its size in the file's pixels
    float scale_ = 1;                          // file pixels to output pixels
    int w_ = 0, h_ = 0;                        // the whole picture's size in output pixels
    SDL_Surface* out_ = nullptr;
    int row_ = 0, rows_ = 1;
};

}  // namespace eng::sdl
