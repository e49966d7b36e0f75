// Which X window a press or a key would reach: the topmost window at a point and the window
// holding the keyboard focus, both as the top-level (client) window of an application.
#ifndef _WIN32
#include "Vel_X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <mutex>

namespace Vel_Platform {

namespace {

// Window managers nest a client at most a few frames deep; a longer walk means a broken tree.
constexpr int kMaxFrameDepth = 8;

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// A window may vanish between two requests; Xlib's default handler would end the process on
// the error. Error handlers are process-wide, so one query at a time swaps them.
class ErrorsIgnored {
public:
    explicit ErrorsIgnored(Display* display) : lock_(mutex()), display_(display) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(&ignoreError);
    }
    ~ErrorsIgnored() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }

private:
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    std::lock_guard<std::mutex> lock_;
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// The property a window manager puts on the client windows it manages.
bool isClient(Display* display, Window window) {
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// The client window inside `topLevel` (a root child) at the root point; `topLevel` itself when
// no window manager framed it.
Window clientAt(Display* display, Window topLevel, int x, int y) {
    const Window root = DefaultRootWindow(display);
    Window current = topLevel;
    for (int depth = 0; depth < kMaxFrameDepth; ++depth) {
        if (isClient(display, current))
            return current;
        int localX = 0, localY = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, current, x, y, &localX, &localY, &child) ||
            child == None)
            break;
        current = child;
    }
    return topLevel;
}

// Whether the window's input region holds the point (window coordinates, inside the border).
// An input-transparent window has an empty one.
bool takesInputAt(Display* display, Window window, int x, int y) {
    int event = 0, error = 0;
    if (!XShapeQueryExtension(display, &event, &error))
        return true;
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeInput, &count, &ordering);
    bool inside = false;
    for (int i = 0; i < count && !inside; ++i) {
        const XRectangle& r = rectangles[i];
        inside = x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    }
    if (rectangles)
        XFree(rectangles);
    return inside;
}

// The root child (a top-level window or a frame) that holds `window`; None for the root.
Window rootChildOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    Window current = window;
    for (int depth = 0; depth < 64 && current != None && current != root; ++depth) {
        Window rootOfTree = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &rootOfTree, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root)
            return current;
        current = parent;
    }
    return None;
}

} // namespace

NativeWindow Vel_X11Backend::topLevelWindowAt(int x, int y,
                                              const std::vector<NativeWindow>& lookThrough) {
    // A dead connection is never asked: Xlib would report the I/O error again.
    if (dead_.load())
        return kUnknownWindow;
    std::lock_guard<std::mutex> lock(mutex_);
    ErrorsIgnored errorsIgnored(display_);
    const Window root = DefaultRootWindow(display_);
    Window rootOfTree = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &rootOfTree, &parent, &children, &count))
        return kUnknownWindow;
    NativeWindow found = kNoWindow;
    // Children come bottom first: the topmost is the last one that holds the point.
    for (unsigned i = count; i-- > 0 && found == kNoWindow;) {
        const Window window = children[i];
        if (std::find(lookThrough.begin(), lookThrough.end(), window) != lookThrough.end())
            continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        const int border = attributes.border_width;
        const int localX = x - attributes.x - border, localY = y - attributes.y - border;
        if (localX < -border || localY < -border || localX >= attributes.width + border ||
            localY >= attributes.height + border)
            continue;
        if (!takesInputAt(display_, window, localX, localY))
            continue;
        found = clientAt(display_, window, x, y);
    }
    if (children)
        XFree(children);
    return found;
}

NativeWindow Vel_X11Backend::keyboardFocusWindow() {
    // A dead connection is never asked: Xlib would report the I/O error again.
    if (dead_.load())
        return kUnknownWindow;
    std::lock_guard<std::mutex> lock(mutex_);
    ErrorsIgnored errorsIgnored(display_);
    const Window root = DefaultRootWindow(display_);
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display_, &focus, &revertTo);
    if (focus == None)
        return kNoWindow;
    if (focus == PointerRoot || focus == root) {
        // Keys go to the window under the pointer.
        Window rootReturn = None, child = None;
        int rootX = 0, rootY = 0, localX = 0, localY = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display_, root, &rootReturn, &child, &rootX, &rootY, &localX, &localY,
                           &mask) ||
            child == None)
            return kNoWindow;
        return clientAt(display_, child, rootX, rootY);
    }
    // The focus may sit on a window inside a client; the client is what counts.
    for (Window current = focus; current != None && current != root;) {
        if (isClient(display_, current))
            return current;
        Window rootOfTree = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, current, &rootOfTree, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root)
            return current; // no window manager: the top-level window itself
        current = parent;
    }
    const Window topLevel = rootChildOf(display_, focus);
    return topLevel == None ? kNoWindow : topLevel;
}

} // namespace Vel_Platform
#endif
