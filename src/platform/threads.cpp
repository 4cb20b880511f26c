/*
 * Gets helper threads out of the way of others through Linux's scheduling calls. RunInBackground
 * tries the idle class, then the lowest nice value, and warns when it has to settle for less;
 * CurrentBackgroundClass asks the kernel afresh instead of remembering that outcome. On other
 * builds the calls change nothing and report Unchanged.
 */
#include "platform/threads.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>

#include "platform/scene.h"

namespace eng {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {
constexpr int kLowestNice = 19;
// The scheduling calls take the kernel's thread id, not the handle that pthread_self gives.
pid_t threadId() { return pid_t(syscall(SYS_gettid)); }
}  // namespace

BackgroundClass RunInBackground(const char* name) {
    // Linux refuses a name longer than 15 characters outright, so a longer one is cut.
    if (name) pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
    // On Linux both the scheduling class and the nice value belong to the thread (the
    // process-wide calls given the thread's own id act on it alone).
    sched_param p{};
    // SCHED_IDLE accepts no other static priority than 0.
    p.sched_priority = 0;
    if (sched_setscheduler(threadId(), SCHED_IDLE, &p) == 0) return BackgroundClass::Idle;
    if (setpriority(PRIO_PROCESS, id_t(threadId()), kLowestNice) == 0) {
        LogWarning(std::string(name ? name : "a helper thread") +
                   ": the idle scheduling class was refused, running at the lowest priority instead");
        return BackgroundClass::Nice;
    }
    LogWarning(std::string(name ? name : "a helper thread") +
               " keeps its priority (both lower ones refused)");
    return BackgroundClass::Unchanged;
}

void LowerPriority(const char* name) {
    if (name) pthread_setname_np(pthread_self(), std::string(name).substr(0, 15).c_str());
    if (setpriority(PRIO_PROCESS, id_t(threadId()), 10) != 0)
        LogWarning(std::string(name ? name : "a helper thread") + " keeps its priority");
}

BackgroundClass CurrentBackgroundClass() {
    if (sched_getscheduler(threadId()) == SCHED_IDLE) return BackgroundClass::Idle;
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure apart.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(threadId()));
    // A thread at nice 10, as LowerPriority leaves it, counts as Unchanged.
    if (errno == 0 && nice >= kLowestNice) return BackgroundClass::Nice;
    return BackgroundClass::Unchanged;
}

#else

BackgroundClass RunInBackground(const char*) { return BackgroundClass::Unchanged; }
void LowerPriority(const char*) {}
BackgroundClass CurrentBackgroundClass() { return BackgroundClass::Unchanged; }

#endif

}  // namespace eng
