// The video layer on FFmpeg's libraries, against short AVI files encoded by
// the test. Built with AddressSanitizer: every stream, decoder, frame, bitmap
// and scaler must be freed, also after a failed open.
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"
#include "video_files.h"

#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each test gets a fresh PlatVideoInit and PlatVideoExit around it, and its own scratch folder for
// the files it writes.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override { PlatVideoInit(); }
    void TearDown() override { PlatVideoExit(); }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    testsupport::TempFolder folder_{"video"};
};

TEST_F(VideoTest, FramesFetchedInAnyOrderEachGiveTheirOwnPicture) {
    const std::string path = Path("clip.avi");
    VideoSpec spec;
    spec.codec = AV_CODEC_ID_MPEG4;
    spec.frames = 7;
    ASSERT_TRUE(WriteAvi(path, spec));

    PlatVideoStream* stream = PlatVideoOpenStream(path.c_str());
    ASSERT_NE(stream, nullptr);
    PlatVideoStreamInfo info;
    ASSERT_TRUE(PlatVideoGetStreamInfo(stream, &info));
    // The frame is 64x48 at 10 fps, which are the VideoSpec defaults. Seven frames at 10 fps last
    // 700 ms.
    EXPECT_EQ(info.frameRight - info.frameLeft, 64);
    EXPECT_EQ(info.frameBottom - info.frameTop, 48);
    EXPECT_EQ(static_cast<double>(info.rate) / info.scale, 10.0);
    EXPECT_EQ(PlatVideoStreamLength(stream), 7);
    EXPECT_EQ(PlatVideoSampleToTime(stream, 7), 700);
    PlatVideoFrameReader* reader = PlatVideoGetFrameOpen(stream);
    ASSERT_NE(reader, nullptr);

    // A 30 x 30 bitmap: rows of 90 bytes padded to 92, the bottom row first.
    PlatDrawSurface* surface = PlatCreateDrawSurface();
    // Only the width and height are set; the test relies on the header's other defaults being
    // accepted for a 24-bit bitmap.
    PlatBitmapHeader header;
    header.width = 30;
    header.height = 30;
    unsigned char* pixels = nullptr;
    PlatBitmap* bitmap = PlatCreateDibSection(header, &pixels);
    ASSERT_NE(bitmap, nullptr);
    // A freshly made surface has no bitmap selected, so selecting one returns null as the previous
    // bitmap.
    EXPECT_EQ(PlatSelectBitmap(surface, bitmap), nullptr);
    PlatDrawDib* drawDib = PlatDrawDibOpen();
    // Rows are counted from the bottom, with a stride of 92 bytes, and each pixel is stored blue,
    // green, red, which is why red is read from byte 2.
    const auto pixel = [&](int x, int rowFromBottom) { return pixels + rowFromBottom * 92 + x * 3; };
    // The frames are fetched out of order, with repeats and jumps backwards, so that every fetch
    // has to land on the right picture rather than just the next one decoded.
    for (int n : {0, 1, 5, 6, 2, 2, 0, 3, 6}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(PlatDrawDibDraw(drawDib, surface, 0, 0, 30, 30, PlatVideoGetFrame(reader, n), 64, 48));
        // Row 22 from the bottom lies in the top half of the 30-row bitmap, so points (7, 22) and
        // (22, 22) fall in quadrants 0 and 1, and row 7 in quadrants 2 and 3. The tolerance of 16
        // allows for lossy MPEG-4 and the YUV round trip.
        const unsigned char* at[4] = {pixel(7, 22), pixel(22, 22), pixel(7, 7), pixel(22, 7)};
        for (int q = 0; q < 4; ++q) {
            const Rgb want = QuadrantColour(n, q);
            EXPECT_NEAR(at[q][2], want.r, 16) << "quadrant " << q;
            EXPECT_NEAR(at[q][1], want.g, 16) << "quadrant " << q;
            EXPECT_NEAR(at[q][0], want.b, 16) << "quadrant " << q;
        }
    }
    EXPECT_EQ(PlatVideoGetFrame(reader, -1), nullptr);
    // At x = 1 a 30-wide target ends one pixel past the bitmap, and a source 65 pixels wide is
    // wider than the 64-pixel frame; both draws are refused.
    EXPECT_FALSE(PlatDrawDibDraw(drawDib, surface, 1, 0, 30, 30, PlatVideoGetFrame(reader, 0), 64, 48))
        << "the target must fit in the bitmap";
    EXPECT_FALSE(PlatDrawDibDraw(drawDib, surface, 0, 0, 30, 30, PlatVideoGetFrame(reader, 0), 65, 48))
        << "the source must fit in the frame";

    // The bitmap is deselected before it is deleted, and the reader is closed before its stream is
    // released.
    PlatDrawDibClose(drawDib);
    PlatSelectBitmap(surface, nullptr);
    PlatDeleteBitmap(bitmap);
    PlatDeleteDrawSurface(surface);
    PlatVideoGetFrameClose(reader);
    PlatVideoReleaseStream(stream);
}

