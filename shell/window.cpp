/*
 * Builds and tears down the game window and its OpenGL context through the platform layer.
 * CreateGameWindow goes through the class, display mode, window, pixel format, context, showing,
 * projection and graphics init, in that order. Each failure after the class is registered goes
 * through FailCreation. DestroyGameWindow releases only the handles that are set, so it serves
 * both a half-made and a finished window. ResizeView picks its field of view from g_gameScreen at
 * the time of the call, and InitMultitexture needs a current context.
 */
#include "shell/window.h"

#include "game/game_window.h"
#include "game/screen_state.h"
#include "game/settings.h"
#include "graphics/fonts.h"
#include "shell/frame.h"
#include "shell/graphics_init.h"
#include "shell/window_proc.h"

#include <GL/glu.h>

#include <cstring>
#include <string>

// DestroyGameWindow restores the display mode and cursor only when this is set, so it must match
// what CreateGameWindow actually did.
bool g_fullscreen = true;

bool (*g_graphicsInitFunction)() = InitGraphics;

namespace {

// Undoes a half-made window, then reports why.
bool FailCreation(const char* text) {
    DestroyGameWindow();
    PlatMessageBox(nullptr, text, "ERROR", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
    return false;
}

void ShutdownError(const char* text) {
    PlatMessageBox(nullptr, text, "SHUTDOWN ERROR", PLAT_MB_OK | PLAT_MB_ICONINFORMATION);
}

}  // namespace

bool CreateGameWindow(const char* title, int width, int height, int colorBits, bool fullscreen) {
    g_fullscreen = fullscreen;

    if (!PlatRegisterClass(kGameWindowClass, GameWindowProc)) {
        // Nothing has been made yet at this point, so the box is shown without undoing anything.
        PlatMessageBox(nullptr, "Failed To Register The Window Class.", "ERROR", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION);
        return false;
    }

    if (g_fullscreen && !PlatSetDisplayMode(width, height, colorBits)) {
        // Yes is the default button: where no box can be shown the game
        // goes on in a window rather than end unasked.
        int answer = PlatMessageBox(nullptr,
                                    "The Requested Fullscreen Mode Is Not Supported By\n"
                                    "Your Video Card. Use Windowed Mode Instead?",
                                    "Quorv GL", PLAT_MB_YESNO | PLAT_MB_ICONEXCLAMATION);
        if (answer != PLAT_IDYES) {
            PlatMessageBox(nullptr, "Program Will Now Close.", "ERROR", PLAT_MB_OK | PLAT_MB_ICONSTOP);
            return false;
        }
        // Dropping the flag also keeps the cursor visible and makes the window an ordinary one.
        g_fullscreen = false;
    }
    if (g_fullscreen) PlatShowCursor(false);

    PlatWindowDesc desc;
    desc.className = kGameWindowClass;
    desc.title = title;
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.fullscreen = g_fullscreen;
    g_hWnd = PlatCreateWindow(desc);
    if (!g_hWnd) return FailCreation("Window Creation Error.");

    PlatPixelFormat format;
    format.colorBits = colorBits;
    format.depthBits = g_depthBits;
    // Every window asks for one stencil bit and double buffering; the depth bits come from the
    // settings.
    format.stencilBits = 1;
    format.doubleBuffer = true;
    if (!PlatChoosePixelFormat(g_hWnd, format)) return FailCreation("Can't Find A Suitable PixelFormat.");
    if (!PlatSetPixelFormat(g_hWnd, format)) return FailCreation("Can't Set The PixelFormat.");

    g_hRC = PlatCreateContext(g_hWnd);
    if (!g_hRC) return FailCreation("Can't Create A GL Rendering Context.");
    if (!PlatMakeCurrent(g_hWnd, g_hRC)) return FailCreation("Can't Activate The GL Rendering Context.");

    PlatShowWindow(g_hWnd);
    // ResizeView sets the viewport and projection for the requested size before the graphics init
    // runs.
    ResizeView(width, height);

    // A null init function counts as success; a failing one tears the window down again.
    if (g_graphicsInitFunction && !g_graphicsInitFunction()) return FailCreation("Initialization Failed.");
    return true;
}

void DestroyGameWindow() {
    // The display mode goes back first, and the cursor hidden at creation is shown again.
    if (g_fullscreen) {
        PlatRestoreDisplayMode();
        PlatShowCursor(true);
    }
    if (g_hRC) {
        // The garage and car models' textures and the fonts' display lists
        // belong to this context: delete them while it is still current.
        ReleaseWindowModels();
        DeleteFont();
        DeleteFont2();
        // Teardown continues after a failed step; each failure only shows a box.
        if (!PlatMakeCurrent(nullptr, nullptr)) ShutdownError("Release Of DC And RC Failed.");
        if (!PlatDeleteContext(g_hRC)) ShutdownError("Release Rendering Context Failed.");
        g_hRC = nullptr;
    }
    if (g_hWnd) {
        if (!PlatDestroyWindow(g_hWnd)) ShutdownError("Could Not Release hWnd.");
        g_hWnd = nullptr;  // released or not, the handle is not used again
    }
    if (!PlatUnregisterClass(kGameWindowClass)) ShutdownError("Could Not Unregister Class.");
}

void ResizeView(int width, int height) {
    // Keeps the aspect ratio division defined for a window shrunk to zero height.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Example: 800 x 600 on a menu gives 35 degrees at aspect 1.333, with the near plane at 0.1
    // and the far plane at 8000.
    double fieldOfView = g_gameScreen == ScreenRace ? 80.0 : 35.0;
    gluPerspective(fieldOfView, static_cast<double>(width) / static_cast<double>(height), 0.1, 8000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool IsInExtensionList(const char* list, const char* name) {
    // A null list or name, or an empty name, never matches.
    if (!list || !name || !*name) return false;
    size_t nameLength = std::strlen(name);
    const char* entry = list;
    while (true) {
        const char* end = std::strchr(entry, '\n');
        size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        // Only whole entries count: the name GL_EXT_texture has length 14, so it does not match
        // the entry GL_EXT_texture_env_combine.
        if (length == nameLength && std::strncmp(entry, name, length) == 0) return true;
        // The last entry has no newline after it, so once it fails the search ends.
        if (!end) return false;
        entry = end + 1;
    }
}

bool InitMultitexture() {
    // The extension string needs a current context; a null result counts as unsupported.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions) return false;
    std::string list = extensions;
    // Spaces separate the extension names, and turning them into newlines lets IsInExtensionList
    // split the copy.
    for (char& c : list) {
        if (c == ' ') c = '\n';
    }
    if (!IsInExtensionList(list.c_str(), "GL_ARB_multitexture") ||
        !IsInExtensionList(list.c_str(), "GL_EXT_texture_env_combine")) {
        return false;
    }
    // The six entry points are fetched only when both extensions are listed. True needs every one
    // to be found, but those that were found stay set when another is missing.
    g_glMultiTexCoord1fARB = reinterpret_cast<PFNGLMULTITEXCOORD1FARBPROC>(PlatGetProcAddress("glMultiTexCoord1fARB"));
    g_glMultiTexCoord2fARB = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(PlatGetProcAddress("glMultiTexCoord2fARB"));
    g_glMultiTexCoord3fARB = reinterpret_cast<PFNGLMULTITEXCOORD3FARBPROC>(PlatGetProcAddress("glMultiTexCoord3fARB"));
    g_glMultiTexCoord4fARB = reinterpret_cast<PFNGLMULTITEXCOORD4FARBPROC>(PlatGetProcAddress("glMultiTexCoord4fARB"));
    g_glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(PlatGetProcAddress("glActiveTextureARB"));
    g_glClientActiveTextureARB =
        reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(PlatGetProcAddress("glClientActiveTextureARB"));
    return g_glMultiTexCoord1fARB && g_glMultiTexCoord2fARB && g_glMultiTexCoord3fARB && g_glMultiTexCoord4fARB &&
           g_glActiveTextureARB && g_glClientActiveTextureARB;
}
