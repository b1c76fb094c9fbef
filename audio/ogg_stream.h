// OggStream: a self-contained Ogg Vorbis player that reads a whole file into
// memory, decodes it with libvorbisfile through callbacks over that memory and
// streams it through two OpenAL buffers on a source of its own. The source is
// relative to the listener with no roll-off: heard the same wherever the
// listener is. The stream plays its file once and does not loop.
//
// Every failure throws an OggStreamError carrying the message text. Before it
// throws, the stream releases everything it holds (decoder, buffers, source,
// file bytes), so a failed stream is closed and every later call on it does
// nothing. Needs a current OpenAL context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

// The message of a failed OggStream operation.
class OggStreamError : public std::runtime_error {
public:
    explicit OggStreamError(const std::string& message) : std::runtime_error(message) {}
};

// A file held in memory: the decoder's data source.
struct OggMemoryFile {
    const unsigned char* bytes = nullptr;  // the file's bytes (not owned); null when none
    size_t byteCount = 0;                  // number of bytes
    size_t readPosition = 0;               // offset of the next byte to read, 0..byteCount
};

// The decoder's callbacks over an OggMemoryFile, with stdio's contracts. A seek
// never leaves 0..byteCount; an unknown whence prints a line and fails.
size_t VorbisRead(void* buffer, size_t size, size_t count, void* memoryFile);
int VorbisSeek(void* memoryFile, ogg_int64_t offset, int whence);
int VorbisClose(void* memoryFile);
long VorbisTell(void* memoryFile);

class OggStream {
public:
    // Bytes decoded into each of the two buffers per refill.
    static constexpr int kBufferBytes = 131072;

    OggStream() = default;
    ~OggStream();  // releases what is still held, without reporting
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    // Reads the file, opens the decoder, makes the two buffers and the source.
    // A file of more than two channels is refused.
    void Open(const std::string& fileName);
    // Stops the source, unqueues and deletes everything, clears the decoder and
    // frees the bytes.
    void Release();
    // Prints the stream's information and comments to standard output.
    void PrintInfo() const;
    // True at once when playing; else fills both buffers, queues them and plays
    // (false when the data does not fill both buffers).
    bool Start();
    // True while the source is playing.
    bool IsPlaying() const;
    // Refills and requeues the processed buffers; false once the data has ended.
    bool Update();
    // Stops the source.
    void Stop();
    // True from a successful Open until Release or a failure.
    bool IsOpen() const { return open_; }

    // The message of a libvorbisfile error code.
    static std::string ErrorText(int code);

    OggMemoryFile memoryFile;           // the file in memory
    ov_callbacks callbacks{};           // VorbisRead, VorbisSeek, VorbisClose, VorbisTell
    OggVorbis_File decoder{};           // the decoder's state (valid while open)
    vorbis_info* info = nullptr;        // the stream's information (owned by the decoder)
    vorbis_comment* comment = nullptr;  // the stream's comments (owned by the decoder)
    unsigned int buffers[2] = {0, 0};   // the two OpenAL buffers; 0 when not made
    unsigned int source = 0;            // the OpenAL source; 0 when not made
    int format = 0;                     // OpenAL format: mono or stereo 16-bit

private:
    bool RefillBuffer(unsigned int buffer);
    // Unqueues every queued buffer; true when OpenAL reported no error.
    bool UnqueueAll();
    void CheckAlError();
    // Releases everything, then throws message.
    [[noreturn]] void Fail(const std::string& message);
    // Frees what is held; true when OpenAL reported no error while doing so.
    bool ReleaseAll();

    std::vector<unsigned char> fileBytes;  // storage of memoryFile's bytes
    bool decoderOpen_ = false;             // decoder holds an open stream that ov_clear must free
    bool open_ = false;
};
