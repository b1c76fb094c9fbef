// Music objects and the decoded-buffer cache on OpenAL Soft's null backend.
#include "audio_fixtures.h"

#include "audio/snd_local.h"
#include "audio/snd_public.h"
#include "platform/platform.h"

#include <AL/al.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// Frames in one stream buffer of 16-bit stereo.
constexpr long kStereoFramesPerBuffer = kStreamBufferBytes / 4;

// Adds nothing to AudioTest. The separate name only groups these tests.
class MusicTest : public AudioTest {};

TEST(UpperExtensionTest, TakesTheCharactersAfterTheLastDotUpperCased) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {
        {"base/music/menu.ogg", "OGG"},
        {"MENU.OGG", "OGG"},
        {"a.b.Wav", "WAV"},
        {"song.mp3", "MP3"},
        {"trailing.", ""},
        {"", ""},
        {"noext", "NOEXT"},
        {"dir.v2/file.ogg", "OGG"},
    };
    // The last dot decides, even when a directory has a dot ("dir.v2/file.ogg" gives "OGG"). A
    // name with no dot is upper-cased whole ("noext" gives "NOEXT"), and a trailing dot gives an
    // empty extension.
    for (const auto& c : cases) EXPECT_EQ(UpperExtension(c.name), c.ext) << c.name;
}

