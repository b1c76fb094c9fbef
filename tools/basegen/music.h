// Music of the game: five procedurally composed pieces, stereo Ogg Vorbis
// at 44.1 kHz, each a seamless loop of 30 to 90 seconds.
#pragma once

#include <string>
#include <vector>

namespace basegen {

// Writes runDir/base/music/menu.ogg and 1.ogg .. 4.ogg. Returns false when a
// file cannot be written or encoded.
bool WriteMusic(const std::string& runDir);

constexpr int kMusicRate = 44100;

// The interleaved stereo samples (-1..1) of piece `index`: 0 is the menu
// theme, 1 to 4 the race pieces. The last sample runs on into the first.
std::vector<float> ComposePiece(int index);

// Encodes interleaved stereo samples as Ogg Vorbis (fixed stream serial, so
// the same samples give the same bytes). Empty on failure.
std::vector<unsigned char> EncodeOggVorbis(const std::vector<float>& interleaved, int rate, float quality);

}  // namespace basegen
