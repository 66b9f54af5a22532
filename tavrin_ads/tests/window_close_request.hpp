// Asks a top-level window to close as a window manager's close button does, for the desktop
// tests. Include it last: Xlib's macros (None, Status, Bool) must not reach other headers.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace tavrin_desktop_test {

inline bool request_close(unsigned long id) {
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr),
                                                               &XCloseDisplay);
    if (!display || id == 0) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    const Atom delete_window = XInternAtom(display.get(), "WM_DELETE_WINDOW", False);
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display.get(), id, False, NoEventMask, &event) != 0;
    XFlush(display.get());
    return sent;
}

}  // namespace tavrin_desktop_test
