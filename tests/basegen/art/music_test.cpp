// The generated music: Ogg Vorbis that vorbisfile decodes at 44.1 kHz, 30 to
// 90 seconds long, longer than the game's two stream buffers, audible,
// unclipped, and looping without a jump.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/basegen/art/art_files.h"
#include "tools/basegen/music.h"

using namespace art_test;

namespace {

struct Decoded {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    ogg_int64_t pcmTotal = 0;
    std::vector<int16_t> samples;  // interleaved
};

Decoded Decode(const fs::path& p) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(p.string().c_str(), &vf) != 0) return d;
    vorbis_info* vi = ov_info(&vf, -1);
    d.rate = vi->rate;
    d.channels = vi->channels;
    d.pcmTotal = ov_pcm_total(&vf, -1);
    char buf[16384];
    int section = 0;
    for (;;) {
        long r = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (r < 0) continue;
        if (r == 0) break;
        const int16_t* s = reinterpret_cast<const int16_t*>(buf);
        d.samples.insert(d.samples.end(), s, s + r / 2);
    }
    ov_clear(&vf);
    d.ok = true;
    return d;
}

TEST(GeneratedMusic, FivePiecesDecodeAsLongAudibleStereoLoops) {
    TempRun run("music");
    ASSERT_TRUE(basegen::WriteMusic(run.Path()));
    for (std::string name : {"menu.ogg", "1.ogg", "2.ogg", "3.ogg", "4.ogg"}) {
        Decoded d = Decode(run.dir / "base/music" / name);
        ASSERT_TRUE(d.ok) << name << " does not open as Ogg Vorbis";
        EXPECT_EQ(d.rate, 44100) << name;
        ASSERT_EQ(d.channels, 2) << name;
        const double seconds = static_cast<double>(d.samples.size() / 2) / d.rate;
        EXPECT_EQ(static_cast<ogg_int64_t>(d.samples.size() / 2), d.pcmTotal) << name;
        EXPECT_GE(seconds, 30.0) << name;
        EXPECT_LE(seconds, 90.0) << name;
        EXPECT_GT(d.samples.size() * 2, 2u * 262144u) << name << " is shorter than the two stream buffers";

        double sum = 0;
        int clipped = 0;
        for (int16_t v : d.samples) {
            sum += static_cast<double>(v) * v;
            clipped += std::abs(static_cast<int>(v)) >= 32767;
        }
        EXPECT_GT(std::sqrt(sum / d.samples.size()), 2000.0) << name << " is too quiet";
        EXPECT_EQ(clipped, 0) << name << " clips";

        // Loop point: the jump from the last frame to the first is no larger
        // than the steps of the music's own sharpest attacks (a beat falls
        // on the loop point, so the start may be one of them).
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<int> steps;
            for (size_t i = ch; i + 2 < d.samples.size(); i += 2)
                steps.push_back(std::abs(d.samples[i + 2] - d.samples[i]));
            std::sort(steps.begin(), steps.end());
            int sharp = steps[steps.size() * 9999 / 10000];
            int seam = std::abs(d.samples[ch] - d.samples[d.samples.size() - 2 + ch]);
            EXPECT_LE(seam, sharp) << name << " channel " << ch << " jumps at its loop point";
        }
        // The piece is music, not a drone: its loudness moves from beat to beat.
        const size_t win = 2205;  // 50 ms
        std::vector<double> level;
        for (size_t i = 0; i + 2 * win <= d.samples.size(); i += 2 * win) {
            double e = 0;
            for (size_t j = i; j < i + 2 * win; ++j) e += static_cast<double>(d.samples[j]) * d.samples[j];
            level.push_back(std::sqrt(e / (2 * win)));
        }
        std::sort(level.begin(), level.end());
        EXPECT_GT(level[level.size() * 9 / 10], level[level.size() / 10] * 1.3) << name;
    }
}

TEST(GeneratedMusic, CompositionAndEncodingGiveTheSameBytesEveryTime) {
    std::vector<float> a = basegen::ComposePiece(2), b = basegen::ComposePiece(2);
    ASSERT_EQ(a, b);
    std::vector<float> shortPiece(a.begin(), a.begin() + 44100 * 2 * 4);
    std::vector<unsigned char> x = basegen::EncodeOggVorbis(shortPiece, 44100, 0.3f);
    std::vector<unsigned char> y = basegen::EncodeOggVorbis(shortPiece, 44100, 0.3f);
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x, y);
}

}  // namespace
