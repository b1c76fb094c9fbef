// The generated sound effects: 16-bit mono PCM, sensible levels, loops that
// join without a click, an engine recorded at about 4,000 rpm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/basegen/art/art_files.h"
#include "tools/basegen/sounds.h"

using namespace art_test;

namespace {

// The suite's four sounds tests share one run: SetUpTestSuite writes every effect once into a
// temporary directory, and TearDownTestSuite deletes that run after the last test.
class GeneratedSounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = new TempRun("sounds");
        // Only the first test asserts written_. The other tests catch a failed write through each
        // loaded Wav's ok flag.
        written_ = basegen::WriteSounds(run_->Path());
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    // Names are relative to base/sound inside the run directory, for example "en1.wav".
    static Wav Load(const std::string& name) { return ReadWav(run_->dir / "base/sound" / name); }
    static TempRun* run_;
    static bool written_;
};
TempRun* GeneratedSounds::run_ = nullptr;
bool GeneratedSounds::written_ = false;

const std::vector<std::string> kLoops = {"en1.wav",     "en2.wav", "en3.wav", "en4.wav",
                                         "en_pass.wav", "st1.wav", "rain.wav"};
const std::vector<std::string> kShots = {"cr0.wav",   "cr1.wav",  "cr2.wav",   "cr3.wav",
                                         "point.wav", "gear.wav", "menu1.wav", "menu2.wav"};

// This is the root mean square of the samples. An empty vector gives 0 rather than dividing by
// zero. For example, {3, -4} gives sqrt(25 / 2), about 3.54.
double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

TEST_F(GeneratedSounds, AllFifteenEffectsAre16BitMonoPcm) {
    ASSERT_TRUE(written_);
    std::vector<std::string> all = kLoops;
    all.insert(all.end(), kShots.begin(), kShots.end());
    ASSERT_EQ(all.size(), 15u);
    for (const std::string& name : all) {
        Wav w = Load(name);
        ASSERT_TRUE(w.ok) << name << ": " << w.error;
        EXPECT_EQ(w.channels, 1) << name;
        EXPECT_EQ(w.bits, 16) << name;
        EXPECT_EQ(w.rate, basegen::kEffectRate) << name;
        // The sound must hold more than rate / 50 samples, that is, it must last longer than 20
        // ms.
        EXPECT_GT(w.samples.size(), static_cast<size_t>(w.rate / 50)) << name;
    }
}

TEST_F(GeneratedSounds, LevelsStayClearOfClippingAndOfSilence) {
    std::vector<std::string> all = kLoops;
    all.insert(all.end(), kShots.begin(), kShots.end());
    for (const std::string& name : all) {
        Wav w = Load(name);
        ASSERT_TRUE(w.ok) << name;
        int peak = 0;
        // Each sample is widened to int before abs, so -32768 becomes 32768 instead of overflowing
        // int16_t.
        for (int16_t v : w.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 30000) << name << " clips";
        EXPECT_GT(peak, 8000) << name << " is too quiet";
        EXPECT_GT(Rms(w.samples), 600.0) << name << " is nearly silent";
    }
}

// The step from the last sample back to the first must be no larger than
// the steps the sound takes anyway, or every repeat clicks.
TEST_F(GeneratedSounds, LoopsJoinTheirEndToTheirStartWithoutAStep) {
    for (const std::string& name : kLoops) {
        Wav w = Load(name);
        ASSERT_TRUE(w.ok) << name;
        std::vector<int> steps;
        for (size_t i = 0; i + 1 < w.samples.size(); ++i) steps.push_back(std::abs(w.samples[i + 1] - w.samples[i]));
        std::sort(steps.begin(), steps.end());
        // Sorting the step sizes puts the 99th-percentile step at index size * 99 / 100, for
        // example index 990 of 1000 steps. A handful of unusually large steps in the sound
        // therefore cannot loosen the limit on the seam.
        int p99 = steps[steps.size() * 99 / 100];
        int seam = std::abs(w.samples.front() - w.samples.back());
        EXPECT_LE(seam, p99) << name << " jumps by " << seam << " at its loop point";
    }
}

