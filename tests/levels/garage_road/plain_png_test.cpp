// The plain PNG the painting canvas gets where there is no encoder (and, without threads, a few rows
// a frame): a file any PNG reader takes, with the same pixels however the rows are cut.
#include "levels/garage_road/tuning/plain_png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> pixels(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(size_t(w) * h * 4);
    for (auto& c : v) c = static_cast<unsigned char>(rng() & 0xff);
    return v;
}

// The PNG read back by SDL_image as RGBA, or empty when it is not a readable PNG.
std::vector<unsigned char> decode(const std::vector<std::uint8_t>& png, int& w, int& h) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), int(png.size()));
    SDL_Surface* s = rw ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return {};
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    std::vector<unsigned char> out;
    w = c->w;
    h = c->h;
    for (int y = 0; y < c->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(c->pixels) + y * c->pitch;
        out.insert(out.end(), row, row + c->w * 4);
    }
    SDL_FreeSurface(c);
    return out;
}

// One row, a few stored blocks, and rows longer than a stored block (split across blocks).
TEST(PlainPngTest, ReadsBackAsTheSamePixelsHoweverTheRowsAreCut) {
    struct Case {
        int w, h, rows;
    } cases[] = {{1, 1, 1}, {300, 200, 7}, {300, 200, 1000}, {17000, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.rows));
        std::vector<unsigned char> px = pixels(c.w, c.h, unsigned(c.w * 31 + c.h));
        PlainPngWriter wr;
        if (c.w > 16384) {  // wider than the writer takes
            EXPECT_FALSE(wr.Start(px, c.w, c.h));
            EXPECT_TRUE(PlainPngWriter::Write(px, c.w, c.h).empty());
            continue;
        }
        ASSERT_TRUE(wr.Start(px, c.w, c.h));
        int steps = 1;
        while (wr.Step(c.rows)) ++steps;
        EXPECT_EQ(steps, (c.h + c.rows - 1) / c.rows);
        std::vector<std::uint8_t> png = wr.Take();
        EXPECT_FALSE(wr.busy());
        EXPECT_EQ(png, PlainPngWriter::Write(px, c.w, c.h));
        int w = 0, h = 0;
        EXPECT_EQ(decode(png, w, h), px);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST(PlainPngTest, UnfinishedOrMisfitImagesGiveNoFile) {
    PlainPngWriter wr;
    EXPECT_FALSE(wr.Start(std::vector<unsigned char>(10), 4, 4));  // fewer pixels than the size says
    EXPECT_FALSE(wr.Start({}, 0, 5));
    ASSERT_TRUE(wr.Start(pixels(8, 8, 1), 8, 8));
    EXPECT_TRUE(wr.Step(3));
    EXPECT_TRUE(wr.Take().empty());  // rows were left
    EXPECT_FALSE(wr.Step(3));        // and the writer was reset
}

}  // namespace
