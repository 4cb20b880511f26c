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

}  // namespace eng
