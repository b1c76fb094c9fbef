// Helpers shared by the graphics tests: a scratch folder made current for the
// duration of a test, and a recorder of message boxes.
#pragma once

#include "graphics/textures.h"
#include "platform/platform.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

// Creates a fresh folder under /tmp, makes it the working folder, and on
// destruction goes back and removes it.
class ScratchFolder {
public:
    ScratchFolder() {
        char buffer[PATH_MAX];
        previous_ = getcwd(buffer, sizeof buffer) ? buffer : ".";
        char pattern[] = "/tmp/tarnvelo-gfx-XXXXXX";
        path_ = mkdtemp(pattern);
        if (chdir(path_.c_str()) != 0) std::abort();
    }
    ~ScratchFolder() {
        if (chdir(previous_.c_str()) != 0) std::abort();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Makes a folder (and its parents) below the scratch folder.
    static void MakeDirs(const std::string& relative) {
        std::error_code ignored;
        std::filesystem::create_directories(relative, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

struct Box {
    std::string text;
    std::string caption;
};

inline std::vector<Box>& RecordedBoxes() {
    static std::vector<Box> boxes;
    return boxes;
}

// Records every box while alive and answers OK.
class BoxRecorder {
public:
    BoxRecorder() {
        RecordedBoxes().clear();
        PlatSetMessageBoxHook([](const char* text, const char* caption, uint32_t) {
            RecordedBoxes().push_back({text ? text : "", caption ? caption : ""});
            return int(PLAT_IDOK);
        });
    }
    ~BoxRecorder() { PlatSetMessageBoxHook(nullptr); }
    const std::vector<Box>& boxes() const { return RecordedBoxes(); }
};

// Frees the pixels that the sprite slots keep after InitGraphics and empties
// the slots.
inline void ReleaseSprites() {
    for (TgaTexture& t : g_tgaTextures) {
        delete[] t.pixels;
        t = TgaTexture{};
    }
}

}  // namespace testsupport