TEST_F(GeneratedSounds, OneShotsStartAndEndAtRest) {
    for (const std::string& name : kShots) {
        Wav w = Load(name);
        ASSERT_TRUE(w.ok) << name;
        // The start may sit up to 500 from zero, but the tail must fade to within 200.
        EXPECT_LT(std::abs(w.samples.front()), 500) << name;
        EXPECT_LT(std::abs(w.samples.back()), 200) << name;
    }
}

// The strongest repetition of an engine recording is its firing period: a
// four-cylinder engine fires twice per turn, so 133 Hz is 4,000 rpm, the
// speed at which the game's pitch rule plays the sample nearly unchanged.
TEST_F(GeneratedSounds, EnginesFireAtAboutFourThousandRpm) {
    for (std::string name : {"en1.wav", "en2.wav", "en3.wav", "en4.wav", "en_pass.wav"}) {
        Wav w = Load(name);
        ASSERT_TRUE(w.ok) << name;
        const std::vector<int16_t>& s = w.samples;
        int bestLag = 0;
        // Starting far below any product sum means the first lag tried is always taken, even when
        // every correlation is negative.
        double best = -1e300;
        // Each lag's sum is divided by its overlap length, so long lags are not favoured or
        // penalised just for having fewer terms. The firing period for 133 Hz must fall in this
        // range as rate / 133 samples.
        for (int lag = 60; lag <= 300; ++lag) {
            double sum = 0;
            for (size_t i = 0; i + lag < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i + lag];
            sum /= (s.size() - lag);
            if (sum > best) {
                best = sum;
                bestLag = lag;
            }
        }
        double firingHz = static_cast<double>(w.rate) / bestLag;
        // Here 133 Hz * 60 / 2 gives 3990 rpm.
        double engineRpm = firingHz * 60.0 / 2.0;  // two firings per turn
        EXPECT_NEAR(engineRpm, 4000.0, 400.0) << name << " fires at " << firingHz << " Hz";
        // At 4000 rpm, 0.35 + 3000 * 0.0002 gives 0.95, which is within 0.15 of unchanged pitch.
        double pitchAtRpm = 0.35 + (engineRpm - 1000.0) * 0.0002;
        EXPECT_NEAR(pitchAtRpm, 1.0, 0.15) << name;
    }
}

TEST_F(GeneratedSounds, CrashesGrowHeavierFromFirstToLast) {
    // Both values start at zero, so the first crash only has to be non-silent and non-empty.
    double prevEnergy = 0;
    size_t prevLength = 0;
    for (std::string name : {"cr0.wav", "cr1.wav", "cr2.wav", "cr3.wav"}) {
        Wav w = Load(name);
        ASSERT_TRUE(w.ok) << name;
        double energy = 0;
        for (int16_t v : w.samples) energy += static_cast<double>(v) * v;
        // Each crash needs over 1.3 times the summed squared amplitude of the one before it.
        EXPECT_GT(energy, prevEnergy * 1.3) << name;
        EXPECT_GT(w.samples.size(), prevLength) << name;
        prevEnergy = energy;
        prevLength = w.samples.size();
    }
}

// The output is a 44-byte header plus two bytes per sample, with the rate at offset 24. Samples
// are clamped to ±32767, so -2.0 stays symmetric at -32767 rather than -32768, and 0.5 encodes as
// 16384.
TEST(WavEncoding, ClipsOutOfRangeSamplesAndWritesLittleEndianWords) {
    std::vector<uint8_t> b = basegen::EncodeWav({0.0f, 1.5f, -2.0f, 0.5f}, 8000);
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(U32(b, 24), 8000u);
    EXPECT_EQ(static_cast<int16_t>(U16(b, 46)), 32767);
    EXPECT_EQ(static_cast<int16_t>(U16(b, 48)), -32767);
    EXPECT_EQ(static_cast<int16_t>(U16(b, 50)), 16384);
}

}  // namespace
