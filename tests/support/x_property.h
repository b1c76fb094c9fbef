// Reading a window property back from an X server, as the tests that run
// under a window manager look at what it did.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace testsupport {

// The items of a window property, 8- or 32-bit as it was stored (empty
// when it is not set).
inline std::vector<long> WindowProperty(Display* x, Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 256, False, AnyPropertyType, &type, &format,
                           &count, &left, &data) == Success &&
        data) {
        if (format == 32)
            items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
        if (format == 8) items.assign(data, data + count);
    }
    if (data) XFree(data);
    return items;
}

}  // namespace testsupport
