// A plain PNG file of RGBA8 pixels (stored, uncompressed deflate blocks), written a few rows at a
// time: the painting canvas' body image where the application services have no PNG encoder, and
// in the build without threads, where the main thread makes it over several frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PlainPngWriter {
public:
    // Takes the pixels (w x h, rows top first). False for a size that does not fit the pixels.
    bool Start(std::vector<unsigned char> rgba, int w, int h);
    // Writes up to `rows` more rows; true while rows are left.
    bool Step(int rows);
    bool busy() const { return h_ > 0; }
    // The finished file (empty unless every row was written). Resets the writer.
    std::vector<std::uint8_t> Take();

    // All of it at once.
    static std::vector<std::uint8_t> Write(std::vector<unsigned char> rgba, int w, int h);

private:
    void put(const std::uint8_t* p, size_t n);  // into the image data chunk (and its check sum)
    void raw(const std::uint8_t* p, size_t n);  // into the compressed stream's stored blocks
    void putChunkHead(std::uint32_t length, const char* type);
    void putBE(std::uint32_t v, bool chunkData);

    std::vector<unsigned char> rgba_;
    std::vector<std::uint8_t> out_;
    int w_ = 0, h_ = 0, row_ = 0;
    std::uint32_t crc_ = 0, a_ = 1, b_ = 0;
    size_t rawLeft_ = 0, blockLeft_ = 0;
};
