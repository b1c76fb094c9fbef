// The intro video player: frames of a video file stretched into a 256 x 256
// texture and drawn on a quad.
#include "audio/avi_player.h"

#include "platform/platform.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>

// Made during static initialization, before main; CloseAvi only deselects the bitmap from it, so
// every InitAviPlayer reuses this same surface.
PlatDrawSurface* g_aviDrawDc = CreateAviDrawDc();
PlatDrawDib* g_aviDrawDib = nullptr;
PlatVideoStream* g_aviStream = nullptr;
PlatVideoStreamInfo g_aviStreamInfo;
int g_aviWidth = 0;
int g_aviHeight = 0;
int g_aviLastFrame = 0;
int g_aviMsPerFrame = 0;
PlatBitmapHeader g_aviBitmapHeader;
PlatBitmap* g_aviBitmap = nullptr;
unsigned char* g_aviPixels = nullptr;
PlatVideoFrameReader* g_aviFrameReader = nullptr;
int g_aviFrame = 0;
int g_aviElapsedMs = 0;
bool g_aviReady = false;

namespace {

void ShowError(const char* text) { PlatMessageBox(nullptr, text, "Error", PLAT_MB_OK | PLAT_MB_ICONEXCLAMATION); }

}  // namespace

PlatDrawSurface* CreateAviDrawDc() { return PlatCreateDrawSurface(); }

// CloseAvi first frees whatever an earlier set-up held. The filters and the image go to whichever
// texture is bound at the call, and glTexImage2D gives it the 256 x 256 storage that
// GrabAviFrame's glTexSubImage2D later overwrites.
void InitAviPlayer() {
    CloseAvi();  // a second set-up starts afresh
    g_aviDrawDib = PlatDrawDibOpen();
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (!OpenAviStream("base/video/intro.avi")) return;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kAviTextureSize, kAviTextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE, g_aviPixels);
}

bool OpenAviStream(const char* fileName) {
    g_aviReady = false;
    PlatVideoInit();
    g_aviStream = PlatVideoOpenStream(fileName);
    if (g_aviStream == nullptr) {
        ShowError("Failed To Open The AVI Stream");
    } else {
        PlatVideoGetStreamInfo(g_aviStream, &g_aviStreamInfo);
        g_aviWidth = g_aviStreamInfo.frameRight - g_aviStreamInfo.frameLeft;
        g_aviHeight = g_aviStreamInfo.frameBottom - g_aviStreamInfo.frameTop;
        g_aviLastFrame = PlatVideoStreamLength(g_aviStream);
        // The stream's length in milliseconds is divided by its frame count and truncated: 300
        // frames over 10000 ms give 33, while 100 frames over 50 ms give 0, which UpdateAviPlayer
        // treats as one frame per update.
        g_aviMsPerFrame = g_aviLastFrame > 0 ? PlatVideoSampleToTime(g_aviStream, g_aviLastFrame) / g_aviLastFrame : 0;

        g_aviBitmapHeader = PlatBitmapHeader{};
        g_aviBitmapHeader.width = kAviTextureSize;
        g_aviBitmapHeader.height = kAviTextureSize;
        g_aviBitmap = PlatCreateDibSection(g_aviBitmapHeader, &g_aviPixels);
        // With the bitmap selected into the surface, PlatDrawDibDraw's output lands in
        // g_aviPixels.
        PlatSelectBitmap(g_aviDrawDc, g_aviBitmap);
        g_aviFrameReader = PlatVideoGetFrameOpen(g_aviStream);
    }
    // Without a stream there is no frame decoder either; a stream that gives
    // no frame has no video to play.
    if (g_aviFrameReader == nullptr || g_aviLastFrame <= 0) {
        ShowError("Failed To Open The AVI Frame");
        return false;
    }
    g_aviFrame = 0;
    g_aviElapsedMs = 0;
    // A missing bitmap or scaler leaves the player inert without showing a box.
    g_aviReady = g_aviPixels != nullptr && g_aviDrawDib != nullptr;
    return g_aviReady;
}

