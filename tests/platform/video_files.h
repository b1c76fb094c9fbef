// Short AVI files encoded on the spot through FFmpeg's libraries for the video
// tests: every frame is four solid quadrants of known colours.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

struct Rgb {
    int r, g, b;
};

struct VideoSpec {
    AVCodecID codec = AV_CODEC_ID_RAWVIDEO;  // AV_CODEC_ID_NONE: no video stream
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 4;
    bool audio = false;  // adds a stream of silent 16-bit PCM
};

// The colour of quadrant q (0 top left, 1 top right, 2 bottom left, 3 bottom
// right) of frame f: each frame its own hue, each quadrant its own brightness.
Rgb QuadrantColour(int frame, int quadrant);

// Writes an AVI file with the codec, size, rate and frame count of the
// given video description; false on failure.
bool WriteAvi(const std::string& path, const VideoSpec& spec);
