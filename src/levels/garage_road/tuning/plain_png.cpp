// A plain PNG file written a few rows at a time (see plain_png.h).
#include "levels/garage_road/tuning/plain_png.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Builds a complete PNG in memory from RGBA pixels, storing them uncompressed. Start checks the
// size and writes the signature, the IHDR chunk and the head of a single IDAT chunk, whose length
// it works out beforehand. Step then appends rows, and Take adds the closing sums and the IEND
// chunk. The chunk CRC, the two Adler sums and the count of raw bytes left carry over from call to
// call, so the calls must come in that order.
const std::array<std::uint32_t, 256>& crcTable() {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // The bracket is all ones when the low bit is set and zero otherwise, which applies
            // the polynomial without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crcOf(std::uint32_t crc, const std::uint8_t* p, size_t n) {
    const auto& t = crcTable();
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ p[i]) & 0xffu] ^ (crc >> 8);
    return crc;
}

constexpr size_t kBlock = 65535;  // the largest stored deflate block

}  // namespace

void PlainPngWriter::putBE(std::uint32_t v, bool chunkData) {
    std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    if (chunkData) {
        put(b, 4);
    } else {
        // A chunk's length and its CRC are not covered by the CRC, so they bypass put().
        out_.insert(out_.end(), b, b + 4);
    }
}

void PlainPngWriter::putChunkHead(std::uint32_t length, const char* type) {
    putBE(length, false);
    crc_ = 0xffffffffu;
    put(reinterpret_cast<const std::uint8_t*>(type), 4);
}

void PlainPngWriter::put(const std::uint8_t* p, size_t n) {
    out_.insert(out_.end(), p, p + n);
    crc_ = crcOf(crc_, p, n);
}

void PlainPngWriter::raw(const std::uint8_t* p, size_t n) {
    // The stream's check sum, its remainders taken every 5552 bytes (the most that cannot overflow).
    for (size_t at = 0; at < n;) {
        size_t m = std::min<size_t>(5552, n - at);
        for (size_t i = 0; i < m; ++i) {
            a_ += p[at + i];
            b_ += a_;
        }
        a_ %= 65521;
        b_ %= 65521;
        at += m;
    }
    while (n > 0) {
        if (blockLeft_ == 0) {
            size_t m = std::min(kBlock, rawLeft_);
            // A stored block's head is the final flag, the length low byte first, then the
            // length's complement: 65535 gives ff ff 00 00.
            std::uint8_t head[5] = {std::uint8_t(m == rawLeft_ ? 1 : 0), std::uint8_t(m),
                                    std::uint8_t(m >> 8), std::uint8_t(~m), std::uint8_t(~m >> 8)};
            put(head, 5);
            blockLeft_ = m;
        }
        size_t k = std::min(n, blockLeft_);
        put(p, k);
        p += k;
        n -= k;
        blockLeft_ -= k;
        rawLeft_ -= k;
    }
}

bool PlainPngWriter::Start(std::vector<unsigned char> rgba, int w, int h) {
    *this = PlainPngWriter{};
    // A refused size leaves the writer reset, so Step returns false and Take gives an empty file.
    // The 16384 limit also keeps the IDAT length within its 32-bit field.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || rgba.size() < size_t(w) * size_t(h) * 4) return false;
    rgba_ = std::move(rgba);
    w_ = w;
    h_ = h;
    // Each row has a filter byte in front: a 2 x 2 image gives 2 * (2 * 4 + 1) = 18 raw bytes, one
    // block, and an IDAT length of 2 + 5 + 18 + 4 = 29.
    rawLeft_ = size_t(h) * (size_t(w) * 4 + 1);
    size_t blocks = (rawLeft_ + kBlock - 1) / kBlock;
    out_.reserve(8 + 25 + 12 + 2 + blocks * 5 + rawLeft_ + 4 + 12);
    const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    out_.insert(out_.end(), sig, sig + 8);
    putChunkHead(13, "IHDR");
    putBE(std::uint32_t(w), true);
    putBE(std::uint32_t(h), true);
    const std::uint8_t rest[5] = {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, no interlace
    put(rest, 5);
    putBE(crc_ ^ 0xffffffffu, false);
    putChunkHead(std::uint32_t(2 + blocks * 5 + rawLeft_ + 4), "IDAT");
    const std::uint8_t zhead[2] = {0x78, 0x01};
    put(zhead, 2);
    return true;
}

bool PlainPngWriter::Step(int rows) {
    if (h_ <= 0) return false;
    const std::uint8_t filter = 0;
    for (int i = 0; i < std::max(1, rows) && row_ < h_; ++i, ++row_) {
        raw(&filter, 1);
        raw(rgba_.data() + size_t(row_) * size_t(w_) * 4, size_t(w_) * 4);
    }
    return row_ < h_;
}

std::vector<std::uint8_t> PlainPngWriter::Take() {
    std::vector<std::uint8_t> out;
    if (h_ > 0 && row_ >= h_) {
        // The Adler sum ends the zlib stream inside IDAT, so it must go in before the chunk's CRC
        // is written.
        putBE((b_ << 16) | a_, true);
        putBE(crc_ ^ 0xffffffffu, false);
        putChunkHead(0, "IEND");
        putBE(crc_ ^ 0xffffffffu, false);
        out = std::move(out_);
    }
    *this = PlainPngWriter{};
    return out;
}

std::vector<std::uint8_t> PlainPngWriter::Write(std::vector<unsigned char> rgba, int w, int h) {
    PlainPngWriter p;
    if (!p.Start(std::move(rgba), w, h)) return {};
    while (p.Step(h)) {
    }
    return p.Take();
}
