// Comparing two frames of one scene drawn along different paths.
#include "platform/sdl/layer_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng::sdl {

// Measures how far two drawings of one scene differ and whether rounding alone explains it.
// CompareSavings prepares, draws and reads back the scene twice, keeping each pass's commands and
// the paths IssuePaths works out for them. DrawnOtherwise pairs those commands by index and turns
// the ones drawn differently into screen boxes. CompareByLayers counts the boxes over each pixel,
// one a layer, and holds the pixel's colour difference against that count.
LayerCompare CompareByLayers(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                             int h, const std::vector<SDL_FRect>& otherwise) {
    Layers layers;
    layers.reserve(otherwise.size());
    for (const SDL_FRect& f : otherwise) layers.push_back({f});
    return CompareByLayers(a, b, w, h, layers);
}

LayerCompare CompareByLayers(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                             int h, const Layers& otherwise) {
    LayerCompare c;
    if (w <= 0 || h <= 0) return c;
    std::vector<int> n(size_t(w) * size_t(h), 0);
    // Stamping the layer's index here lets overlapping boxes of one layer raise a pixel's count
    // once, with no clearing between layers.
    std::vector<int> by(n.size(), -1);  // the last layer counted at each pixel
    for (size_t l = 0; l < otherwise.size(); ++l)
        for (const SDL_FRect& f : otherwise[l]) {
            // A box from x 10.4, 5 wide, gives columns 9 to 16: floor and ceil widen it, then a
            // pixel more each side. Clamping leaves the loops empty for a box off the frame.
            int x0 = std::max(0, int(std::floor(f.x)) - 1), x1 = std::min(w, int(std::ceil(f.x + f.w)) + 1);
            int y0 = std::max(0, int(std::floor(f.y)) - 1), y1 = std::min(h, int(std::ceil(f.y + f.h)) + 1);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const size_t i = size_t(y) * size_t(w) + size_t(x);
                    if (by[i] == int(l)) continue;
                    by[i] = int(l);
                    ++n[i];
                }
        }
    int worstOver = 0;
    // A buffer shorter than the frame ends the comparison early, and the pixels past its end are
    // not counted.
    for (size_t i = 0; i < n.size() && i * 4 + 3 < a.size() && i * 4 + 3 < b.size(); ++i) {
        int d = 0;
        for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a[i * 4 + k]) - int(b[i * 4 + k])));
        c.layers = std::max(c.layers, n[i]);
        if (d == 0) continue;
        ++c.differ;
        // Three steps under two layers is beyond the allowance, two steps is not; under no layer a
        // single step already is.
        c.beyond += d > n[i];
        c.most = std::max(c.most, d);
        const int over = d - n[i];
        // The excess can be negative, so the first differing pixel is taken whatever its excess.
        // On a tie the larger difference wins: 5 steps under 4 layers beats 2 under 1.
        if (c.worstX < 0 || over > worstOver || (over == worstOver && d > c.worstSteps)) {
            worstOver = over;
            c.worstX = int(i % size_t(w));
            c.worstY = int(i / size_t(w));
            c.worstSteps = d;
            c.worstLayers = n[i];
        }
    }
    return c;
}

std::vector<DrawPath> IssuePaths(const Renderer& ren) {
    const std::vector<DrawCmd>& cmds = ren.commands();
    std::vector<DrawPath> paths(cmds.size(), DrawPath::None);
    // The runs as Issue forms them: neighbours that join, a command without a texture between
    // them breaking the run.
    auto inRun = [&](size_t i) {
        // The bound keeps a run from reaching back into commands that are not issued, and keeps i
        // - 1 from wrapping at 0.
        const bool before = i > ren.firstShown() && cmds[i - 1].tex && ren.joins(cmds[i - 1], cmds[i]);
        const bool after = i + 1 < cmds.size() && cmds[i + 1].tex && ren.joins(cmds[i], cmds[i + 1]);
        return before || after;
    };
    for (size_t i = ren.firstShown(); i < cmds.size(); ++i) {
        const DrawCmd& c = cmds[i];
        // The order matters: a rectangle that would be copied when alone goes as triangles in a
        // run, while one cut by clip rectangles is still drawn whole and falls through to the last
        // case.
        if (!c.tex)
            paths[i] = DrawPath::None;
        else if (c.inPieces && !c.piecesByClip)
            paths[i] = c.pieces.empty() ? DrawPath::None : DrawPath::Pieces;
        else if (c.inPieces && c.pieces.empty())
            paths[i] = DrawPath::None;
        else if (!c.inPieces && inRun(i))
            paths[i] = DrawPath::Quad;
        else
            paths[i] = c.rect ? DrawPath::Copy : DrawPath::Quad;
    }
    return paths;
}

