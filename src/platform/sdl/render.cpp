// Pictures (SVG rasterised at their on-screen size and cached), dynamic pictures, and the
// scene renderer on SDL_Renderer (window or off-screen software surface).
#include "platform/sdl/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "platform/builder.h"
#include "platform/components.h"
#include "platform/sdl/raster.h"
#include "platform/sdl/raster_bands.h"
#include "platform/threads.h"

namespace eng {

// ---------------------------------------------------------------- rasterising

static SDL_Surface* loadSvg(const std::string& file, int w, int h) {
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) return nullptr;
    if (!sdl::IsRgba32(s)) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        s = c;
    }
    return s;
}

// The last few pictures rasterised through RasterisePicture: the painting canvas asks for the same
// body picture at the same size more than once (to hand it over, and to read its outline).
namespace {
struct RasterMemo {
    Picture picture;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};
struct RasterMemos {
    std::mutex mu;
    std::deque<RasterMemo> entries;
};
// NOTE: never destroyed: a worker thread may still be rasterising while the process exits.
RasterMemos& memos() {
    static auto* m = new RasterMemos;
    return *m;
}
constexpr size_t kMemoEntries = 2;
}  // namespace

static bool rasterise(const Picture& p, int w, int h, std::vector<unsigned char>& rgba);

static bool kept(const Picture& p, int w, int h, std::vector<unsigned char>* rgba) {
    RasterMemos& memo = memos();
    std::lock_guard<std::mutex> lock(memo.mu);
    for (const RasterMemo& m : memo.entries)
        if (m.picture == p && m.w == w && m.h == h) {
            if (rgba) *rgba = m.rgba;
            return true;
        }
    return false;
}

static void keep(const Picture& p, int w, int h, const std::vector<unsigned char>& rgba) {
    RasterMemos& memo = memos();
    std::lock_guard<std::mutex> lock(memo.mu);
    memo.entries.push_front({p, w, h, rgba});
    if (memo.entries.size() > kMemoEntries) memo.entries.pop_back();
}

bool RasterisePicture(const Picture& p, int w, int h, std::vector<unsigned char>& rgba) {
    if (kept(p, w, h, &rgba)) return true;
    if (!rasterise(p, w, h, rgba)) return false;
    keep(p, w, h, rgba);
    return true;
}

// The aspect-kept rendering `s` in the middle of a w x h image.
static void centre(SDL_Surface* s, int w, int h, std::vector<unsigned char>& rgba) {
    rgba.assign(size_t(w) * h * 4, 0);
    int ox = (w - s->w) / 2, oy = (h - s->h) / 2;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        int ty = y + oy;
        if (ty < 0 || ty >= h) continue;
        const unsigned char* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            int tx = x + ox;
            if (tx < 0 || tx >= w) continue;
            std::memcpy(&rgba[(size_t(ty) * w + tx) * 4], row + x * 4, 4);
        }
    }
    SDL_UnlockSurface(s);
}

static bool rasterise(const Picture& p, int w, int h, std::vector<unsigned char>& rgba) {
    if (w <= 0 || h <= 0) return false;
    SDL_Surface* s = loadSvg(AssetPath("art/" + p), w, h);
    if (!s) return false;
    centre(s, w, h, rgba);
    SDL_FreeSurface(s);
    return true;
}

// Bands of about this many pixels: a few milliseconds each in the browser.
static constexpr long kStepPixels = 160000;
// The height a plain (one flat colour) picture is rasterised at, whatever its drawn size.
static constexpr float kPlainPx = 16;

RasteriseInSteps::RasteriseInSteps() = default;
RasteriseInSteps::~RasteriseInSteps() = default;

bool RasteriseInSteps::Start(const Picture& p, int w, int h) {
    Reset();
    if (w <= 0 || h <= 0 || kept(p, w, h, nullptr)) return false;
    auto bands = std::make_unique<sdl::BandedPicture>();
    if (!bands->Start(AssetPath("art/" + p), w, h, kStepPixels)) return false;
    bands_ = std::move(bands);
    picture_ = p;
    w_ = w;
    h_ = h;
    return true;
}

bool RasteriseInSteps::busy() const { return bands_ != nullptr; }

void RasteriseInSteps::Reset() { bands_.reset(); }

bool RasteriseInSteps::Step() {
    if (!bands_) return false;
    if (!bands_->Step()) {
        LogWarning("picture art/" + picture_ + " could not be rasterised in bands; it is drawn whole");
        Reset();
        return false;
    }
    if (!bands_->finished()) return true;
    SDL_Surface* s = bands_->Take();
    Reset();
    if (!s) return false;
    std::vector<unsigned char> rgba;
    centre(s, w_, h_, rgba);
    SDL_FreeSurface(s);
    keep(picture_, w_, h_, rgba);
    return false;
}

}  // namespace eng

namespace eng::sdl {

// ---------------------------------------------------------------- trimming

// The largest rectangle that ends at row y under the columns' heights (run[x], x < w: how many
// rows up to y are set in column x in a row), kept in `best` when larger than `area`; `stack` is
// room to work in.
static void largestEndingAt(const std::vector<int>& run, int w, int y, std::vector<int>& stack, long& area,
                            SDL_Rect& best) {
    stack.clear();
    for (int x = 0; x <= w; ++x) {
        int height = x < w ? run[size_t(x)] : 0;
        while (!stack.empty() && run[size_t(stack.back())] >= height) {
            int top = run[size_t(stack.back())];
            stack.pop_back();
            int left = stack.empty() ? 0 : stack.back() + 1;
            if (long(top) * (x - left) > area) {
                area = long(top) * (x - left);
                best = {left, y - top + 1, x - left, top};
            }
        }
        stack.push_back(x);
    }
}

void OpaqueRects::Row(const unsigned char* row, int w, int y) {
    if (broken_ || y != next_ || (y > 0 && size_t(w) + 1 != run_.size())) {
        broken_ = true;
        return;
    }
    ++next_;
    run_.resize(size_t(w) + 1, 0);
    for (int x = 0; x < w; ++x) run_[size_t(x)] = row[x * 4 + 3] == 255 ? run_[size_t(x)] + 1 : 0;
    largestEndingAt(run_, w, y, stack_, area_, best_);
}

SDL_Rect LargestOpaqueRect(const unsigned char* px, int pitch, int w, int h) {
    OpaqueRects r;
    for (int y = 0; y < h; ++y) r.Row(px + size_t(y) * size_t(pitch), w, y);
    return r.best();
}

void CellScan::Row(const unsigned char* row, int w, int h, int y) {
    constexpr int C = Coverage::kCell;
    if (y == 0 && next_ == 0 && !broken_) {
        w_ = w;
        h_ = h;
        cols_ = (w + C - 1) / C;
        rows_ = (h + C - 1) / C;
        seen_.assign(size_t(cols_) * size_t(rows_), 0);
        solid_.assign(size_t(cols_) * size_t(rows_), 1);
        one_.assign(size_t(cols_) * size_t(rows_), 1);
        ref_.assign(size_t(cols_) * size_t(rows_), 0);
        rowSeen_.resize(size_t(cols_));
        rowSolid_.resize(size_t(cols_));
        rowOne_.resize(size_t(cols_));
        rowRef_.resize(size_t(cols_));
    }
    if (broken_ || y != next_ || w != w_ || h != h_ || y >= h_) {
        broken_ = true;
        return;
    }
    ++next_;
    // Each cell with the column either side of it: filtering at its edge reads one texel beyond.
    for (int cx = 0; cx < cols_; ++cx) {
        int lo = std::max(0, cx * C - 1), hi = std::min(w, cx * C + C + 1);
        bool seen = false, solid = true, one = true;
        Uint32 ref;
        std::memcpy(&ref, row + lo * 4, 4);
        for (int x = lo; x < hi && (solid || !seen || one); ++x) {
            unsigned char a = row[x * 4 + 3];
            seen = seen || a != 0;
            solid = solid && a == 255;
            if (one) one = std::memcmp(row + x * 4, &ref, 4) == 0;
        }
        rowSeen_[size_t(cx)] = seen;
        rowSolid_[size_t(cx)] = solid;
        rowOne_[size_t(cx)] = one;
        rowRef_[size_t(cx)] = ref;
    }
    // The row counts for the cells it lies in or borders.
    int cy0 = y == 0 ? 0 : (y - 1) / C, cy1 = std::min(rows_ - 1, (y + 1) / C);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = 0; cx < cols_; ++cx) {
            size_t i = size_t(cy) * size_t(cols_) + size_t(cx);
            seen_[i] |= rowSeen_[size_t(cx)];
            solid_[i] &= rowSolid_[size_t(cx)];
            // The first row the cell reads sets the colour the others must match.
            if (y == std::max(0, cy * C - 1)) {
                ref_[i] = rowRef_[size_t(cx)];
                one_[i] = rowOne_[size_t(cx)];
            } else {
                one_[i] &= rowOne_[size_t(cx)] && rowRef_[size_t(cx)] == ref_[i];
            }
        }
}

std::shared_ptr<const Coverage> CellScan::Finish(int x0, int y0, int w, int h) const {
    constexpr int C = Coverage::kCell;
    if (broken_ || next_ != h_ || h_ <= 0 || w <= 0 || h <= 0 || long(w) * h < 4L * C * C) return nullptr;
    // The cells of the kept rectangle: 0 empty, 1 partly covered, 2 solid, kOne + its colour when
    // every texel it reads is that one colour (3 marks solid cells taken, below).
    constexpr unsigned long long kOne = 1ull << 32;
    auto colourOf = [](unsigned long long k) {
        Uint32 v = Uint32(k);
        unsigned char b[4];
        std::memcpy(b, &v, 4);
        return SDL_Color{b[0], b[1], b[2], b[3]};
    };
    auto solidKind = [&](unsigned long long k) { return k == 2 || (k >= kOne && colourOf(k).a == 255); };
    const int cx0 = x0 / C, cy0 = y0 / C, cx1 = (x0 + w - 1) / C + 1, cy1 = (y0 + h - 1) / C + 1;
    const int cols = cx1 - cx0, rows = cy1 - cy0;
    std::vector<unsigned long long> state(size_t(cols) * size_t(rows));
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols; ++cx) {
            size_t i = size_t(cy + cy0) * size_t(cols_) + size_t(cx + cx0);
            state[size_t(cy) * size_t(cols) + size_t(cx)] = !seen_[i]   ? 0
                                                            : one_[i]   ? kOne | ref_[i]
                                                            : solid_[i] ? 2
                                                                        : 1;
        }
    // Cells (in the kept rectangle's cell grid) to texels of the kept copy.
    auto texels = [&](int c0, int r0, int c1, int r1) {
        int tx0 = std::max(x0, (c0 + cx0) * C), ty0 = std::max(y0, (r0 + cy0) * C);
        int tx1 = std::min(x0 + w, (c1 + cx0) * C), ty1 = std::min(y0 + h, (r1 + cy0) * C);
        return SDL_Rect{tx0 - x0, ty0 - y0, tx1 - tx0, ty1 - ty0};
    };
    auto out = std::make_shared<Coverage>();
    // Runs of cells of one kind along each row; a run just like one of the row above extends it.
    struct Open {
        int c0, c1, r0;
        unsigned long long kind;
    };
    std::vector<Open> open, next;
    auto close = [&](const Open& o, int r1) {
        SDL_Rect r = texels(o.c0, o.r0, o.c1, r1);
        const bool one = o.kind >= kOne;
        out->parts.push_back({r, solidKind(o.kind), one, one ? colourOf(o.kind) : SDL_Color{0, 0, 0, 0}});
        out->area += long(r.w) * r.h;
    };
    for (int cy = 0; cy <= rows; ++cy) {
        next.clear();
        for (int cx = 0; cy < rows && cx < cols;) {
            unsigned long long k = state[size_t(cy) * size_t(cols) + size_t(cx)];
            int end = cx + 1;
            while (end < cols && state[size_t(cy) * size_t(cols) + size_t(end)] == k) ++end;
            if (k != 0) next.push_back({cx, end, cy, k});
            cx = end;
        }
        for (const Open& o : open) {
            auto same = std::find_if(next.begin(), next.end(), [&](const Open& n) {
                return n.c0 == o.c0 && n.c1 == o.c1 && n.kind == o.kind;
            });
            if (same != next.end())
                same->r0 = o.r0;
            else
                close(o, cy);
        }
        open.swap(next);
    }
    bool anySolid =
        std::any_of(out->parts.begin(), out->parts.end(), [](const Coverage::Part& p) { return p.solid; });
    // Drawn whole and blended, it would cost the same: no cells.
    if (!anySolid && out->area >= long(w) * h * 19 / 20) return nullptr;
    // The largest rectangles of solid cells, one after another (each leaves its cells out of the next).
    std::vector<int> run(size_t(cols) + 1), stack;
    for (int n = 0; n < 8; ++n) {
        std::fill(run.begin(), run.end(), 0);
        long best = 0;
        SDL_Rect b{0, 0, 0, 0};
        for (int cy = 0; cy < rows; ++cy) {
            for (int cx = 0; cx < cols; ++cx)
                run[size_t(cx)] =
                    solidKind(state[size_t(cy) * size_t(cols) + size_t(cx)]) ? run[size_t(cx)] + 1 : 0;
            largestEndingAt(run, cols, cy, stack, best, b);
        }
        if (best < 4) break;
        out->solids.push_back(texels(b.x, b.y, b.x + b.w, b.y + b.h));
        for (int cy = b.y; cy < b.y + b.h; ++cy)
            for (int cx = b.x; cx < b.x + b.w; ++cx) state[size_t(cy) * size_t(cols) + size_t(cx)] = 3;
    }
    return out;
}