TEST_F(MusicTest, TheExtensionPicksTheDecoder) {
    ASSERT_TRUE(WriteOgg(Path("a.ogg"), 22050, 2, 0.2));
    ASSERT_TRUE(WriteOgg(Path("b.OGG"), 22050, 2, 0.2));
    ASSERT_TRUE(WriteWav(Path("c.wav"), WavSpec{}));
    // d.mp3 holds valid Ogg data, so its failure shows the decoder is picked by the extension, not
    // by the contents.
    ASSERT_TRUE(WriteOgg(Path("d.mp3"), 22050, 2, 0.2));

    Sound ogg, upper, wav, other;
    EXPECT_TRUE(ogg.Open(Path("a.ogg"), false, true));
    EXPECT_TRUE(ogg.IsStreamed());
    EXPECT_TRUE(upper.Open(Path("b.OGG"), false, false));
    EXPECT_FALSE(upper.IsStreamed());
    EXPECT_TRUE(wav.Open(Path("c.wav"), false, true));
    // The streamed flag is ignored for WAV: the check is false although Open was asked to stream.
    EXPECT_FALSE(wav.IsStreamed()) << "a WAV file is always loaded whole";
    EXPECT_FALSE(other.Open(Path("d.mp3"), true, true));
    EXPECT_FALSE(other.IsOpen());
    // Release is called on the object that failed to open as well, and it must raise no OpenAL
    // error.
    for (Sound* s : {&ogg, &upper, &wav, &other}) s->Release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, OpenSetsUpTheSourceFromTheObjectsFieldsAndTheFileKind) {
    ASSERT_TRUE(WriteWav(Path("jingle.wav"), WavSpec{}));
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 2, 0.3));
    // A WAV file is placed like an effect; Ogg music keeps OpenAL's full gain and distances.
    const struct {
        const char* file;
        bool loop;
        bool streamed;
        int sourceLooping;
        float maxGain;
        float maxDistance;
        float referenceDistance;
    } cases[] = {
        {"jingle.wav", true, true, AL_TRUE, 0.8f, 8.0f, 10.0f},
        {"song.ogg", true, false, AL_TRUE, 1.0f, std::numeric_limits<float>::max(), 1.0f},
        {"song.ogg", true, true, AL_FALSE, 1.0f, std::numeric_limits<float>::max(), 1.0f},
        {"song.ogg", false, false, AL_FALSE, 1.0f, std::numeric_limits<float>::max(), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << ", loop " << c.loop << ", streamed " << c.streamed);
        Sound music;
        // Fields set before Open are copied to the new source by Open.
        music.position[0] = 4.0f;
        music.position[2] = -2.0f;
        music.velocity[1] = 3.0f;
        ASSERT_TRUE(music.Open(Path(c.file), c.loop, c.streamed));
        EXPECT_EQ(music.loop, c.loop);
        EXPECT_EQ(SourceInt(music.sourceId, AL_LOOPING), c.sourceLooping);
        EXPECT_FLOAT_EQ(SourceFloat(music.sourceId, AL_PITCH), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(music.sourceId, AL_GAIN), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(music.sourceId, AL_MAX_GAIN), c.maxGain);
        EXPECT_FLOAT_EQ(SourceFloat(music.sourceId, AL_MAX_DISTANCE), c.maxDistance);
        EXPECT_FLOAT_EQ(SourceFloat(music.sourceId, AL_REFERENCE_DISTANCE), c.referenceDistance);
        float p[3] = {-1, -1, -1}, v[3] = {-1, -1, -1};
        alGetSourcefv(music.sourceId, AL_POSITION, p);
        alGetSourcefv(music.sourceId, AL_VELOCITY, v);
        EXPECT_EQ(p[0], 4.0f);
        EXPECT_EQ(p[2], -2.0f);
        EXPECT_EQ(v[1], 3.0f);
        // Open never starts playback: the source is still AL_INITIAL.
        EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_INITIAL);
        music.Release();
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, RewindStopsMusicPlayedWholeAndPlayStartsItFromTheTop) {
    WavSpec spec;
    // 3 seconds at 22050 Hz is 66150 frames. The 4410-sample mark used below is 0.2 s in.
    spec.frames = 22050 * 3;
    ASSERT_TRUE(WriteWav(Path("long.wav"), spec));
    ASSERT_TRUE(WriteOgg(Path("long.ogg"), 22050, 2, 3.0));
    for (const char* file : {"long.wav", "long.ogg"}) {
        SCOPED_TRACE(file);
        Sound music;
        ASSERT_TRUE(music.Open(Path(file), false, false));
        music.Play();
        // Playback must be past 4410 samples, so an offset below 4410 after the second Play proves
        // that Rewind went back to the start.
        ASSERT_TRUE(WaitFor(5.0, [&] { return SourceInt(music.sourceId, AL_SAMPLE_OFFSET) > 4410; }));
        music.Rewind();
        EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_STOPPED);
        music.Update();  // nothing to refill: the music is played whole
        EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_STOPPED);
        music.Play();
        EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_PLAYING);
        // The offset is back near zero: Play after Rewind starts from the top, not from where it
        // stopped.
        EXPECT_LT(SourceInt(music.sourceId, AL_SAMPLE_OFFSET), 4410);
        music.Release();
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, OpeningOneFileWholeTwiceDecodesItOnce) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 2, 0.5));
    ASSERT_TRUE(WriteWav(Path("jingle.wav"), WavSpec{}));
    for (const std::string& name : {Path("song.ogg"), Path("jingle.wav")}) {
        SCOPED_TRACE(name);
        // The cache is cleared so the size check counts only the entry for this file.
        g_soundBufferCache.clear();
        Sound first, second;
        ASSERT_TRUE(first.Open(name, true, false));
        ASSERT_TRUE(second.Open(name, false, false));
        EXPECT_EQ(g_soundBufferCache.size(), 1u);
        const ALuint buffer = static_cast<ALuint>(SourceInt(first.sourceId, AL_BUFFER));
        EXPECT_NE(buffer, 0u);
        // Both sources share one cached buffer. Looping is set per source, so the two objects can
        // still differ, as the next checks show.
        EXPECT_EQ(static_cast<ALuint>(SourceInt(second.sourceId, AL_BUFFER)), buffer);
        EXPECT_EQ(g_soundBufferCache.begin()->second.fileName, name);
        EXPECT_EQ(SourceInt(first.sourceId, AL_LOOPING), AL_TRUE);
        EXPECT_EQ(SourceInt(second.sourceId, AL_LOOPING), AL_FALSE);
        first.Release();
        second.Release();
    }
    EXPECT_TRUE(Boxes().empty());
}

