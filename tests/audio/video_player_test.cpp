// The intro video player against short AVI files encoded by the test: each
// frame's picture is read back from the texture as the player advances.
#include "tests/support/gl_window.h"
#include "tests/support/message_boxes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"
#include "video_files.h"

#include "audio/avi_player.h"
#include "platform/platform.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A scratch folder made current (the player reads base/video/intro.avi), a
// window with a GL context and a bound texture, and recorded boxes.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        folder_ = std::make_unique<testsupport::ScratchFolder>("video");
        std::filesystem::create_directories("base/video");
        boxes_ = std::make_unique<testsupport::BoxRecorder>();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    void TearDown() override {
        ShutdownAviPlayer();
        glDeleteTextures(1, &texture);
        boxes_.reset();
        folder_.reset();
    }

    // The bound texture's RGB bytes, bottom row first; empty when it has no image.
    static std::vector<unsigned char> TexturePixels() {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
        if (pixels.empty()) return pixels;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Checks that the texture shows frame f: the quadrant centres hold the
    // frame's colours, the picture upright (its top at the texture's last rows).
    static void ExpectFrame(int f, int tolerance) {
        const std::vector<unsigned char> px = TexturePixels();
        ASSERT_EQ(px.size(), 256u * 256u * 3u);
        const struct { int quadrant, column, row; } probes[] = {{0, 64, 192}, {1, 192, 192}, {2, 64, 64}, {3, 192, 64}};
        for (const auto& p : probes) {
            const unsigned char* got = &px[(static_cast<size_t>(p.row) * 256 + p.column) * 3];
            const Rgb want = QuadrantColour(f, p.quadrant);
            EXPECT_NEAR(got[0], want.r, tolerance) << "frame " << f << " quadrant " << p.quadrant;
            EXPECT_NEAR(got[1], want.g, tolerance) << "frame " << f << " quadrant " << p.quadrant;
            EXPECT_NEAR(got[2], want.b, tolerance) << "frame " << f << " quadrant " << p.quadrant;
        }
    }

    testsupport::GlWindow gl;
    // The text of every box shown.
    static std::vector<std::string> Boxes() { return testsupport::BoxRecorder::Texts(); }
    std::unique_ptr<testsupport::ScratchFolder> folder_;
    std::unique_ptr<testsupport::BoxRecorder> boxes_;
    GLuint texture = 0;
};

