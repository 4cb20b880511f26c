// Depth layers of the game scene (larger z is farther from the viewer; the camera is at -10 and
// sees to +10).
#pragma once

#include "services_bridge/overlay_hooks.h"

namespace layer {
inline constexpr float kFar = 8;                           // level backgrounds
inline constexpr float kLevel = 0;                         // level content
inline constexpr float kTool = -2;                         // a held tool
inline constexpr float kUI = -5;                           // screen buttons
inline constexpr float kCoins = -5.5f;                     // coin counter and flying coins
inline constexpr float kHelp = -6;                         // hint finger and arrows
inline constexpr float kParticle = -4;                     // sparkles and salutes
inline constexpr float kDialog = services::kOverlayDepth;  // services dialogs, grown-up gate
inline constexpr float kFader = -9;                        // the fader
}  // namespace layer
