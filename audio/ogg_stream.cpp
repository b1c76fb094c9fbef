// OggStream: an Ogg Vorbis file decoded from memory and streamed through two
// OpenAL buffers; every failure throws its message after releasing the stream.
#include "audio/ogg_stream.h"

#include "audio/file_checks.h"
#include "platform/file_bytes.h"

#include <AL/al.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

size_t VorbisRead(void* buffer, size_t size, size_t count, void* memoryFile) {
    auto* file = static_cast<OggMemoryFile*>(memoryFile);
    // A zero size or count, or a read position already at the end, reads nothing, and the returned
    // 0 tells the decoder the data has ended.
    if (size == 0 || count == 0 || file->readPosition >= file->byteCount) return 0;
    // Whole items only, as fread does.
    const size_t items = std::min(count, (file->byteCount - file->readPosition) / size);
    const size_t n = items * size;
    std::memcpy(buffer, file->bytes + file->readPosition, n);
    file->readPosition += n;
    return items;
}

int VorbisSeek(void* memoryFile, ogg_int64_t offset, int whence) {
    auto* file = static_cast<OggMemoryFile*>(memoryFile);
    const auto size = static_cast<ogg_int64_t>(file->byteCount);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(file->readPosition); break;
    case SEEK_END: base = size; break;
    default: std::cout << "*** ERROR *** Unknown seek command in VorbisSeek\n"; return -1;
    }
    // Offsets past either end stop at that end (compared without overflow).
    ogg_int64_t target = 0;
    // With 1000 bytes and SEEK_CUR at 400, offset 700 meets 700 >= 600 and lands at 1000, offset
    // -500 meets -500 <= -400 and lands at 0, and offset 100 lands at 500.
    if (offset >= size - base) {
        target = size;
    } else if (offset <= -base) {
        target = 0;
    } else {
        target = base + offset;
    }
    file->readPosition = static_cast<size_t>(target);
    return 0;
}

int VorbisClose(void*) {
    return 1;  // the bytes are freed by OggStream::Release
}

long VorbisTell(void* memoryFile) { return static_cast<long>(static_cast<OggMemoryFile*>(memoryFile)->readPosition); }

// Codes outside this list, such as OV_HOLE from ov_read, get the generic text.
std::string OggStream::ErrorText(int code) {
    switch (code) {
    case OV_EREAD: return "Read from media.";
    case OV_ENOTVORBIS: return "Not Vorbis data.";
    case OV_EBADHEADER: return "Invalid Vorbis header.";
    case OV_EVERSION: return "Vorbis version mismatch.";
    case OV_EFAULT: return "Internal logic fault (bug or heap/stack corruption.";
    default: return "Unknown Ogg error.";
    }
}

// Errors found while releasing are dropped, so the destructor does not throw.
OggStream::~OggStream() { ReleaseAll(); }

// Every Fail below throws after ReleaseAll, so a failed Open leaves the stream closed, as after
// Release. memoryFile points into fileBytes, which must not be resized while the decoder is open.
void OggStream::Open(const std::string& fileName) {
    ReleaseAll();  // a second Open replaces the first file
    if (!PlatReadFileBytes(fileName.c_str(), &fileBytes)) Fail("Could not open Ogg file.");
    memoryFile.bytes = fileBytes.data();
    memoryFile.byteCount = fileBytes.size();
    memoryFile.readPosition = 0;
    // libvorbis dies of a division by zero on some setup headers it accepts.
    std::string why;
    if (!CheckVorbisHeaders(fileBytes.data(), fileBytes.size(), &why)) Fail("Can't play Ogg file: " + why);

    callbacks = {VorbisRead, VorbisSeek, VorbisClose, VorbisTell};
    // A failed open clears the decoder itself.
    if (ov_open_callbacks(&memoryFile, &decoder, nullptr, 0, callbacks) != 0) {
        Fail("Could not read Ogg file from memory");
    }
    // From here on, ReleaseAll, and so every Fail, calls ov_clear on the decoder.
    decoderOpen_ = true;
    info = ov_info(&decoder, -1);
    comment = ov_comment(&decoder, -1);
    // OpenAL takes 16-bit samples of one or two channels: a file of more
    // would be heard as stereo, garbled.
    if (info->channels < 1 || info->channels > 2)
        Fail("Can't play Ogg file of " + std::to_string(info->channels) + " channels: only mono and stereo are played");
    format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    alGetError();  // report only this stream's own failures
    alGenBuffers(2, buffers);
    CheckAlError();
    alGenSources(1, &source);
    CheckAlError();
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(source, AL_POSITION, zero);
    alSourcefv(source, AL_VELOCITY, zero);
    alSourcefv(source, AL_DIRECTION, zero);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    CheckAlError();
    // Set last, so a Fail anywhere above leaves the stream marked closed.
    open_ = true;
}

