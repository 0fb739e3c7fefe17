// Pings a window as a window manager does (_NET_WM_PING) and prints how many milliseconds the
// answer took. Usage: wm_ping WINDOW_ID TIMEOUT_MS. Exit status 0 when the window answered in
// time, 1 when it did not, 2 on a usage or display error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kStamp = 0x5a5a;  // told apart from the window manager's own pings

bool is_answer(const XEvent& event, Atom protocols, Atom ping, Window window) {
    return event.type == ClientMessage && event.xclient.message_type == protocols &&
           event.xclient.format == 32 && Atom(event.xclient.data.l[0]) == ping &&
           event.xclient.data.l[1] == kStamp && Window(event.xclient.data.l[2]) == window;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: wm_ping WINDOW_ID TIMEOUT_MS\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const long timeout_ms = std::strtol(argv[2], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // The answer goes to the root window for the window manager; a client that listens for
    // changes of the root's children gets it too.
    XSelectInput(display, root, SubstructureNotifyMask);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = kStamp;
    event.xclient.data.l[2] = long(window);
    const Clock::time_point sent = Clock::now();
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    const Clock::time_point deadline = sent + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent in;
            XNextEvent(display, &in);
            if (!is_answer(in, protocols, ping, window)) continue;
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            std::printf("%ld\n", long(took.count()));
            XCloseDisplay(display);
            return took.count() <= timeout_ms ? 0 : 1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, int(left.count()));
    }
    std::puts("none");
    XCloseDisplay(display);
    return 1;
}