void TrimScan::Rows(const SDL_Surface* s, int from, int to) {
    if (!s || s->w <= 0 || s->h <= 0 || !IsRgba32(s)) return;
    const auto* px = static_cast<const unsigned char*>(s->pixels);
    // The colour every inner pixel is compared with: the one in from the top left corner.
    const unsigned char* inner = px + size_t(s->h > 2) * size_t(s->pitch) + size_t(s->w > 2) * 4;
    const int refRow = int(s->h > 2);
    if (from <= refRow && to > refRow) std::memcpy(ref, inner, 4);
    from = std::max(0, from);
    to = std::min(s->h, to);
    for (int y = from; y < to; ++y) {
        const unsigned char* row = px + size_t(y) * size_t(s->pitch);
        int first = -1, last = -1;
        bool edgeRow = y == 0 || y == s->h - 1;
        for (int x = 0; x < s->w; ++x) {
            const unsigned char* q = row + x * 4;
            unsigned char a = q[3];
            if (edgeRow || x == 0 || x == s->w - 1) {
                if (a < 250) opaque = false;
                if (uniform && a >= 128)
                    for (int k = 0; k < 3; ++k)
                        if (std::abs(int(q[k]) - int(ref[k])) > 40) uniform = false;
            } else {
                if (a != 255) opaque = inside = false;
                if (uniform && std::memcmp(q, ref, 4) != 0) uniform = false;
            }
            if (a != 0) {
                if (first < 0) first = x;
                last = x;
            }
        }
        solid.Row(row, s->w, y);
        if (cellsOn) cells.Row(row, s->w, s->h, y);
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
}

long TrimScan::KeptPixels(const SDL_Surface* s) const {
    if (!s) return 0;
    if (x1 < 0) return 1;  // nothing visible: one transparent pixel stands for it
    long w = std::min(s->w - 1, x1 + 1) - std::max(0, x0 - 1) + 1;
    long h = std::min(s->h - 1, y1 + 1) - std::max(0, y0 - 1) + 1;
    return w == s->w && h == s->h ? 0 : w * h;
}

Trimmed TrimToVisible(SDL_Surface* s, bool trim) {
    TrimScan scan;
    scan.cellsOn = trim;
    if (s) {
        SDL_LockSurface(s);
        scan.Rows(s, 0, s->h);
        SDL_UnlockSurface(s);
    }
    return TrimToVisible(s, scan, trim);
}

Trimmed TrimToVisible(SDL_Surface* s, const TrimScan& scan, bool trim) {
    Trimmed t;
    t.surf = s;
    if (!s || s->w <= 0 || s->h <= 0 || !IsRgba32(s)) return t;
    int x0 = scan.x0, x1 = scan.x1, y0 = scan.y0, y1 = scan.y1;
    bool uniform = scan.uniform && scan.inside && s->w > 2 && s->h > 2;
    t.opaque = scan.opaque;
    t.solid = scan.opaque ? SDL_Rect{0, 0, s->w, s->h} : scan.solid.best();
    if (trim && uniform && (s->w > 4 || s->h > 4)) {
        t.opaque = true;
        t.plain = true;
        // One colour all over (a plain cover): a few pixels of it draw the same at any size.
        SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        if (!c) return t;
        Uint32 px0;
        std::memcpy(&px0, scan.ref, 4);
        SDL_FillRect(c, nullptr, px0);
        t.plainColor = {scan.ref[0], scan.ref[1], scan.ref[2], scan.ref[3]};
        SDL_FreeSurface(s);
        t.surf = c;
        t.solid = {0, 0, 4, 4};
        return t;
    }
    if (x1 < 0) {  // nothing visible: keep one transparent pixel
        t.empty = true;
        x0 = y0 = 0;
        x1 = y1 = 0;
    } else {
        x0 = std::max(0, x0 - 1);
        y0 = std::max(0, y0 - 1);
        x1 = std::min(s->w - 1, x1 + 1);
        y1 = std::min(s->h - 1, y1 + 1);
    }
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (trim && !t.opaque && !t.empty) t.cells = scan.cells.Finish(x0, y0, w, h);
    if (!trim || (w == s->w && h == s->h)) return t;
    SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!c) return t;  // out of memory: the whole picture serves
    SDL_LockSurface(s);
    SDL_LockSurface(c);
    for (int y = 0; y < h; ++y)
        std::memcpy(
            static_cast<unsigned char*>(c->pixels) + size_t(y) * size_t(c->pitch),
            static_cast<const unsigned char*>(s->pixels) + size_t(y + y0) * size_t(s->pitch) + size_t(x0) * 4,
            size_t(w) * 4);
    SDL_UnlockSurface(c);
    SDL_UnlockSurface(s);
    t.crop = {float(x0) / float(s->w), float(y0) / float(s->h), float(w) / float(s->w),
              float(h) / float(s->h)};
    // Opaque pixels are visible ones, so the solid part lies within what is kept.
    if (t.solid.w > 0) {
        t.solid.x -= x0;
        t.solid.y -= y0;
    }
    SDL_FreeSurface(s);
    t.surf = c;
    return t;
}

// ---------------------------------------------------------------- texture cache

struct TextureCache::Entry {
    SDL_Texture* tex = nullptr;
    SDL_FRect crop{0, 0, 1, 1};
    bool opaque = false;
    int h = 0;
    size_t bytes = 0;
    long long lastUse = 0;
    int srcY = 0, srcH = 0;
    float top = 0, bottom = 1;
    bool empty = false;
    int srcX = 0, srcW = 0;
    AtlasSlot slot;  // page -1: a texture of its own
    SDL_Rect solid{0, 0, 0, 0};
    bool gone = false;  // dropped for room (evict), about to leave its list
    std::shared_ptr<const Coverage> cells = nullptr;
    bool plain = false;
    SDL_Color plainColor{255, 255, 255, 255};

    // What the renderer draws it with.
    Pic pic() const {
        return Pic{tex,    crop, opaque, false, empty, srcY,  srcH,      top,
                   bottom, srcX, srcW,   solid, cells, plain, plainColor};
    }
};

namespace {
// The rows [r0, r1) of a picture `h` rows high that tile `tile` of `tiles` holds.
void tileRows(int h, int tiles, int tile, int& r0, int& r1) {
    r0 = int((long long)h * tile / tiles);
    r1 = int((long long)h * (tile + 1) / tiles);
}
}  // namespace

// Rasterises a picture (or one tile of it) at `want` pixels high and trims it. A tile is a band
// of the picture's rows with one more row on each side where it has a neighbour, so that
// filtering at its edges reads what the whole picture would give; only the band's own rows (those
// of them that are visible) are drawn.
static Trimmed rasteriseTrimmed(const std::string& file, int want, int tile, int tiles, bool trim) {
    if (tiles <= 1) return TrimToVisible(loadSvg(file, 0, want), trim);
    BandedPicture b;
    if (!b.Read(file, want)) return {};
    // The tiles share the rows of the picture as a whole rasterisation gives them.
    const int H = b.height();
    int r0 = 0, r1 = 0;
    tileRows(H, tiles, tile, r0, r1);
    int o0 = r0 > 0 ? 1 : 0, o1 = r1 < H ? 1 : 0;
    int rows = r1 - r0 + o0 + o1;
    Trimmed t = TrimToVisible(b.Rasterise(r0 - o0, rows), trim);
    t.top = float(r0) / float(H);
    t.bottom = float(r1) / float(H);
    if (!t.surf || t.plain || t.empty) return t;
    // The texture holds band rows [y0, y0 + h); of them, the band's own rows are drawn.
    int y0 = int(std::lround(t.crop.y * float(rows)));
    int from = std::max(y0, o0), to = std::min(y0 + t.surf->h, o0 + (r1 - r0));
    if (to <= from) {
        t.empty = true;
        return t;
    }
    t.srcY = from - y0;
    t.srcH = to - from;
    t.top = float(r0 - o0 + from) / float(H);
    t.bottom = float(r0 - o0 + to) / float(H);
    t.crop.y = 0;
    t.crop.h = 1;
    return t;
}

static size_t surfaceBytes(const SDL_Surface* s) { return size_t(s->w) * size_t(s->h) * 4; }
// How many bytes of finished pictures may wait for their upload before the workers pause.
static constexpr size_t kAheadBytes = size_t(16) << 20;
static constexpr size_t kSmallJobBytes = size_t(256) << 10;
// The most one upload of a picture's rows moves (MB).
static constexpr double kStripMB = 4.0;
// Without threads, pictures of more than half this many pixels are rasterised in bands of at
// most this many (a few milliseconds each in the browser), the first band of each a quarter of
// that: what a picture costs a pixel is known only once a band of it is done, and it varies
// several times over from picture to picture (gradients and large soft shapes cost most).
static constexpr long kBandPixels = 160000;

void TextureCache::Jobs::take(SDL_Surface* s, bool free) {
    if (!s) return;
    doneBytes -= surfaceBytes(s);
    cv.notify_all();
    if (free) drop(s);
}

void TextureCache::Jobs::drop(SDL_Surface* s) {
    // NOTE: not freed here, with the lock held: a worker (at its lower priority) giving megabytes
    // back would keep the frame waiting for the lock.
    if (!s) return;
    if (freeLater)
        trash.push_back(s);
    else
        SDL_FreeSurface(s);
}

TextureCache::TextureCache(SDL_Renderer* r) : r_(r), jobs_(std::make_unique<Jobs>()) {}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(jobs_->mu);
        jobs_->stop = true;
        jobs_->cv.notify_all();
    }
    for (auto& t : jobs_->workers) t.join();
    for (auto& [k, d] : jobs_->done)
        if (d.pic.surf) SDL_FreeSurface(d.pic.surf);
    for (SDL_Surface* s : jobs_->trash) SDL_FreeSurface(s);
    Clear();
}

void TextureCache::doom(SDL_Texture* t) {
    // Not at once, even without workers: the frame being prepared may already draw it (a
    // picture's smaller size dropped for a larger one asked for later in the same frame).
    if (t) doomed_.push_back(t);
}

bool TextureCache::keepSpare(SDL_Texture* t) {
    // Only pictures from the workers take spares (without them pictures are made at once).
    if (!async_) return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    // Only the textures made for pictures coming from the workers: the same format and access
    // as a new one would be made with.
    if (SDL_QueryTexture(t, &format, &access, &w, &h) != 0 || format != SDL_PIXELFORMAT_RGBA32 ||
        access != SDL_TEXTUREACCESS_STATIC)
        return false;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (bytes < (size_t(256) << 10) || bytes > kSpareBytes / 2) return false;
    while (!spare_.empty() && spareBytes_ + bytes > kSpareBytes) dropSpare(0);
    spare_.push_back({t, w, h, renders_});
    spareBytes_ += bytes;
    return true;
}

SDL_Texture* TextureCache::takeSpare(int w, int h) {
    for (size_t i = spare_.size(); i-- > 0;)
        if (spare_[i].w == w && spare_[i].h == h) {
            SDL_Texture* t = spare_[i].tex;
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
            spareBytes_ -= size_t(w) * size_t(h) * 4;
            spare_.erase(spare_.begin() + long(i));
            ++reused_;
            return t;
        }
    return nullptr;
}

void TextureCache::dropSpare(size_t i) {
    SDL_DestroyTexture(spare_[i].tex);
    spareBytes_ -= size_t(spare_[i].w) * size_t(spare_[i].h) * 4;
    spare_.erase(spare_.begin() + long(i));
}

void TextureCache::discard(SDL_Surface* s) {
    if (!s) return;
    if (jobs_->workers.empty() || surfaceBytes(s) < (size_t(1) << 20)) {
        SDL_FreeSurface(s);
        return;
    }
    std::lock_guard<std::mutex> lock(jobs_->mu);
    jobs_->trash.push_back(s);
    jobs_->cv.notify_one();
}

bool TextureCache::fits(int w, int h) const {
    if (uploads_ == 0) return true;  // one always goes (time spent destroying textures aside)
    double mb = double(w) * double(h) * 4.0 / double(1 << 20);
    double cost =
        atlasOn_ && atlas_ && atlas_->Takes(w, h)
            ? mb * uploadMsPerMB_
            : mb * createMsPerMB_ + std::min(mb, 32.0 * double(w) * 4.0 / double(1 << 20)) * uploadMsPerMB_;
    // A guess pushed up by one stall of the driver must not keep pictures waiting for long: with
    // half the budget left, a picture always goes.
    return uploadMs_ + std::min(cost, uploadBudgetMs_ / 2) <= uploadBudgetMs_;
}

