/*
 * Numbers sprites for callers that can hold only an int, and finds the sprite again from its
 * number.
 */
#include "platform/texture_handles.h"

#include <map>

namespace eng {

namespace {
std::map<int, SpriteRenderer*> g_textures;
}  // namespace

int TextureHandle(SpriteRenderer* sr) {
    if (!sr) return 0;
    for (auto& [h, s] : g_textures)
        if (s == sr) return h;
    // Entries leave only all together, so size plus one is free: after 1 and 2 comes 3.
    int h = int(g_textures.size()) + 1;
    g_textures[h] = sr;
    return h;
}

SpriteRenderer* TextureFromHandle(int handle) {
    auto it = g_textures.find(handle);
    return it == g_textures.end() ? nullptr : it->second;
}

void ResetTextureHandles() { g_textures.clear(); }

}  // namespace eng
