// Costs of the music objects on the game's only thread: the per-frame update
// of a playing stream, a rewind (which decodes two stream buffers again), a
// whole-file open that the decoded-buffer cache serves, and an effect's play.
// Run with ALSOFT_DRIVERS=null when no sound card is present.
#include "audio_files.h"
#include "tests/support/scratch_folder.h"

#include "audio/snd_public.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Opens the default OpenAL device and makes a context current, then writes a 10 s, 44100 Hz,
// two-channel Ogg and a 22050-frame WAV into a scratch folder; folder is declared before the
// strings and is constructed before this body runs, so path() is usable here.
struct AudioContext {
    AudioContext() {
        device = alcOpenDevice(nullptr);
        // Each step runs only if the one before it succeeded, so ok() can tell a missing device
        // from a missing context by the context alone.
        if (device) context = alcCreateContext(device, nullptr);
        if (context) alcMakeContextCurrent(context);
        dir = folder.path();
        music = dir + "/music.ogg";
        effect = dir + "/effect.wav";
        WriteOgg(music, 44100, 2, 10.0);
        WavSpec spec;
        spec.frames = 22050;
        WriteWav(effect, spec);
    }
    ~AudioContext() {
        // The context is made non-current before it is destroyed, and the device is closed last.
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    // Only the context and folder are checked; the results of WriteOgg and WriteWav are not.
    bool ok() const { return context != nullptr && !dir.empty(); }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    testsupport::TempFolder folder{"audio-bench"};
    std::string dir, music, effect;
};

// A function-local static, built on the first call and shared by every benchmark, so the device is
// opened and the files are written once per run.
AudioContext& Audio() {
    static AudioContext audio;
    return audio;
}

void BM_UpdatePlayingStream(benchmark::State& state) {
    if (!Audio().ok()) return state.SkipWithError("no OpenAL device");
    Sound music;
    if (!music.Open(Audio().music, true, true)) return state.SkipWithError("open failed");
    // Play comes before the loop, so each Update works on a stream that is already playing.
    music.Play();
    for (auto _ : state) music.Update();
    music.Release();
}
BENCHMARK(BM_UpdatePlayingStream);

void BM_RewindStream(benchmark::State& state) {
    if (!Audio().ok()) return state.SkipWithError("no OpenAL device");
    Sound music;
    if (!music.Open(Audio().music, true, true)) return state.SkipWithError("open failed");
    for (auto _ : state) music.Rewind();
    // Counts two buffers of 262144 bytes for each rewind, the two stream buffers that the header
    // comment says a rewind decodes again.
    state.SetBytesProcessed(state.iterations() * 2 * 262144);
    music.Release();
}
BENCHMARK(BM_RewindStream)->Unit(benchmark::kMillisecond);

void BM_WholeFileOpenFromCache(benchmark::State& state) {
    if (!Audio().ok()) return state.SkipWithError("no OpenAL device");
    Sound first;
    // first stays open across the loop, so each open of the same file inside it is the one the
    // cache serves; the return of again.Open is not checked.
    if (!first.Open(Audio().music, true, false)) return state.SkipWithError("open failed");
    Sound again;
    for (auto _ : state) {
        again.Open(Audio().music, true, false);
        again.Release();
    }
    first.Release();
}
BENCHMARK(BM_WholeFileOpenFromCache)->Unit(benchmark::kMicrosecond);

void BM_EffectPlay(benchmark::State& state) {
    if (!Audio().ok()) return state.SkipWithError("no OpenAL device");
    SoundSource fx{};
    // The result of LoadWav is not checked, so a failed load is still timed.
    fx.LoadWav(Audio().effect.c_str(), false);
    for (auto _ : state) fx.Play();
    fx.Release();
}
BENCHMARK(BM_EffectPlay);

}  // namespace

BENCHMARK_MAIN();
