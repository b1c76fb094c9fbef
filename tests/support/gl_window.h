// An 800 x 600 window with a current GL context for the tests that draw; the
// stencil bits are the game window's unless a test asks for more.
#pragma once

#include "platform/platform.h"

#include <GL/gl.h>

namespace testsupport {

class GlWindow {
public:
    GlWindow(int width = 800, int height = 600, int stencilBits = 1) {
        PlatRegisterClass("GraphicsTest", [](PlatWindow* w, uint32_t m, uintptr_t wp, intptr_t lp) {
            return PlatDefaultWindowProc(w, m, wp, lp);
        });
        PlatWindowDesc desc;
        desc.className = "GraphicsTest";
        desc.title = "graphics test";
        desc.clientWidth = width;
        desc.clientHeight = height;
        window_ = PlatCreateWindow(desc);
        PlatPixelFormat format;
        format.colorBits = 32;
        format.depthBits = 24;
        format.stencilBits = stencilBits;
        if (window_ && PlatChoosePixelFormat(window_, format) && PlatSetPixelFormat(window_, format)) {
            context_ = PlatCreateContext(window_);
            if (context_ && PlatMakeCurrent(window_, context_)) {
                glViewport(0, 0, width, height);
                ok_ = true;
            }
        }
    }
    ~GlWindow() {
        PlatMakeCurrent(nullptr, nullptr);
        if (context_) PlatDeleteContext(context_);
        if (window_) PlatDestroyWindow(window_);
        PlatUnregisterClass("GraphicsTest");
    }
    bool ok() const { return ok_; }
    PlatWindow* window() const { return window_; }

private:
    PlatWindow* window_ = nullptr;
    PlatGLContext* context_ = nullptr;
    bool ok_ = false;
};

// Colour of one pixel of the back buffer (window coordinates, y upward).
struct Pixel {
    int r, g, b;
};
inline Pixel ReadPixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

}  // namespace testsupport
