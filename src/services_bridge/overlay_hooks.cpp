/*
 * Keeps one hook table and one host record for the whole program and forwards calls to whichever
 * host functions have been filled in.
 */
#include "services_bridge/overlay_hooks.h"

namespace services {

OverlayHooks& Overlay() {
    static OverlayHooks hooks;
    return hooks;
}

Host& ServicesHost() {
    static Host host;
    return host;
}

void HostRefresh() {
    if (ServicesHost().refresh) ServicesHost().refresh();
}

void HostEnsureOverlay() {
    if (ServicesHost().ensureOverlay) ServicesHost().ensureOverlay();
}

bool HostBack() { return ServicesHost().back && ServicesHost().back(); }

}  // namespace services
