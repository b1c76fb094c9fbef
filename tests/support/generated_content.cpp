#include "tests/support/generated_content.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// True when folder/base was made completely by a generator no newer than it.
bool Ready(const fs::path& folder, const fs::path& generator) {
    std::error_code failed;
    const fs::file_time_type made = fs::last_write_time(folder / "base" / ".complete", failed);
    return !failed && made >= fs::last_write_time(generator);
}

}  // namespace

std::string GeneratedContent() {
    const fs::path generator = BASEGEN_PATH;
    const fs::path ready = generator.parent_path() / "content";
    if (Ready(ready, generator)) return ready.string();
    // Made beside it, then renamed into place, so that a test reading it
    // never sees half of it.
    const fs::path making = ready.string() + ".making-" + std::to_string(getpid());
    std::error_code ignored;
    fs::remove_all(making, ignored);
    fs::create_directories(making);
    const std::string command =
        "'" + generator.string() + "' '" + making.string() + "' > '" + making.string() + "/basegen.log' 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    if (Ready(ready, generator)) {  // another process made it meanwhile
        fs::remove_all(making, ignored);
        return ready.string();
    }
    fs::remove_all(ready, ignored);  // an older generator's
    std::error_code taken;
    fs::rename(making, ready, taken);
    if (taken) fs::remove_all(making, ignored);
    return Ready(ready, generator) ? ready.string() : "";
}

bool UseGeneratedContent(bool withSettings) {
    const std::string content = GeneratedContent();
    if (content.empty()) return false;
    std::error_code failed;
    fs::create_directories("base", failed);
    if (failed) return false;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(content) / "base")) {
        const fs::path target = fs::path("base") / e.path().filename();
        if (e.path().extension() == ".inf") {
            if (withSettings) fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, failed);
        } else {
            fs::create_symlink(e.path(), target, failed);
        }
        if (failed) return false;
    }
    // The sky faces lie beside base/.
    if (fs::exists(fs::path(content) / "textures")) {
        fs::create_symlink(fs::path(content) / "textures", "textures", failed);
        if (failed) return false;
    }
    return true;
}

}  // namespace testsupport
