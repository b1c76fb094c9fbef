// Video files for the intro player, on FFmpeg's libraries: the first video
// stream of a file, decoded frame by frame by number, and a scaler that
// stretches a decoded frame into a 24-bit bitmap selected into a memory
// drawing surface. The player is written against this stream / frame reader /
// bitmap model; every call takes and gives plain handles.
#pragma once

struct PlatVideoStream;       // the first video stream of an open file
struct PlatVideoFrameReader;  // decodes a stream's frames by number
struct PlatVideoFrame;        // one decoded frame, owned by its reader
struct PlatBitmap;            // 24-bit pixels, rows bottom first
struct PlatDrawDib;           // stretches frames into a surface's bitmap

// A memory drawing surface: the bitmap selected into it is where drawing goes.
struct PlatDrawSurface {
    PlatBitmap* selected = nullptr;
};

struct PlatVideoStreamInfo {
    int frameLeft = 0, frameTop = 0;  // the frame rectangle in pixels
    int frameRight = 0, frameBottom = 0;
    int rate = 0, scale = 0;  // frames per second = rate / scale; both 0 when unknown
    int length = 0;           // frames in the stream
};

// The header of a bitmap to create: only 1 plane of 24 bits, uncompressed.
struct PlatBitmapHeader {
    int size = 40;  // bytes of the header record it stands for
    int width = 0;
    int height = 0;  // positive: rows bottom first
    int planes = 1;
    int bitCount = 24;
    int compression = 0;  // 0: uncompressed
};

// Starts and ends a use of the video library (any number of times).
void PlatVideoInit();
void PlatVideoExit();

// Opens the first video stream of a file; null when the file cannot be read
// or holds no video stream.
PlatVideoStream* PlatVideoOpenStream(const char* fileName);
// Closes the stream and its file (null does nothing).
void PlatVideoReleaseStream(PlatVideoStream* stream);
// The stream's frame rectangle, frame rate and length; false for null.
bool PlatVideoGetStreamInfo(const PlatVideoStream* stream, PlatVideoStreamInfo* info);
// Frames in the stream (0 when unknown).
int PlatVideoStreamLength(const PlatVideoStream* stream);
// Milliseconds from the stream's start to the start of frame `sample`,
// rounded (0 when the frame rate is unknown).
int PlatVideoSampleToTime(const PlatVideoStream* stream, int sample);

// Opens a decoder of the stream's frames; null when its codec has no decoder
// or its first frame does not decode.
PlatVideoFrameReader* PlatVideoGetFrameOpen(PlatVideoStream* stream);
// Frame n: the last frame that starts at or before n (frames are numbered
// from the first one, 0). Null when n is negative or nothing decodes. Valid
// until the next call on the reader.
const PlatVideoFrame* PlatVideoGetFrame(PlatVideoFrameReader* reader, int n);
// Closes the decoder (null does nothing); close it before its stream.
void PlatVideoGetFrameClose(PlatVideoFrameReader* reader);

// A memory drawing surface with nothing selected; never fails.
PlatDrawSurface* PlatCreateDrawSurface();
// Frees a surface (null does nothing); its bitmap stays.
void PlatDeleteDrawSurface(PlatDrawSurface* surface);
// Creates a zeroed bitmap from the header (null unless 1 plane of 24 bits,
// uncompressed, with a positive size); *pixels receives its bytes: rows of
// blue, green, red triples, each padded to 4 bytes, bottom row first.
PlatBitmap* PlatCreateDibSection(const PlatBitmapHeader& header, unsigned char** pixels);
// Selects a bitmap into a surface; returns the bitmap selected before.
PlatBitmap* PlatSelectBitmap(PlatDrawSurface* surface, PlatBitmap* bitmap);
// Frees a bitmap (null does nothing); deselect it from its surface first.
void PlatDeleteBitmap(PlatBitmap* bitmap);

// A scaler for PlatDrawDibDraw.
PlatDrawDib* PlatDrawDibOpen();
// Stretches the top-left srcWidth x srcHeight pixels of the frame onto the
// rectangle at (x, y) (from the top-left) of width x height pixels of the
// bitmap selected into the surface. False, drawing nothing, when there is no
// frame or bitmap or a rectangle does not fit.
bool PlatDrawDibDraw(PlatDrawDib* drawDib, PlatDrawSurface* surface, int x, int y, int width, int height,
                     const PlatVideoFrame* frame, int srcWidth, int srcHeight);
// Frees the scaler (null does nothing).
void PlatDrawDibClose(PlatDrawDib* drawDib);
