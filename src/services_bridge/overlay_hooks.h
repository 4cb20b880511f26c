// Who shows the services' own screens, and what those screens ask of the game beneath them.
//
// The bridge does not name the party that shows its dialogs on this platform (the desktop
// stand-ins draw them in the game window); that party registers itself at start-up. The overlay
// sits below the game's frame in the layers, so it cannot name the frame's touch gate or its
// sounds either; the frame fills those in when its touch controller and its sound start. A hook
// that nobody has filled in does nothing.
#pragma once

namespace services {

// Depth of the overlay: in front of the game's fader, so a dialog stays visible while it fades.
inline constexpr float kOverlayDepth = -9.5f;

struct OverlayHooks {
    void (*holdTouches)(bool hold) = nullptr;  // keep the game's touches off while something shows
    void (*click)() = nullptr;                 // the game's button click
};
OverlayHooks& Overlay();

// The party that shows the services' screens (registered by standins::Register on the desktop).
struct Host {
    void (*refresh)() = nullptr;        // something opened (a dialog, the gate): show it at once
    void (*ensureOverlay)() = nullptr;  // the current scene gets its overlay when it has none
    bool (*back)() = nullptr;           // the back key while something shows; false when nothing does
};
Host& ServicesHost();

// The registered host's calls; each does nothing (Back answers false) without one.
void HostRefresh();
void HostEnsureOverlay();
bool HostBack();

}  // namespace services