namespace {

SDL_FRect boxOf(const DrawCmd& c) {
    float x0 = c.sp[0].x, x1 = x0, y0 = c.sp[0].y, y1 = y0;
    for (const Vec2& p : c.sp) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Positions are compared bit for bit, so even a tiny shift counts as drawn otherwise.
bool sameTexels(const DrawCmd& a, const DrawCmd& b) {
    return a.tex == b.tex && a.srcX == b.srcX && a.srcY == b.srcY && a.srcW == b.srcW && a.srcH == b.srcH &&
           a.u0 == b.u0 && a.u1 == b.u1 && a.flipH == b.flipH &&
           std::memcmp(a.sp, b.sp, sizeof a.sp) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

}  // namespace

Layers DrawnOtherwise(const std::vector<DrawCmd>& a, const std::vector<DrawPath>& pathsA,
                      const std::vector<DrawCmd>& b, const std::vector<DrawPath>& pathsB) {
    Layers layers;
    const size_t n = std::min({a.size(), b.size(), pathsA.size(), pathsB.size()});
    for (size_t i = 0; i < n; ++i) {
        const DrawPath pa = pathsA[i], pb = pathsB[i];
        // Not drawn in one of them: under something opaque there, so nothing of it shows in the
        // other either (or it is a fault, which the pixels show).
        if (pa == DrawPath::None || pb == DrawPath::None) continue;
        // A plain picture with a tint is drawn as its colour times the tint, rounded once, where
        // the frame without the savings reads it from its texture (the GPU rounds otherwise).
        auto tintedPlain = [](const DrawCmd& c) {
            // The channels ANDed together give 255 only when all four are 255, that is, with no
            // tint or fade.
            return c.plain && (c.color.r & c.color.g & c.color.b & c.color.a) != 255;
        };
        if (pa == pb && pa != DrawPath::Pieces && sameTexels(a[i], b[i]) && !tintedPlain(a[i]) &&
            !tintedPlain(b[i]))
            continue;
        std::vector<SDL_FRect>& boxes = layers.emplace_back();
        // The pieces of b are preferred; CompareSavings passes the commands with savings as b.
        const DrawCmd* pieces = pb == DrawPath::Pieces ? &b[i] : pa == DrawPath::Pieces ? &a[i] : nullptr;
        if (pieces)
            for (const DrawCmd::Piece& p : pieces->pieces)
                boxes.push_back({p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0});
        else
            boxes.push_back(boxOf(b[i]));
    }
    return layers;
}

bool CompareSavings(SDL_Renderer* r, Renderer& ren, Scene& scene, int w, int h, LayerCompare& out,
                    const std::function<void(bool savings)>& beforePass) {
    out = {};
    std::vector<unsigned char> shot[2];
    std::vector<DrawCmd> cmds[2];
    std::vector<DrawPath> paths[2];
    const bool was = ren.pixelSavings();
    bool ok = true;
    for (int pass = 0; pass < 2 && ok; ++pass) {
        const bool savings = pass == 0;
        if (beforePass) beforePass(savings);
        ren.SetPixelSavings(savings);
        ren.Prepare(scene);
        // Copied because the next Prepare rebuilds the renderer's list.
        cmds[pass] = ren.commands();
        paths[pass] = IssuePaths(ren);
        // Issue skips its own clear when covers should hide everything, so a pixel they miss keeps
        // this colour and stands out.
        SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
        SDL_RenderClear(r);
        ren.Issue();
        shot[pass].resize(size_t(w) * size_t(h) * 4);
        ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, shot[pass].data(), w * 4) == 0;
    }
    // Restored before the failure return, so both outcomes leave the setting unchanged.
    ren.SetPixelSavings(was);
    if (!ok) return false;
    out = CompareByLayers(shot[1], shot[0], w, h, DrawnOtherwise(cmds[1], paths[1], cmds[0], paths[0]));
    return true;
}

}  // namespace eng::sdl
