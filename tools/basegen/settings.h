// The player's two settings files: written with their first-run values only
// when they are missing, never over a player's own files.
#pragma once

#include <string>

namespace basegen {
namespace geo {

// Writes runDir/base/menu.inf (800 x 600 window, 32 colour bits,
// 24 depth bits, sound and music on) when it does not exist.
bool WriteMenuSettingsIfMissing(const std::string& runDir);
// Writes runDir/base/career.inf with the values of a new career when it does
// not exist.
bool WriteCareerIfMissing(const std::string& runDir);

}  // namespace geo
}  // namespace basegen
