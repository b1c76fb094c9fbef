// Sound effects and music.
//
// SoundSource: one WAV effect decoded into one OpenAL buffer and played by one
// positioned OpenAL source of its own. Records are plain globals, zero until
// LoadWav; a record that is not loaded (or whose file could not be read) is
// inert: every operation on it does nothing.
//
// Sound: a music object playing a WAV or Ogg Vorbis file on its own source,
// either decoded whole into one buffer (shared through the decoded-buffer
// cache) or streamed through two queued buffers refilled by Update once per
// frame. Every operation on an object whose file did not open does nothing.
//
// All of it needs a current OpenAL context, which InitOpenAl can make.
#pragma once

#include <AL/alc.h>

#include <fstream>
#include <string>
#include <vector>

struct OggVorbis_File;
struct vorbis_comment;
struct vorbis_info;

struct SoundSource {
    unsigned int sourceIdCopy;  // copy of sourceId, written at the end of loading
    void* sampleData;           // decoded samples while loading; null afterwards
    int alFormat;               // OpenAL sample format reported by the WAV loader
    int frequency;              // sample rate in hertz reported by the WAV loader
    int size;                   // size of the sample data in bytes
    unsigned int sourceId;      // OpenAL source name; 0 while not loaded (inert)
    unsigned int bufferId;      // OpenAL buffer name; 0 while not loaded

    // Loads the WAV file into a buffer and source; looping comes from `loop` alone.
    void LoadWav(const char* fileName, bool loop);
    // Sets the source's position, then its velocity (non-finite triples are skipped).
    void SetPositionVelocity(float px, float py, float pz, float vx, float vy, float vz);
    // Makes the source's position relative to the listener.
    void SetRelative();
    // Plays the effect from its start (restarts it when it is playing).
    void Play();
    // Stops the effect.
    void Stop();
    // Pauses the effect if it is playing; Resume plays a paused effect on from there.
    void Pause();
    // Plays the effect on from where Pause left it; nothing unless it is paused.
    void Resume();
    // Sets the source's gain (negative gives 0; non-finite is skipped).
    void SetGain(float gain);
    // Sets the source's pitch (only finite values above 0 are passed on).
    void SetPitch(float pitch);
    // True while the source's state is playing.
    bool IsPlaying() const;
    // Deletes the source and the buffer; the record is empty again.
    void Release();
};

// Places the listener (non-finite values are skipped).
void SetListenerPosition(float x, float y, float z);
// Turns the listener: "at" direction, then "up" direction.
void SetListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);

class Sound {
public:
    Sound();
    virtual ~Sound();

    // Opens a .wav (always whole) or .ogg file (whole or streamed) on a new source.
    bool Open(const std::string& fileName, bool loop, bool streamed);
    // Plays the source.
    void Play();
    // Stops the source.
    void Stop();
    // Stops the source; an Ogg stream goes back to its first sample.
    void Rewind();
    // Refills the processed buffers of a streamed sound; call once per frame.
    void Update();
    // Stops and deletes the source and closes the decoder and the file.
    void Release();
    // True for an Ogg file opened as a stream.
    bool IsStreamed() const;
    // Sets the source's position and velocity (the fields below are not changed).
    void SetPositionVelocity(float px, float py, float pz, float vx, float vy, float vz);
    // True after a successful Open, until Release.
    bool IsOpen() const;

    float velocity[3];              // velocity given to the source at Open
    float position[3];              // position given to the source at Open
    unsigned int sourceIdCopy;      // copy of sourceId written by a WAV load
    bool loop;                      // play again from the start at the end of the data
    unsigned int sourceId;          // OpenAL source name; 0 when none was made
    OggVorbis_File* decoder;        // Ogg decoder state; null for WAV files and until Open
    vorbis_comment* comment;        // the decoder's comment block (owned by the decoder)
    vorbis_info* info;              // the decoder's stream information (owned by the decoder)
    std::ifstream file;             // the Ogg file, the decoder's data source
    bool streamed;                  // plays from two queued buffers refilled by Update
    bool opened;                    // Open succeeded; every operation needs it
    bool wantPlaying;               // Play was called and neither Stop nor Rewind since
    bool endOfData;                 // a stream that does not loop has decoded its last sample
    unsigned int streamBuffers[2];  // the two buffers of a stream (0 when not streamed)

private:
    bool LoadWav(const std::string& fileName);
    bool LoadOgg(const std::string& fileName, bool streamed);
    bool FillBuffer(unsigned int buffer, int count, int* uploaded);
    bool DecodeWhole(std::vector<char>* pcm);
    int DecodeNext(unsigned int buffer);
    bool PrimeStream();
};

// ---- Device set-up and identification (the game opens its own device) ----

extern ALCdevice* g_alcDevice;    // device opened by InitOpenAl; null when none
extern ALCcontext* g_alcContext;  // context made current by InitOpenAl; null when none

// Opens the default device, makes its context current and places the listener
// at the origin looking down -z; false, after a box, when either fails.
bool InitOpenAl();
// Deletes the decoded-buffer cache's buffers and empties it, releases the
// context and closes the device; the result of closing it.
bool ShutdownOpenAl();
// Reads the device's ALC error; on an error shows "ALC error: <text>" in a
// box captioned "Error" and returns false.
bool CheckAlcError();
// The device's and the library's identification strings, one per line.
std::string OpenAlInfoText();