void TextureCache::BeginFrame() {
    ++renders_;
    uploadMs_ = 0;
    uploads_ = 0;
    destroyed_ = 0;
    destroyMs_ = 0;
    // Textures dropped earlier (the last frame has been drawn) go now, within a little of this
    // frame's budget (one at least): atlas pages emptied first, as they count until destroyed.
    const auto retired = [&] { return atlas_ && atlas_->retired() > 0; };
    if (!doomed_.empty() || retired()) {
        auto t0 = std::chrono::steady_clock::now();
        double spent = 0;
        while ((!doomed_.empty() || retired()) && (spent == 0 || spent < uploadBudgetMs_ / 4)) {
            if (!atlas_ || !atlas_->DestroyRetired()) {
                SDL_Texture* t = doomed_.back();
                doomed_.pop_back();
                if (keepSpare(t)) continue;  // costs next to nothing
                SDL_DestroyTexture(t);
            }
            ++destroyed_;
            spent = std::max(
                1e-3,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        uploadMs_ += spent;
        destroyMs_ = spent;
    }
    // Spares nobody took go after a while, one a frame (the oldest first).
    if (!spare_.empty() && spare_.front().since < renders_ - kSpareFrames) {
        auto t0 = std::chrono::steady_clock::now();
        dropSpare(0);
        ++destroyed_;
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        uploadMs_ += ms;
        destroyMs_ += ms;
    }
    for (auto u = uploading_.begin(); u != uploading_.end();) {
        if (u->second.lastAsked < renders_ - 120) {
            uploadingBytes_ -= surfaceBytes(u->second.pic.surf);
            doom(u->second.tex);
            discard(u->second.pic.surf);
            u = uploading_.erase(u);
        } else {
            ++u;
        }
    }
    std::lock_guard<std::mutex> lock(jobs_->mu);
    jobs_->frameNow = renders_;
    if (!jobs_->workers.empty() && !jobs_->rescued && jobs_->withoutACore(std::chrono::steady_clock::now())) {
        jobs_->rescued = true;
        LogWarning("the picture workers had no core for a second: one more works at an ordinary priority");
        for (const auto& [id, job] : jobs_->running) {
            jobs_->stale.insert(id);
            jobs_->staleBytes += job.bytes;
            jobs_->queue.push_front(job);
        }
        jobs_->workers.emplace_back([j = jobs_.get()] { j->work(false); });
        jobs_->cv.notify_all();
    }
    // Finished pictures nobody came back for (their level has gone, or a number on a counter
    // changed before its digit was ready) are dropped. A picture in view is asked for every
    // frame, even while it waits for room in the upload budget.
    for (auto d = jobs_->done.begin(); d != jobs_->done.end();) {
        if (d->second.frame < renders_ - 30) {
            jobs_->take(d->second.pic.surf, true);
            d = jobs_->done.erase(d);
        } else {
            ++d;
        }
    }
}

// Waits until a job may start (true) or the cache is stopping (false), with the lock held. Only a
// little is rasterised ahead of the uploads: finished pictures wait as whole surfaces, and a level's
// worth of them at once is a lot of memory. What is being rasterised counts too (three backgrounds
// at once are some 40 MB); one picture always may start, so a big one never waits for good.
bool TextureCache::Jobs::mayStart() const {
    if (queue.empty()) return false;
    if (doneBytes >= kAheadBytes) return false;
    const size_t busy = busyBytes - staleBytes;
    return busy == 0 || doneBytes + busy + queue.front().bytes <= kAheadBytes;
}

// Takes the first job off the queue (lock held), rasterises it without the lock, and files the result.
void TextureCache::Jobs::runOne(std::unique_lock<std::mutex>& lock) {
    Job job = queue.front();
    queue.pop_front();
    job.id = ++lastId;
    running[job.id] = job;
    busyBytes += job.bytes;
    lock.unlock();
    Trimmed pic = rasteriseTrimmed(job.file, job.want, job.tile, job.tiles, job.trim);
    lock.lock();
    running.erase(job.id);
    file(job, pic);
}

namespace {
// A job's key is the picture's name (with its tile) and the height it is rasterised at.
bool splitKey(const std::string& key, std::string& name, int& want) {
    size_t at = key.rfind('@');
    if (at == std::string::npos) return false;
    name.assign(key, 0, at);
    want = std::atoi(key.c_str() + at + 1);
    return true;
}

// The smallest size above `want` of the picture `name` among the job keys of a sorted container
// (keyOf gives an element's key), or `larger` when that is smaller and not 0.
template <class Sorted, class KeyOf>
int smallestLarger(const Sorted& keys, KeyOf keyOf, const std::string& name, int want, int larger) {
    const std::string from = name + "@";
    std::string n;
    int w = 0;
    for (auto k = keys.lower_bound(from); k != keys.end() && keyOf(*k).compare(0, from.size(), from) == 0;
         ++k)
        if (splitKey(keyOf(*k), n, w) && w > want && n == name && (larger == 0 || w < larger)) larger = w;
    return larger;
}
}  // namespace

int TextureCache::Jobs::largerOnItsWay(const std::string& name, int want) const {
    const int larger = smallestLarger(
        pending, [](const std::string& k) -> const std::string& { return k; }, name, want, 0);
    return smallestLarger(
        done, [](const auto& d) -> const std::string& { return d.first; }, name, want, larger);
}

void TextureCache::Jobs::dropSmaller(const std::string& name, int want) {
    std::string n;
    int w = 0;
    auto smaller = [&](const std::string& key) { return splitKey(key, n, w) && w < want && n == name; };
    for (auto q = queue.begin(); q != queue.end();) {
        if (smaller(q->key)) {
            pending.erase(q->key);
            q = queue.erase(q);
        } else {
            ++q;
        }
    }
    for (auto d = done.lower_bound(name + "@");
         d != done.end() && d->first.compare(0, name.size() + 1, name + "@") == 0;) {
        if (smaller(d->first)) {
            take(d->second.pic.surf, true);
            d = done.erase(d);
        } else {
            ++d;
        }
    }
}

void TextureCache::Jobs::file(const Job& job, Trimmed pic) {
    if (stale.erase(job.id)) {
        // Queued again for the helper (which may have filed it already): this copy goes.
        busyBytes -= job.bytes;
        staleBytes -= job.bytes;
        cv.notify_all();
        drop(pic.surf);
        return;
    }
    progress = std::chrono::steady_clock::now();
    busyBytes -= job.bytes;
    cv.notify_all();
    pending.erase(job.key);
    std::string name;
    int want = 0;
    if (splitKey(job.key, name, want) && largerOnItsWay(name, want) > 0) {
        drop(pic.surf);
        return;
    }
    if (pic.surf) doneBytes += surfaceBytes(pic.surf);
    Done& slot = done[job.key];
    take(slot.pic.surf, true);
    slot = {pic, frameNow};
}

// The workers yield to the frame: a software GL driver draws on threads of its own, and a
// frame that waits for cores busy rasterising the next level's pictures is a hitch the child
// sees, while the pictures only keep the fader's cover on a little longer. In the idle class a
// worker runs only on a core the frame's threads leave free.
void TextureCache::SetAsync(bool on) {
    async_ = on;
    // Without threads the queue is worked through on the main thread, a slice a frame (RunJobs).
    if (!on || !jobs_->workers.empty() || !kThreads) return;
    unsigned n = std::max(1u, std::min(3u, std::thread::hardware_concurrency() - 1));
    {
        std::lock_guard<std::mutex> lock(jobs_->mu);
        jobs_->freeLater = true;
    }
    for (unsigned i = 0; i < n; ++i) jobs_->workers.emplace_back([j = jobs_.get()] { j->work(true); });
}

void TextureCache::Jobs::work(bool background) {
    if (background)
        RunInBackground("cct-pictures");
    else
        LowerPriority("cct-pictures-2");
    std::unique_lock<std::mutex> lock(mu);
    // Once the helper has come, the idle-class workers only free surfaces.
    auto mayWork = [&] { return (!background || !rescued) && mayStart(); };
    for (;;) {
        cv.wait(lock, [&] { return stop || mayWork() || !trash.empty(); });
        if (stop) return;
        if (!trash.empty()) {
            std::vector<SDL_Surface*> out;
            out.swap(trash);
            lock.unlock();
            for (SDL_Surface* s : out) SDL_FreeSurface(s);
            lock.lock();
            continue;
        }
        runOne(lock);
    }
}

// A second without a picture finished while work waits: far longer than any one picture takes.
static constexpr std::chrono::milliseconds kStarvedAfter{1000};

bool TextureCache::Jobs::withoutACore(std::chrono::steady_clock::time_point now) {
    const bool work = busyBytes > staleBytes || mayStart();
    if (work && !hadWork) progress = now;  // the wait starts now
    hadWork = work;
    return work && now - progress > kStarvedAfter;
}

double TextureCache::RunJobs(double budgetMs) {
    if (!async_ || kThreads) return 0;
    auto t0 = std::chrono::steady_clock::now();
    auto spent = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    Jobs& j = *jobs_;
    // A unit of work (one band, or one small picture) starts only when its expected cost still fits
    // the slice. So that the queue never stalls, the first unit of a slice goes anyway once a few
    // slices in a row have had no room for it (of a banded picture, a quarter band).
    bool worked = false;
    auto forced = [&] { return !worked && j.starved >= 2; };
    auto fits = [&](long pixels) {
        bool ok = spent() + double(pixels) * j.msPerPixel <= budgetMs || forced();
        worked = worked || ok;
        return ok;
    };
    auto learn = [&](double ms, long pixels) {
        if (pixels > 10000) j.msPerPixel = 0.7 * j.msPerPixel + 0.3 * ms / double(pixels);
    };
    std::unique_lock<std::mutex> lock(j.mu);
    for (;;) {
        if (j.band.active() && !j.band.finished()) {
            // As many rows as the slice has room for by this picture's own cost (the others' for
            // its first band, a quarter band then); a band is never less than a few rows.
            const long w = std::max(1, j.band.width());
            const bool known = j.bandMsPerPixel > 0;
            int most = j.band.nextRows();
            if (!known) most = std::min(most, std::max(8, int(kBandPixels / 4 / w)));
            const double msPerRow = std::max(1e-6, double(w) * (known ? j.bandMsPerPixel : j.msPerPixel));
            int rows = std::min(most, int((budgetMs - spent()) / msPerRow));
            if (rows < std::min(8, most)) {
                if (!forced()) break;
                rows = std::min(most, std::max(8, int(kBandPixels / 4 / w)));
            }
            worked = true;
            long px = w * rows;
            double s0 = spent();
            int from = j.band.rowsDone();
            bool ok = j.band.Step(rows);
            // Each band is looked over for trimming as it comes: the finished picture is not
            // scanned again as a whole in one frame.
            if (ok) j.bandScan.Rows(j.band.surface(), from, j.band.rowsDone());
            double ms = spent() - s0;
            learn(ms, px);
            if (px > 2000)
                j.bandMsPerPixel = known ? 0.5 * j.bandMsPerPixel + 0.5 * ms / double(px) : ms / double(px);
            if (ok) continue;
            LogError("picture " + j.bandJob.file + " could not be rasterised in bands");
            j.band.Reset();
            j.file(j.bandJob, Trimmed{});
            continue;
        }
        if (j.band.active()) {
            // Finished: its trimmed copy is a step of its own, made when it fits the slice.
            long px = j.bandJob.trim ? j.bandScan.KeptPixels(j.band.surface()) : 0;
            if (spent() + double(px) * j.copyMsPerPixel > budgetMs && !forced()) break;
            worked = true;
            double s0 = spent();
            SDL_Surface* raw = j.band.Take();
            j.file(j.bandJob, TrimToVisible(raw, j.bandScan, j.bandJob.trim));
            if (px > 10000) j.copyMsPerPixel = 0.7 * j.copyMsPerPixel + 0.3 * (spent() - s0) / double(px);
            continue;
        }
        if (!j.mayStart()) break;
        long px = long(j.queue.front().bytes / 4);
        if (px > kBandPixels / 2) {
            // A big picture: rasterised a band at a time over the next frames. Starting it makes
            // the whole picture's surface (tens of megabytes at a tablet's size: 20-40 ms in the
            // browser), a unit of its own that waits for a slice with room.
            Job job = j.queue.front();
            const double mb = double(job.bytes) / double(1 << 20);
            if (spent() + mb * j.startMsPerMB > budgetMs && !forced()) break;
            worked = true;
            double s0 = spent();
            bool started = j.band.Start(job.file, job.want, kBandPixels);
            if (mb > 1) {
                double cost = (spent() - s0) / mb;
                j.startMsPerMB = cost > j.startMsPerMB ? cost : 0.7 * j.startMsPerMB + 0.3 * cost;
            }
            if (started) {
                j.bandScan = TrimScan{};
                j.bandScan.cellsOn = job.trim;
                j.bandMsPerPixel = 0;
                j.queue.pop_front();
                j.busyBytes += job.bytes;
                j.bandJob = job;
                continue;
            }
        }
        if (!fits(px)) break;
        double s0 = spent();
        j.runOne(lock);
        learn(spent() - s0, px);
    }
    bool waiting = j.band.active() || j.mayStart();
    j.starved = waiting && !worked ? j.starved + 1 : 0;
    return spent();
}

unsigned long long TextureCache::version(SDL_Texture* t) const {
    auto v = versions_.find(t);
    return v == versions_.end() ? 0 : v->second;
}

size_t TextureCache::waitingBytes() const {
    std::lock_guard<std::mutex> lock(jobs_->mu);
    return jobs_->doneBytes;
}

size_t TextureCache::jobsInFlight() const {
    std::lock_guard<std::mutex> lock(jobs_->mu);
    return jobs_->pending.size();
}

std::vector<std::string> TextureCache::waitingNames() const {
    std::lock_guard<std::mutex> lock(jobs_->mu);
    std::vector<std::string> out(jobs_->pending.begin(), jobs_->pending.end());
    for (const auto& [key, d] : jobs_->done) out.push_back(key + " (done)");
    return out;
}

void TextureCache::Clear() {
    for (auto& [k, u] : uploading_) {
        SDL_DestroyTexture(u.tex);
        SDL_FreeSurface(u.pic.surf);
    }
    uploading_.clear();
    uploadingBytes_ = 0;
    for (auto& [k, v] : entries_)
        for (auto& e : v) release(e);
    entries_.clear();
    for (SDL_Texture* t : doomed_) SDL_DestroyTexture(t);
    doomed_.clear();
    while (!spare_.empty()) dropSpare(spare_.size() - 1);
    if (atlas_) atlas_->Clear();
    for (auto& [k, d] : dyn_)
        if (d.tex) SDL_DestroyTexture(d.tex);
    dyn_.clear();
    if (white_) SDL_DestroyTexture(white_);
    if (dot_) SDL_DestroyTexture(dot_);
    white_ = dot_ = nullptr;
    bytes_ = 0;
    versions_.clear();
}

float TextureCache::Aspect(const Picture& p) {
    auto it = aspect_.find(p);
    if (it != aspect_.end()) return it->second;
    float a = 1;
    if (p.rfind("dynamic:", 0) == 0) {
        WithDynamicPicture(p.substr(8), [&a](const DynamicPicture& d) {
            if (d.h > 0) a = float(d.w) / float(d.h);
        });
        return a;
    }
    // Read the picture's proportions from its viewBox (or width/height) without rasterising.
    std::ifstream in(AssetPath("art/" + p), std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), head.size());
    head.resize(size_t(in.gcount()));
    size_t vb = head.find("viewBox=\"");
    if (vb != std::string::npos) {
        float x, y, w, h;
        std::string nums = head.substr(vb + 9, 80);
        std::replace(nums.begin(), nums.end(), ',', ' ');
        std::istringstream ns(nums);
        if (ns >> x >> y >> w >> h && w > 0 && h > 0) a = w / h;
    } else {
        SDL_Surface* s = loadSvg(AssetPath("art/" + p), 0, 64);
        if (s) {
            a = float(s->w) / float(std::max(1, s->h));
            SDL_FreeSurface(s);
        }
    }
    aspect_[p] = a;
    return a;
}

SDL_Texture* TextureCache::White() {
    if (!white_) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        white_ = SDL_CreateTextureFromSurface(r_, s);
        SDL_FreeSurface(s);
        if (white_) changed(white_);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

SDL_Texture* TextureCache::Dot() {
    if (!dot_) {
        const int n = 64;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_LockSurface(s);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f);
                auto* px = static_cast<unsigned char*>(s->pixels) + y * s->pitch + x * 4;
                px[0] = px[1] = px[2] = 255;
                px[3] = (unsigned char)(a * 255);
            }
        SDL_UnlockSurface(s);
        dot_ = SDL_CreateTextureFromSurface(r_, s);
        SDL_FreeSurface(s);
        if (dot_) changed(dot_);
        SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
    }
    return dot_;
}

