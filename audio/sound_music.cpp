// Music objects: a WAV or Ogg Vorbis file on one source, decoded whole into a
// shared cached buffer or streamed through two queued buffers.
#include "audio/file_checks.h"
#include "audio/snd_public.h"
#include "audio/snd_local.h"

#include <AL/al.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

// The most decoded bytes a file played whole may give: about 12 minutes of
// 44.1 kHz stereo. The length a file declares is not trusted: a few bytes can
// declare any length, so the buffer grows only as decoded samples arrive.
constexpr size_t kMaxWholeFileBytes = size_t(128) << 20;
// Bytes decoded per step of a whole-file decode.
constexpr int kWholeFileStepBytes = 65536;

long OggRead(void* decoder, char* out, int bytes) {
    int section = 0;
    // 16-bit little-endian signed samples.
    return ov_read(static_cast<OggVorbis_File*>(decoder), out, bytes, 0, 2, 1, &section);
}

}  // namespace

Sound::Sound()
    : velocity{0.0f, 0.0f, 0.0f},
      position{0.0f, 0.0f, 0.0f},
      sourceIdCopy(0),
      loop(false),
      sourceId(0),
      decoder(nullptr),
      comment(nullptr),
      info(nullptr),
      streamed(false),
      opened(false),
      wantPlaying(false),
      endOfData(false),
      streamBuffers{0, 0} {}

Sound::~Sound() {
    // The OpenAL context is gone by now; only the decoder's memory is left to free.
    if (decoder != nullptr) {
        ov_clear(decoder);
        delete decoder;
    }
}

bool Sound::Open(const std::string& fileName, bool loopFlag, bool streamedFlag) {
    if (sourceId != 0 || decoder != nullptr) Release();
    {
        std::ifstream probe(fileName, std::ios::binary);
        if (!probe.is_open()) return false;
    }
    alGetError();  // report only this object's own failures
    loop = loopFlag;
    ALuint source = 0;
    alGenSources(1, &source);
    if (!CheckAlError()) return false;
    sourceId = source;

    alSourcef(sourceId, AL_PITCH, 1.0f);
    alSourcef(sourceId, AL_GAIN, 1.0f);
    if (AllFinite(position, 3)) alSourcefv(sourceId, AL_POSITION, position);
    if (AllFinite(velocity, 3)) alSourcefv(sourceId, AL_VELOCITY, velocity);
    alSourcei(sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);

    const std::string ext = UpperExtension(fileName);
    bool ok = false;
    if (ext == "WAV") {
        ok = LoadWav(fileName);
    } else if (ext == "OGG") {
        streamed = streamedFlag;
        ok = LoadOgg(fileName, streamedFlag);
    }
    opened = ok;
    return ok;
}

bool Sound::LoadWav(const std::string& fileName) {
    ALuint buffer = 0;
    if (const SoundBufferEntry* cached = FindWholeFileBuffer(fileName)) {
        buffer = cached->bufferId;
    } else {
        alGenBuffers(1, &buffer);
        if (!CheckAlError()) return false;
        int format = 0, size = 0, frequency = 0;
        void* data = LoadWavSamples(fileName.c_str(), &format, &size, &frequency);
        if (data == nullptr) {
            alDeleteBuffers(1, &buffer);
            return false;
        }
        alBufferData(buffer, format, data, size, frequency);
        const bool uploaded = CheckAlError();
        FreeWavSamples(data, format, size, frequency);
        if (!uploaded) {
            alDeleteBuffers(1, &buffer);
            return false;
        }
        SoundBufferEntry entry;
        entry.bufferId = buffer;
        entry.fileName = fileName;
        entry.frequency = frequency;
        entry.alFormat = format;
        g_soundBufferCache[buffer] = entry;
    }
    alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(buffer));
    SetWavDistances(sourceId);
    sourceIdCopy = sourceId;
    return CheckAlError();
}