// The streamed open puts its two stream buffers into the cache and the whole open adds its own,
// which makes three entries. The whole buffer is never one of the stream buffers.
TEST_F(MusicTest, WholeFileIsDecodedCompletelyAndNeverTakesAStreamBuffer) {
    ASSERT_TRUE(WriteOgg(Path("long.ogg"), 48000, 2, 3.0));
    Sound streamedFirst, whole;
    ASSERT_TRUE(streamedFirst.Open(Path("long.ogg"), true, true));
    ASSERT_TRUE(whole.Open(Path("long.ogg"), false, false));
    const ALuint buffer = static_cast<ALuint>(SourceInt(whole.sourceId, AL_BUFFER));
    EXPECT_NE(buffer, streamedFirst.streamBuffers[0]);
    EXPECT_NE(buffer, streamedFirst.streamBuffers[1]);
    // 16-bit stereo is 4 bytes per frame: 3 s at 48000 Hz is 144000 frames, so about 576000 bytes.
    EXPECT_EQ(BufferInt(buffer, AL_SIZE), ov_pcm_total(whole.decoder, -1) * 4);
    EXPECT_EQ(g_soundBufferCache.size(), 3u);
    streamedFirst.Release();
    whole.Release();
}

TEST_F(MusicTest, StreamedOpenQueuesTwoFullBuffers) {
    ASSERT_TRUE(WriteOgg(Path("long.ogg"), 48000, 2, 3.0));
    Sound music;
    ASSERT_TRUE(music.Open(Path("long.ogg"), true, true));
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(music.sourceId, AL_LOOPING), AL_FALSE) << "a stream loops by refilling";
    for (ALuint buffer : music.streamBuffers) {
        EXPECT_EQ(BufferInt(buffer, AL_SIZE), kStreamBufferBytes);
        EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 48000);
        EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 2);
    }
    // Each of the two fills advanced the decoder by one buffer's worth of frames.
    EXPECT_EQ(ov_pcm_tell(music.decoder), 2 * kStereoFramesPerBuffer);
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_INITIAL) << "opening plays nothing";
    music.Release();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, ProcessedBuffersAreRefilledWhilePlaying) {
    // At 192 kHz one buffer lasts about a third of a second.
    ASSERT_TRUE(WriteOgg(Path("fast.ogg"), 192000, 2, 3.0));
    Sound music;
    ASSERT_TRUE(music.Open(Path("fast.ogg"), false, true));
    music.Play();
    // Wait until OpenAL has finished with at least one queued buffer, so Update has something to
    // refill.
    ASSERT_TRUE(WaitFor(5.0, [&] { return SourceInt(music.sourceId, AL_BUFFERS_PROCESSED) >= 1; }));
    const ogg_int64_t before = ov_pcm_tell(music.decoder);
    music.Update();
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2);
    // The check uses ">=" because more than one buffer may have been processed before Update ran.
    // Each refill reads at least one full buffer.
    EXPECT_GE(ov_pcm_tell(music.decoder), before + kStereoFramesPerBuffer);
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_PLAYING);
    music.Release();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, LoopingStreamWrapsToItsFirstSampleAndKeepsPlaying) {
    // One and a half buffers: the first fill takes the tail and goes back to 0.
    const double seconds = 1.5 * kStereoFramesPerBuffer / 192000.0;
    ASSERT_TRUE(WriteOgg(Path("loop.ogg"), 192000, 2, seconds));
    Sound music;
    ASSERT_TRUE(music.Open(Path("loop.ogg"), true, true));
    EXPECT_EQ(ov_pcm_tell(music.decoder), 0) << "the fill that reached the end went back to the start";
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2);

    music.Play();
    ASSERT_TRUE(WaitFor(5.0, [&] { return SourceInt(music.sourceId, AL_BUFFERS_PROCESSED) >= 1; }));
    music.Update();
    // The refill read frames 0 to F of the next pass, so the decoder stands at F.
    EXPECT_EQ(ov_pcm_tell(music.decoder), kStereoFramesPerBuffer) << "the refill continued from the start";

    // Several passes through the file later it still plays.
    int updates = 0;
    // The lambda always returns false, so this calls Update repeatedly for the full 1.5 seconds.
    // That is several passes through a file of 1.5 buffers at 192 kHz.
    WaitFor(1.5, [&] {
        music.Update();
        ++updates;
        return false;
    });
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2);
    music.Release();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, ShortStreamQueuesOnlyBuffersThatHoldData) {
    ASSERT_TRUE(WriteOgg(Path("blip.ogg"), 48000, 2, 0.1));
    Sound once, looping;
    ASSERT_TRUE(once.Open(Path("blip.ogg"), false, true));
    ASSERT_TRUE(looping.Open(Path("blip.ogg"), true, true));
    // 0.1 s at 48000 Hz is 4800 frames, so 19200 bytes of 16-bit stereo.
    const int fileBytes = static_cast<int>(ov_pcm_total(once.decoder, -1) * 4);

    // The non-looping stream queues one buffer: a second fill would hold no data.
    EXPECT_EQ(SourceInt(once.sourceId, AL_BUFFERS_QUEUED), 1);
    EXPECT_EQ(BufferInt(once.streamBuffers[0], AL_SIZE), fileBytes);

    EXPECT_EQ(SourceInt(looping.sourceId, AL_BUFFERS_QUEUED), 2) << "the second buffer starts the file again";
    EXPECT_EQ(BufferInt(looping.streamBuffers[0], AL_SIZE), fileBytes);
    EXPECT_EQ(BufferInt(looping.streamBuffers[1], AL_SIZE), fileBytes);

    looping.Play();
    // 0.8 s of updates on a 0.1 s file takes the looping stream through several wraps. It must
    // still be playing afterwards.
    WaitFor(0.8, [&] {
        looping.Update();
        return false;
    });
    EXPECT_EQ(SourceInt(looping.sourceId, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(looping.sourceId, AL_BUFFERS_QUEUED), 2);
    once.Release();
    looping.Release();
}

TEST_F(MusicTest, StreamThatDoesNotLoopStopsAfterItsLastBufferAndRewinds) {
    // The same 1.5-buffer length as the looping test. Here the end of the file stops the stream
    // instead of wrapping.
    const double seconds = 1.5 * kStereoFramesPerBuffer / 192000.0;
    ASSERT_TRUE(WriteOgg(Path("once.ogg"), 192000, 2, seconds));
    Sound music;
    ASSERT_TRUE(music.Open(Path("once.ogg"), false, true));
    music.Play();
    ALint lastProcessed = 0;
    ASSERT_TRUE(WaitFor(5.0, [&] {
        lastProcessed = SourceInt(music.sourceId, AL_BUFFERS_PROCESSED);
        music.Update();
        // Update clears wantPlaying when the stream has ended, which ends the wait.
        return !music.wantPlaying;
    }));
    // It ended only once every queued buffer had played.
    EXPECT_EQ(lastProcessed, 1);
    EXPECT_NE(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_PLAYING);
    // After ending, the start of the file is queued again: the first buffer is full size. A later
    // Play then begins near frame 0 without an explicit Rewind.
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2) << "the start is queued again";
    EXPECT_EQ(BufferInt(music.streamBuffers[0], AL_SIZE), kStreamBufferBytes);

    music.Play();
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_LT(SourceInt(music.sourceId, AL_SAMPLE_OFFSET), kStereoFramesPerBuffer / 2);
    music.Release();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, StreamThatRanDryBetweenTwoUpdatesPlaysOn) {
    ASSERT_TRUE(WriteOgg(Path("fast.ogg"), 192000, 2, 3.0));
    Sound music;
    ASSERT_TRUE(music.Open(Path("fast.ogg"), true, true));
    music.Play();
    // A long frame (a race loading, say): both buffers play out.
    ASSERT_TRUE(WaitFor(5.0, [&] { return SourceInt(music.sourceId, AL_SOURCE_STATE) == AL_STOPPED; }));
    music.Update();
    // Update refills the queue and restarts the source, unlike a Stop by the caller, which the
    // next test shows.
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2);
    music.Release();
}

