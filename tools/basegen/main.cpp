// basegen <runDir>: writes the game's complete content folder runDir/base/
// (and the sky faces in runDir/textures/) from code. The same bytes come out
// on every run. The marker runDir/base/.complete is written last, so a run
// that stopped half-way is redone by ./play.sh.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/basegen/bytes.h"
#include "tools/basegen/cars.h"
#include "tools/basegen/garage.h"
#include "tools/basegen/music.h"
#include "tools/basegen/settings.h"
#include "tools/basegen/sounds.h"
#include "tools/basegen/textures.h"
#include "tools/basegen/tracks.h"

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
    ok = Step("textures", basegen::WriteTextures(run)) && ok;
    ok = Step("sounds", basegen::WriteSounds(run)) && ok;
    ok = Step("music", basegen::WriteMusic(run)) && ok;
    ok = Step("tracks", WriteTracks(run)) && ok;
    ok = Step("cars", WriteCars(run)) && ok;
    ok = Step("garage", WriteGarage(run)) && ok;
    if (!ok) return 1;
    return Step("marker", basegen::WriteFile(run + "/base/.complete", {'o', 'k', '\n'})) ? 0 : 1;
}