TEST_F(VideoPlayerTest, FramesAdvanceWithElapsedTimeAndWrapInEveryCodec) {
    const struct {
        AVCodecID codec;
        const char* name;
        int tolerance;
    } codecs[] = {
        {AV_CODEC_ID_RAWVIDEO, "uncompressed", 3},
        {AV_CODEC_ID_MJPEG, "motion JPEG", 16},
        {AV_CODEC_ID_MPEG4, "MPEG-4 part 2", 16},
    };
    // Elapsed milliseconds per update, and the frame shown after it (10
    // frames a second, four frames).
    const struct {
        int ms, frame;
    } steps[] = {{0, 0}, {50, 0}, {60, 1}, {200, 3}, {100, 0}, {250, 2}, {99, 3}, {0, 3}, {1000, 0}};

    for (const auto& c : codecs) {
        SCOPED_TRACE(c.name);
        VideoSpec spec;
        spec.codec = c.codec;
        ASSERT_TRUE(WriteAvi("base/video/intro.avi", spec));
        InitAviPlayer();
        ASSERT_TRUE(Boxes().empty()) << Boxes().front();
        ASSERT_TRUE(g_aviReady);
        EXPECT_EQ(g_aviWidth, 64);
        EXPECT_EQ(g_aviHeight, 48);
        EXPECT_EQ(g_aviLastFrame, 4);
        EXPECT_EQ(g_aviMsPerFrame, 100);
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
        EXPECT_EQ(filter, GL_LINEAR);

        for (const auto& s : steps) {
            UpdateAviPlayer(s.ms);
            ASSERT_EQ(g_aviFrame, s.frame) << "after " << s.ms << " ms";
            GrabAviFrame(g_aviFrame);
            ExpectFrame(s.frame, c.tolerance);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ShutdownAviPlayer();
        EXPECT_FALSE(g_aviReady);
    }
}

TEST_F(VideoPlayerTest, DrawShowsTheCurrentFrameOnTheQuad) {
    VideoSpec spec;
    ASSERT_TRUE(WriteAvi("base/video/intro.avi", spec));
    InitAviPlayer();
    ASSERT_TRUE(g_aviReady);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 800.0 / 600.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    UpdateAviPlayer(250);
    DrawAviFrame();
    // The quad's corners at z = -20 are (+-10.24, +-6.4); the view there
    // spans +-11.05 by +-8.28. Sample the middle of each quadrant.
    const auto screen = [](double x, double y) {
        return testsupport::ReadPixel(static_cast<int>(400 + x / 11.046 * 400),
                                      static_cast<int>(300 + y / 8.284 * 300));
    };
    const struct {
        int quadrant;
        double x, y;
    } probes[] = {{0, -5.12, 3.2}, {1, 5.12, 3.2}, {2, -5.12, -3.2}, {3, 5.12, -3.2}};
    for (const auto& p : probes) {
        const testsupport::Pixel got = screen(p.x, p.y);
        const Rgb want = QuadrantColour(2, p.quadrant);
        EXPECT_NEAR(got.r, want.r, 4) << "quadrant " << p.quadrant;
        EXPECT_NEAR(got.g, want.g, 4) << "quadrant " << p.quadrant;
        EXPECT_NEAR(got.b, want.b, 4) << "quadrant " << p.quadrant;
    }
    // Outside the quad the screen is cleared.
    const testsupport::Pixel corner = testsupport::ReadPixel(2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);
}

TEST_F(VideoPlayerTest, FramesShorterThanAMillisecondAdvanceOnePerUpdate) {
    // Encoders and the muxer refuse such rates: the test writes 10 frames a
    // second and rewrites the stream header's rate to 2000 (scale 1).
    ASSERT_TRUE(WriteAvi("clip.avi", VideoSpec{}));
    std::string bytes = testsupport::ReadText("clip.avi");
    const size_t strh = bytes.find("strh");
    ASSERT_NE(strh, std::string::npos);
    const uint32_t scaleAndRate[2] = {1, 2000};  // little-endian on this machine
    bytes.replace(strh + 28, 8, reinterpret_cast<const char*>(scaleAndRate), 8);
    std::ofstream("base/video/intro.avi", std::ios::binary) << bytes;
    InitAviPlayer();
    ASSERT_TRUE(g_aviReady);
    EXPECT_EQ(g_aviMsPerFrame, 0);
    for (int expected : {1, 2, 3, 0, 1}) {
        UpdateAviPlayer(0);
        EXPECT_EQ(g_aviFrame, expected);
    }
    GrabAviFrame(g_aviFrame);
    ExpectFrame(1, 3);
}

TEST_F(VideoPlayerTest, FileWithoutPlayableVideoShowsTheBoxesAndLeavesThePlayerInert) {
    VideoSpec good;
    ASSERT_TRUE(WriteAvi("good.avi", good));
    const std::string bytes = testsupport::ReadText("good.avi");
    const size_t movi = bytes.find("movi");
    ASSERT_NE(movi, std::string::npos);
    VideoSpec audioOnly;
    audioOnly.codec = AV_CODEC_ID_NONE;
    audioOnly.audio = true;
    ASSERT_TRUE(WriteAvi("audio.avi", audioOnly));

    const std::vector<std::string> both = {"Failed To Open The AVI Stream", "Failed To Open The AVI Frame"};
    const std::vector<std::string> frameOnly = {"Failed To Open The AVI Frame"};
    const struct {
        const char* what;
        std::string content;  // "missing": no file at all
        std::vector<std::string> boxes;
    } cases[] = {
        {"missing file", "missing", both},
        {"not a video file", "RIFF, but nothing a reader could play", both},
        {"sound only", testsupport::ReadText("audio.avi"), both},
        {"cut inside the headers", bytes.substr(0, 60), both},
        {"cut before the first frame", bytes.substr(0, movi + 4), frameOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("base/video/intro.avi");
        if (c.content != "missing") {
            std::ofstream("base/video/intro.avi", std::ios::binary) << c.content;
        }
        testsupport::BoxRecorder::Clear();
        InitAviPlayer();
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_FALSE(g_aviReady);
        // Every later call does nothing: no frame moves, no texture is made.
        UpdateAviPlayer(500);
        GrabAviFrame(2);
        DrawAviFrame();
        EXPECT_EQ(g_aviFrame, 0);
        EXPECT_TRUE(TexturePixels().empty());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ShutdownAviPlayer();
    }
}

TEST_F(VideoPlayerTest, FileCutAfterSomeFramesPlaysThemAndHoldsTheLastOne) {
    VideoSpec spec;
    spec.frames = 6;
    ASSERT_TRUE(WriteAvi("good.avi", spec));
    const std::string bytes = testsupport::ReadText("good.avi");
    // Frames of 64 x 48 BGR: the cut falls inside the fourth frame's data.
    const size_t frameBytes = 64 * 48 * 3;
    const size_t movi = bytes.find("movi");
    std::ofstream("base/video/intro.avi", std::ios::binary) << bytes.substr(0, movi + 4 + 3 * (frameBytes + 8) + 100);
    InitAviPlayer();
    ASSERT_TRUE(Boxes().empty());
    ASSERT_TRUE(g_aviReady);
    for (int f : {0, 1, 2}) {
        GrabAviFrame(f);
        ExpectFrame(f, 3);
    }
    GrabAviFrame(4);
    ExpectFrame(2, 3);  // the frames past the cut keep the last picture
    GrabAviFrame(0);
    ExpectFrame(0, 3);  // and the video still starts again
}

}  // namespace