TEST_F(MusicTest, StoppedOrRewoundStreamIsNotRefilled) {
    ASSERT_TRUE(WriteOgg(Path("fast.ogg"), 192000, 2, 3.0));
    Sound music;
    ASSERT_TRUE(music.Open(Path("fast.ogg"), true, true));
    music.Play();
    ASSERT_TRUE(WaitFor(5.0, [&] { return SourceInt(music.sourceId, AL_BUFFERS_PROCESSED) >= 1; }));
    music.Stop();
    const ogg_int64_t at = ov_pcm_tell(music.decoder);
    music.Update();
    // A stopped stream is not decoded further: the decoder position is unchanged after Update.
    EXPECT_EQ(ov_pcm_tell(music.decoder), at);
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_STOPPED);

    music.Rewind();
    // Rewind seeks to the start and queues two full buffers, which leaves the decoder at 2F.
    EXPECT_EQ(ov_pcm_tell(music.decoder), 2 * kStereoFramesPerBuffer) << "the first two buffers are queued again";
    EXPECT_EQ(SourceInt(music.sourceId, AL_BUFFERS_QUEUED), 2);
    music.Update();
    // Even with a queue ready after Rewind, Update does not start playback.
    EXPECT_EQ(SourceInt(music.sourceId, AL_SOURCE_STATE), AL_STOPPED);
    music.Release();
}

