// Built into every program of the thread-sanitizer build (CCT_TSAN): what the sanitizer is told
// to leave alone, because it cannot see how an uninstrumented library synchronises itself.
extern "C" const char* __tsan_default_suppressions() {
    // Mesa's software GL driver (a window under Xvfb) destroys the locks its drawing threads last
    // used; it waits for those threads in ways the sanitizer does not see.
    return "race:swrast_dri.so\n";
}