static int bucketFor(float px) {
    float b = 16;
    while (b < px && b < 4096) b *= 1.25f;
    return std::min(4096, int(std::ceil(b)));
}

int TextureCache::wantFor(const Picture& p, float pxH) {
    int want = bucketFor(std::max(1.0f, pxH));
    float aspect = Aspect(p);
    if (aspect > 1 && want * aspect > 4096) want = int(4096 / aspect);
    return want;
}

int TextureCache::Tiles(const Picture& p, float pxH) {
    // NOTE: the build without threads keeps big pictures whole: it rasterises them a band of rows
    // at a time into one picture of their own (RunJobs).
    if (!kThreads || !trim_ || p.rfind("dynamic:", 0) == 0 || failed_.count(p)) return 1;
    int want = wantFor(p, pxH);
    size_t bytes = size_t(float(want) * Aspect(p) + 1) * size_t(want) * 4;
    if (bytes <= kTileBytes) return 1;
    auto b = bandable_.find(p);
    if (b == bandable_.end()) {
        BandedPicture probe;
        b = bandable_.emplace(p, probe.Read(AssetPath("art/" + p), 64)).first;
    }
    if (!b->second) return 1;
    return int(std::min((bytes + kTileBytes - 1) / kTileBytes, size_t(std::max(1, want / 32))));
}

Pic TextureCache::GetTile(const Picture& p, float pxH, int tile, int tiles, long long frame) {
    if (p.rfind("dynamic:", 0) == 0) return getDynamic(p.substr(8));
    int want = wantFor(p, pxH);
    float aspect = Aspect(p);
    tiles = std::max(1, tiles);
    int r0 = 0, r1 = want;
    if (tiles > 1) tileRows(want, tiles, tile, r0, r1);
    const float top = float(r0) / float(want), bottom = float(r1) / float(want);
    const std::string name = tiles > 1 ? p + "#" + std::to_string(tile) + "/" + std::to_string(tiles) : p;
    auto& list = entries_[name];
    // The smallest cached size at least as large as wanted serves (larger ones draw smaller well);
    // a picture is only rasterised again when it is wanted larger than ever before.
    Entry* best = nullptr;
    for (auto& e : list)
        if (e.h >= want && (!best || e.h < best->h)) best = &e;
    if (best) {
        best->lastUse = frame;
        return best->pic();
    }
    if (failed_.count(p)) return {};
    if (async_) {
        // Rasterised on a worker, then uploaded a few rows at a time within each frame's budget;
        // until it is up, the largest smaller size (if any) stands in.
        // A larger size of it on its way serves too, and is taken instead of rasterising this one:
        // a picture popping in overshoots its size for a frame or two, and that size is never
        // asked for again once it settles.
        int larger = smallestLarger(
            uploading_, [](const auto& u) -> const std::string& { return u.first; }, name, want, 0);
        {
            std::lock_guard<std::mutex> lock(jobs_->mu);
            const int waiting = jobs_->largerOnItsWay(name, want);
            if (waiting > 0 && (larger == 0 || waiting < larger)) larger = waiting;
        }
        if (larger > 0) {
            want = larger;
            if (tiles > 1) tileRows(want, tiles, tile, r0, r1);
        }
        std::string key = name + "@" + std::to_string(want);
        auto up = uploading_.find(key);
        if (up == uploading_.end()) {
            bool claimed = false, failed = false;
            Trimmed got;
            {
                std::lock_guard<std::mutex> lock(jobs_->mu);
                auto r = jobs_->done.find(key);
                if (r != jobs_->done.end()) {
                    r->second.frame = renders_;
                    const SDL_Surface* ready = r->second.pic.surf;
                    if (!ready || fits(ready->w, ready->h)) {
                        got = r->second.pic;
                        jobs_->take(got.surf, false);
                        failed = !got.surf;
                        claimed = true;
                        jobs_->done.erase(r);
                    }
                } else if (!jobs_->pending.count(key)) {
                    // NOTE: a finished picture that waits for room is not asked for again: a second
                    // copy would be rasterised for nothing and overwrite (and leak) the first.
                    jobs_->dropSmaller(name, want);
                    jobs_->pending.insert(key);
                    size_t w = size_t(float(want) * aspect + 1);
                    Job job{key,   AssetPath("art/" + p),      want, tile, tiles,
                            trim_, w * size_t(r1 - r0 + 2) * 4};
                    // Small pictures go first: they take a moment and a frame may be waiting for them,
                    // behind the tiles of a new level's backgrounds.
                    if (job.bytes <= kSmallJobBytes)
                        jobs_->queue.push_front(job);
                    else
                        jobs_->queue.push_back(job);
                    jobs_->cv.notify_one();
                }
            }
            if (failed) {
                failed_.insert(p);
                LogError("picture art/" + p + " cannot be drawn");
                return {};
            }
            if (claimed && atlasOn_ && got.surf && tiles == 1 && atlas_->Takes(got.surf->w, got.surf->h)) {
                // A small picture goes into an atlas page in one go (a few hundred kilobytes at most).
                size_t bytes = Atlas::SlotBytes(got.surf->w, got.surf->h);
                uploadingBytes_ += bytes;
                evict(frame);
                uploadingBytes_ -= bytes;
                auto t0 = std::chrono::steady_clock::now();
                AtlasSlot slot;
                bool in = toAtlas(got, slot);
                uploadMs_ += std::max(
                    1e-3,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                ++uploads_;
                if (in) {
                    SDL_FreeSurface(got.surf);
                    return adopt(list, want, slot.tex, got, bytes, frame, slot);
                }
            }
            if (claimed) {
                // Room first: pictures no longer in view go before the new one's texture is made.
                uploadingBytes_ += surfaceBytes(got.surf);
                evict(frame);
                // Making the texture counts towards the frame's budget too.
                auto t0 = std::chrono::steady_clock::now();
                // A texture of a picture gone of just this size is filled again instead (its old
                // rows are all overwritten before it is drawn).
                SDL_Texture* t = takeSpare(got.surf->w, got.surf->h);
                const bool made = !t;
                if (made)
                    t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, got.surf->w,
                                          got.surf->h);
                double ms = std::max(
                    1e-3,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                uploadMs_ += ms;
                double mb = double(surfaceBytes(got.surf)) / double(1 << 20);
                if (made && mb > 0.25) {
                    // As for uploads: a dearer texture counts at once, a cheaper one a little at a time.
                    double cost = ms / mb;
                    createMsPerMB_ = cost > createMsPerMB_ ? cost : 0.7 * createMsPerMB_ + 0.3 * cost;
                }
                if (!t) {
                    uploadingBytes_ -= surfaceBytes(got.surf);
                    SDL_FreeSurface(got.surf);
                    return {};
                }
                SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                up = uploading_.emplace(key, Upload{got, t, 0, renders_}).first;
            }
        }
        if (up != uploading_.end()) {
            up->second.lastAsked = renders_;
            if (advance(up->second)) {
                Upload u = up->second;
                uploading_.erase(up);
                size_t bytes = surfaceBytes(u.pic.surf);
                uploadingBytes_ -= bytes;
                discard(u.pic.surf);
                return adopt(list, want, u.tex, u.pic, bytes, frame);
            }
        }
        Entry* stand = nullptr;
        for (auto& e : list)
            if (!stand || e.h > stand->h) stand = &e;
        if (!stand) return Pic{nullptr, {0, 0, 1, 1}, false, true, false, 0, 0, top, bottom};
        stand->lastUse = frame;
        return stand->pic();
    }
    auto t0 = std::chrono::steady_clock::now();
    Trimmed s = rasteriseTrimmed(AssetPath("art/" + p), want, tile, tiles, trim_);
    if (!s.surf) {
        failed_.insert(p);
        LogError("picture art/" + p + " cannot be drawn: " + std::string(IMG_GetError()));
        return {};
    }
    AtlasSlot slot;
    bool in = tiles == 1 && toAtlas(s, slot);
    SDL_Texture* t = in ? slot.tex : upload(s);
    size_t bytes = in ? Atlas::SlotBytes(s.surf->w, s.surf->h) : surfaceBytes(s.surf);
    SDL_FreeSurface(s.surf);
    rasterMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!t) return {};
    return adopt(list, want, t, s, bytes, frame, slot);
}

bool TextureCache::advance(Upload& u) {
    SDL_Surface* surf = u.pic.surf;
    int left = surf->h - u.rows;
    if (left <= 0) return true;
    double rowMB = double(surf->w) * 4.0 / double(1 << 20);
    double room = uploadBudgetMs_ - uploadMs_;
    int n = room > 0 ? int(room / std::max(1e-6, uploadMsPerMB_ * rowMB)) : 0;
    // Until an upload has been timed, its cost is a guess: a small strip first.
    if (!uploadTimed_) n = std::min(n, std::max(1, int(0.5 / rowMB)));
    // The cost of a strip varies several times over from one texture to the next (a new texture's
    // first rows cost more): no strip is bigger than a few megabytes, so a wrong guess costs
    // little.
    n = std::min(n, std::max(1, int(kStripMB / rowMB)));
    if (uploads_ == 0) n = std::max(n, 32);  // every frame moves at least a strip along
    n = std::min(n, left);
    if (n <= 0) return false;
    auto t0 = std::chrono::steady_clock::now();
    SDL_Rect rect{0, u.rows, surf->w, n};
    SDL_UpdateTexture(u.tex, &rect,
                      static_cast<const unsigned char*>(surf->pixels) + size_t(u.rows) * size_t(surf->pitch),
                      surf->pitch);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    uploadMs_ += std::max(ms, 1e-3);
    ++uploads_;
    double mb = double(n) * rowMB;
    if (mb > 0.05) {
        // A dearer strip counts at once, a cheaper one a little at a time: a guess too low makes
        // a long frame, one too high only a picture that takes a frame or two longer.
        double cost = ms / mb;
        uploadMsPerMB_ = cost > uploadMsPerMB_ ? cost : 0.7 * uploadMsPerMB_ + 0.3 * cost;
        uploadTimed_ = true;
    }
    u.rows += n;
    return u.rows >= surf->h;
}

Pic TextureCache::adopt(std::vector<Entry>& list, int want, SDL_Texture* t, const Trimmed& s, size_t bytes,
                        long long frame, const AtlasSlot& slot) {
    // Drop smaller sizes of the same picture: the new one serves them too.
    for (auto it = list.begin(); it != list.end();) {
        if (it->h < want) {
            release(*it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    Entry e{t, s.crop, s.opaque, want, bytes, frame, s.srcY, s.srcH, s.top, s.bottom, s.empty, 0, 0, {}};
    e.solid = s.solid;
    e.cells = s.cells;
    e.plain = s.plain;
    e.plainColor = s.plainColor;
    if (slot.page >= 0) {
        // In an atlas page: the picture is the slot's rectangle of the page.
        e.slot = slot;
        e.srcX = slot.rect.x;
        e.srcY = slot.rect.y;
        e.srcW = slot.rect.w;
        e.srcH = slot.rect.h;
        e.solid.x += slot.rect.x;  // the solid part where the picture sits in the page
        e.solid.y += slot.rect.y;
    }
    list.push_back(e);
    if (slot.page < 0) {
        bytes_ += bytes;  // a page's bytes count with the page (Atlas::bytes)
        changed(t);
    }
    count_ = 0;
    for (auto& [k, v] : entries_) count_ += int(v.size());
    Pic out = e.pic();
    evict(frame);
    return out;
}

void TextureCache::SetAtlas(bool on) {
    if (on && !atlas_) {
        // Pages no bigger than the renderer's largest texture (a browser's may be small).
        int size = Atlas::kPageSize;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r_, &info) == 0 && info.max_texture_width > 0)
            size = std::min({size, info.max_texture_width, info.max_texture_height});
        atlas_ = std::make_unique<Atlas>(r_, size);
    }
    atlasOn_ = on;
}

bool TextureCache::toAtlas(const Trimmed& t, AtlasSlot& slot) {
    if (!atlasOn_ || !atlas_ || !t.surf || t.srcH > 0) return false;
    if (!atlas_->Add(t.surf, slot)) return false;
    if (!versions_.count(slot.tex)) changed(slot.tex);  // a new page
    return true;
}

void TextureCache::release(Entry& e) {
    if (e.slot.page >= 0) {
        SDL_Texture* page = e.slot.tex;
        if (atlas_->Remove(e.slot)) gone(page);
    } else {
        if (e.tex) {
            gone(e.tex);
            doom(e.tex);
        }
        bytes_ -= e.bytes;
    }
    e.tex = nullptr;
    e.bytes = 0;
}

SDL_Texture* TextureCache::upload(const Trimmed& s) {
    SDL_Texture* t = SDL_CreateTextureFromSurface(r_, s.surf);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

void TextureCache::evict(long long frame) {
    // Pictures of levels no longer on screen go first; one level's pictures fit well within the
    // allowance. Pictures on their way up count too: they are in view soon. Only what gives memory
    // back is dropped: a picture with a texture of its own, or an atlas page none of whose
    // pictures is in view (all of them go, and the page with them); the least recently used go
    // first, the larger first of those last used together. A picture in a page that is still in
    // use frees nothing, so it stays (a glyph or a button out of view for a moment is not
    // rasterised again when it comes back) unless the allowance is still exceeded and it has not
    // been in view for a long while: then its room takes new pictures instead of a new page.
    // Pages emptied earlier are destroyed when the next frame begins: they do not count here.
    auto held = [&] { return bytes_ + (atlas_ ? atlas_->bytesInUse() : 0) + uploadingBytes_; };
    if (held() <= allowance_) return;
    const long long inView = frame - 2;
    constexpr long long kStale = 600;  // frames (ten seconds) out of view
    struct Unit {
        long long lastUse = 0;
        size_t bytes = 0;
        std::vector<Entry*> entries;
        bool pageInUse = false;  // an atlas page one of whose pictures is in view
    };
    std::vector<Unit> units;
    std::map<int, size_t> ofPage;  // atlas page -> its unit
    for (auto& [k, v] : entries_)
        for (auto& e : v) {
            if (e.slot.page >= 0) {
                auto [it, added] = ofPage.emplace(e.slot.page, units.size());
                if (added) units.push_back({e.lastUse, atlas_->pageBytes(), {}, false});
                Unit& u = units[it->second];
                u.lastUse = std::max(u.lastUse, e.lastUse);
                u.entries.push_back(&e);
                u.pageInUse = u.pageInUse || e.lastUse >= inView;
            } else if (e.lastUse < inView && e.bytes > 4096) {
                // Tiny pictures of their own (plain covers) stay: dropping them frees nothing worth having.
                units.push_back({e.lastUse, e.bytes, {&e}, false});
            }
        }
    std::vector<Unit*> order;
    for (Unit& u : units)
        if (!u.pageInUse) order.push_back(&u);
    std::sort(order.begin(), order.end(), [](const Unit* a, const Unit* b) {
        return a->lastUse != b->lastUse ? a->lastUse < b->lastUse : a->bytes > b->bytes;
    });
    size_t dropped = 0;
    auto drop = [&](Entry* e) {
        release(*e);
        e->gone = true;
        ++dropped;
    };
    for (Unit* u : order) {
        if (held() <= allowance_) break;
        for (Entry* e : u->entries) drop(e);
    }
    if (held() > allowance_) {
        std::vector<Entry*> stale;
        for (Unit& u : units)
            if (u.pageInUse)
                for (Entry* e : u.entries)
                    if (e->lastUse < frame - kStale) stale.push_back(e);
        for (Entry* e : stale) drop(e);
    }
    if (dropped == 0) return;
    // NOTE: the lists stay, empty or not: GetTile holds its picture's list while it makes room.
    for (auto& [k, v] : entries_)
        v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return e.gone; }), v.end());
    count_ = 0;
    for (auto& [k, v] : entries_) count_ += int(v.size());
}

