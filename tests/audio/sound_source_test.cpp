// Sound effects on OpenAL Soft's null backend.
#include "audio_fixtures.h"

#include "audio/snd_public.h"

#include <AL/al.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// Adds nothing to AudioTest, so every test below runs with that fixture's setup and teardown and
// uses the helpers from audio_fixtures.h unqualified.
class SoundSourceTest : public AudioTest {};

TEST_F(SoundSourceTest, LoadedEffectHasItsBufferAndTheDocumentedSourceSettings) {
    struct Case {
        bool fileLoops;
        bool loopArgument;
    };
    // All four pairings of the file's own loop flag and the loop argument, so the checks at the
    // AL_LOOPING query show that the source's looping follows only the argument, whatever the file
    // says.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "file loops " << c.fileLoops << ", loop " << c.loopArgument);
        WavSpec spec;
        spec.rate = 11025;
        spec.channels = 2;
        spec.frames = 1000;
        spec.fileLoops = c.fileLoops;
        const std::string path = Path("fx.wav");
        ASSERT_TRUE(WriteWav(path, spec));

        SoundSource fx{};
        fx.LoadWav(path.c_str(), c.loopArgument);
        ASSERT_NE(fx.sourceId, 0u);
        EXPECT_EQ(fx.sourceIdCopy, fx.sourceId);
        // After a load the effect is expected to hold no sample pointer; the bytes are checked in
        // the OpenAL buffer instead.
        EXPECT_EQ(fx.sampleData, nullptr);
        EXPECT_EQ(fx.alFormat, AL_FORMAT_STEREO16);
        EXPECT_EQ(fx.frequency, 11025);
        // 1000 frames of stereo 16-bit samples take 1000 × 2 channels × 2 bytes = 4000 bytes.
        EXPECT_EQ(fx.size, 4000);

        EXPECT_EQ(static_cast<ALuint>(SourceInt(fx.sourceId, AL_BUFFER)), fx.bufferId);
        EXPECT_EQ(SourceInt(fx.sourceId, AL_LOOPING), c.loopArgument ? AL_TRUE : AL_FALSE);
        EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_PITCH), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_GAIN), 1.0f);
        // These distance and gain settings are the same for every file and loop flag, so any
        // change to the loader's fixed source setup fails here for all four cases.
        EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_MAX_GAIN), 0.8f);
        EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_MAX_DISTANCE), 8.0f);
        EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_REFERENCE_DISTANCE), 10.0f);
        // Filled with -1 first, so a query that wrote nothing would not pass as the zero origin.
        float position[3] = {-1, -1, -1};
        alGetSourcefv(fx.sourceId, AL_POSITION, position);
        EXPECT_EQ(position[0], 0.0f);
        EXPECT_EQ(position[1], 0.0f);
        EXPECT_EQ(position[2], 0.0f);
        EXPECT_EQ(SourceInt(fx.sourceId, AL_SOURCE_RELATIVE), AL_FALSE);
        ALint size = 0, rate = 0;
        alGetBufferi(fx.bufferId, AL_SIZE, &size);
        alGetBufferi(fx.bufferId, AL_FREQUENCY, &rate);
        EXPECT_EQ(size, 4000);
        EXPECT_EQ(rate, 11025);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);

        // The ids are copied first because Release sets both fields to 0, as the last two checks
        // expect.
        const ALuint source = fx.sourceId, buffer = fx.bufferId;
        fx.Release();
        EXPECT_FALSE(alIsSource(source));
        EXPECT_FALSE(alIsBuffer(buffer));
        EXPECT_EQ(fx.sourceId, 0u);
        EXPECT_EQ(fx.bufferId, 0u);
    }
    // None of the four loads may have raised a message box.
    EXPECT_TRUE(Boxes().empty());
}

// Only the bit depth differs from the WAV defaults, which give mono, so one byte per frame makes
// size equal the frame count.
TEST_F(SoundSourceTest, EightBitMonoFileLoads) {
    WavSpec spec;
    spec.bits = 8;
    ASSERT_TRUE(WriteWav(Path("click.wav"), spec));
    SoundSource fx{};
    fx.LoadWav(Path("click.wav").c_str(), false);
    ASSERT_NE(fx.sourceId, 0u);
    EXPECT_EQ(fx.alFormat, AL_FORMAT_MONO8);
    EXPECT_EQ(fx.size, spec.frames);
    fx.Release();
}

TEST_F(SoundSourceTest, PlayRestartsAnEffectThatIsPlaying) {
    WavSpec spec;
    spec.rate = 22050;
    spec.frames = 22050 * 3;
    ASSERT_TRUE(WriteWav(Path("long.wav"), spec));
    SoundSource fx{};
    fx.LoadWav(Path("long.wav").c_str(), false);
    fx.Play();
    ASSERT_TRUE(fx.IsPlaying());
    // 4410 samples is 0.2 s at 22050 Hz; waiting until playback is past it makes the second Play's
    // rewind measurable, with 5 s as the time limit.
    ASSERT_TRUE(WaitFor(5.0, [&] { return SourceInt(fx.sourceId, AL_SAMPLE_OFFSET) > 4410; }));
    fx.Play();
    EXPECT_TRUE(fx.IsPlaying());
    // An offset below 4410 after the second Play shows it restarted from the start instead of
    // leaving the source playing on.
    EXPECT_LT(SourceInt(fx.sourceId, AL_SAMPLE_OFFSET), 4410);
    fx.Release();
}