bool Sound::LoadOgg(const std::string& fileName, bool streamedFlag) {
    file.close();
    file.clear();
    file.open(fileName, std::ios::in | std::ios::binary);
    if (!file.is_open()) return false;

    // libvorbis dies of a division by zero on some setup headers it accepts.
    std::string why;
    if (!CheckVorbisHeaders(file, &why)) {
        std::fprintf(stderr, "Can't play \"%s\": %s\n", fileName.c_str(), why.c_str());
        file.close();
        return false;
    }
    decoder = new OggVorbis_File{};
    const ov_callbacks callbacks = {SoundStreamRead, SoundStreamSeek, SoundStreamClose, SoundStreamTell};
    if (ov_open_callbacks(&file, decoder, nullptr, 0, callbacks) < 0) {
        // A failed open leaves nothing to clear. (libvorbisfile 1.3.7 itself
        // leaks 8 bytes when the open fails on a file with a second
        // beginning-of-stream page: a fault of the library, left to it.)
        delete decoder;
        decoder = nullptr;
        file.close();
        return false;
    }
    comment = ov_comment(decoder, -1);
    info = ov_info(decoder, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > INT_MAX) {
        std::fprintf(stderr, "Can't play \"%s\": only mono and stereo Ogg Vorbis files are played\n", fileName.c_str());
        return false;
    }

    SoundBufferEntry entry;
    entry.fileName = fileName;
    entry.frequency = static_cast<int>(info->rate);
    entry.alFormat = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    entry.streamed = streamedFlag;

    if (!streamedFlag) {
        if (const SoundBufferEntry* cached = FindWholeFileBuffer(fileName)) {
            alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(cached->bufferId));
            return CheckAlError();
        }
        std::vector<char> pcm;
        if (!DecodeWhole(&pcm)) {
            std::fprintf(stderr, "Can't play \"%s\": it decodes to more than %zu MiB\n", fileName.c_str(),
                         kMaxWholeFileBytes >> 20);
            return false;
        }
        if (pcm.empty()) return false;

        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!CheckAlError()) return false;
        alBufferData(buffer, entry.alFormat, pcm.data(), static_cast<ALsizei>(pcm.size()), entry.frequency);
        if (!CheckAlError()) {
            alDeleteBuffers(1, &buffer);
            return false;
        }
        entry.bufferId = buffer;
        g_soundBufferCache[buffer] = entry;
        alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(buffer));
        return CheckAlError();
    }

    // Streamed: the looping is done by Update, not by the source.
    alSourcei(sourceId, AL_LOOPING, AL_FALSE);
    for (ALuint& buffer : streamBuffers) {
        alGenBuffers(1, &buffer);
        if (!CheckAlError()) {
            buffer = 0;
            return false;
        }
        entry.bufferId = buffer;
        g_soundBufferCache[buffer] = entry;
    }
    return PrimeStream();
}

// Decodes the whole file into pcm, growing it as samples arrive; false (pcm
// emptied) when it gives more than kMaxWholeFileBytes.
bool Sound::DecodeWhole(std::vector<char>* pcm) {
    pcm->clear();
    for (;;) {
        const size_t had = pcm->size();
        // One byte past the bound tells a file that goes on beyond it.
        const size_t step = std::min<size_t>(kWholeFileStepBytes, kMaxWholeFileBytes + 1 - had);
        pcm->resize(had + step);
        bool full = false;
        const int got = ReadPcm(OggRead, decoder, pcm->data() + had, static_cast<int>(step), &full);
        pcm->resize(had + static_cast<size_t>(got));
        if (!full) return true;  // the end of the data
        if (pcm->size() > kMaxWholeFileBytes) {
            std::vector<char>().swap(*pcm);
            return false;
        }
    }
}

bool Sound::FillBuffer(unsigned int buffer, int count, int* uploaded) {
    *uploaded = 0;
    if (count <= 0 || decoder == nullptr) return false;
    std::vector<char> bytes(static_cast<size_t>(count));
    bool full = false;
    const int fill = ReadPcm(OggRead, decoder, bytes.data(), count, &full);
    if (fill > 0) {
        const auto entry = g_soundBufferCache.find(buffer);
        if (entry == g_soundBufferCache.end()) return false;
        alBufferData(buffer, entry->second.alFormat, bytes.data(), fill, entry->second.frequency);
        if (!CheckAlError()) return false;
        *uploaded = fill;
    }
    return full;
}

