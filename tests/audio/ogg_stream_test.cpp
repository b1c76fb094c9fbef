// The Ogg stream class on OpenAL Soft's null backend, built with
// AddressSanitizer: every failure must leave nothing behind.
#include "audio_fixtures.h"

#include "audio/ogg_stream.h"
#include "platform/file_bytes.h"

#include <AL/al.h>

#include <cstdint>
#include <limits>
#include <sstream>

namespace {

// Adds helpers that reach into the stream's decoder and read a file into a string for the
// OggStream tests.
class OggStreamTest : public AudioTest {
protected:
    // Bytes of 16-bit PCM that the whole file decodes to.
    static long PcmBytes(OggStream& stream) {
        // ov_pcm_total with -1 gives samples per channel over the whole stream. Multiplying by the
        // channel count and by 2 bytes per 16-bit sample gives the byte total, for example 76800
        // stereo samples give 307200 bytes.
        return static_cast<long>(ov_pcm_total(&stream.decoder, -1)) * stream.info->channels * 2;
    }
    static std::string ReadFile(const std::string& path) {
        std::vector<unsigned char> bytes;
        PlatReadFileBytes(path.c_str(), &bytes);
        return std::string(bytes.begin(), bytes.end());
    }
};

// Decodes up to `bytes` bytes from the stream's current position.
std::string Decode(OggStream& stream, int bytes) {
    // The loop is needed because ov_read may return fewer bytes than asked for. It requests
    // little-endian (0), 16-bit (2), signed (1) output and keeps going until the buffer is full or
    // ov_read returns 0 or an error. The string is then cut to what was actually decoded.
    std::string out(static_cast<size_t>(bytes), '\0');
    int fill = 0;
    while (fill < bytes) {
        int section = 0;
        const long got = ov_read(&stream.decoder, &out[fill], bytes - fill, 0, 2, 1, &section);
        // The end of the stream and a decoder error both stop decoding here, and the two cases are
        // not told apart.
        if (got <= 0) break;
        fill += static_cast<int>(got);
    }
    out.resize(static_cast<size_t>(fill));
    return out;
}

TEST_F(OggStreamTest, PlaysTheFileToItsEndThroughBothBuffersOnce) {
    // 1.6 s of 48 kHz stereo: two full buffers and a tail.
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 48000, 2, 1.6));
    OggStream stream;
    stream.Open(Path("song.ogg"));
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.format, AL_FORMAT_STEREO16);
    EXPECT_EQ(SourceInt(stream.source, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(SourceFloat(stream.source, AL_ROLLOFF_FACTOR), 0.0f);
    // The file is sized so that it fills both buffers and leaves a tail strictly between 0 and one
    // buffer. These two checks confirm that shape before the rest of the test depends on it.
    const long total = PcmBytes(stream);
    const long tail = total - 2L * OggStream::kBufferBytes;
    ASSERT_GT(tail, 0);
    ASSERT_LT(tail, OggStream::kBufferBytes);

    ASSERT_TRUE(stream.Start());
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_TRUE(stream.Start()) << "starting a playing stream changes nothing";
    // Start queues both buffers at once, each holding a full kBufferBytes.
    EXPECT_EQ(SourceInt(stream.source, AL_BUFFERS_QUEUED), 2);
    for (ALuint buffer : stream.buffers) EXPECT_EQ(BufferInt(buffer, AL_SIZE), OggStream::kBufferBytes);

    // Update returns false once the decoder has no more data, so this waits for the end of the
    // file rather than for playback to finish.
    ASSERT_TRUE(WaitFor(10.0, [&] { return !stream.Update(); })) << "the data never ended";
    // The first buffer took the tail; the second found nothing and stays off
    // the queue instead of playing its old samples again.
    EXPECT_EQ(BufferInt(stream.buffers[0], AL_SIZE), tail);
    ASSERT_TRUE(WaitFor(10.0, [&] { return !stream.IsPlaying(); }));
    // Only the buffer holding the tail is still queued once the source stops.
    EXPECT_EQ(SourceInt(stream.source, AL_BUFFERS_QUEUED), 1);
    EXPECT_FALSE(stream.Update()) << "an ended stream stays ended";
    EXPECT_FALSE(stream.Start()) << "nothing is left to play";

    // The ids are copied before Release so the test can confirm afterwards that OpenAL no longer
    // knows them.
    const ALuint source = stream.source;
    const ALuint buffers[2] = {stream.buffers[0], stream.buffers[1]};
    stream.Release();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(buffers[0]) || alIsBuffer(buffers[1]));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OggStreamTest, FileShorterThanTwoBuffersDoesNotStart) {
    ASSERT_TRUE(WriteOgg(Path("short.ogg"), 22050, 1, 0.5));
    OggStream stream;
    stream.Open(Path("short.ogg"));
    EXPECT_EQ(stream.format, AL_FORMAT_MONO16);
    // Start refuses because the decoded data cannot fill both buffers. The first buffer still
    // holds all of it, as the last check shows.
    EXPECT_FALSE(stream.Start());
    EXPECT_FALSE(stream.IsPlaying());
    EXPECT_EQ(SourceInt(stream.source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(BufferInt(stream.buffers[0], AL_SIZE), PcmBytes(stream)) << "the first buffer took the whole file";
}

TEST_F(OggStreamTest, DecoderSeeksInTheMemoryFileRewindAndRepeat) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 2, 1.0));
    OggStream stream;
    stream.Open(Path("song.ogg"));
    // Two consecutive 20000-byte reads give the first 20000 bytes and the next 20000. The seeks
    // below must reproduce each of them.
    const std::string first = Decode(stream, 20000);
    const std::string later = Decode(stream, 20000);
    ASSERT_EQ(first.size(), 20000u);
    ASSERT_EQ(ov_pcm_seek(&stream.decoder, 0), 0);
    EXPECT_EQ(Decode(stream, 20000), first);
    ASSERT_EQ(ov_pcm_seek(&stream.decoder, 5000), 0);  // 5000 stereo samples = 20000 bytes
    EXPECT_EQ(Decode(stream, 20000), later);
    // Decoding to the end and seeking back gives the start again.
    while (!Decode(stream, 65536).empty()) {
    }
    // A raw seek to byte 0 after the decoder has reached the end must still return it to the first
    // samples.
    ASSERT_EQ(ov_raw_seek(&stream.decoder, 0), 0);
    EXPECT_EQ(Decode(stream, 20000), first);
}

