// Small pictures share big textures (atlas pages), so that a run of them drawn one after another
// is one draw call. Each picture sits on a shelf of a page with a border of its own edge pixels
// around it: filtering at its edges reads what it reads at the edges of a texture of its own.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace eng::sdl {

// Places rectangles on shelves (rows of rectangles of about one height) in a w x h area, and
// takes them back; the room a rectangle leaves is used again.
class ShelfPacker {
public:
    ShelfPacker(int w, int h) : w_(w), h_(h) {}
    // Finds room for a w x h rectangle: false when there is none.
    bool Place(int w, int h, SDL_Rect& at);
    // Gives back a rectangle that Place handed out.
    void Free(const SDL_Rect& r);
    bool empty() const { return placed_ == 0; }
    int placed() const { return placed_; }

private:
    struct Span {
        int x, w;
    };
    struct Shelf {
        int y, h;
        std::vector<Span> room;  // free stretches of the shelf, left to right
        int placed = 0;
    };
    int w_, h_;
    int top_ = 0;  // rows taken by shelves
    int placed_ = 0;
    std::vector<Shelf> shelves_;
};

// Where a picture is kept in an atlas page.
struct AtlasSlot {
    SDL_Texture* tex = nullptr;  // the page
    SDL_Rect rect{};             // the picture's own pixels in the page (its border around them)
    int page = -1;               // -1: not in the atlas
};

class Atlas {
public:
    static constexpr int kPageSize = 1024;  // pixels a side
    static constexpr int kPad = 2;          // border of edge pixels around each picture
    static constexpr int kLargest = 384;    // larger pictures keep a texture of their own

    explicit Atlas(SDL_Renderer* r, int pageSize = kPageSize) : r_(r), size_(pageSize) {}
    ~Atlas() { Clear(); }
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Whether a picture of w x h pixels is kept in the atlas.
    bool Takes(int w, int h) const;
    // Copies an RGBA32 surface into a page (a new page when none has room). False when it cannot
    // be kept here (too big, the wrong format, or no texture could be made).
    bool Add(SDL_Surface* s, AtlasSlot& out);
    // Gives a picture's place back; a page that holds nothing more is freed (true: this one's was).
    // A freed page takes no more pictures, but its texture is only retired: a frame being
    // prepared may still draw from it, so it is destroyed by DestroyRetired once that frame is
    // drawn.
    bool Remove(AtlasSlot& slot);
    // Destroys one retired page (false: there was none).
    bool DestroyRetired();
    int retired() const { return int(retired_.size()); }
    void Clear();
    int pages() const;  // in use
    // Every page's bytes until its texture is destroyed, retired pages' too.
    size_t bytes() const { return (size_t(pages()) + retired_.size()) * pageBytes(); }
    // Of that, the pages in use (retired ones go whatever else is dropped).
    size_t bytesInUse() const { return size_t(pages()) * pageBytes(); }
    size_t pageBytes() const { return size_t(size_) * size_t(size_) * 4; }
    // The picture's area with its border: what it takes of a page, in bytes.
    static size_t SlotBytes(int w, int h) { return size_t(w + 2 * kPad) * size_t(h + 2 * kPad) * 4; }

private:
    struct Page {
        SDL_Texture* tex = nullptr;
        ShelfPacker pack;
    };
    SDL_Renderer* r_;
    int size_;
    std::vector<Page> pages_;            // a freed page keeps its number (tex null) until it is used again
    std::vector<SDL_Texture*> retired_;  // pages freed and not destroyed yet
    std::vector<unsigned char> staging_;
};

}  // namespace eng::sdl
