// An independent X client for the recording tests: asks for the keyboard the
// way the recorder does. Prints "refused <status>" when another client holds
// it; otherwise prints "grabbed", waits up to ten seconds for one key press
// and prints "key <keycode>".
// With --peek it only tells: the grab and its release go to the server in one
// write, so the probe never holds the keyboard while another client asks.

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int peek() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x_grab_probe: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_grab_keyboard_cookie_t grab =
        xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(c, grab, nullptr);
    const int status = reply != nullptr ? reply->status : -1;
    std::free(reply);
    xcb_disconnect(c);
    if (status != XCB_GRAB_STATUS_SUCCESS) {
        std::printf("refused %d\n", status);
        return 1;
    }
    std::printf("grabbed\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--peek") == 0)
        return peek();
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