TEST_F(OggStreamTest, EveryFailureThrowsItsMessageAndReleasesTheStream) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 48000, 2, 4.0));
    const std::string good = ReadFile(Path("song.ogg"));
    // A run of bytes overwritten in the audio pages (past the headers): the
    // decoder meets a gap in the data.
    std::string damaged = good;
    // Half way through a 4 s file lies well past the header pages, so Open succeeds and the damage
    // only shows up while playing.
    const size_t from = good.size() / 2;
    for (size_t i = from; i < from + 2000; ++i) damaged[i] = static_cast<char>(i * 37);
    ASSERT_TRUE(WriteBytes(Path("damaged.ogg"), damaged));
    ASSERT_TRUE(WriteBytes(Path("text.ogg"), "not an ogg file at all"));
    ASSERT_TRUE(WriteBytes(Path("empty.ogg"), ""));
    // 200 bytes cut from the start of a valid file, too short for the decoder to open.
    ASSERT_TRUE(WriteBytes(Path("cut.ogg"), good.substr(0, 200)));
    // Valid files whose 3, 6 and 8 channels Open refuses.
    ASSERT_TRUE(WriteOgg(Path("three.ogg"), 22050, 3, 0.2));
    ASSERT_TRUE(WriteOgg(Path("surround.ogg"), 22050, 6, 0.2));
    ASSERT_TRUE(WriteOgg(Path("eight.ogg"), 22050, 8, 0.2));

    const struct {
        const char* file;
        const char* message;
    } openCases[] = {
        {"missing.ogg", "Could not open Ogg file."},
        {"text.ogg", "Could not read Ogg file from memory"},
        {"empty.ogg", "Could not read Ogg file from memory"},
        {"cut.ogg", "Could not read Ogg file from memory"},
        // More than two channels would play as stereo, garbled.
        {"three.ogg", "Can't play Ogg file of 3 channels: only mono and stereo are played"},
        {"surround.ogg", "Can't play Ogg file of 6 channels: only mono and stereo are played"},
        {"eight.ogg", "Can't play Ogg file of 8 channels: only mono and stereo are played"},
    };
    // Every failed Open must leave the stream closed with its file bytes freed, and Start and
    // Update on it must return false without throwing.
    for (const auto& c : openCases) {
        SCOPED_TRACE(c.file);
        OggStream stream;
        try {
            stream.Open(Path(c.file));
            ADD_FAILURE() << "no exception";
        } catch (const OggStreamError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.memoryFile.bytes, nullptr);
        EXPECT_FALSE(stream.Start());
        EXPECT_FALSE(stream.Update());
    }

    // A failure while playing deletes the source and buffers it had made.
    OggStream stream;
    stream.Open(Path("damaged.ogg"));
    const ALuint source = stream.source;
    const ALuint buffers[2] = {stream.buffers[0], stream.buffers[1]};
    try {
        // The loop runs for at most 1000 rounds of 10 ms. It ends early if Start or Update returns
        // false, and either way the failure below is reached without an exception.
        bool started = stream.Start();
        for (int i = 0; i < 1000 && started && stream.Update(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the gap in the data was not reported";
    } catch (const OggStreamError& e) {
        EXPECT_STREQ(e.what(), "Unknown Ogg error.");
    }
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(alIsSource(source));
    EXPECT_FALSE(alIsBuffer(buffers[0]) || alIsBuffer(buffers[1]));
    // A second Release on a stream whose failure already released it must not raise an OpenAL
    // error, as the next check confirms.
    stream.Release();  // releasing again does nothing
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OggStreamTest, OpenAlFailureAfterTheDecoderOpenedFreesTheDecoderAndBytes) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 2, 0.3));
    // The file is written first, while a context is current. Now the decoder still opens the bytes
    // but the OpenAL calls that follow fail, testing cleanup after a partly finished Open.
    ASSERT_TRUE(alcMakeContextCurrent(nullptr));  // every OpenAL call now fails
    OggStream stream;
    try {
        stream.Open(Path("song.ogg"));
        ADD_FAILURE() << "no exception";
    } catch (const OggStreamError& e) {
        EXPECT_STREQ(e.what(), "OpenAL error was raised.");
    }
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.info, nullptr);
    EXPECT_EQ(stream.memoryFile.bytes, nullptr);
    // Restores the fixture's context before TearDown runs.
    ASSERT_TRUE(alcMakeContextCurrent(context));
}

