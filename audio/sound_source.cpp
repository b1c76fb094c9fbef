// Sound effects: one WAV file in one buffer played by one source; also the
// WAV loading and source distances that the music objects' WAV files share.
#include "audio/file_checks.h"
#include "audio/snd_public.h"
#include "audio/snd_local.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cmath>
#include <cstdio>
#include <string>

// True when each of the first n values is finite (n of 0 gives true); it guards every position,
// velocity and orientation call so a NaN or infinity never reaches OpenAL.
bool AllFinite(const float* values, int n) {
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Returns loader-allocated samples that the caller frees with FreeWavSamples, or null; the outputs
// are zeroed first, so a failed load leaves them at 0.
void* LoadWavSamples(const char* fileName, int* format, int* size, int* frequency) {
    std::string name = fileName;  // the loader takes a mutable name
    void* data = nullptr;
    ALboolean fileLoops = AL_FALSE;
    *format = 0;
    *size = 0;
    *frequency = 0;
    // The loader allocates what the chunk headers declare; a file must hold it.
    std::string why;
    // Refused files never reach the loader.
    if (!CheckWavChunks(fileName, &why)) {
        std::fprintf(stderr, "Can't load sound file \"%s\": %s\n", fileName, why.c_str());
        return nullptr;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    alutLoadWAVFile(reinterpret_cast<ALbyte*>(&name[0]), format, &data, size, frequency, &fileLoops);
    // Data that comes with a zero format, or a size or rate of 0 or less, is freed and counted as
    // a failure, so a non-null result always comes with three usable values.
    if (data != nullptr && (*format == 0 || *size <= 0 || *frequency <= 0)) {
        alutUnloadWAV(*format, data, *size, *frequency);
        data = nullptr;
    }
#pragma GCC diagnostic pop
    if (data == nullptr) std::fprintf(stderr, "Can't load sound file \"%s\"\n", fileName);
    return data;
}

void FreeWavSamples(void* data, int format, int size, int frequency) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    alutUnloadWAV(format, data, size, frequency);
#pragma GCC diagnostic pop
}

// The same gain cap and distances go on every WAV-playing source, music or effect.
void SetWavDistances(unsigned int source) {
    alSourcef(source, AL_MAX_GAIN, 0.8f);
    alSourcef(source, AL_MAX_DISTANCE, 8.0f);
    alSourcef(source, AL_REFERENCE_DISTANCE, 10.0f);
}

namespace {

// If any of the three values is not finite, the whole call is skipped and the source keeps its
// previous value.
void SetSourceTriple(ALuint source, ALenum param, float x, float y, float z) {
    const float v[3] = {x, y, z};
    if (AllFinite(v, 3)) alSource3f(source, param, x, y, z);
}

}  // namespace

// The object is reset before anything can fail, so on any failure below sourceId stays 0 and every
// other method does nothing.
void SoundSource::LoadWav(const char* fileName, bool loop) {
    if (sourceId != 0) Release();
    *this = SoundSource{};

    int format = 0, bytes = 0, rate = 0;
    void* data = LoadWavSamples(fileName, &format, &bytes, &rate);
    if (data == nullptr) return;
    sampleData = data;
    alFormat = format;
    size = bytes;
    frequency = rate;

    // Clearing the pending error first means the checks below see only this load's errors.
    alGetError();  // only this load's own failures count below
    ALuint source = 0, buffer = 0;
    alGenSources(1, &source);
    // Each step runs only if the one before it succeeded; errors from the upload or the attach are
    // caught by the single check after the samples are freed.
    if (alGetError() == AL_NO_ERROR) {
        alGenBuffers(1, &buffer);
        if (alGetError() == AL_NO_ERROR) {
            alBufferData(buffer, alFormat, sampleData, size, frequency);
            alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        }
    }
    // The samples are freed on every path, including failure.
    FreeWavSamples(sampleData, alFormat, size, frequency);
    sampleData = nullptr;

    // On failure, whatever was created is deleted, the error that left is cleared, and the object
    // returns to its empty state.
    if (source == 0 || buffer == 0 || alGetError() != AL_NO_ERROR) {
        std::fprintf(stderr, "Can't load sound file \"%s\": OpenAL refused it\n", fileName);
        if (source != 0) alDeleteSources(1, &source);
        if (buffer != 0) alDeleteBuffers(1, &buffer);
        alGetError();
        *this = SoundSource{};
        return;
    }
    sourceId = source;
    bufferId = buffer;

    alSourcef(sourceId, AL_PITCH, 1.0f);
    alSourcei(sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    SetWavDistances(sourceId);
    sourceIdCopy = sourceId;
}

void SoundSource::SetPositionVelocity(float px, float py, float pz, float vx, float vy, float vz) {
    if (sourceId == 0) return;
    SetSourceTriple(sourceId, AL_POSITION, px, py, pz);
    SetSourceTriple(sourceId, AL_VELOCITY, vx, vy, vz);
}

void SoundSource::SetRelative() {
    if (sourceId == 0) return;
    alSourcei(sourceId, AL_SOURCE_RELATIVE, AL_TRUE);
}

void SoundSource::Play() {
    if (sourceId == 0) return;
    alSourcePlay(sourceId);
}

void SoundSource::Stop() {
    if (sourceId == 0) return;
    alSourceStop(sourceId);
}

void SoundSource::Pause() {
    // IsPlaying already gives false for sourceId 0, so no separate check is needed.
    if (IsPlaying()) alSourcePause(sourceId);
}

void SoundSource::Resume() {
    if (sourceId == 0) return;
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Only a paused source is restarted; a stopped one stays stopped.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
}

void SoundSource::SetGain(float gain) {
    if (sourceId == 0 || !std::isfinite(gain)) return;
    // A negative gain is clamped, so -0.5 becomes 0; a non-finite gain is ignored.
    alSourcef(sourceId, AL_GAIN, gain < 0.0f ? 0.0f : gain);
}

void SoundSource::SetPitch(float pitch) {
    // A pitch that is zero, negative or not finite is ignored, and the previous pitch is kept.
    if (sourceId == 0 || !std::isfinite(pitch) || pitch <= 0.0f) return;
    alSourcef(sourceId, AL_PITCH, pitch);
}

bool SoundSource::IsPlaying() const {
    if (sourceId == 0) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundSource::Release() {
    // The source is deleted before its buffer, because OpenAL refuses to delete a buffer that is
    // still attached to a source.
    if (sourceId != 0) alDeleteSources(1, &sourceId);
    if (bufferId != 0) alDeleteBuffers(1, &bufferId);
    *this = SoundSource{};
}

void SetListenerPosition(float x, float y, float z) {
    const float v[3] = {x, y, z};
    if (AllFinite(v, 3)) alListener3f(AL_POSITION, x, y, z);
}

void SetListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    const float v[6] = {atX, atY, atZ, upX, upY, upZ};
    // The first three values are the "at" direction and the last three the "up" direction; all six
    // must be finite, or the listener keeps its old orientation.
    if (AllFinite(v, 6)) alListenerfv(AL_ORIENTATION, v);
}
