// Test-only X client: the smallest system tray an XEmbed icon docks into. It
// owns the tray selection of screen 0, puts each docked icon at the left of its
// own window (at the bottom of the screen) and writes one line per event on standard output:
//   "ready", "docked 0x<window>", "undocked 0x<window>".
// Ends when its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <set>

namespace {

constexpr long kRequestDock = 0;
constexpr int kIconSize = 24;
constexpr long kXembedEmbeddedNotify = 0;

// A 32-bit client message to window.
void sendMessage(Display* d, Window window, Atom type, long mask, std::array<long, 4> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i)
        e.xclient.data.l[i] = data[i];
    XSendEvent(d, window, False, mask, &e);
}

void say(const char* what, Window window) {
    std::printf("%s 0x%lx\n", what, window);
    std::fflush(stdout);
}

} // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x_tray_host: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    // At the bottom left, where the program's window does not lie.
    const Window tray = XCreateSimpleWindow(d, root, 0, DisplayHeight(d, screen) - kIconSize, 240,
                                            kIconSize, 0, 0, 0x202020);
    XSelectInput(d, tray, SubstructureNotifyMask);
    XMapWindow(d, tray);

    char name[32];
    std::snprintf(name, sizeof name, "_NET_SYSTEM_TRAY_S%d", screen);
    const Atom selection = XInternAtom(d, name, False);
    const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom manager = XInternAtom(d, "MANAGER", False);
    const Atom xembed = XInternAtom(d, "_XEMBED", False);
    const Atom orientation = XInternAtom(d, "_NET_SYSTEM_TRAY_ORIENTATION", False);
    const long horizontal = 0;
    XChangeProperty(d, tray, orientation, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&horizontal), 1);
    XSetSelectionOwner(d, selection, tray, CurrentTime);
    if (XGetSelectionOwner(d, selection) != tray) {
        std::fprintf(stderr, "x_tray_host: another tray owns the selection\n");
        return 1;
    }
    sendMessage(d, root, manager, StructureNotifyMask,
                {CurrentTime, static_cast<long>(selection), static_cast<long>(tray), 0});
    XFlush(d);
    std::printf("ready\n");
    std::fflush(stdout);

    std::set<Window> icons;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == opcode &&
                e.xclient.data.l[1] == kRequestDock) {
                const Window icon = static_cast<Window>(e.xclient.data.l[2]);
                const int x = static_cast<int>(icons.size()) * kIconSize;
                icons.insert(icon);
                XSelectInput(d, icon, StructureNotifyMask);
                XReparentWindow(d, icon, tray, x, 0);
                XResizeWindow(d, icon, kIconSize, kIconSize);
                XMapRaised(d, icon);
                sendMessage(d, icon, xembed, NoEventMask,
                            {CurrentTime, kXembedEmbeddedNotify, 0, static_cast<long>(tray)});
                XSync(d, False);
                say("docked", icon);
            } else if (e.type == DestroyNotify && icons.erase(e.xdestroywindow.window)) {
                say("undocked", e.xdestroywindow.window);
            } else if (e.type == ReparentNotify && e.xreparent.parent != tray &&
                       icons.erase(e.xreparent.window)) {
                say("undocked", e.xreparent.window);
            }
        }
        if (poll(fds, 2, -1) < 0)
            break;
        if (fds[1].revents != 0) {
            char buf[64];
            if (read(STDIN_FILENO, buf, sizeof buf) <= 0)
                break;
        }
    }
    XCloseDisplay(d);
    return 0;
}
