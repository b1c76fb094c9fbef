// basegen <runDir>: writes the game's complete content folder runDir/base/
// (and the sky faces in runDir/textures/) from code. The same bytes come out
// on every run. The marker runDir/base/.complete is written last, so a run
// that stopped half-way is redone by ./play.sh.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/basegen/cars.h"
#include "tools/basegen/garage.h"
#include "tools/basegen/ms3d_writer.h"
#include "tools/basegen/settings.h"
#include "tools/basegen/tracks.h"

// The picture, sound and music writers live in their own files of this
// program. They are declared weak here so that the generator builds and
// writes what it can while one of them is still missing from the tree.
namespace basegen {
__attribute__((weak)) bool WriteTextures(const std::string& runDir);
__attribute__((weak)) bool WriteSounds(const std::string& runDir);
__attribute__((weak)) bool WriteMusic(const std::string& runDir);
}  // namespace basegen

namespace {

bool Step(const char* what, bool ok) {
    if (!ok) std::fprintf(stderr, "basegen: writing %s failed\n", what);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: basegen <runDir>\n");
        return 2;
    }
    const std::string run = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(run + "/base", ec);
    std::filesystem::remove(run + "/base/.complete", ec);

    using namespace basegen::geo;
    bool ok = true;
    ok = Step("settings", WriteMenuSettingsIfMissing(run)) && ok;
    ok = Step("career", WriteCareerIfMissing(run)) && ok;
    if (basegen::WriteTextures) ok = Step("textures", basegen::WriteTextures(run)) && ok;
    else std::fprintf(stderr, "basegen: this build has no picture writer\n");
    if (basegen::WriteSounds) ok = Step("sounds", basegen::WriteSounds(run)) && ok;
    else std::fprintf(stderr, "basegen: this build has no sound writer\n");
    if (basegen::WriteMusic) ok = Step("music", basegen::WriteMusic(run)) && ok;
    else std::fprintf(stderr, "basegen: this build has no music writer\n");
    ok = Step("tracks", WriteTracks(run)) && ok;
    ok = Step("cars", WriteCars(run)) && ok;
    ok = Step("garage", WriteGarage(run)) && ok;
    if (!ok) return 1;
    return Step("marker", WriteFileBytes(run + "/base/.complete", {'o', 'k', '\n'})) ? 0 : 1;
}
