// The intro video player: plays the video stream of "base/video/intro.avi"
// into the bound OpenGL texture. Each frame is decoded, stretched to 256 x 256
// in a 24-bit bitmap, turned from BGR into RGB, uploaded into the texture and
// drawn as a textured quad. The frame advances with elapsed milliseconds and
// wraps at the end. One player per program; the game does not start it.
//
// When the file cannot be opened or holds no video frame, set-up shows its
// box(es) and the player stays inert: every later call does nothing until
// ShutdownAviPlayer.
#pragma once

#include "platform/video.h"

extern PlatDrawSurface* g_aviDrawDc;            // memory surface holding g_aviBitmap; made before main
extern PlatDrawDib* g_aviDrawDib;               // the scaler
extern PlatVideoStream* g_aviStream;            // the video stream of the file
extern PlatVideoStreamInfo g_aviStreamInfo;     // its frame rectangle, rate and length
extern int g_aviWidth, g_aviHeight;             // frame size in pixels
extern int g_aviLastFrame;                      // number of frames
extern int g_aviMsPerFrame;                     // milliseconds per frame (0: one frame per update)
extern PlatBitmapHeader g_aviBitmapHeader;      // 256 x 256, 24 bits
extern PlatBitmap* g_aviBitmap;                 // the 256 x 256 bitmap, selected into g_aviDrawDc
extern unsigned char* g_aviPixels;              // its 256 x 256 x 3 bytes
extern PlatVideoFrameReader* g_aviFrameReader;  // the frame decoder
extern int g_aviFrame;                          // the current frame
extern int g_aviElapsedMs;                      // milliseconds since the current loop began
extern bool g_aviReady;                         // stream and frames are open: the player plays

// Side of the square texture the frames are stretched into.
constexpr int kAviTextureSize = 256;

// Makes the memory surface the frames are drawn into.
PlatDrawSurface* CreateAviDrawDc();
// Opens "base/video/intro.avi", sets linear filtering on the bound texture and
// gives it a 256 x 256 RGB image (not when the player is inert).
void InitAviPlayer();
// Opens the first video stream of the file and its frame decoder; shows
// "Failed To Open The AVI Stream" and/or "Failed To Open The AVI Frame" and
// leaves the player inert when either fails. True when the player is ready.
bool OpenAviStream(const char* fileName);
// Advances the frame by elapsed milliseconds; past the last frame it starts again.
void UpdateAviPlayer(int ms);
// Clears the screen and draws the current frame on a quad at z = -20.
void DrawAviFrame();
// Decodes frame n, stretches it into the bitmap and uploads it into the bound
// texture (a frame that cannot be decoded leaves the last picture).
void GrabAviFrame(int frame);
// Exchanges the first and third byte of each of the 256 x 256 pixels.
void SwapRedBlue(unsigned char* pixels);
// Frees the bitmap, the scaler, the frame decoder and the stream.
void CloseAvi();
// Closes the player; InitAviPlayer may open it again.
void ShutdownAviPlayer();
