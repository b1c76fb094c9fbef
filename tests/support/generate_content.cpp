// The setup of the CTest fixture generated_content: makes the generated
// content that the tests share (when it is missing or older than the
// generator) and says where it is.
#include "tests/support/generated_content.h"

#include <cstdio>

int main() {
    const std::string content = testsupport::GeneratedContent();
    if (content.empty()) {
        std::fprintf(stderr, "the content generator failed\n");
        return 1;
    }
    std::printf("generated content in %s\n", content.c_str());
    return 0;
}
