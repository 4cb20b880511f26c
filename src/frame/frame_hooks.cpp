/*
 * Keeps one hook table for the whole program, made on the first call.
 */
#include "frame/frame_hooks.h"

FrameHooks& Hooks() {
    static FrameHooks hooks;
    return hooks;
}