bool OggStream::RefillBuffer(unsigned int buffer) {
    std::vector<char> bytes(kBufferBytes);
    int fill = 0;
    // ov_read may return fewer bytes than asked, so the loop keeps reading until all 131072 bytes
    // are filled or the data ends; a short tail of, say, 50000 bytes is still uploaded.
    while (fill < kBufferBytes) {
        int section = 0;
        // 16-bit little-endian signed samples.
        const long got = ov_read(&decoder, bytes.data() + fill, kBufferBytes - fill, 0, 2, 1, &section);
        if (got > 0) {
            fill += static_cast<int>(got);
        } else if (got == 0) {
            break;
        } else {
            // A negative code throws after releasing the stream, so a hole in the data also ends
            // playback with an exception.
            Fail(ErrorText(static_cast<int>(got)));
        }
    }
    // When nothing was decoded, nothing is uploaded and the caller learns that the data has ended.
    if (fill == 0) return false;
    alBufferData(buffer, format, bytes.data(), fill, static_cast<ALsizei>(info->rate));
    CheckAlError();
    return true;
}

bool OggStream::Start() {
    if (!open_) return false;
    // Returning here keeps buffers that are already queued from being refilled and queued a second
    // time.
    if (IsPlaying()) return true;
    alGetError();
    if (!RefillBuffer(buffers[0])) return false;
    // A file whose samples all fit in buffers[0] returns false here, and nothing is queued or
    // played.
    if (!RefillBuffer(buffers[1])) return false;
    alSourceQueueBuffers(source, 2, buffers);
    alSourcePlay(source);
    CheckAlError();
    return true;
}

bool OggStream::IsPlaying() const {
    if (!open_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

bool OggStream::Update() {
    if (!open_) return false;
    alGetError();
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    bool active = true;
    // Each buffer the source has finished is unqueued, refilled and requeued. active keeps the
    // result of the last refill, so once the data ends, the remaining processed buffers stay off
    // the queue and false is returned.
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        CheckAlError();
        active = RefillBuffer(buffer);
        // A buffer that got no new data stays off the queue: queued again it
        // would play its old samples a second time.
        if (!active) continue;
        alSourceQueueBuffers(source, 1, &buffer);
        CheckAlError();
    }
    return active;
}

void OggStream::Stop() {
    if (open_) alSourceStop(source);
}

bool OggStream::UnqueueAll() {
    bool clean = true;
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (; queued > 0; --queued) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        // The error is read before the && so that every iteration reads and clears OpenAL's error
        // flag even after clean is false; ReleaseAll follows the same pattern.
        clean = alGetError() == AL_NO_ERROR && clean;
    }
    return clean;
}

void OggStream::CheckAlError() {
    if (alGetError() != AL_NO_ERROR) Fail("OpenAL error was raised.");
}

// ReleaseAll's result is dropped, so the exception carries the original message.
void OggStream::Fail(const std::string& message) {
    ReleaseAll();
    throw OggStreamError(message);
}

bool OggStream::ReleaseAll() {
    bool clean = true;
    // A stale error is cleared only when there is something to delete, so clean reflects these
    // calls alone.
    if (source != 0 || buffers[0] != 0 || buffers[1] != 0) alGetError();
    if (source != 0) {
        // The source is stopped, emptied and deleted before the buffers, since OpenAL refuses to
        // delete a buffer that is still queued on a source.
        alSourceStop(source);
        clean = UnqueueAll() && clean;
        alDeleteSources(1, &source);
        clean = alGetError() == AL_NO_ERROR && clean;
        source = 0;
    }
    for (ALuint& buffer : buffers) {
        if (buffer == 0) continue;
        alDeleteBuffers(1, &buffer);
        clean = alGetError() == AL_NO_ERROR && clean;
        buffer = 0;
    }
    if (decoderOpen_) ov_clear(&decoder);
    decoderOpen_ = false;
    decoder = OggVorbis_File{};
    info = nullptr;
    comment = nullptr;
    memoryFile = OggMemoryFile{};
    // Swapping with an empty vector frees the storage, which clear would keep.
    std::vector<unsigned char>().swap(fileBytes);
    open_ = false;
    return clean;
}

void OggStream::Release() {
    if (!ReleaseAll()) throw OggStreamError("OpenAL error was raised.");
}

void OggStream::PrintInfo() const {
    // ReleaseAll nulls both pointers, so a closed stream prints nothing.
    if (info == nullptr || comment == nullptr) return;
    std::cout << "version         " << info->version << "\n"
              << "channels        " << info->channels << "\n"
              << "rate (hz)       " << info->rate << "\n"
              << "bitrate upper   " << info->bitrate_upper << "\n"
              << "bitrate nominal " << info->bitrate_nominal << "\n"
              << "bitrate lower   " << info->bitrate_lower << "\n"
              << "bitrate window  " << info->bitrate_window << "\n"
              << "\n"
              << "vendor " << (comment->vendor != nullptr ? comment->vendor : "") << "\n";
    for (int i = 0; i < comment->comments; ++i) std::cout << "   " << comment->user_comments[i] << "\n";
    std::cout << std::endl;
}
