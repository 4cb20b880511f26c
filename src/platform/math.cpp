// Colour parsing.
#include "platform/math.h"

#include <cstring>

namespace eng {

// Turns pairs of hex digits into colour channels from 0 to 1. A negative result from hexv marks a
// bad digit and drops the whole parse back to the default colour.
static int hexv(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Color Color::hex(const char* s) {
    if (!s || s[0] != '#') return {};
    size_t n = std::strlen(s + 1);
    if (n != 6 && n != 8) return {};
    // Alpha stays 1 when only six digits are given.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < n / 2; ++i) {
        int a = hexv(s[1 + 2 * i]), b = hexv(s[2 + 2 * i]);
        if (a < 0 || b < 0) return {};
        // "80" gives 8 * 16 + 0 = 128, about 0.502.
        v[i] = float(a * 16 + b) / 255.0f;
    }
    return {v[0], v[1], v[2], v[3]};
}

}  // namespace eng