TEST_F(MusicTest, MonoAndStereoFilesUploadSixteenBitSamplesAtTheirOwnRate) {
    const struct {
        int channels;
        int rate;
        bool streamed;
        ALenum format;
    } cases[] = {
        {1, 22050, false, AL_FORMAT_MONO16},
        {1, 32000, true, AL_FORMAT_MONO16},
        {2, 44100, false, AL_FORMAT_STEREO16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, streamed " << c.streamed);
        g_soundBufferCache.clear();
        // Each rate gets its own file name, so one case cannot reuse another case's file.
        const std::string path = Path("tone" + std::to_string(c.rate) + ".ogg");
        ASSERT_TRUE(WriteOgg(path, c.rate, c.channels, 0.3));
        Sound music;
        ASSERT_TRUE(music.Open(path, false, c.streamed));
        const ALuint buffer =
            c.streamed ? music.streamBuffers[0] : static_cast<ALuint>(SourceInt(music.sourceId, AL_BUFFER));
        EXPECT_EQ(g_soundBufferCache.at(buffer).alFormat, c.format);
        EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), c.channels);
        EXPECT_EQ(BufferInt(buffer, AL_BITS), 16);
        EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), c.rate);
        // Size is frames × 2 bytes × channels. For example, 6615 frames of mono (0.3 s at 22050
        // Hz) gives 13230 bytes.
        EXPECT_EQ(BufferInt(buffer, AL_SIZE), ov_pcm_total(music.decoder, -1) * 2 * c.channels);
        music.Release();
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, EveryOperationIsSafeOnAnObjectWhoseFileDidNotOpen) {
    ASSERT_TRUE(WriteBytes(Path("broken.ogg"), std::string(5000, 'x')));
    ASSERT_TRUE(WriteBytes(Path("broken.wav"), "RIFF....WAVEjunk"));
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.ogg")));
    ASSERT_TRUE(std::filesystem::create_directory(Path("folder.wav")));
    ASSERT_TRUE(WriteOgg(Path("surround.ogg"), 22050, 6, 0.2));  // only mono and stereo are played
    // The failures cover a missing file, non-Ogg bytes, a cut-short WAV header, directories with
    // audio extensions, and a six-channel file.
    for (const std::string& name : {Path("missing.ogg"), Path("broken.ogg"), Path("broken.wav"), Path("folder.ogg"),
                                    Path("folder.wav"), Path("surround.ogg")}) {
        SCOPED_TRACE(name);
        // Stderr is captured and thrown away so failure messages do not clutter the test output.
        testing::internal::CaptureStderr();
        Sound music;
        EXPECT_FALSE(music.Open(name, true, true));
        EXPECT_FALSE(music.IsOpen());
        music.Play();
        music.Update();
        music.Stop();
        music.Rewind();
        music.SetPositionVelocity(1, 2, 3, 4, 5, 6);
        music.Update();
        // Release is called twice in a row. The second call must be harmless, and sourceId stays
        // 0.
        music.Release();
        music.Release();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(music.sourceId, 0u);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
    }
    // A default-constructed object that never called Open must also accept every call.
    Sound neverOpened;
    neverOpened.Play();
    neverOpened.Rewind();
    neverOpened.Update();
    neverOpened.Release();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // No failure here shows a box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MusicTest, ReleaseDeletesTheSourceAndKeepsTheCachedBuffers) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 2, 0.3));
    Sound music;
    ASSERT_TRUE(music.Open(Path("song.ogg"), true, true));
    music.Play();
    const ALuint source = music.sourceId;
    const ALuint buffer = music.streamBuffers[0];
    music.Release();
    // The source is deleted, but the buffer stays valid because the cache still holds it.
    EXPECT_FALSE(alIsSource(source));
    EXPECT_TRUE(alIsBuffer(buffer));
    EXPECT_EQ(music.decoder, nullptr);
    EXPECT_FALSE(music.IsOpen());
    // Play after Release raises no OpenAL error, and the same object can be opened again.
    music.Play();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // It can be opened again afterwards.
    EXPECT_TRUE(music.Open(Path("song.ogg"), true, true));
    music.Release();
}

