// Whether this build may start threads. The browser build without threads (the default there, as
// it runs on any host) does all of its work on the main thread: each piece of work that would use
// a helper thread has its own path for that, chosen by this constant.
#pragma once

namespace eng {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// Where a helper thread's work runs beside the frame's.
enum class BackgroundClass {
    Idle,       // the kernel's idle class: it runs only on a core nobody else wants (Linux)
    Nice,       // the idle class was refused: the lowest ordinary priority (nice 19)
    Unchanged,  // no such classes here (other systems, the browser), or both were refused
};

// Moves the calling thread into the lowest scheduling class there is and names it `name` (at
// most 15 characters, for profilers and the benchmarks). For helpers whose work can wait while
// the frame's threads (the game's and a software GL driver's) want every core: the frame is
// never kept waiting for a core by them. A thread that the frame waits for must not call it.
BackgroundClass RunInBackground(const char* name);

// Names the calling thread and lowers its priority a little (nice 10, Linux only): for a helper
// that must keep working while other programs keep every core busy.
void LowerPriority(const char* name);

// The class the calling thread runs in.
BackgroundClass CurrentBackgroundClass();

}  // namespace eng