Pic TextureCache::getDynamic(const std::string& name) {
    Pic out;
    WithDynamicPicture(name, [&](const DynamicPicture& pic) {
        if (pic.w <= 0 || pic.h <= 0 || pic.rgba.size() < size_t(pic.w) * size_t(pic.h) * 4) return;
        DynTex& d = dyn_[name];
        if (d.version != pic.version || d.cropped != cropDynamic_ || (!d.tex && !d.empty)) {
            // The rows and columns that show anything, with one see-through pixel around them (as
            // a trimmed picture keeps), so that filtering at the edges reads what it read before.
            int x0 = 0, y0 = 0, x1 = pic.w - 1, y1 = pic.h - 1;
            bool empty = false;
            if (cropDynamic_) {
                x0 = pic.w;
                y0 = pic.h;
                x1 = y1 = -1;
                for (int y = 0; y < pic.h; ++y) {
                    const unsigned char* row = &pic.rgba[size_t(y) * size_t(pic.w) * 4];
                    int first = -1, last = -1;
                    for (int x = 0; x < pic.w; ++x)
                        if (row[x * 4 + 3] != 0) {
                            if (first < 0) first = x;
                            last = x;
                        }
                    if (first < 0) continue;
                    x0 = std::min(x0, first);
                    x1 = std::max(x1, last);
                    y0 = std::min(y0, y);
                    y1 = y;
                }
                empty = x1 < 0;
                x0 = std::max(0, x0 - 1);
                y0 = std::max(0, y0 - 1);
                x1 = std::min(pic.w - 1, x1 + 1);
                y1 = std::min(pic.h - 1, y1 + 1);
            }
            int w = empty ? 0 : x1 - x0 + 1, h = empty ? 0 : y1 - y0 + 1;
            if (d.tex && (empty || d.w != w || d.h != h)) {
                gone(d.tex);
                SDL_DestroyTexture(d.tex);
                d.tex = nullptr;
            }
            if (!d.tex && !empty) {
                d.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
                if (d.tex) SDL_SetTextureBlendMode(d.tex, SDL_BLENDMODE_BLEND);
                d.w = w;
                d.h = h;
            }
            if (d.tex)
                SDL_UpdateTexture(d.tex, nullptr, &pic.rgba[(size_t(y0) * size_t(pic.w) + size_t(x0)) * 4],
                                  pic.w * 4);
            d.crop = {float(x0) / float(pic.w), float(y0) / float(pic.h), float(w) / float(pic.w),
                      float(h) / float(pic.h)};
            d.empty = empty;
            d.version = pic.version;
            d.cropped = cropDynamic_;
            if (d.tex) changed(d.tex);
        }
        out.tex = d.tex;
        out.crop = d.crop;
        out.empty = d.empty;
    });
    return out;
}

// ---------------------------------------------------------------- renderer

enum class Kind { Sprite, Warm, Label, Line, Particles };
struct Item {
    float z;
    int order;
    size_t seq;
    Component* c;
    Kind kind;
};

namespace {

float objWorldZ(const SceneObject* o) { return o->worldDepth(); }

SDL_Color toColor(Color c) {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): clamped first, so never negative
    auto u = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {u(c.r), u(c.g), u(c.b), u(c.a)};
}

const char* glyphName(char ch) {
    static char buf[2];
    if (ch >= '0' && ch <= '9') {
        buf[0] = ch;
        buf[1] = 0;
        return buf;
    }
    switch (ch) {
        case '$':
            return "dollar";
        case ':':
            return "colon";
        case '+':
            return "plus";
        case '-':
            return "minus";
        case 'x':
            return "x";
        default:
            return nullptr;
    }
}
}  // namespace

Renderer::Renderer(SDL_Renderer* r) : r_(r), cache_(r) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    cache_.SetTrim(!software_);
    // The software renderer keeps pictures of their own: screenshots stay exactly as they were.
    cache_.SetAtlas(!software_);
    SetPixelSavings(!software_);
}

void Renderer::collect(Scene& scene, std::vector<Item>& items) {
    const auto& comps = scene.allComponents();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i];
        if (!c->enabled) continue;
        Kind k;
        int order = 0;
        if (auto* s = dynamic_cast<SpriteRenderer*>(c)) {
            if (s->picture.empty()) continue;
            // Hidden sprites whose picture should be ready when they appear: asked for, not drawn.
            bool active = c->object()->activeInHierarchy();
            if ((active && s->tint.a <= 0.002f) || (!active && s->keepReady)) {
                items.push_back({objWorldZ(c->object()), s->sortingOrder, i, c, Kind::Warm});
                continue;
            }
            if (!active) continue;
            k = Kind::Sprite;
            order = s->sortingOrder;
        } else if (auto* l = dynamic_cast<TextLabel*>(c)) {
            if (l->text.empty() || l->color.a <= 0.002f) continue;
            k = Kind::Label;
            order = l->sortingOrder;
        } else if (auto* ln = dynamic_cast<LineRenderer*>(c)) {
            k = Kind::Line;
            order = ln->sortingOrder;
        } else if (auto* pe = dynamic_cast<ParticleEmitter*>(c)) {
            if (pe->particles().empty()) continue;
            k = Kind::Particles;
            order = pe->sortingOrder;
        } else {
            continue;
        }
        if (!c->object()->activeInHierarchy()) continue;
        items.push_back({objWorldZ(c->object()), order, i, c, k});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
}

namespace {
// The corners of the part of a picture that a trimmed texture holds. Corners: 0 bottom left,
// 1 bottom right, 2 top right, 3 top left; `mirrored`: the texture runs right to left.
void cropCorners(Vec2 c[4], const SDL_FRect& crop, bool mirrored) {
    if (crop.x == 0 && crop.y == 0 && crop.w == 1 && crop.h == 1) return;
    float sA = mirrored ? 1 - (crop.x + crop.w) : crop.x;
    float sB = mirrored ? 1 - crop.x : crop.x + crop.w;
    float tB = 1 - (crop.y + crop.h), tT = 1 - crop.y;
    Vec2 o = c[0], u = c[1] - c[0], v = c[3] - c[0];
    auto at = [&](float s, float t) { return o + u * s + v * t; };
    Vec2 n[4] = {at(sA, tB), at(sB, tB), at(sB, tT), at(sA, tT)};
    for (int i = 0; i < 4; ++i) c[i] = n[i];
}

// The area of the convex polygon `p` within the rectangle [x0, x1] x [y0, y1].
double clippedArea(const Vec2 in[4], float x0, float y0, float x1, float y1) {
    std::vector<Vec2> poly(in, in + 4), next;
    auto clip = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) next.push_back(a);
            if (ia != ib) next.push_back(cross(a, b));
        }
        poly.swap(next);
    };
    auto atX = [](float x) {
        return [x](Vec2 a, Vec2 b) {
            float t = (x - a.x) / (b.x - a.x);
            return Vec2{x, a.y + (b.y - a.y) * t};
        };
    };
    auto atY = [](float y) {
        return [y](Vec2 a, Vec2 b) {
            float t = (y - a.y) / (b.y - a.y);
            return Vec2{a.x + (b.x - a.x) * t, y};
        };
    };
    clip([x0](Vec2 q) { return q.x >= x0; }, atX(x0));
    clip([x1](Vec2 q) { return q.x <= x1; }, atX(x1));
    clip([y0](Vec2 q) { return q.y >= y0; }, atY(y0));
    clip([y1](Vec2 q) { return q.y <= y1; }, atY(y1));
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(area) / 2;
}

// True when the quad (a parallelogram) holds the whole rectangle [0, w] x [0, h].
bool coversScreen(const Vec2 q[4], float w, float h) {
    const Vec2 pts[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float side = 0;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        for (const Vec2& p : pts) {
            float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            if (side == 0) side = cr > 0 ? 1.0f : -1.0f;
            if (cr * side < -0.01f) return false;
        }
    }
    return true;
}

void mix(unsigned long long& h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}
}  // namespace

namespace {
// The rows and columns of its texture that a picture draws (a tile its own band of rows, a
// picture in an atlas page its own rectangle), in texels.
struct Drawn {
    float c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    int tw = 0, th = 0;
    bool ok = false;
};
Drawn drawnOf(const Pic& pic) {
    Drawn d;
    if (!pic.tex || SDL_QueryTexture(pic.tex, nullptr, nullptr, &d.tw, &d.th) != 0 || d.tw <= 0 || d.th <= 0)
        return d;
    d.r0 = pic.srcH > 0 ? float(pic.srcY) : 0;
    d.r1 = pic.srcH > 0 ? float(pic.srcY + pic.srcH) : float(d.th);
    d.c0 = pic.srcW > 0 ? float(pic.srcX) : 0;
    d.c1 = pic.srcW > 0 ? float(pic.srcX + pic.srcW) : float(d.tw);
    d.ok = d.r1 > d.r0 && d.c1 > d.c0;
    return d;
}

// Where texel column `u` (row `v`) of the texture lands on the screen, for an upright command.
// Neighbouring pieces of a picture meet at exactly the same coordinate, and its outer edges are
// where the whole picture's are.
// Inner edges are put on the rasteriser's grid of 1/256 pixel: a corner off it would be moved
// there while its texture coordinate stays, which shifts what the pixels near it read.
float onGrid(float x) { return std::round(x * 256.0f) / 256.0f; }
float screenX(const DrawCmd& c, const Drawn& d, float u) {
    if (u <= d.c0) return c.flipH ? c.dst.x + c.dst.w : c.dst.x;
    if (u >= d.c1) return c.flipH ? c.dst.x : c.dst.x + c.dst.w;
    float f = c.flipH ? (d.c1 - u) / (d.c1 - d.c0) : (u - d.c0) / (d.c1 - d.c0);
    return onGrid(c.dst.x + f * c.dst.w);
}
float screenY(const DrawCmd& c, const Drawn& d, float v) {
    if (v <= d.r0) return c.dst.y;
    if (v >= d.r1) return c.dst.y + c.dst.h;
    return onGrid(c.dst.y + (v - d.r0) / (d.r1 - d.r0) * c.dst.h);
}
}  // namespace

// The screen rectangle that an upright picture paints with the fully opaque texels `s` of its
// texture alone. Filtering reads the two nearest texels along each axis, so half a texel in from
// an edge of the solid part that is not the texture's own edge (which repeats outwards) reads
// only solid texels; another half texel and a twentieth of a pixel of room keep rounding in the
// renderer on the safe side.
static void coverOf(DrawCmd& c, const Drawn& d, const SDL_Rect& s) {
    float u0 = float(s.x) + (s.x > 0 ? 1.0f : 0.0f), u1 = float(s.x + s.w) - (s.x + s.w < d.tw ? 1.0f : 0.0f);
    float v0 = float(s.y) + (s.y > 0 ? 1.0f : 0.0f), v1 = float(s.y + s.h) - (s.y + s.h < d.th ? 1.0f : 0.0f);
    v0 = std::max(v0, d.r0);
    v1 = std::min(v1, d.r1);
    u0 = std::max(u0, d.c0);
    u1 = std::min(u1, d.c1);
    if (u1 <= u0 || v1 <= v0) return;
    const float room = 0.05f;
    float xa = screenX(c, d, u0), xb = screenX(c, d, u1);
    float x0 = std::min(xa, xb) + room, x1 = std::max(xa, xb) - room;
    float y0 = screenY(c, d, v0) + room, y1 = screenY(c, d, v1) - room;
    if (x1 > x0 && y1 > y0) c.covers.push_back({x0, y0, x1 - x0, y1 - y0});
}

// The pieces of an upright picture that hold its non-empty cells (which lie at ox, oy in its
// texture: a picture in an atlas page sits where its slot is).
static void cellPieces(DrawCmd& c, const Drawn& d, const Coverage& cells, int ox, int oy) {
    c.pieces.clear();
    for (const Coverage::Part& p : cells.parts) {
        const float x = float(p.r.x + ox), y = float(p.r.y + oy);
        float u0 = std::max(x, d.c0), u1 = std::min(x + float(p.r.w), d.c1);
        float v0 = std::max(y, d.r0), v1 = std::min(y + float(p.r.h), d.r1);
        if (u1 <= u0 || v1 <= v0) continue;
        float xa = screenX(c, d, u0), xb = screenX(c, d, u1);
        c.pieces.push_back({std::min(xa, xb), screenY(c, d, v0), std::max(xa, xb), screenY(c, d, v1), p.solid,
                            p.flat, p.color});
    }
    c.inPieces = true;
    if (c.pieces.empty()) c.tex = nullptr;  // nothing of the drawn rows shows
}