TEST_F(MusicTest, NonFinitePositionOrVelocityIsNotPassedOn) {
    ASSERT_TRUE(WriteWav(Path("w.wav"), WavSpec{}));
    Sound music;
    // A NaN in the position set before Open leaves the source at OpenAL's default of 0, while the
    // finite velocity is still applied.
    music.position[0] = std::numeric_limits<float>::quiet_NaN();
    music.velocity[1] = 2.0f;
    ASSERT_TRUE(music.Open(Path("w.wav"), false, false));
    float p[3], v[3];
    alGetSourcefv(music.sourceId, AL_POSITION, p);
    alGetSourcefv(music.sourceId, AL_VELOCITY, v);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(v[1], 2.0f);
    // The infinite x in the velocity causes the whole velocity to be skipped: v[1] keeps 2 instead
    // of taking 0. The finite position is still applied.
    music.SetPositionVelocity(1, 2, 3, std::numeric_limits<float>::infinity(), 0, 0);
    alGetSourcefv(music.sourceId, AL_POSITION, p);
    alGetSourcefv(music.sourceId, AL_VELOCITY, v);
    EXPECT_EQ(p[2], 3.0f);
    EXPECT_EQ(v[1], 2.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    music.Release();
}

TEST_F(MusicTest, OpenAlErrorIsShownInABoxCaptionedError) {
    // An error is left pending in OpenAL for CheckAlError to find.
    alSourcePlay(0xDEAD);  // no such source
    EXPECT_FALSE(CheckAlError());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text.rfind("OpenAL error: ", 0), 0u) << Boxes()[0].text;
    EXPECT_GT(Boxes()[0].text.size(), std::string("OpenAL error: ").size());
    EXPECT_EQ(Boxes()[0].caption, "Error");
    // The box has caption "Error", OK and exclamation flags, and text that names the error after
    // the prefix.
    EXPECT_EQ(Boxes()[0].flags, static_cast<unsigned int>(PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION));
    // The first check took the pending error, so the second finds none and shows no further box.
    EXPECT_TRUE(CheckAlError()) << "the error was taken";
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MusicTest, AnotherModulesPendingErrorIsNotBlamedOnTheMusic) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 2, 0.3));
    Sound music;
    // Errors raised outside the object, before Open and before Update, must not appear as boxes
    // from the music code.
    alSourcePlay(0xDEAD);
    ASSERT_TRUE(music.Open(Path("song.ogg"), true, true));
    music.Play();
    alSourcePlay(0xDEAD);
    music.Update();
    EXPECT_TRUE(Boxes().empty());
    music.Release();
}

