// Native texture handles: the number by which a plug-in of the platform (the painting canvas)
// names the picture of a sprite. Handles start at 1; 0 is no texture.
#pragma once

namespace eng {

class SpriteRenderer;

// The sprite's handle, given out on first asking; 0 for no sprite.
int TextureHandle(SpriteRenderer* sr);
// The sprite of a handle, or null when the handle was not given out (or was forgotten).
SpriteRenderer* TextureFromHandle(int handle);
// Forgets every handle (the scene whose sprites they name is going).
void ResetTextureHandles();

}  // namespace eng
