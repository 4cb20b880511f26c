// A picture rasterised a band of rows at a time (see raster_bands.h).
#include "platform/sdl/raster_bands.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng::sdl {

__attribute__((no_sanitize("thread"))) bool IsRgba32(const SDL_Surface* s) {
    return s->format->format == SDL_PIXELFORMAT_RGBA32;
}

namespace {

// The value of attribute `name` in the tag text, or "" (the name must stand on its own).
std::string attr(const std::string& tag, const std::string& name, size_t* at = nullptr,
                 size_t* len = nullptr) {
    for (size_t p = tag.find(name + "=\""); p != std::string::npos; p = tag.find(name + "=\"", p + 1)) {
        if (p > 0 && !std::isspace(static_cast<unsigned char>(tag[p - 1]))) continue;
        size_t v = p + name.size() + 2, e = tag.find('"', v);
        if (e == std::string::npos) return "";
        if (at) *at = p;
        if (len) *len = e + 1 - p;
        return tag.substr(v, e - v);
    }
    return "";
}

// A length in pixels ("480", "480px"); false for any other unit.
bool pixels(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    std::string unit = end ? std::string(end) : "";
    return out > 0 && (unit.empty() || unit == "px");
}

}  // namespace

BandedPicture::~BandedPicture() { Reset(); }

void BandedPicture::Reset() {
    if (out_) SDL_FreeSurface(out_);
    out_ = nullptr;
    row_ = 0;
    head_.clear();
    tail_.clear();
}

bool BandedPicture::Start(const std::string& file, int wantW, int wantH, long bandPixels) {
    Reset();
    if (!Read(file, wantW, wantH)) return false;
    rows_ = std::max(8, int(bandPixels / std::max(1, w_)));
    out_ = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out_) return false;
    row_ = 0;
    return true;
}

bool BandedPicture::Read(const std::string& file, int wantW, int wantH) {
    Reset();
    w_ = h_ = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in || wantH <= 0) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    size_t open = text.find("<svg");
    size_t close = open == std::string::npos ? open : text.find('>', open);
    if (close == std::string::npos) return false;
    std::string tag = text.substr(open, close - open);
    // The root's view box and size (the view box's when there is none); a size in another unit
    // than pixels, or neither a size nor a view box: drawn whole.
    std::string vb = attr(tag, "viewBox"), ws = attr(tag, "width"), hs = attr(tag, "height");
    if (!vb.empty()) {
        std::replace(vb.begin(), vb.end(), ',', ' ');
        if (std::sscanf(vb.c_str(), "%f %f %f %f", &vx_, &vy_, &vw_, &vh_) != 4 || vw_ <= 0 || vh_ <= 0)
            return false;
    }
    if (ws.empty() && hs.empty() && !vb.empty()) {
        imgW_ = vw_;
        imgH_ = vh_;
    } else if (!pixels(ws, imgW_) || !pixels(hs, imgH_)) {
        return false;
    } else if (vb.empty()) {
        vx_ = vy_ = 0;
        vw_ = imgW_;
        vh_ = imgH_;
    }
    // The band's own view box and size replace these three; anything else on the root stays.
    for (const char* a : {"viewBox", "width", "height", "preserveAspectRatio"}) {
        size_t at = 0, len = 0;
        if (!attr(tag, a, &at, &len).empty()) tag.erase(at, len);
    }
    scale_ = float(wantH) / imgH_;
    if (wantW > 0) scale_ = std::min(scale_, float(wantW) / imgW_);
    // As a whole rasterisation reckons the size (in floats, rounded up: sometimes a row more than
    // was asked for).
    int h = int(std::ceil(imgH_ * scale_));
    int w = int(std::ceil(imgW_ * scale_));
    if (w <= 0 || w > 16384 || h <= 0) return false;
    head_ = text.substr(0, open) + tag;
    tail_ = text.substr(close);
    w_ = w;
    h_ = h;
    return true;
}

long BandedPicture::nextPixels() const {
    if (!out_) return 0;
    return long(out_->w) * std::min(rows_, out_->h - row_);
}

bool BandedPicture::Step(int maxRows) {
    if (!out_ || finished()) return out_ != nullptr;
    int rows = std::clamp(maxRows, 1, out_->h - row_);
    SDL_Surface* c = Rasterise(row_, rows);
    if (!c) {
        Reset();
        return false;
    }
    SDL_SetSurfaceBlendMode(c, SDL_BLENDMODE_NONE);
    SDL_Rect src{0, 0, std::min(c->w, out_->w), std::min(c->h, rows)};
    SDL_Rect dst{0, row_, src.w, src.h};
    SDL_BlitSurface(c, &src, out_, &dst);
    SDL_FreeSurface(c);
    row_ += rows;
    return true;
}

SDL_Surface* BandedPicture::Rasterise(int row, int rows) const {
    if (w_ <= 0 || rows <= 0 || row < 0 || row + rows > h_) return nullptr;
    // The band in the file's pixels, then in view box units.
    float fileY = float(row) / scale_, fileH = float(rows) / scale_;
    float ky = vh_ / imgH_;
    char a[256];
    std::snprintf(
        a, sizeof a,
        " viewBox=\"%.9g %.9g %.9g %.9g\" width=\"%.9g\" height=\"%.9g\" preserveAspectRatio=\"none\"", vx_,
        vy_ + fileY * ky, vw_, fileH * ky, imgW_, fileH);
    std::string band = head_ + a + tail_;
    SDL_RWops* rw = SDL_RWFromConstMem(band.data(), int(band.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w_, rows) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return nullptr;
    SDL_Surface* c = IsRgba32(s) ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (c != s) SDL_FreeSurface(s);
    if (!c || (c->w == w_ && c->h == rows)) return c;
    // A rounding off by a pixel: the band is given at its exact size.
    SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, w_, rows, 32, SDL_PIXELFORMAT_RGBA32);
    if (exact) {
        SDL_SetSurfaceBlendMode(c, SDL_BLENDMODE_NONE);
        SDL_Rect src{0, 0, std::min(c->w, w_), std::min(c->h, rows)};
        SDL_BlitSurface(c, &src, exact, nullptr);
    }
    SDL_FreeSurface(c);
    return exact;
}

SDL_Surface* BandedPicture::Take() {
    SDL_Surface* s = finished() ? out_ : nullptr;
    if (s) out_ = nullptr;
    Reset();
    return s;
}

}  // namespace eng::sdl
