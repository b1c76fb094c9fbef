// Sound effects of the game: 15 WAV files, 16-bit PCM mono, synthesised.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace basegen {

// Writes runDir/base/sound/en1.wav .. en4.wav, rain.wav, cr0.wav .. cr3.wav,
// st1.wav, point.wav, en_pass.wav, gear.wav, menu1.wav and menu2.wav.
// Engines, skid and rain loop seamlessly. Returns false when a file cannot
// be written.
bool WriteSounds(const std::string& runDir);

// Sample rate of the effects, and the engine's firing frequency in its own
// recording: a four-cylinder engine at about 4,000 rpm, which the game's
// pitch rule (0.35 + (rpm - 1000) * 0.0002) plays unchanged at 4,250 rpm.
constexpr int kEffectRate = 22050;
constexpr int kEngineFiringPeriod = 165;  // samples: 133.6 Hz, 4,009 rpm

// A 16-bit PCM mono WAV file image of the samples (-1..1, clipped).
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate);

}  // namespace basegen