void Renderer::quad(const Pic& pic, const Vec2 corners[4], float u0, float u1, Color tint,
                    const Picture* name) {
    if ((!pic.tex && !pic.missing) || pic.empty) return;
    Vec2 world[4] = {corners[0], corners[1], corners[2], corners[3]};
    cropCorners(world, pic.crop, u0 > u1);
    DrawCmd c;
    c.tex = pic.tex;
    c.opaque = pic.opaque;
    c.missing = pic.missing;
    c.plain = pic.plain;
    c.plainColor = pic.plainColor;
    c.srcY = pic.srcY;
    c.srcH = pic.srcH;
    c.srcX = pic.srcX;
    c.srcW = pic.srcW;
    c.u0 = u0;
    c.u1 = u1;
    for (int i = 0; i < 4; ++i) c.sp[i] = cam_.WorldToScreen(Vec3(world[i], 0));
    c.color = toColor(tint);
    // Corners: 0 bottom left, 1 bottom right, 2 top right, 3 top left (of the picture).
    Vec2 u = c.sp[1] - c.sp[0], v = c.sp[3] - c.sp[0];
    float lu = u.length(), lv = v.length();
    if (lu < 0.01f || lv < 0.01f) return;
    float dot = u.x * v.x + u.y * v.y;
    c.angle = std::atan2(v.x, -v.y) * 180.0f / kPi;
    // The software renderer turns pictures slowly in its copy path, so it takes upright ones there,
    // and large turned ones too: its triangles clip large pictures wrongly (a straight cut).
    bool upright = std::fabs(c.angle) < 0.01f;
    bool large = lu > 256 || lv > 256;
    c.rect = std::fabs(dot) < 1e-3f * lu * lv && (upright || !software_ || large);
    if (c.rect) {
        // A rectangle (turned, scaled, maybe mirrored): the renderer's copy path clips exactly and is
        // the fast path of the software renderer.
        bool mirrored = (u.x * v.y - u.y * v.x) > 0;
        c.flipH = mirrored != (u0 > u1);
        Vec2 m = (c.sp[0] + c.sp[2]) * 0.5f;
        c.dst = {m.x - lu / 2, m.y - lv / 2, lu, lv};
        Drawn d = upright && pic.tex ? drawnOf(pic) : Drawn{};
        // A picture in an atlas page: its cells where it sits in the page.
        const int ox = pic.srcW > 0 ? pic.srcX : 0, oy = pic.srcW > 0 ? pic.srcY : 0;
        if (d.ok && c.color.a == 255) {
            if (pic.solid.w > 0) coverOf(c, d, pic.solid);
            if (pic.cells)
                for (const SDL_Rect& r : pic.cells->solids) coverOf(c, d, {r.x + ox, r.y + oy, r.w, r.h});
        }
        // Drawn as its non-empty cells; a picture in an atlas page still joins the run of its
        // neighbours on the page (its pieces go in the run's one call).
        if (d.ok && pic.cells && occlusion_ && !software_) cellPieces(c, d, *pic.cells, ox, oy);
    }
    if (c.missing && name && missingNames_.size() < 16) missingNames_.push_back({cmds_.size(), *name});
    if (breakdown_) names_.push_back(!name ? "(line)" : name->empty() ? "(dot)" : *name);
    cmds_.push_back(c);
}