TEST_F(SoundSourceTest, LoopingEffectRepeatsUntilStoppedAndAOneShotEndsByItself) {
    WavSpec spec;
    spec.frames = 441;  // 20 ms
    ASSERT_TRUE(WriteWav(Path("short.wav"), spec));
    SoundSource looping{}, once{};
    looping.LoadWav(Path("short.wav").c_str(), true);
    once.LoadWav(Path("short.wav").c_str(), false);
    looping.Play();
    once.Play();
    EXPECT_TRUE(WaitFor(3.0, [&] { return !once.IsPlaying(); }));
    // 100 ms is five times the 20 ms clip, so a looping flag that had not taken effect would leave
    // the first source stopped by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(looping.IsPlaying());
    // Stop must leave the source in AL_STOPPED, not paused or initial.
    looping.Stop();
    EXPECT_FALSE(looping.IsPlaying());
    EXPECT_EQ(SourceInt(looping.sourceId, AL_SOURCE_STATE), AL_STOPPED);
    looping.Release();
    once.Release();
}

// Three ways to fail: a path that does not exist, RIFF bytes that are no sound, and a directory
// named like a WAV. Each must print one line naming the path, leave both ids 0, and let every
// later call run without an OpenAL error.
TEST_F(SoundSourceTest, UnreadableFileGivesAnInertEffectAndOneLineOnStderr) {
    ASSERT_TRUE(WriteBytes(Path("junk.wav"), "RIFF this is not a sound"));
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.wav")));
    for (const std::string& name : {Path("missing.wav"), Path("junk.wav"), Path("folder.wav")}) {
        SCOPED_TRACE(name);
        SoundSource fx{};
        testing::internal::CaptureStderr();
        fx.LoadWav(name.c_str(), true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(name), std::string::npos) << err;
        // Counting newlines checks that exactly one line was printed, not one per failed step.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        EXPECT_EQ(fx.sourceId, 0u);
        EXPECT_EQ(fx.bufferId, 0u);
        fx.Play();
        fx.SetGain(0.5f);
        fx.SetPitch(1.5f);
        fx.SetPositionVelocity(1, 2, 3, 4, 5, 6);
        fx.SetRelative();
        EXPECT_FALSE(fx.IsPlaying());
        fx.Stop();
        fx.Release();
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    // A default-constructed effect that was never loaded must also take Play and Release quietly.
    SoundSource neverLoaded{};
    neverLoaded.Play();
    neverLoaded.Release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Boxes().empty());
}

// Each setter drops a non-finite argument and keeps the value set before. So every check below
// sets a good value first and then looks for it after the bad call.
TEST_F(SoundSourceTest, NonFiniteValuesNeverReachOpenAL) {
    ASSERT_TRUE(WriteWav(Path("fx.wav"), WavSpec{}));
    SoundSource fx{};
    fx.LoadWav(Path("fx.wav").c_str(), false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    fx.SetPositionVelocity(1, 2, 3, 4, 5, 6);
    fx.SetPositionVelocity(nan, 0, 0, 7, 8, 9);  // the position is skipped, the velocity is set
    float p[3], v[3];
    alGetSourcefv(fx.sourceId, AL_POSITION, p);
    alGetSourcefv(fx.sourceId, AL_VELOCITY, v);
    EXPECT_EQ(p[0], 1.0f);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_EQ(v[2], 9.0f);

    fx.SetGain(0.25f);
    fx.SetGain(nan);
    EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_GAIN), 0.25f);
    fx.SetGain(-0.5f);  // a fade that overshoots ends silent
    EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_GAIN), 0.0f);

    fx.SetPitch(1.5f);
    fx.SetPitch(inf);
    // A zero pitch is refused like infinity and keeps 1.5, unlike a negative gain, which is
    // clamped to 0.
    fx.SetPitch(0.0f);
    EXPECT_FLOAT_EQ(SourceFloat(fx.sourceId, AL_PITCH), 1.5f);

    SetListenerPosition(1, 2, 3);
    // Infinity in one coordinate drops the whole position, so y stays 2.
    SetListenerPosition(0, inf, 0);
    alGetListenerfv(AL_POSITION, p);
    EXPECT_EQ(p[1], 2.0f);
    SetListenerOrientation(0, 0, -1, 0, 1, 0);
    // A NaN in any of the six values drops the orientation, so the earlier at and up vectors
    // remain.
    SetListenerOrientation(nan, 0, -1, 0, 1, 0);
    float o[6];
    alGetListenerfv(AL_ORIENTATION, o);
    EXPECT_EQ(o[2], -1.0f);
    EXPECT_EQ(o[4], 1.0f);

    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    fx.Release();
}

TEST_F(SoundSourceTest, LoadingAgainReplacesTheEarlierSourceAndBuffer) {
    ASSERT_TRUE(WriteWav(Path("a.wav"), WavSpec{}));
    SoundSource fx{};
    fx.LoadWav(Path("a.wav").c_str(), false);
    const ALuint firstSource = fx.sourceId, firstBuffer = fx.bufferId;
    fx.LoadWav(Path("a.wav").c_str(), true);
    // The old name must be deleted unless OpenAL reused the same name for the new object, which
    // the second condition allows.
    EXPECT_FALSE(alIsSource(firstSource) && firstSource != fx.sourceId);
    EXPECT_FALSE(alIsBuffer(firstBuffer) && firstBuffer != fx.bufferId);
    EXPECT_EQ(SourceInt(fx.sourceId, AL_LOOPING), AL_TRUE);
    fx.Release();
}

}  // namespace
