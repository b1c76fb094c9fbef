#include "tools/basegen/settings.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/basegen/bytes.h"

namespace basegen {
namespace geo {
namespace {

bool WriteIfMissing(const std::string& path, const std::vector<int32_t>& values) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    std::vector<uint8_t> bytes;
    for (int32_t v : values) Put32(bytes, uint32_t(v));
    return WriteFile(path, bytes);
}

}  // namespace

bool WriteMenuSettingsIfMissing(const std::string& runDir) {
    // Resolution index 1 (800 x 600), 32 colour bits, 24 depth bits, sound on,
    // music on, mouse steering factor 0.
    return WriteIfMissing(runDir + "/base/menu.inf", {1, 32, 24, 1, 1, 0});
}

bool WriteCareerIfMissing(const std::string& runDir) {
    std::vector<int32_t> v;
    for (int k = 0; k < 15; ++k) v.push_back(k < 3 ? 1 : 0);  // cars 1 to 3 open
    for (int t = 0; t < 24; ++t) {
        v.push_back(0);  // flag
        v.push_back(0);  // place: not yet placed
    }
    v.push_back(4);  // spare value of a new career
    v.push_back(1);  // stage: career track 1 next
    v.push_back(0);  // points
    v.push_back(0);  // spare value
    return WriteIfMissing(runDir + "/base/career.inf", v);
}

}  // namespace geo
}  // namespace basegen
