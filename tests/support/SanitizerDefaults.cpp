// Defaults of the sanitizer builds, compiled into every program of such a build
// (tests, tools and VUX_GMouse itself), so they hold however a program is
// started. Options given in the environment still take precedence.

extern "C" {

// The leak check's tracker of dynamically allocated thread-local blocks
// misreads glibc 2.36's thread vectors now and then: the check at exit then
// scans a range near address 0 and dies ("Tracer caught signal 11") after a
// clean run. Without the tracker those blocks are still followed, as the heap
// blocks they are, from the thread's own descriptor.
const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

// Qt and libdbus are not built with ThreadSanitizer: their locks are invisible
// to it, so the frees and socket calls they make on their own threads (the
// D-Bus connection's) look racy. Such calls from uninstrumented libraries are
// not checked; every access made by our code still is.
const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1";
}

// Allocations that system libraries keep for the life of the process: caches
// of fontconfig, connections of D-Bus, X and Wayland. They are not ours to free.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libxcb\n"
           "leak:libX11.so\n"
           "leak:libwayland-client.so\n"
           "leak:libxkbcommon\n"
           "leak:libglib-2.0.so\n";
}

} // extern "C"
