// Starts a program on the X display of $DISPLAY and prints the microseconds until the server saw
// its first window: a top-level window mapped, then its content first drawn ("window": two
// numbers, mapped and painted), or its icon docked and mapped in the notification area ("tray").
// Ends the program afterwards. Prints -1 when the program ends, or 30 s pass, without it.
//
//   trovenix_bench_xwait window|tray PROGRAM [ARGUMENT...]

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Icons in a notification area are small; a window that is not an icon is larger.
constexpr int iconSide = 64;

long windowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1 && format == 32) {
        pid = *reinterpret_cast<const long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return pid;
}

// False at the deadline, or once the program has ended without showing anything.
bool waitForEvent(Display* display, Clock::time_point deadline, pid_t child, bool& ended)
{
    while (XPending(display) == 0) {
        int status = 0;
        ended = ended || waitpid(child, &status, WNOHANG) == child;
        if (ended || Clock::now() >= deadline) {
            return false;
        }
        pollfd descriptor {ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, 50);
    }
    return true;
}

// A window may be gone by the time it is asked about: that answer is no error here.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::strcmp(argv[1], "window") != 0 && std::strcmp(argv[1], "tray") != 0)) {
        std::fprintf(stderr, "usage: %s window|tray PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const bool tray = std::strcmp(argv[1], "tray") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    int damageEvent = 0;
    int damageError = 0;
    if (!tray && !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[2]);
        return 2;
    }

    const Clock::time_point deadline = start + std::chrono::seconds(30);
    const auto since
        = [start] { return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count(); };
    Window docked = None;
    // Every new top-level window is watched for drawing from its start, before it is known to be
    // the program's: the program may draw before its window's process is read.
    std::map<Window, Damage> damages;
    const auto watchDrawing = [&](Window window) {
        if (!tray && damages.count(window) == 0) {
            damages[window] = XDamageCreate(display, window, XDamageReportNonEmpty);
            XFlush(display);
        }
    };
    Window shown = None;
    long long painted = -1;
    long long elapsed = -1;
    bool ended = false;
    while ((elapsed < 0 || (!tray && painted < 0)) && waitForEvent(display, deadline, child, ended)) {
        XEvent event;
        XNextEvent(display, &event);
        bool seen = false;
        if (!tray && event.type == CreateNotify && event.xcreatewindow.parent == root) {
            watchDrawing(event.xcreatewindow.window);
        } else if (!tray && event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
            if (shown != None && damage->drawable == shown && painted < 0) {
                painted = since();
            }
        } else if (!tray && elapsed < 0 && event.type == MapNotify && event.xmap.event == root) {
            XWindowAttributes attributes;
            seen = windowPid(display, event.xmap.window, pidAtom) == child
                && XGetWindowAttributes(display, event.xmap.window, &attributes)
                && (attributes.width > iconSide || attributes.height > iconSide);
            if (seen) {
                shown = event.xmap.window;
                watchDrawing(shown);
            }
        } else if (tray && event.type == ReparentNotify && event.xreparent.parent != root
                   && windowPid(display, event.xreparent.window, pidAtom) == child) {
            // The notification area took the icon; it is shown once the area maps it.
            docked = event.xreparent.window;
            XSelectInput(display, docked, StructureNotifyMask);
            XWindowAttributes attributes;
            seen = XGetWindowAttributes(display, docked, &attributes) && attributes.map_state == IsViewable;
        } else if (tray && event.type == MapNotify && docked != None && event.xmap.window == docked) {
            seen = true;
        }
        if (seen) {
            elapsed = since();
        }
    }
    if (tray) {
        std::printf("%lld\n", elapsed);
    } else {
        std::printf("%lld %lld\n", elapsed, painted);
    }

    if (!ended) {
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
    }
    XCloseDisplay(display);
    return elapsed < 0 || (!tray && painted < 0) ? 1 : 0;
}