TEST_F(VideoTest, FilesWithoutAPlayableFrameGiveNoStreamOrNoFrameReader) {
    ASSERT_TRUE(WriteAvi(Path("good.avi"), VideoSpec{}));
    const std::string bytes = testsupport::ReadText(Path("good.avi"));
    // The offset of the "movi" chunk tag; cutting the file just after it keeps every header but no
    // frame.
    const size_t movi = bytes.find("movi");
    ASSERT_NE(movi, std::string::npos);
    VideoSpec audioOnly;
    audioOnly.codec = AV_CODEC_ID_NONE;
    audioOnly.audio = true;
    ASSERT_TRUE(WriteAvi(Path("audio.avi"), audioOnly));

    const struct {
        const char* what;
        std::string content;  // "missing": no file at all
        bool stream;          // a video stream opens (but gives no frame)
    } cases[] = {
        {"missing file", "missing", false},
        {"empty file", "", false},
        {"not a video file", "RIFF, but nothing a reader could play", false},
        {"sound only", testsupport::ReadText(Path("audio.avi")), false},
        {"cut inside the headers", bytes.substr(0, 60), false},
        {"cut before the first frame", bytes.substr(0, movi + 4), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("case.avi");
        std::filesystem::remove(path);
        // Writes the case's content, unless it stands for a missing file, in which case the file
        // removed above stays absent.
        if (c.content != "missing") std::ofstream(path, std::ios::binary) << c.content;
        PlatVideoStream* stream = PlatVideoOpenStream(path.c_str());
        EXPECT_EQ(stream != nullptr, c.stream);
        // The loop also passes the null stream from a failed open, so both PlatVideoGetFrameOpen
        // and PlatVideoReleaseStream must accept null.
        EXPECT_EQ(PlatVideoGetFrameOpen(stream), nullptr);
        PlatVideoReleaseStream(stream);
    }
    EXPECT_EQ(PlatVideoOpenStream(nullptr), nullptr);
}

TEST_F(VideoTest, OnlyLocalFilesAreRead) {
    ASSERT_TRUE(WriteAvi(Path("good.avi"), VideoSpec{}));
    // An explicit file: prefix still names a local file and is opened.
    PlatVideoStream* file = PlatVideoOpenStream(("file:" + Path("good.avi")).c_str());
    EXPECT_NE(file, nullptr);
    PlatVideoReleaseStream(file);
    // Other protocols are refused even when they would lead to the same file.
    EXPECT_EQ(PlatVideoOpenStream(("concat:" + Path("good.avi")).c_str()), nullptr);
    // Neither the concat: nor the subfile protocol opens, even though each points at the same
    // readable file.
    EXPECT_EQ(PlatVideoOpenStream(("subfile,,start,0,end,0,:" + Path("good.avi")).c_str()), nullptr);
}

// Each case changes one field from a valid 256x256, one-plane, 24-bit, uncompressed header: a zero
// width, a negative height, two planes, 32 bits, or compression 1 is refused.
TEST(BitmapTest, OnlyUncompressedTwentyFourBitBitmapsOfAPositiveSizeAreMade) {
    const struct {
        int width, height, planes, bitCount, compression;
        bool made;
    } cases[] = {
        {256, 256, 1, 24, 0, true},   {1, 1, 1, 24, 0, true},      {0, 256, 1, 24, 0, false},
        {256, -256, 1, 24, 0, false}, {256, 256, 2, 24, 0, false}, {256, 256, 1, 32, 0, false},
        {256, 256, 1, 24, 1, false},
    };
    for (const auto& c : cases) {
        PlatBitmapHeader header;
        header.width = c.width;
        header.height = c.height;
        header.planes = c.planes;
        header.bitCount = c.bitCount;
        header.compression = c.compression;
        // Starting with a non-null pointer lets the test see that a refused bitmap sets the pixel
        // pointer to null.
        unsigned char* pixels = reinterpret_cast<unsigned char*>(&header);
        PlatBitmap* bitmap = PlatCreateDibSection(header, &pixels);
        EXPECT_EQ(bitmap != nullptr, c.made) << c.width << "x" << c.height << " " << c.bitCount << " bits";
        EXPECT_EQ(pixels != nullptr, c.made);
        if (bitmap != nullptr) {
            // Zeroed rows padded to 4 bytes: the last byte of the last row is there.
            EXPECT_EQ(pixels[static_cast<size_t>((c.width * 3 + 3) / 4 * 4) * c.height - 1], 0);
        }
        PlatDeleteBitmap(bitmap);
    }
}

}  // namespace
