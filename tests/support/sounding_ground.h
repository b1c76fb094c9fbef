// The flat field of the driving tests with the game's sound effects heard:
// the content generator's fifteen effects loaded as the game loads them,
// playing through a real OpenAL device and context (the null output under
// the tests), with effects switched on. The tests read each source's state,
// gain, pitch and place back from OpenAL.
#pragma once

#include "game/audio_device.h"
#include "game/game_sounds.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/flat_ground.h"
#include "tests/support/openal_probe.h"
#include "tools/basegen/sounds.h"

#include <AL/al.h>

#include <memory>

namespace drivetest {

class SoundingGround : public FlatGround {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::ScratchFolder>();
        ASSERT_TRUE(basegen::WriteSounds("."));
        OpenAudioDevice();
        LoadGameSounds();
        FlatGround::SetUp();
        g_soundOn = true;
    }
    void TearDown() override {
        FlatGround::TearDown();
        ReleaseGameSounds();
        CloseAudioDevice();
        folder_.reset();
        g_soundOn = false;
    }

    static ALint State(const SoundSource& s) { return testsupport::SourceInt(s.sourceId, AL_SOURCE_STATE); }
    static bool Playing(const SoundSource& s) { return testsupport::SourcePlaying(s.sourceId); }
    static float SourceFloat(const SoundSource& s, ALenum what) { return testsupport::SourceFloat(s.sourceId, what); }
    static neV3 SourceTriple(const SoundSource& s, ALenum what) {
        float v[3] = {};
        alGetSourcefv(s.sourceId, what, v);
        return neMakeV3(v[0], v[1], v[2]);
    }
    // Where in its samples the source plays (0 when stopped).
    static int SampleOffset(const SoundSource& s) { return testsupport::SourceInt(s.sourceId, AL_SAMPLE_OFFSET); }
    // Moves a playing source on to `sample`, so that a restart shows as a
    // jump back to the start, and slows it to a twentieth, so that it cannot
    // reach its end while the test runs, however slowly.
    static void SeekTo(const SoundSource& s, int sample) {
        alSourcef(s.sourceId, AL_PITCH, 0.05f);
        alSourcei(s.sourceId, AL_SAMPLE_OFFSET, sample);
    }
    // Samples in the source's buffer.
    static int Samples(const SoundSource& s) {
        using testsupport::BufferInt;
        return BufferInt(s.bufferId, AL_SIZE) / (BufferInt(s.bufferId, AL_BITS) / 8) /
               BufferInt(s.bufferId, AL_CHANNELS);
    }

private:
    std::unique_ptr<testsupport::ScratchFolder> folder_;
};

}  // namespace drivetest
