// Atlas pages for small pictures, packed in shelves.
#include "platform/sdl/atlas.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/raster_bands.h"

namespace eng::sdl {

// ---------------------------------------------------------------- shelves

bool ShelfPacker::Place(int w, int h, SDL_Rect& at) {
    if (w <= 0 || h <= 0 || w > w_ || h > h_) return false;
    // The shelf that wastes the least height: one of about the same height, or an empty one left
    // between others (it takes any lower rectangle). A new shelf goes on top of the others.
    const int slack = h / 4 + 4;
    Shelf* best = nullptr;
    size_t span = 0;
    for (Shelf& s : shelves_) {
        if (s.h < h || (s.h > h + slack && s.placed > 0)) continue;
        if (best && s.h >= best->h) continue;
        for (size_t i = 0; i < s.room.size(); ++i)
            if (s.room[i].w >= w) {
                best = &s;
                span = i;
                break;
            }
    }
    if (!best) {
        if (top_ + h > h_) return false;
        shelves_.push_back({top_, h, {{0, w_}}, 0});
        top_ += h;
        best = &shelves_.back();
        span = 0;
    }
    Span& r = best->room[span];
    at = {r.x, best->y, w, h};
    r.x += w;
    r.w -= w;
    if (r.w == 0) best->room.erase(best->room.begin() + long(span));
    ++best->placed;
    ++placed_;
    return true;
}

void ShelfPacker::Free(const SDL_Rect& r) {
    auto s = std::find_if(shelves_.begin(), shelves_.end(), [&](const Shelf& x) { return x.y == r.y; });
    if (s == shelves_.end() || s->placed == 0) return;
    // Back into the shelf's free stretches, joined with its neighbours.
    auto at =
        std::lower_bound(s->room.begin(), s->room.end(), r.x, [](const Span& a, int x) { return a.x < x; });
    at = s->room.insert(at, {r.x, r.w});
    if (at + 1 != s->room.end() && at->x + at->w == (at + 1)->x) {
        at->w += (at + 1)->w;
        s->room.erase(at + 1);
    }
    if (at != s->room.begin() && (at - 1)->x + (at - 1)->w == at->x) {
        (at - 1)->w += at->w;
        s->room.erase(at);
    }
    --s->placed;
    --placed_;
    // Empty shelves on top give their rows back, so a shelf of another height can go there.
    while (!shelves_.empty() && shelves_.back().placed == 0) {
        top_ = shelves_.back().y;
        shelves_.pop_back();
    }
}

// ---------------------------------------------------------------- pages

bool Atlas::Takes(int w, int h) const {
    return w > 0 && h > 0 && w <= kLargest && h <= kLargest && w + 2 * kPad <= size_ && h + 2 * kPad <= size_;
}

bool Atlas::Add(SDL_Surface* s, AtlasSlot& out) {
    if (!s || !IsRgba32(s) || !Takes(s->w, s->h)) return false;
    const int pw = s->w + 2 * kPad, ph = s->h + 2 * kPad;
    // The picture with a border of its own edge pixels (each edge pixel repeated outwards).
    staging_.resize(size_t(pw) * size_t(ph) * 4);
    SDL_LockSurface(s);
    for (int y = 0; y < ph; ++y) {
        int sy = std::clamp(y - kPad, 0, s->h - 1);
        const auto* from = static_cast<const unsigned char*>(s->pixels) + size_t(sy) * size_t(s->pitch);
        unsigned char* to = staging_.data() + size_t(y) * size_t(pw) * 4;
        for (int x = 0; x < kPad; ++x) {
            std::memcpy(to + size_t(x) * 4, from, 4);
            std::memcpy(to + size_t(kPad + s->w + x) * 4, from + size_t(s->w - 1) * 4, 4);
        }
        std::memcpy(to + size_t(kPad) * 4, from, size_t(s->w) * 4);
    }
    SDL_UnlockSurface(s);
    SDL_Rect at{};
    size_t page = pages_.size();
    for (size_t i = 0; i < pages_.size() && page == pages_.size(); ++i)
        if (pages_[i].tex && pages_[i].pack.Place(pw, ph, at)) page = i;
    if (page == pages_.size()) {
        // A new page, in the place of one freed earlier if there is one.
        SDL_Texture* t =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size_, size_);
        if (!t) return false;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        auto freed = std::find_if(pages_.begin(), pages_.end(), [](const Page& p) { return !p.tex; });
        if (freed == pages_.end())
            freed = pages_.insert(pages_.end(), Page{nullptr, ShelfPacker(size_, size_)});
        page = size_t(freed - pages_.begin());
        freed->tex = t;
        freed->pack = ShelfPacker(size_, size_);
        freed->pack.Place(pw, ph, at);
    }
    Page& p = pages_[page];
    if (SDL_UpdateTexture(p.tex, &at, staging_.data(), pw * 4) != 0) {
        AtlasSlot undo{p.tex, {at.x + kPad, at.y + kPad, s->w, s->h}, int(page)};
        Remove(undo);
        return false;
    }
    out = {p.tex, {at.x + kPad, at.y + kPad, s->w, s->h}, int(page)};
    return true;
}

bool Atlas::Remove(AtlasSlot& slot) {
    if (slot.page < 0 || size_t(slot.page) >= pages_.size()) return false;
    Page& p = pages_[size_t(slot.page)];
    bool freed = false;
    if (p.tex) {
        p.pack.Free({slot.rect.x - kPad, slot.rect.y - kPad, slot.rect.w + 2 * kPad, slot.rect.h + 2 * kPad});
        if (p.pack.empty()) {
            retired_.push_back(p.tex);
            p.tex = nullptr;
            freed = true;
        }
    }
    slot = {};
    return freed;
}

bool Atlas::DestroyRetired() {
    if (retired_.empty()) return false;
    SDL_DestroyTexture(retired_.back());
    retired_.pop_back();
    return true;
}

void Atlas::Clear() {
    for (Page& p : pages_)
        if (p.tex) SDL_DestroyTexture(p.tex);
    pages_.clear();
    while (DestroyRetired()) {
    }
}

int Atlas::pages() const {
    return int(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.tex != nullptr; }));
}

}  // namespace eng::sdl
