// Frames compared by layers: a pixel may differ by a step of colour for each layer drawn otherwise
// over it, and the worst pixel is the one furthest past that.
#include "platform/sdl/layer_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::sdl::CompareByLayers;
using eng::sdl::Layers;

constexpr int kW = 8, kH = 6;

struct Off {
    int x, y, steps;
};

std::vector<unsigned char> Frame(const std::vector<Off>& offs = {}) {
    std::vector<unsigned char> px(size_t(kW) * kH * 4, 100);
    for (const Off& o : offs) px[size_t(o.y * kW + o.x) * 4 + 1] = (unsigned char)(100 + o.steps);
    return px;
}

TEST(LayerCompare, APixelMayDifferByAStepPerLayerDrawnOtherwiseOverIt) {
    const SDL_FRect left{1, 1, 2, 2};   // pixels 1-2 (0-3 with the pixel for rounding)
    const SDL_FRect right{4, 1, 2, 2};  // pixels 4-5 (3-6)
    struct Case {
        const char* what;
        std::vector<Off> offs;
        Layers layers;
        long beyond;
        int worstX, worstSteps, worstLayers;
    } cases[] = {
        {"nothing differs", {}, {{left}}, 0, -1, 0, 0},
        {"a step under one layer", {{1, 1, 1}}, {{left}}, 0, 1, 1, 1},
        {"a step beside every layer", {{7, 1, 1}}, {{left}}, 1, 7, 1, 0},
        {"a step in the rounding pixel round a box", {{0, 1, 1}}, {{left}}, 0, 0, 1, 1},
        {"two steps under two layers one over the other", {{3, 1, 2}}, {{left}, {right}}, 0, 3, 2, 2},
        {"two steps under one layer", {{2, 1, 2}}, {{left}, {right}}, 1, 2, 2, 1},
        // One layer in two pieces whose rounding pixels meet is still one layer.
        {"two steps where two pieces of one layer meet", {{3, 1, 2}}, {{left, right}}, 1, 3, 2, 1},
        // The worst is the one furthest past its allowance, not the largest difference.
        {"the worst pixel", {{1, 1, 3}, {7, 4, 2}}, {{left}, {left}, {left}}, 1, 7, 2, 0},
    };
    for (const Case& c : cases) {
        const eng::sdl::LayerCompare d = CompareByLayers(Frame(), Frame(c.offs), kW, kH, c.layers);
        EXPECT_EQ(d.differ, long(c.offs.size())) << c.what;
        EXPECT_EQ(d.beyond, c.beyond) << c.what;
        EXPECT_EQ(d.worstX, c.worstX) << c.what;
        EXPECT_EQ(d.worstSteps, c.worstSteps) << c.what;
        EXPECT_EQ(d.worstLayers, c.worstLayers) << c.what;
        if (c.worstX >= 0) {
            EXPECT_EQ(d.worstY, c.offs.size() == 2 ? 4 : 1) << c.what;
        }
    }
}

}  // namespace
