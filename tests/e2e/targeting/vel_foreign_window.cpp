// A window of another process for end-to-end tests: shown at a given place on top of the
// display, it reports on standard output what reaches it, one line each: "ready" once it is
// mapped (and holds the keyboard focus when asked to), "button" for a button press, "key" for
// a key press. A line "focus" on standard input makes it take the keyboard focus again
// ("focused" when done); end of input ends it.
//
// Usage: vel_foreign_window X Y WIDTH HEIGHT [focus]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/select.h>
#include <unistd.h>

static void say(const char* line) {
    printf("%s\n", line);
    fflush(stdout);
}

static void takeFocus(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

int main(int argc, char** argv) {
    if (argc < 5)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 3;
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned width = (unsigned)atoi(argv[3]), height = (unsigned)atoi(argv[4]);
    const int focus = argc > 5 && strcmp(argv[5], "focus") == 0;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes;
    attributes.override_redirect = True; // exactly where it is asked to be
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = ButtonPressMask | KeyPressMask | StructureNotifyMask;
    Window window = XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify)
            break;
    }
    if (focus)
        takeFocus(display, window);
    say("ready");

    const int xfd = ConnectionNumber(display);
    char line[64];
    size_t used = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress)
                say("button");
            else if (event.type == KeyPress)
                say("key");
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(xfd, &readable);
        FD_SET(0, &readable);
        if (select(xfd + 1, &readable, nullptr, nullptr, nullptr) < 0)
            break;
        if (FD_ISSET(0, &readable)) {
            const ssize_t got = read(0, line + used, sizeof line - 1 - used);
            if (got <= 0)
                break;
            used += (size_t)got;
            line[used] = '\0';
            char* end;
            while ((end = strchr(line, '\n')) != nullptr) {
                *end = '\0';
                if (strcmp(line, "focus") == 0) {
                    takeFocus(display, window);
                    say("focused");
                }
                used -= (size_t)(end + 1 - line);
                memmove(line, end + 1, used + 1);
            }
            if (used >= sizeof line - 1)
                used = 0;
        }
    }
    XCloseDisplay(display);
    return 0;
}
