// An independent X client for the recording tests: asks for the keyboard the
// way the recorder does. Prints "refused <status>" when another client holds
// it; otherwise prints "grabbed", waits up to ten seconds for one key press
// and prints "key <keycode>".

#include <X11/Xlib.h>

#include <poll.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_grab_probe: cannot open the display\n");
        return 2;
    }
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status != GrabSuccess) {
        std::printf("refused %d\n", status);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == KeyPress) {
                std::printf("key %u\n", e.xkey.keycode);
                XUngrabKeyboard(display, CurrentTime);
                XCloseDisplay(display);
                return 0;
            }
        }
        if (poll(&fd, 1, 10000) <= 0)
            break;
    }
    std::printf("no key\n");
    return 1;
}