namespace {
// Fully opaque pictures drawn untinted replace what is beneath: no blending needed.
SDL_BlendMode blendOf(const DrawCmd& c) {
    return c.opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// The four corners of a command as triangle vertices: its screen corners, its colour, and where
// they are in a texture tw x th (0: the whole texture).
void cornerVertices(const DrawCmd& c, int tw, int th, SDL_Vertex out[4]) {
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    if (tw > 0 && th > 0) {
        if (c.srcW > 0) {
            x0 = float(c.srcX) / float(tw);
            x1 = float(c.srcX + c.srcW) / float(tw);
        }
        if (c.srcH > 0) {
            y0 = float(c.srcY) / float(th);
            y1 = float(c.srcY + c.srcH) / float(th);
        }
    }
    auto u = [&](float f) { return x0 + (x1 - x0) * f; };
    const float us[4] = {u(c.u0), u(c.u1), u(c.u1), u(c.u0)};
    const float vs[4] = {y1, y1, y0, y0};
    for (int i = 0; i < 4; ++i) {
        out[i].position = {c.sp[i].x, c.sp[i].y};
        out[i].color = c.color;
        out[i].tex_coord = {us[i], vs[i]};
    }
}
}  // namespace

namespace {
// The colour a plain command draws: its texels' colour times its tint (as the renderer rounds it).
SDL_Color flatColor(SDL_Color texel, SDL_Color tint) {
    auto times = [](Uint8 a, Uint8 b) { return Uint8((int(a) * int(b) + 127) / 255); };
    return {times(texel.r, tint.r), times(texel.g, tint.g), times(texel.b, tint.b), times(texel.a, tint.a)};
}
SDL_Color flatColor(const DrawCmd& c) { return flatColor(c.plainColor, c.color); }
}  // namespace

void Renderer::issueFlat(const SDL_Vertex* vx, int nv, const int* idx, int ni, SDL_BlendMode blend) {
    SDL_SetRenderDrawBlendMode(r_, blend);
    SDL_RenderGeometry(r_, nullptr, vx, nv, idx, ni);
}

void Renderer::setClip(const SDL_Rect& clip) {
    if (std::memcmp(&clip, &clipNow_, sizeof clip) == 0) return;
    SDL_RenderSetClipRect(r_, clip.w > 0 ? &clip : nullptr);
    clipNow_ = clip;
}

// Whether a piece of a command is drawn without blending when the command is drawn alone: a
// piece fully opaque as drawn, of a command whose opaque pieces hold enough pixels to be worth a
// call of their own (blending costs a little for each pixel, a call a little more than blending
// a few tens of thousands of pixels); the rest go blended, as all of them do in a run.
constexpr double kUnblendedPixels = 32768;
static bool unblended(const DrawCmd& c, const DrawCmd::Piece& p) {
    return blendOf(c) == SDL_BLENDMODE_NONE || (p.solid && c.color.a == 255);
}
static bool splitsSolid(const DrawCmd& c) {
    if (blendOf(c) == SDL_BLENDMODE_NONE) return true;
    double area = 0;
    for (const DrawCmd::Piece& p : c.pieces)
        if (unblended(c, p)) area += double(p.x1 - p.x0) * double(p.y1 - p.y0);
    return area >= kUnblendedPixels;
}

// Which of the calls of a command drawn alone in pieces a piece goes in: 1 if it blends (`split`:
// splitsSolid), + 2 if it is drawn as its one colour (pieces are made only in a window with the
// pixel savings on; in a run every piece is drawn from the texture).
static int passOf(const DrawCmd& c, const DrawCmd::Piece& p, bool split) {
    return (split && unblended(c, p) ? 0 : 1) + (c.plain || p.flat ? 2 : 0);
}

// The draw calls a command takes when drawn alone: one per clip rectangle, or one for each kind
// of its pieces (blended or not, from the texture or of one colour).
static int callsOf(const DrawCmd& c) {
    if (!c.inPieces) return 1 + c.moreClipCount;
    if (c.piecesByClip) return int(c.pieces.size());
    const bool split = splitsSolid(c);
    bool pass[4] = {false, false, false, false};
    for (const DrawCmd::Piece& p : c.pieces) pass[passOf(c, p, split)] = true;
    return int(pass[0]) + int(pass[1]) + int(pass[2]) + int(pass[3]);
}

// The pixels a piece of a command holds, as a clip rectangle: those whose centres lie in it (a
// pixel on a shared edge goes to one side only); at the picture's own edges a pixel wider, so that
// the picture's edge decides there as it always did. Kept to the command's own clip.
static SDL_Rect clipOf(const DrawCmd& c, const DrawCmd::Piece& p) {
    auto edge = [](float a, float outer, bool low) {
        if (a == outer) return low ? int(std::floor(a)) - 1 : int(std::ceil(a)) + 1;
        return int(std::ceil(a - 0.5f));
    };
    int x0 = edge(p.x0, c.dst.x, true), x1 = edge(p.x1, c.dst.x + c.dst.w, false);
    int y0 = edge(p.y0, c.dst.y, true), y1 = edge(p.y1, c.dst.y + c.dst.h, false);
    if (c.clip.w > 0) {
        x0 = std::max(x0, c.clip.x);
        y0 = std::max(y0, c.clip.y);
        x1 = std::min(x1, c.clip.x + c.clip.w);
        y1 = std::min(y1, c.clip.y + c.clip.h);
    }
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// Appends a piece of an upright command as two triangles of its texture (tw x th texels): the
// texels that lie under the piece, the inverse of screenX and screenY (kept within the texture:
// the renderer refuses coordinates a rounding past its edge).
void pieceVertices(const DrawCmd& c, int tw, int th, const DrawCmd::Piece& p, SDL_Color color,
                   std::vector<SDL_Vertex>& verts, std::vector<int>& indices) {
    const float c0 = c.srcW > 0 ? float(c.srcX) : 0, c1 = c.srcW > 0 ? float(c.srcX + c.srcW) : float(tw);
    const float r0 = c.srcH > 0 ? float(c.srcY) : 0, r1 = c.srcH > 0 ? float(c.srcY + c.srcH) : float(th);
    auto u = [&](float x) {
        float f = std::clamp((x - c.dst.x) / c.dst.w, 0.0f, 1.0f);
        return std::clamp((c.flipH ? c1 - f * (c1 - c0) : c0 + f * (c1 - c0)) / float(tw), 0.0f, 1.0f);
    };
    auto v = [&](float y) {
        float f = std::clamp((y - c.dst.y) / c.dst.h, 0.0f, 1.0f);
        return std::clamp((r0 + f * (r1 - r0)) / float(th), 0.0f, 1.0f);
    };
    const int b = int(verts.size());
    const float xs[4] = {p.x0, p.x1, p.x0, p.x1}, ys[4] = {p.y0, p.y0, p.y1, p.y1};
    for (int k = 0; k < 4; ++k) verts.push_back({{xs[k], ys[k]}, color, {u(xs[k]), v(ys[k])}});
    const int q[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
    indices.insert(indices.end(), q, q + 6);
}
}  // namespace

void Renderer::issuePieces(const DrawCmd& c) {
    setClip(c.clip);
    int tw = 0, th = 0;
    if (SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
    if (c.piecesByClip) {
        // The whole picture drawn kept to each piece in turn: exactly the pixels it drew whole.
        for (const DrawCmd::Piece& p : c.pieces) {
            SDL_Rect k = clipOf(c, p);
            if (k.w > 0) {
                setClip(k);
                issueIn(c);
            }
        }
        return;
    }
    SDL_SetTextureColorMod(c.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.tex, 255);
    const bool split = splitsSolid(c);
    for (int pass = 0; pass < 4; ++pass) {
        // Pass 0: the pieces drawn without blending (fully opaque as drawn); pass 1: the rest; 2
        // and 3 the same for pieces of one colour, drawn as that colour without the texture.
        const bool asFlat = pass >= 2, blend = pass % 2 == 1;
        verts_.clear();
        indices_.clear();
        for (const DrawCmd::Piece& p : c.pieces) {
            if (passOf(c, p, split) != pass) continue;
            const SDL_Color color = asFlat ? flatColor(c.plain ? c.plainColor : p.color, c.color) : c.color;
            pieceVertices(c, tw, th, p, color, verts_, indices_);
        }
        if (verts_.empty()) continue;
        if (asFlat) {
            issueFlat(verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()),
                      blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            continue;
        }
        SDL_SetTextureBlendMode(c.tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(r_, c.tex, verts_.data(), int(verts_.size()), indices_.data(),
                           int(indices_.size()));
    }
}

void Renderer::issue(const DrawCmd& c) {
    if (!c.tex) return;
    if (c.inPieces) {
        issuePieces(c);
        return;
    }
    for (int k = 0; k <= c.moreClipCount; ++k) {
        setClip(k == 0 ? c.clip : c.moreClips[k - 1]);
        issueIn(c);
    }
}

void Renderer::issueIn(const DrawCmd& c) {
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    // A plain picture upright or as triangles: its colour over the same corners. (A turned
    // rectangle keeps the renderer's own corners: the texture path.)
    if (flat(c) && (!c.rect || (std::fabs(c.angle) < 0.01f))) {
        SDL_Vertex vx[4];
        cornerVertices(c, 0, 0, vx);
        if (c.rect) {
            // Where the renderer's copy puts the rectangle's corners.
            const float x0 = c.dst.x, y0 = c.dst.y, x1 = c.dst.x + c.dst.w, y1 = c.dst.y + c.dst.h;
            const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
            for (int i = 0; i < 4; ++i) vx[i].position = {xs[i], ys[i]};
        }
        const SDL_Color color = flatColor(c);
        for (SDL_Vertex& v : vx) v.color = color;
        issueFlat(vx, 4, idx, 6, blendOf(c));
        return;
    }
    SDL_SetTextureBlendMode(c.tex, blendOf(c));
    // A tile draws only its own rows of its texture, a picture in an atlas its own rectangle.
    int tw = 0, th = 0;
    if (c.srcH > 0 || c.srcW > 0) SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{c.srcW > 0 ? c.srcX : 0, c.srcH > 0 ? c.srcY : 0, c.srcW > 0 ? c.srcW : tw,
                 c.srcH > 0 ? c.srcH : th};
    const SDL_Rect* from = (c.srcH > 0 || c.srcW > 0) && tw > 0 && th > 0 ? &src : nullptr;
    if (c.rect) {
        SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(c.tex, c.color.a);
        if (std::fabs(c.angle) < 0.01f && !c.flipH)
            SDL_RenderCopyF(r_, c.tex, from, &c.dst);
        else
            SDL_RenderCopyExF(r_, c.tex, from, &c.dst, c.angle, nullptr,
                              c.flipH ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    SDL_Vertex vx[4];
    cornerVertices(c, tw, th, vx);
    SDL_SetTextureColorMod(c.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(c.tex, 255);
    SDL_RenderGeometry(r_, c.tex, vx, 4, idx, 6);
}

bool Renderer::joins(const DrawCmd& a, const DrawCmd& b) const {
    // Only neighbours join, so the drawing order stays as it is. The software renderer's copies
    // of rectangles (its exact and fast path) stay single. A command in pieces joins with its
    // pieces as triangles (all of them blended then: an opaque texel blended is that texel), not
    // one drawn whole in clip rectangles.
    return batching_ && a.tex && a.tex == b.tex && !a.piecesByClip && !b.piecesByClip &&
           blendOf(a) == blendOf(b) && flat(a) == flat(b) &&
           std::memcmp(&a.clip, &b.clip, sizeof a.clip) == 0 && a.moreClipCount == 0 &&
           b.moreClipCount == 0 && !(software_ && (a.rect || b.rect));
}

void Renderer::issueRun(const DrawCmd* cmds, size_t n) {
    if (n == 1) {
        issue(cmds[0]);
        return;
    }
    SDL_Texture* tex = cmds[0].tex;
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    verts_.clear();
    indices_.clear();
    // A run of plain pictures is drawn as their colours (the commands of a run are all plain or
    // none is).
    const bool asFlat = flat(cmds[0]);
    for (size_t i = 0; i < n; ++i) {
        const size_t from = verts_.size();
        if (cmds[i].inPieces) {
            for (const DrawCmd::Piece& p : cmds[i].pieces)
                pieceVertices(cmds[i], tw, th, p, cmds[i].color, verts_, indices_);
        } else {
            const int b = int(verts_.size());
            verts_.resize(verts_.size() + 4);
            cornerVertices(cmds[i], tw, th, &verts_[size_t(b)]);
            const int q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            indices_.insert(indices_.end(), q, q + 6);
        }
        if (asFlat) {
            const SDL_Color color = flatColor(cmds[i]);
            for (size_t k = from; k < verts_.size(); ++k) verts_[k].color = color;
        }
    }
    if (verts_.empty()) return;
    setClip(cmds[0].clip);
    if (asFlat) {
        issueFlat(verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()), blendOf(cmds[0]));
        return;
    }
    SDL_SetTextureBlendMode(tex, blendOf(cmds[0]));
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_RenderGeometry(r_, tex, verts_.data(), int(verts_.size()), indices_.data(), int(indices_.size()));
}

void Renderer::issueAll(const DrawCmd* cmds, size_t n, std::vector<DrawCmd>* record) {
    for (size_t i = 0; i < n;) {
        if (!cmds[i].tex) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && cmds[j].tex && joins(cmds[j - 1], cmds[j])) ++j;
        issueRun(cmds + i, j - i);
        calls_ += j - i > 1 ? 1 : callsOf(cmds[i]);
        for (size_t k = i; k < j; ++k) {
            if (record) record->push_back(cmds[k]);
            ++drawn_;
        }
        i = j;
    }
}

void Renderer::Replay(const std::vector<DrawCmd>& cmds) {
    SDL_RenderSetClipRect(r_, nullptr);
    clipNow_ = {};
    int drawn = drawn_, calls = calls_;  // the figures of the frame drawn stay
    issueAll(cmds.data(), cmds.size(), nullptr);
    drawn_ = drawn;
    calls_ = calls;
    setClip({});
}

namespace {
// Pixels [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
    PixelBox meet(const PixelBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// The pixels whose centres lie in [a, b]; the renderer draws a pixel when its centre is inside.
void centresIn(float a, float b, int& from, int& to) {
    from = int(std::ceil(a - 0.5f));
    to = int(std::floor(b - 0.5f)) + 1;
}

// Cuts `b` down by the covers that reach across it, from its edges inwards (a cover across its
// middle leaves it whole). Empty when they hide all of it.
PixelBox uncovered(PixelBox b, const std::vector<PixelBox>& covers) {
    for (bool changed = true; changed && !b.empty();) {
        changed = false;
        for (const PixelBox& k : covers) {
            if (k.x0 <= b.x0 && k.x1 >= b.x1) {
                if (k.y0 <= b.y0 && k.y1 > b.y0) {
                    b.y0 = k.y1;
                    changed = true;
                } else if (k.y1 >= b.y1 && k.y0 < b.y1) {
                    b.y1 = k.y0;
                    changed = true;
                }
            }
            if (k.y0 <= b.y0 && k.y1 >= b.y1) {
                if (k.x0 <= b.x0 && k.x1 > b.x0) {
                    b.x0 = k.x1;
                    changed = true;
                } else if (k.x1 >= b.x1 && k.x0 < b.x1) {
                    b.x1 = k.x0;
                    changed = true;
                }
            }
            if (b.empty()) return b;
        }
    }
    return b;
}

// The parts of `b` left when the largest cover over its middle (at least `least` pixels of it) is
// taken out, each cut down further by the covers reaching across it, and so again within each
// part, `depth` times in all; `b` itself when no cover is that large.
constexpr int kParts = 8;  // a command is drawn in at most this many parts
// A picture cut by covers is drawn whole in a clip rectangle a piece up to this many pieces.
constexpr int kClipPieces = 2;
void around(const PixelBox& b, const std::vector<PixelBox>& covers, long least, int depth,
            std::vector<PixelBox>& out) {
    const PixelBox* best = nullptr;
    long bestArea = 0;
    for (const PixelBox& k : covers) {
        long a = k.meet(b).area();
        if (a >= least && a > bestArea) {
            best = &k;
            bestArea = a;
        }
    }
    if (!best || depth <= 0) {
        out.push_back(b);
        return;
    }
    PixelBox h = best->meet(b);
    const PixelBox parts[4] = {{b.x0, b.y0, b.x1, h.y0},
                               {b.x0, h.y1, b.x1, b.y1},
                               {b.x0, h.y0, h.x0, h.y1},
                               {h.x1, h.y0, b.x1, h.y1}};
    for (const PixelBox& p : parts) {
        if (p.empty()) continue;
        PixelBox q = uncovered(p, covers);
        if (!q.empty()) around(q, covers, least, depth - 1, out);
    }
}
}  // namespace

namespace {
// Takes the pixels of `k` out of the pieces (those it hides wholly go; those it crosses are cut
// into the parts around it): pixels are drawn where their centres lie, so a piece edge on a
// pixel boundary leaves exactly the pixels beyond it. True when anything changed.
bool cutOut(std::vector<DrawCmd::Piece>& pieces, const PixelBox& k, std::vector<DrawCmd::Piece>& out) {
    // Cuts smaller than this are not worth the slivers they leave.
    constexpr long kLeast = 256;
    auto shows = [](const DrawCmd::Piece& p) {
        int a = 0, b = 0, c = 0, d = 0;
        centresIn(p.x0, p.x1, a, b);
        centresIn(p.y0, p.y1, c, d);
        return b > a && d > c;
    };
    out.clear();
    bool changed = false;
    for (const DrawCmd::Piece& p : pieces) {
        float ix0 = std::max(p.x0, float(k.x0)), ix1 = std::min(p.x1, float(k.x1));
        float iy0 = std::max(p.y0, float(k.y0)), iy1 = std::min(p.y1, float(k.y1));
        PixelBox inside;
        centresIn(ix0, ix1, inside.x0, inside.x1);
        centresIn(iy0, iy1, inside.y0, inside.y1);
        bool whole = ix0 <= p.x0 && ix1 >= p.x1 && iy0 <= p.y0 && iy1 >= p.y1;
        if (ix1 <= ix0 || iy1 <= iy0 || inside.empty() || (!whole && inside.area() < kLeast)) {
            out.push_back(p);
            continue;
        }
        changed = true;
        const DrawCmd::Piece around[4] = {{p.x0, p.y0, p.x1, iy0, p.solid, p.flat, p.color},
                                          {p.x0, iy1, p.x1, p.y1, p.solid, p.flat, p.color},
                                          {p.x0, iy0, ix0, iy1, p.solid, p.flat, p.color},
                                          {ix1, iy0, p.x1, iy1, p.solid, p.flat, p.color}};
        for (const DrawCmd::Piece& q : around)
            if (q.x1 > q.x0 && q.y1 > q.y0 && shows(q)) out.push_back(q);
    }
    if (changed) pieces.swap(out);
    return changed;
}
}  // namespace

bool Renderer::piecewise(const DrawCmd& c) const {
    // An upright picture, in a window: drawn as rectangles of its quad.
    return !software_ && c.rect && std::fabs(c.angle) < 0.01f && c.moreClipCount == 0;
}

void Renderer::occlude() {
    const bool bars = cam_.hasBars();
    PixelBox view{0, 0, cam_.width, cam_.height};
    if (bars) {
        view.x0 = int(std::lround(cam_.viewLeft()));
        view.x1 = view.x0 + int(std::lround(cam_.viewWidth()));
    }
    std::vector<PixelBox> covers;
    // Holes smaller than this are not worth the extra draw calls.
    const long holeArea = view.area() / 50;
    // At most this many covers, and this many pieces a picture (beyond that it is cut no further:
    // drawing a little more than shows is always right).
    constexpr size_t kCovers = 96, kPieces = 256;
    std::vector<PixelBox> parts;
    std::vector<DrawCmd::Piece> spare;
    for (size_t i = cmds_.size(); i-- > first_;) {
        DrawCmd& c = cmds_[i];
        if (!c.tex) continue;
        PixelBox kept = view;
        if (piecewise(c)) {
            // Cut exactly: the pieces less the pixels later opaque pictures paint over.
            bool whole = !c.inPieces;
            if (whole) c.pieces = {{c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h, c.opaque}};
            // Pieces off the screen (or in the bars) go first.
            bool cut = false;
            spare.clear();
            for (const DrawCmd::Piece& p : c.pieces) {
                DrawCmd::Piece q{std::max(p.x0, float(view.x0)), std::max(p.y0, float(view.y0)),
                                 std::min(p.x1, float(view.x1)), std::min(p.y1, float(view.y1)), p.solid};
                int a = 0, b = 0, e = 0, f = 0;
                centresIn(q.x0, q.x1, a, b);
                centresIn(q.y0, q.y1, e, f);
                if (q.x1 > q.x0 && q.y1 > q.y0 && b > a && f > e) spare.push_back(p);
            }
            if (spare.size() != c.pieces.size()) c.pieces.swap(spare);
            for (const PixelBox& k : covers) {
                if (c.pieces.empty() || c.pieces.size() > kPieces) break;
                cut = cutOut(c.pieces, k, spare) || cut;
            }
            if (c.pieces.empty()) {
                c.tex = nullptr;  // painted over wholly (or off screen)
                ++frame_.occluded;
                continue;
            }
            if (cut) ++frame_.clipped;
            if (whole && !cut) {
                c.pieces.clear();  // drawn whole, as it always was
            } else if (whole) {
                // A picture drawn whole before, cut by the covers: drawn whole in a clip rectangle
                // a piece, so that the pixels that show are exactly those it drew, when that takes
                // no more calls than its pieces as quads would (two); cut into more, its pieces go
                // in one call (two with a large opaque part). A picture in an atlas page keeps to
                // its run on the page: its pieces go in the run's call.
                c.inPieces = true;
                c.piecesByClip = c.srcW == 0 && c.pieces.size() <= size_t(kClipPieces);
            }
        } else {
            float minX = c.sp[0].x, maxX = minX, minY = c.sp[0].y, maxY = minY;
            for (const Vec2& p : c.sp) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            // The pixels it may paint, a pixel wider all round for the renderer's rounding.
            PixelBox box;
            centresIn(minX, maxX, box.x0, box.x1);
            centresIn(minY, maxY, box.y0, box.y1);
            box = PixelBox{box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1}.meet(view);
            PixelBox left = uncovered(box, covers);
            if (left.empty()) {
                c.tex = nullptr;  // painted over wholly
                ++frame_.occluded;
                continue;
            }
            // A later opaque picture over its middle: drawn around it, in up to four parts.
            parts.clear();
            around(left, covers, holeArea, 2, parts);
            if (parts.size() > size_t(kParts)) {  // the parts split again too many times: once only
                parts.clear();
                around(left, covers, holeArea, 1, parts);
            }
            int n = int(parts.size());
            if (n == 0) {
                c.tex = nullptr;
                ++frame_.occluded;
                continue;
            }
            // Kept to its parts when they are less than all of it (one part smaller than the
            // picture is a cut too).
            const PixelBox& p0 = parts[0];
            bool cut = n > 1 || p0.x0 != box.x0 || p0.y0 != box.y0 || p0.x1 != box.x1 || p0.y1 != box.y1;
            if (cut) {
                ++frame_.clipped;
                auto rect = [](const PixelBox& b) { return SDL_Rect{b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}; };
                c.clip = rect(parts[0]);
                c.moreClipCount = n - 1;
                for (int k = 1; k < n; ++k) c.moreClips[k - 1] = rect(parts[k]);
            }
            kept = left;
        }
        // Its own covers hold wherever it is not drawn too: a later picture paints that opaque.
        bool all = false;
        for (const SDL_FRect& f : c.covers) {
            PixelBox k;
            centresIn(f.x, f.x + f.w, k.x0, k.x1);
            centresIn(f.y, f.y + f.h, k.y0, k.y1);
            k = k.meet(kept);
            if (k.area() < 256) continue;
            if (covers.size() >= kCovers) {
                // Full: a larger cover takes the smallest one's place (any of the covers met so
                // far may go, they all lie over what comes before), so the many small covers of
                // the pictures in front do not crowd out a background's.
                auto least = std::min_element(
                    covers.begin(), covers.end(),
                    [](const PixelBox& a, const PixelBox& b) { return a.area() < b.area(); });
                if (least->area() >= k.area()) continue;
                *least = k;
            } else {
                covers.push_back(k);
            }
            // Everything beneath painted over: nothing before this is drawn, nor the clear.
            if (uncovered(view, covers).empty()) {
                all = true;
                break;
            }
        }
        if (all) {
            for (size_t j = first_; j < i; ++j)
                if (cmds_[j].tex) ++frame_.occluded;
            first_ = i;
            break;
        }
    }
}

long Renderer::coverFrom(size_t last, bool untinted) const {
    const float w = float(cam_.width), h = float(cam_.height);
    auto tinted = [untinted](const SDL_Color& k) {
        // Untinted: drawn as it is. Otherwise a see-through black.
        return untinted ? k.a == 255 : k.a != 255 && !k.r && !k.g && !k.b;
    };
    const DrawCmd& c = cmds_[last];
    if (!c.tex || !c.opaque || !tinted(c.color)) return -1;
    if (c.tiles <= 1) return coversScreen(c.sp, w, h) ? long(last) : -1;
    // A tiled picture: all its tiles in turn, each opaque and drawn alike.
    if (c.tile != c.tiles - 1 || last + 1 < size_t(c.tiles)) return -1;
    size_t first = last + 1 - size_t(c.tiles);
    for (size_t j = first; j < last; ++j) {
        const DrawCmd& d = cmds_[j];
        if (!d.tex || !d.opaque || d.tiles != c.tiles || d.tile != int(j - first) ||
            std::memcmp(&d.color, &c.color, sizeof c.color) != 0 ||
            std::memcmp(d.whole, c.whole, sizeof c.whole) != 0)
            return -1;
    }
    return coversScreen(c.whole, w, h) ? long(first) : -1;
}

void Renderer::finishFrame() {
    // A fully opaque, untinted picture over the whole screen hides everything drawn before it.
    float w = float(cam_.width), h = float(cam_.height);
    first_ = 0;
    for (size_t i = cmds_.size(); i-- > 0;) {
        long from = coverFrom(i, true);
        if (from >= 0) {
            first_ = size_t(from);
            break;
        }
    }
    // A see-through black cover over the whole screen (the fader on its way) darkens what is beneath
    // it by its alpha: the same as drawing everything beneath darker, which costs no extra screen
    // of blended pixels. (Not for the software renderer, so that screenshots stay as they were.)
    if (!software_)
        for (size_t i = cmds_.size(); i-- > first_;) {
            long from = coverFrom(i, false);
            if (from < long(first_)) continue;
            int keep = 255 - cmds_[i].color.a;
            for (size_t j = first_; j < size_t(from); ++j) {
                SDL_Color& d = cmds_[j].color;
                d.r = Uint8((d.r * keep + 127) / 255);
                d.g = Uint8((d.g * keep + 127) / 255);
                d.b = Uint8((d.b * keep + 127) / 255);
            }
            for (size_t j = size_t(from); j <= i; ++j)
                cmds_[j].tex = nullptr;  // drawn by darkening what is beneath
            break;
        }
    frame_ = {};
    frame_.hidden = int(first_);
    if (occlusion_) occlude();
    // On a screen wider than the world reaches the drawing is kept to the middle (Issue paints the
    // bars).
    if (cam_.hasBars()) {
        SDL_Rect view{int(std::lround(cam_.viewLeft())), 0, int(std::lround(cam_.viewWidth())), cam_.height};
        for (DrawCmd& c : cmds_)
            if (c.clip.w <= 0) c.clip = view;
    }
    std::map<std::string, double> byPicture;
    unsigned long long sig = 14695981039346656037ull;
    double px = 0;
    const DrawCmd* last = nullptr;      // the command drawn before (commands without a texture are skipped)
    const DrawCmd* runFirst = nullptr;  // the first command of the run `last` is in
    int runLength = 0;
    for (size_t i = 0; i < cmds_.size(); ++i) {
        const DrawCmd& c = cmds_[i];
        if (c.missing) {
            ++frame_.missing;
            if (i >= first_) ++frame_.missingShown;
        }
        if (i >= first_ && !c.tex) last = nullptr;  // a gap: the commands either side are not one run
        if (i < first_ || !c.tex) continue;
        ++frame_.commands;
        if (!last || !joins(*last, c)) {
            frame_.calls += callsOf(c);
            runFirst = &c;
            runLength = 1;
        } else if (++runLength == 2) {
            frame_.calls += 1 - callsOf(*runFirst);  // a run is one call, however its first is drawn alone
        }
        last = &c;
        auto within = [&c](const SDL_Rect& k) {
            return clippedArea(c.sp, float(k.x), float(k.y), float(k.x + k.w), float(k.y + k.h));
        };
        double area = 0;
        if (c.inPieces) {
            // Each piece within the clip rectangle (or the screen).
            float kx0 = 0, ky0 = 0, kx1 = w, ky1 = h;
            if (c.clip.w > 0) {
                kx0 = float(c.clip.x);
                ky0 = float(c.clip.y);
                kx1 = float(c.clip.x + c.clip.w);
                ky1 = float(c.clip.y + c.clip.h);
            }
            for (const DrawCmd::Piece& p : c.pieces) {
                double pw = std::min(p.x1, kx1) - std::max(p.x0, kx0),
                       ph = std::min(p.y1, ky1) - std::max(p.y0, ky0);
                if (pw > 0 && ph > 0) area += pw * ph;
            }
            for (const DrawCmd::Piece& p : c.pieces) {
                const float e[5] = {p.x0, p.y0, p.x1, p.y1, p.solid ? 1.0f : 0.0f};
                mix(sig, e, sizeof e);
            }
        } else {
            area = c.clip.w > 0 ? within(c.clip) : clippedArea(c.sp, 0, 0, w, h);
            for (int k = 0; k < c.moreClipCount; ++k) area += within(c.moreClips[k]);
        }
        px += area;
        if (breakdown_ && i < names_.size()) byPicture[names_[i]] += area;
        mix(sig, &c.tex, sizeof c.tex);  // NOLINT(bugprone-sizeof-expression): hashes the address
        const unsigned long long version = cache_.version(c.tex);
        mix(sig, &version, sizeof version);
        mix(sig, c.sp, sizeof c.sp);
        mix(sig, &c.color, sizeof c.color);
        mix(sig, &c.u0, sizeof c.u0);
        mix(sig, &c.u1, sizeof c.u1);
        // Pictures that share an atlas page differ in the part of it they show.
        const int src[4] = {c.srcX, c.srcY, c.srcW, c.srcH};
        mix(sig, src, sizeof src);
        mix(sig, &c.clip, sizeof c.clip);
        mix(sig, c.moreClips, sizeof(SDL_Rect) * size_t(c.moreClipCount));
    }
    if (breakdown_ && w > 0 && h > 0) {
        for (auto& [name, area] : byPicture)
            frame_.byPicture.push_back({name, area / (double(w) * double(h))});
        std::sort(frame_.byPicture.begin(), frame_.byPicture.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
    }
    for (auto& [i, name] : missingNames_)
        if (i >= first_) frame_.missingNames.push_back(name);
    mix(sig, &w, sizeof w);
    mix(sig, &h, sizeof h);
    frame_.signature = sig;
    frame_.screens = w > 0 && h > 0 ? px / (double(w) * double(h)) : 0;
}

void Renderer::Issue() {
    drawn_ = 0;
    // On a screen wider than the world reaches, bars in the level's floor colour at both sides and
    // the drawing kept to the middle.
    const bool bars = cam_.hasBars();
    SDL_RenderSetClipRect(r_, nullptr);
    clipNow_ = {};
    if (first_ == 0 || bars) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): clamped first, so never negative
        auto byte = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        SDL_SetRenderDrawColor(r_, byte(cam_.bars.r), byte(cam_.bars.g), byte(cam_.bars.b), 255);
        SDL_RenderClear(r_);
    }
    calls_ = 0;
    issueAll(cmds_.data() + first_, cmds_.size() - first_, record_);
    setClip({});
}

void Renderer::Draw(Scene& scene, bool draw) {
    Prepare(scene);
    if (draw) Issue();
}

void Renderer::Prepare(Scene& scene) {
    cam_ = scene.camera;
    cache_.BeginFrame();
    cmds_.clear();
    missingNames_.clear();
    names_.clear();
    std::vector<Item> items;
    items.reserve(1024);
    collect(scene, items);
    float ppu = cam_.pixelsPerUnit();
    long long frame = scene.frame();
    for (const Item& it : items) {
        SceneObject* o = it.c->object();
        switch (it.kind) {
            case Kind::Sprite:
            case Kind::Warm: {
                auto* s = static_cast<SpriteRenderer*>(it.c);
                float w = s->size.x, h = s->size.y;
                float x0 = -s->pivot.x * w, y0 = -s->pivot.y * h;
                Affine2 m = o->WorldTransform();
                Vec2 c[4] = {m.apply({x0, y0}), m.apply({x0 + w, y0}), m.apply({x0 + w, y0 + h}),
                             m.apply({x0, y0 + h})};
                float pxH = (c[2] - c[1]).length() * ppu;
                float pxW = (c[1] - c[0]).length() * ppu;
                // Rasterise for the object's resting size: pop-in scales below 1 reuse it.
                float own =
                    std::clamp(std::min(std::fabs(o->localScale.x), std::fabs(o->localScale.y)), 0.25f, 1.0f);
                pxH /= own;
                pxW /= own;
                float aspect = cache_.Aspect(s->picture);
                float need = std::max(pxH, aspect > 0 ? pxW / aspect : pxW);
                if (need < 0.5f) break;
                need = std::min(need, 2.0f * float(cam_.height));  // nothing needs more than twice the screen
                // A flat colour stretches with no visible change: the smallest size serves.
                if (s->plain) need = std::min(need, kPlainPx);
                int tiles = cache_.Tiles(s->picture, need);
                for (int t = 0; t < tiles; ++t) {
                    Pic pic = cache_.GetTile(s->picture, need, t, tiles, frame);
                    if (it.kind == Kind::Warm) continue;
                    size_t at = cmds_.size();
                    if (tiles == 1) {
                        quad(pic, c, s->flipX ? 1.0f : 0.0f, s->flipX ? 0.0f : 1.0f, s->tint, &s->picture);
                        continue;
                    }
                    // A tile: the band of the picture between its top and bottom (corners 3 and 2
                    // are the picture's top, 0 and 1 its bottom).
                    auto along = [](Vec2 top, Vec2 bottom, float f) { return top + (bottom - top) * f; };
                    Vec2 tc[4] = {along(c[3], c[0], pic.bottom), along(c[2], c[1], pic.bottom),
                                  along(c[2], c[1], pic.top), along(c[3], c[0], pic.top)};
                    quad(pic, tc, s->flipX ? 1.0f : 0.0f, s->flipX ? 0.0f : 1.0f, s->tint, &s->picture);
                    if (cmds_.size() > at) {
                        DrawCmd& d = cmds_.back();
                        d.tile = t;
                        d.tiles = tiles;
                        for (int k = 0; k < 4; ++k) d.whole[k] = cam_.WorldToScreen(Vec3(c[k], 0));
                    }
                }
                break;
            }
            case Kind::Label: {
                auto* l = static_cast<TextLabel*>(it.c);
                float h = l->height, gap = h * 0.04f, total = 0;
                std::vector<std::pair<std::string, float>> glyphs;
                for (char ch : l->text) {
                    const char* g = glyphName(ch);
                    if (!g) {
                        total += h * 0.35f;
                        glyphs.push_back({"", h * 0.35f});
                        continue;
                    }
                    std::string pic = std::string("font/") + g + ".svg";
                    float gw = h * cache_.Aspect(pic);
                    glyphs.push_back({pic, gw});
                    total += gw + gap;
                }
                float x = -l->align * total;
                Affine2 m = o->WorldTransform();
                for (auto& [pic, gw] : glyphs) {
                    if (!pic.empty()) {
                        Vec2 c[4] = {m.apply({x, -h / 2}), m.apply({x + gw, -h / 2}),
                                     m.apply({x + gw, h / 2}), m.apply({x, h / 2})};
                        float pxH = (c[2] - c[1]).length() * ppu;
                        quad(cache_.GetPic(pic, pxH, frame), c, 0, 1, l->color, &pic);
                        x += gw + gap;
                    } else {
                        x += gw;
                    }
                }
                break;
            }
            case Kind::Line: {
                auto* ln = static_cast<LineRenderer*>(it.c);
                Vec2 a = ln->start.xy(), b = ln->end.xy();
                Vec2 d = b - a;
                float len = d.length();
                if (len < 1e-6f) break;
                Vec2 n{-d.y / len * ln->width * 0.5f, d.x / len * ln->width * 0.5f};
                Vec2 c[4] = {a - n, b - n, b + n, a + n};
                Pic white{cache_.White(), {0, 0, 1, 1}, true, false};
                white.plain = true;  // every texel white: the line is its colour
                quad(white, c, 0, 1, ln->color);
                break;
            }
            case Kind::Particles: {
                auto* pe = static_cast<ParticleEmitter*>(it.c);
                Pic dot{pe->picture.empty() ? cache_.Dot() : nullptr};
                Vec3 base = pe->worldSpace ? Vec3{} : o->position();
                float sc = std::fabs(o->lossyScale().y);
                for (auto& p : pe->particles()) {
                    float f = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1;
                    float size = (pe->startSize + (pe->endSize - pe->startSize) * f) * (sc > 0 ? sc : 1);
                    Color c0 = p.color;
                    Color c1 = pe->endColor;
                    Color col{c0.r + (c1.r - c0.r) * f, c0.g + (c1.g - c0.g) * f, c0.b + (c1.b - c0.b) * f,
                              c0.a + (c1.a - c0.a) * f};
                    float r = p.rot * kPi / 180, cs = std::cos(r) * size / 2, sn = std::sin(r) * size / 2;
                    Vec2 ctr{base.x + p.pos.x, base.y + p.pos.y};
                    Vec2 c[4] = {ctr + Vec2{-cs + sn, -sn - cs}, ctr + Vec2{cs + sn, sn - cs},
                                 ctr + Vec2{cs - sn, sn + cs}, ctr + Vec2{-cs - sn, -sn + cs}};
                    quad(dot.tex ? dot : cache_.GetPic(pe->picture, size * ppu, frame), c, 0, 1, col,
                         &pe->picture);
                }
                break;
            }
        }
    }
    finishFrame();
}

}  // namespace eng::sdl