TEST(OggStreamErrorText, NamesTheDecodersErrorCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {OV_EREAD, "Read from media."},
        {OV_ENOTVORBIS, "Not Vorbis data."},
        {OV_EBADHEADER, "Invalid Vorbis header."},
        {OV_EVERSION, "Vorbis version mismatch."},
        {OV_EFAULT, "Internal logic fault (bug or heap/stack corruption."},
        {OV_EIMPL, "Unknown Ogg error."},
        {OV_HOLE, "Unknown Ogg error."},
        {0, "Unknown Ogg error."},
    };
    // Each specific decoder code has its own text; OV_EIMPL, OV_HOLE and 0 all fall back to the
    // unknown-error text.
    for (const auto& c : cases) EXPECT_EQ(OggStream::ErrorText(c.code), c.text) << c.code;
}

TEST(OggMemoryFileTest, SeeksStayInsideTheFileAndReadsGiveWholeItems) {
    unsigned char bytes[100];
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<unsigned char>(i);
    constexpr ogg_int64_t kMax = std::numeric_limits<ogg_int64_t>::max();
    constexpr ogg_int64_t kMin = std::numeric_limits<ogg_int64_t>::min();
    const struct {
        size_t from;
        ogg_int64_t offset;
        int whence;
        size_t to;
    } seeks[] = {
        {0, 40, SEEK_SET, 40},     {0, 1000, SEEK_SET, 100}, {50, -5, SEEK_SET, 0},    {40, 30, SEEK_CUR, 70},
        {40, 1000, SEEK_CUR, 100}, {40, -30, SEEK_CUR, 10},  {40, -1000, SEEK_CUR, 0}, {40, kMax, SEEK_CUR, 100},
        {40, kMin, SEEK_CUR, 0},   {0, 0, SEEK_END, 100},    {0, -10, SEEK_END, 90},   {0, 10, SEEK_END, 100},
        {0, kMin, SEEK_END, 0},    {0, kMax, SEEK_SET, 100},
    };
    // Positions are clamped to 0..100 even when position plus offset would overflow a 64-bit
    // integer, as in 40 + kMax, which ends at 100.
    for (const auto& s : seeks) {
        // Initialised as bytes, size and read position.
        OggMemoryFile file{bytes, 100, s.from};
        EXPECT_EQ(VorbisSeek(&file, s.offset, s.whence), 0);
        EXPECT_EQ(file.readPosition, s.to) << "from " << s.from << " by " << s.offset << " whence " << s.whence;
        EXPECT_EQ(VorbisTell(&file), static_cast<long>(s.to));
    }

    OggMemoryFile file{bytes, 100, 37};
    testing::internal::CaptureStdout();
    // Whence 7 is no seek command, so VorbisSeek returns -1, prints its message and leaves the
    // position where it was.
    EXPECT_EQ(VorbisSeek(&file, 5, 7), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** ERROR *** Unknown seek command in VorbisSeek\n");
    EXPECT_EQ(file.readPosition, 37u);

    unsigned char out[64] = {};
    file.readPosition = 90;
    // VorbisRead counts whole items only: from 90, ten 4-byte items would need 40 bytes but 10
    // remain, so 2 items (8 bytes) are copied and the position ends at 98.
    EXPECT_EQ(VorbisRead(out, 4, 10, &file), 2u) << "two whole 4-byte items are left";
    EXPECT_EQ(out[0], 90);
    EXPECT_EQ(out[7], 97);
    EXPECT_EQ(file.readPosition, 98u);
    // With items of one byte, the last 2 bytes are read; after that the read position is at the
    // end and nothing more can be read.
    EXPECT_EQ(VorbisRead(out, 1, 10, &file), 2u);
    EXPECT_EQ(VorbisRead(out, 1, 10, &file), 0u) << "nothing is read at the end";
    EXPECT_EQ(VorbisClose(&file), 1);
}

TEST_F(OggStreamTest, PrintInfoListsTheStreamAndItsComments) {
    ASSERT_TRUE(WriteOgg(Path("song.ogg"), 22050, 1, 0.2));
    OggStream stream;
    stream.Open(Path("song.ogg"));
    testing::internal::CaptureStdout();
    stream.PrintInfo();
    const std::string printed = testing::internal::GetCapturedStdout();
    const vorbis_info* vi = stream.info;
    std::ostringstream want;
    // Version and bitrates are read back from the stream's own info, so the test fixes only the
    // layout, the channel count, the rate and the TITLE tag that WriteOgg adds.
    want << "version         " << vi->version << "\n"
         << "channels        1\n"
         << "rate (hz)       22050\n"
         << "bitrate upper   " << vi->bitrate_upper << "\n"
         << "bitrate nominal " << vi->bitrate_nominal << "\n"
         << "bitrate lower   " << vi->bitrate_lower << "\n"
         << "bitrate window  " << vi->bitrate_window << "\n"
         << "\n"
         << "vendor " << stream.comment->vendor << "\n"
         << "   TITLE=test tone\n"
         << "\n";
    EXPECT_EQ(printed, want.str());
}

}  // namespace
