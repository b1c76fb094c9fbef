/*
 * Records message boxes in file-level state shared by every recorder. The constructor empties the
 * list, sets the answer and installs a platform hook that appends each box and returns that
 * answer; the destructor removes the hook. The static readers read the same list.
 */
#include "tests/support/message_boxes.h"

#include "platform/platform.h"

namespace testsupport {

namespace {
std::vector<Box> g_recorded;
int g_answer = PLAT_IDOK;
}  // namespace

BoxRecorder::BoxRecorder(int answer) {
    g_recorded.clear();
    // A negative answer, as the default -1 gives, means OK.
    g_answer = answer < 0 ? int(PLAT_IDOK) : answer;
    PlatSetMessageBoxHook([](const char* text, const char* caption, uint32_t flags) {
        // Null strings are kept as empty ones.
        g_recorded.push_back({text ? text : "", caption ? caption : "", flags});
        return g_answer;
    });
}

BoxRecorder::~BoxRecorder() { PlatSetMessageBoxHook(nullptr); }

const std::vector<Box>& BoxRecorder::boxes() { return g_recorded; }

std::vector<std::string> BoxRecorder::Shown() {
    std::vector<std::string> shown;
    for (const Box& b : g_recorded) shown.push_back(b.caption + ": " + b.text);
    return shown;
}

std::vector<std::string> BoxRecorder::Texts() {
    std::vector<std::string> texts;
    for (const Box& b : g_recorded) texts.push_back(b.text);
    return texts;
}

void BoxRecorder::Clear() { g_recorded.clear(); }

void BoxRecorder::Answer(int answer) { g_answer = answer; }

}  // namespace testsupport
