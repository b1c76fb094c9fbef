// A recorder of the message boxes that the game shows: while it lives, every
// box goes to it instead of the screen and gets the answer it is set to give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Box {
    std::string text;
    std::string caption;
    uint32_t flags = 0;
};

class BoxRecorder {
public:
    // Starts recording (a fresh list) and answers every box with `answer`
    // (one of the PLAT_ID... answers; OK unless set).
    explicit BoxRecorder(int answer = -1);
    // Stops recording: boxes go to the platform again.
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The boxes shown since the recorder was made (or last cleared).
    static const std::vector<Box>& boxes();
    // Each box as "caption: text".
    static std::vector<std::string> Shown();
    // Each box's text.
    static std::vector<std::string> Texts();
    static void Clear();
    // The answer that later boxes get.
    static void Answer(int answer);
};

}  // namespace testsupport