void UpdateAviPlayer(int ms) {
    if (!g_aviReady) return;
    // Frames shorter than a millisecond: one frame per update. Time never
    // goes back past the start of the loop.
    const int64_t elapsed = g_aviMsPerFrame > 0 ? std::max<int64_t>(0, int64_t{g_aviElapsedMs} + ms) : 0;
    // With 33 ms per frame, elapsed 60 and ms = 20, elapsed becomes 80 and frame 2; ms = -100
    // clamps elapsed to 0, which gives frame 0.
    const int64_t frame = g_aviMsPerFrame > 0 ? elapsed / g_aviMsPerFrame : int64_t{g_aviFrame} + 1;
    // Left-over time is dropped on wrapping: with 300 frames of 33 ms, 9890 + 40 = 9930 gives
    // frame 300, so the loop restarts at 0 ms rather than at 30.
    if (frame >= g_aviLastFrame) {
        g_aviFrame = 0;
        g_aviElapsedMs = 0;  // the video loops
        return;
    }
    g_aviFrame = static_cast<int>(frame);
    g_aviElapsedMs = static_cast<int>(elapsed);
}

void DrawAviFrame() {
    if (!g_aviReady) return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GrabAviFrame(g_aviFrame);
    glLoadIdentity();
    // The quad is 20.48 by 12.8 units at z = -20; texture row t = 1 goes to its top edge and t = 0
    // to its bottom edge.
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(10.24f, 6.4f, -20.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-10.24f, 6.4f, -20.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-10.24f, -6.4f, -20.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(10.24f, -6.4f, -20.0f);
    glEnd();
    glFlush();
}

void GrabAviFrame(int frame) {
    if (!g_aviReady) return;
    const PlatVideoFrame* picture = PlatVideoGetFrame(g_aviFrameReader, frame);
    // The swap runs only after a successful draw: otherwise the bytes still hold the previous
    // frame, already in RGB, and a second swap would turn it back to BGR.
    if (PlatDrawDibDraw(g_aviDrawDib, g_aviDrawDc, 0, 0, kAviTextureSize, kAviTextureSize, picture, g_aviWidth,
                        g_aviHeight)) {
        SwapRedBlue(g_aviPixels);  // the bitmap holds BGR; the texture takes RGB
    }
    // Each row is 256 x 3 = 768 bytes, a multiple of OpenGL's default unpack alignment of 4, so
    // the rows are read without padding.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAviTextureSize, kAviTextureSize, GL_RGB, GL_UNSIGNED_BYTE, g_aviPixels);
}

void SwapRedBlue(unsigned char* pixels) {
    if (pixels == nullptr) return;
    // Pixel i occupies bytes 3i to 3i + 2, so pixel 1 exchanges bytes 3 and 5.
    for (int i = 0; i < kAviTextureSize * kAviTextureSize; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

// The bitmap is deselected before it is deleted, and the frame decoder is closed before the stream
// it reads from; with every field reset and g_aviReady false, later calls are inert.
void CloseAvi() {
    PlatSelectBitmap(g_aviDrawDc, nullptr);
    PlatDeleteBitmap(g_aviBitmap);
    PlatDrawDibClose(g_aviDrawDib);
    PlatVideoGetFrameClose(g_aviFrameReader);
    PlatVideoReleaseStream(g_aviStream);
    PlatVideoExit();
    g_aviBitmap = nullptr;
    g_aviPixels = nullptr;
    g_aviDrawDib = nullptr;
    g_aviFrameReader = nullptr;
    g_aviStream = nullptr;
    g_aviStreamInfo = PlatVideoStreamInfo{};
    g_aviWidth = g_aviHeight = 0;
    g_aviLastFrame = 0;
    g_aviMsPerFrame = 0;
    g_aviFrame = 0;
    g_aviElapsedMs = 0;
    g_aviReady = false;
}

void ShutdownAviPlayer() { CloseAvi(); }