// Decodes the next piece of a stream into buffer and returns the bytes it now
// holds (0: nothing to queue). A looping stream goes back to its first sample
// at the end of the data; one that does not loop marks its end.
int Sound::DecodeNext(unsigned int buffer) {
    if (endOfData) return 0;
    int uploaded = 0;
    if (FillBuffer(buffer, kStreamBufferBytes, &uploaded)) return uploaded;
    if (!loop) {
        endOfData = true;
        return uploaded;
    }
    ov_pcm_seek(decoder, 0);
    if (uploaded > 0) return uploaded;
    // The data ended exactly at the previous buffer: go on from the start now.
    FillBuffer(buffer, kStreamBufferBytes, &uploaded);
    if (uploaded == 0) endOfData = true;  // nothing decodes at all
    return uploaded;
}

// Fills the stream's two buffers from the decoder's position and queues those
// that hold data.
bool Sound::PrimeStream() {
    for (ALuint buffer : streamBuffers) {
        if (buffer == 0) continue;
        if (DecodeNext(buffer) <= 0) continue;
        alSourceQueueBuffers(sourceId, 1, &buffer);
        if (!CheckAlError()) return false;
    }
    return true;
}

void Sound::Play() {
    if (!opened) return;
    if (streamed && endOfData) {
        ALint state = AL_STOPPED;
        alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) Rewind();  // the stream played out: start from the top
    }
    alSourcePlay(sourceId);
    wantPlaying = true;
}

void Sound::Stop() {
    if (!opened) return;
    alSourceStop(sourceId);
    wantPlaying = false;
}

void Sound::Rewind() {
    if (!opened) return;
    alSourceStop(sourceId);
    wantPlaying = false;
    if (decoder == nullptr) return;  // a WAV sound plays from its start anyway
    ov_pcm_seek(decoder, 0);
    if (!streamed) return;
    // Drop what is queued and queue the file's first two buffers again, so the
    // next Play starts at the first sample.
    alGetError();
    alSourcei(sourceId, AL_BUFFER, 0);
    endOfData = false;
    if (CheckAlError()) PrimeStream();
}

void Sound::Update() {
    if (!opened || !streamed || decoder == nullptr) return;
    alGetError();  // report only this object's own failures
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    if (!wantPlaying && state != AL_PLAYING) return;  // stopped: nothing is being used up

    ALint processed = 0;
    alGetSourcei(sourceId, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(sourceId, 1, &buffer);
        if (!CheckAlError()) return;
        if (DecodeNext(buffer) <= 0) continue;  // never queue an empty buffer
        alSourceQueueBuffers(sourceId, 1, &buffer);
        if (!CheckAlError()) return;
    }

    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) return;
    if (endOfData) {
        Rewind();  // the last buffer has played: ready to start again
        return;
    }
    ALint queued = 0;
    alGetSourcei(sourceId, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) alSourcePlay(sourceId);  // it ran dry between two refills: go on
}

void Sound::Release() {
    if (sourceId != 0) {
        alSourceStop(sourceId);
        if (alIsSource(sourceId)) alDeleteSources(1, &sourceId);
    }
    if (decoder != nullptr) {
        ov_clear(decoder);
        delete decoder;
    }
    file.close();
    file.clear();
    sourceId = 0;
    decoder = nullptr;
    comment = nullptr;
    info = nullptr;
    streamed = false;
    opened = false;
    wantPlaying = false;
    endOfData = false;
    streamBuffers[0] = streamBuffers[1] = 0;
}

bool Sound::IsStreamed() const { return streamed; }

bool Sound::IsOpen() const { return opened; }

void Sound::SetPositionVelocity(float px, float py, float pz, float vx, float vy, float vz) {
    if (!opened) return;
    const float p[3] = {px, py, pz};
    const float v[3] = {vx, vy, vz};
    if (AllFinite(p, 3)) alSourcefv(sourceId, AL_POSITION, p);
    if (AllFinite(v, 3)) alSourcefv(sourceId, AL_VELOCITY, v);
}