TEST_F(MusicTest, DecoderFileCallbacksBehaveLikeStdio) {
    ASSERT_TRUE(WriteBytes(Path("ten.bin"), "0123456789"));
    std::ifstream file(Path("ten.bin"), std::ios::binary);
    ASSERT_TRUE(file.is_open());
    char buf[16] = {};

    EXPECT_EQ(SoundStreamRead(buf, 1, 4, &file), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(SoundStreamTell(&file), 4);
    // Reading past the end gives what is left, no error, and the position stays known.
    errno = EINVAL;
    EXPECT_EQ(SoundStreamRead(buf, 1, 16, &file), 6u);
    EXPECT_EQ(errno, 0) << "the decoder takes errno for a read failure";
    // A read that hits the end still leaves the position known: 10, the file length.
    EXPECT_EQ(SoundStreamTell(&file), 10);
    EXPECT_EQ(SoundStreamRead(buf, 1, 16, &file), 0u);

    const struct {
        int64_t offset;
        int whence;
        int result;
        long position;  // after the call, when it succeeded
    } seeks[] = {
        {2, SEEK_SET, 0, 2},     {3, SEEK_CUR, 0, 5}, {-1, SEEK_END, 0, 9}, {0, 7, -1, -1},  // no such origin
        {-20, SEEK_SET, -1, -1},
    };
    for (const auto& c : seeks) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", whence " << c.whence);
        EXPECT_EQ(SoundStreamSeek(&file, c.offset, c.whence), c.result);
        if (c.result == 0) {
            EXPECT_EQ(SoundStreamTell(&file), c.position);
        }
    }
    // A seek clears an earlier failure, and closing leaves the file to its owner.
    EXPECT_EQ(SoundStreamSeek(&file, 1, SEEK_SET), 0);
    EXPECT_EQ(SoundStreamRead(buf, 1, 1, &file), 1u);
    EXPECT_EQ(buf[0], '1');
    // The close callback returns 0 but does not close the stream, which stays with its caller.
    EXPECT_EQ(SoundStreamClose(&file), 0);
    EXPECT_TRUE(file.is_open());
}

// ReadPcm against a scripted decoder.
struct ScriptedDecoder {
    std::vector<long> results;  // what each read returns (positive: bytes)
    // Counts every read, including reads past the end of the script.
    size_t calls = 0;
};

// Once the script runs out, every read returns -1. A positive value is capped at the bytes asked
// for and written as 'a' bytes. Zero and negative values are returned unchanged.
long ScriptedRead(void* state, char* out, int bytes) {
    auto* d = static_cast<ScriptedDecoder*>(state);
    const long r = d->calls < d->results.size() ? d->results[d->calls] : -1;
    ++d->calls;
    if (r > 0) {
        const long n = std::min<long>(r, bytes);
        std::fill(out, out + n, 'a');
        return n;
    }
    return r;
}

TEST(ReadPcmTest, StopsAtTheEndAtTheCountOrAfterSixteenFailuresInARow) {
    const struct {
        std::vector<long> script;
        int count;
        int bytes;
        bool full;
        size_t calls;
    } cases[] = {
        {{100, 100, 0}, 1000, 200, false, 3},         // end of the data
        {{600, 600}, 1000, 1000, true, 2},            // filled to the count
        {{-3, 100, -3, -3, 0}, 1000, 100, false, 5},  // gaps are skipped
        {{}, 1000, 0, false, 16},                     // a decoder that only fails
        {{100, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 900}, 1000, 1000, true, 17},
    };
    for (const auto& c : cases) {
        ScriptedDecoder decoder{c.script};
        std::vector<char> out(static_cast<size_t>(c.count));
        // full starts opposite to the expected value, so the check proves ReadPcm wrote it.
        bool full = !c.full;
        EXPECT_EQ(ReadPcm(ScriptedRead, &decoder, out.data(), c.count, &full), c.bytes);
        EXPECT_EQ(full, c.full);
        EXPECT_EQ(decoder.calls, c.calls);
    }
}

}  // namespace
