/*
 * Keeps the six stored settings in globals and converts between resolution indices and window
 * sizes through one size table. ReadMenuSettings starts from defaults, overlays what the file
 * holds, replaces invalid values and then derives the window size. WriteMenuSettings stores the
 * same six fields in the same order.
 */
#include "game/settings.h"

#include "game/int_file.h"

int g_resolutionIndex = 0;
int g_colorBits = 0;
int g_depthBits = 0;
bool g_soundOn = false;
bool g_musicOn = false;
int g_mouseSteerSign = 0;
int g_windowWidth = 0;
int g_windowHeight = 0;

namespace {

constexpr int kFieldCount = 6;
// Field order in the file: resolution index, colour bits, depth bits, sound, music, mouse steer
// sign.
constexpr int kDefaults[kFieldCount] = {1, 32, 24, 1, 1, 0};

// The client size of each resolution index.
constexpr int kResolutionCount = 3;
constexpr int kSizes[kResolutionCount][2] = {{640, 480}, {800, 600}, {1024, 768}};

}  // namespace

bool WindowSizeForResolution(int index, int* width, int* height) {
    if (index < 0 || index >= kResolutionCount) return false;
    *width = kSizes[index][0];
    *height = kSizes[index][1];
    return true;
}

int ResolutionIndexForWidth(int width) {
    for (int index = 0; index < kResolutionCount; ++index) {
        // Only the width is compared: 800 gives 1, and 1280 gives -1.
        if (kSizes[index][0] == width) return index;
    }
    return -1;
}

bool ReadMenuSettings(const char* path) {
    int v[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) v[i] = kDefaults[i];
    // Fields the file lacks keep their defaults: a 12-byte file fills v[0..2] and leaves sound 1,
    // music 1 and sign 0, with whole false.
    bool whole = ReadIntFile(path, v, kFieldCount) == kFieldCount;
    // An out-of-range index such as 5 falls back to 1, so the window becomes 800 x 600.
    if (v[0] < 0 || v[0] >= kResolutionCount) {
        v[0] = kDefaults[0];
        whole = false;
    }
    if (v[1] != 16 && v[1] != 32) {
        v[1] = kDefaults[1];
        whole = false;
    }
    if (v[2] != 16 && v[2] != 24) {
        v[2] = kDefaults[2];
        whole = false;
    }
    g_resolutionIndex = v[0];
    g_colorBits = v[1];
    g_depthBits = v[2];
    g_soundOn = v[3] != 0;
    g_musicOn = v[4] != 0;
    // Taken as stored, with no range check.
    g_mouseSteerSign = v[5];
    // Cannot fail here, because v[0] was checked against the table above.
    WindowSizeForResolution(g_resolutionIndex, &g_windowWidth, &g_windowHeight);
    return whole;
}

bool WriteMenuSettings(const char* path, std::string* failure) {
    // Booleans are stored as 0 or 1, in the order ReadMenuSettings expects.
    const int v[kFieldCount] = {
        g_resolutionIndex, g_colorBits, g_depthBits, g_soundOn ? 1 : 0, g_musicOn ? 1 : 0, g_mouseSteerSign,
    };
    return WriteIntFile(path, v, kFieldCount, failure);
}
