/*
 * Makes a unique folder under /tmp, removed recursively on destruction, and changes the working
 * folder for an object's lifetime. ScratchFolder's base is built before its InFolder member, so
 * the folder exists before it is entered. The member is destroyed first, so the old working folder
 * is back before the removal.
 */
#include "tests/support/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace testsupport {

TempFolder::TempFolder(const std::string& name) {
    std::string pattern = "/tmp/tarnvelo-" + name + "-XXXXXX";
    // mkdtemp rewrites the X's in place, so it needs a writable, terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = buffer.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

InFolder::InFolder(const std::string& path) {
    std::error_code failed;
    previous_ = std::filesystem::current_path(failed).string();
    if (failed || chdir(path.c_str()) != 0) std::abort();
}

InFolder::~InFolder() {
    if (chdir(previous_.c_str()) != 0) std::abort();
}

ScratchFolder::ScratchFolder(const std::string& name) : TempFolder(name), in_(path()) {}

void ScratchFolder::MakeDirs(const std::string& relative) {
    std::error_code ignored;
    std::filesystem::create_directories(relative, ignored);
}

}  // namespace testsupport
