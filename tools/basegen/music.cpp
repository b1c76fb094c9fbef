/*
 * Synthesises the game's five looping music pieces and encodes each as stereo Ogg Vorbis.
 * MakeStyle gives a piece's tempo, key, chord progression and pattern choices. Compose schedules
 * notes into five Mix2 stem buffers through PlayNote and PlayDrum, then mixes the stems with an
 * echo and a room reverb that run twice round the loop. It normalises the result into interleaved
 * left/right floats. Random choices come only from an Rng seeded with the style's seed and from
 * Noise objects seeded by a per-note counter; EncodeOggVorbis drives the libvorbis/libogg encode
 * loop, and WriteMusic writes each piece under base/music/.
 */
#include "tools/basegen/music.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/basegen/bytes.h"
#include "tools/basegen/dsp.h"
#include "tools/basegen/images.h"

namespace basegen {

namespace {

using dsp::Noise;
constexpr float kPi = 3.14159265358979f;
constexpr float kRate = static_cast<float>(kMusicRate);

// MIDI note 69 is 440 Hz and each semitone is a factor of 2^(1/12): 57 gives 220 Hz and 81 gives
// 880 Hz.
float MidiHz(float m) { return 440.0f * std::pow(2.0f, (m - 69.0f) / 12.0f); }

// A stereo loop buffer: notes that ring past the end continue at the start.
struct Mix2 {
    std::vector<float> l, r;
    size_t n;
    explicit Mix2(size_t len) : l(len, 0.0f), r(len, 0.0f), n(len) {}
    // Constant-power pan. pan -1 gives angle 0 (left only), 0 gives π/4 (both sides × 0.707), and
    // 1 gives π/2 (right only). The index wraps modulo n, so samples past the end land at the
    // start.
    void Add(size_t at, float v, float pan) {  // pan -1 (left) .. 1 (right)
        size_t i = at % n;
        float a = (pan + 1.0f) * 0.25f * kPi;
        l[i] += v * std::cos(a);
        r[i] += v * std::sin(a);
    }
};

// The correction near the saw's wrap, for phase within dt of 0 or 1, softens the jump. Example: dt
// = 0.01, t = 0.005 gives u = 0.5 and returns 0.5 + 0.5 - 0.25 - 1 = -0.25. Away from the wrap it
// returns 0.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Band-limited saw oscillator.
struct Saw {
    // phase runs from 0 to 1 and dt is the phase step per sample, so the output 2·phase - 1 ramps
    // from -1 to 1 hz times a second.
    float phase = 0, dt = 0;
    Saw(float hz, float startPhase) : phase(startPhase), dt(hz / kRate) {}
    float Next() {
        float v = 2.0f * phase - 1.0f - PolyBlep(phase, dt);
        phase += dt;
        if (phase >= 1.0f) phase -= 1.0f;
        return v;
    }
};

// State-variable low pass whose cutoff may change every sample.
struct Svf {
    // low and band carry state between samples, so each continuous signal needs its own Svf. The
    // coefficient f = 2·sin(π·cutoff/rate) is capped at 0.9, with the cutoff capped at 8000 Hz. q
    // damps the band term: a larger q gives a softer resonance.
    float low = 0, band = 0;
    float Run(float in, float cutoff, float q) {
        float f = std::min(0.9f, 2.0f * std::sin(kPi * std::min(cutoff, 8000.0f) / kRate));
        low += f * band;
        float high = in - low - q * band;
        band += f * high;
        return low;
    }
};

// ---------------------------------------------------------------------------
// Instruments. Each renders one note into the mix.

enum class Voice { Bass, Pad, Pluck, Lead, Bell };

// A held note's loudness at time t: rises at `attack` per second, holds for
// the note's `seconds`, then dies away at `release` per second.
float HeldEnvelope(float t, float seconds, float attack, float release) {
    // Example: attack 300 reaches full level after 1/300 s, about 3.3 ms. With release 60, 50 ms
    // after `seconds` the level is e^-3, about 0.05.
    return std::min(1.0f, t * attack) * (t < seconds ? 1.0f : std::exp(-(t - seconds) * release));
}

// The note starts at sample `start` and rings past `seconds` for a tail whose length depends on
// the voice; Mix2 wraps it round the loop. Only Pad uses rnd, for its starting phases.
void PlayNote(Mix2& mix, size_t start, float seconds, float midi, float vel, float pan, Voice voice, uint32_t seed) {
    const float hz = MidiHz(midi);
    Noise rnd(seed);
    switch (voice) {
    case Voice::Bass: {
        // Saw through a low pass that closes after the attack, plus a sine sub.
        size_t len = static_cast<size_t>((seconds + 0.08f) * kRate);
        Saw osc(hz, 0.0f);
        Svf f;
        float ph = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            // The level dips from 1 to 0.75 over the first fraction of a second, giving a small
            // accent.
            float env = HeldEnvelope(t, seconds, 300.0f, 60.0f) * (0.75f + 0.25f * std::exp(-t * 6.0f));
            // With vel 0.75 the cutoff starts at 1300 Hz; after 0.1 s it has fallen to about 250 +
            // 1050·0.25 ≈ 510 Hz.
            float cut = 250.0f + 1400.0f * std::exp(-t * 14.0f) * vel;
            // The sine's phase advances at the note's own frequency, so it reinforces the
            // fundamental.
            ph += 2 * kPi * hz / kRate;
            float v = f.Run(osc.Next(), cut, 0.7f) * 0.7f + std::sin(ph) * 0.6f;
            mix.Add(start + i, v * env * vel, pan);
        }
        break;
    }
    case Voice::Pad: {
        // Three detuned saws, soft attack and release, gentle low pass.
        const float attack = 0.35f, release = 0.9f;
        // `release` only sets the buffer length; the fade after `seconds` uses rate 5.
        size_t len = static_cast<size_t>((seconds + release) * kRate);
        // Starting phases come from the per-note Noise, so the three saws of a note do not start
        // together.
        Saw a(hz * 0.997f, rnd.Next() * 0.5f + 0.5f), b(hz * 1.003f, rnd.Next() * 0.5f + 0.5f),
            c(hz * 2.0f * 1.001f, rnd.Next() * 0.5f + 0.5f);
        Svf fl, fr;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            // The level rises linearly over 0.35 s.
            float env = std::min(1.0f, t / attack) * (t < seconds ? 1.0f : std::exp(-(t - seconds) * 5.0f));
            float sa = a.Next(), sb = b.Next(), sc = c.Next() * 0.3f;
            // The cutoff swings between 400 and 1400 Hz. Adding midi offsets the swing's phase, so
            // each chord tone moves differently.
            float cut = 900.0f + 500.0f * std::sin(t * 0.9f + midi);
            float vl = fl.Run(sa + sc, cut, 1.0f), vr = fr.Run(sb + sc, cut, 1.0f);
            size_t k = (start + i) % mix.n;
            // Saw a feeds the left filter and saw b the right, with the octave saw in both. The
            // pan is linear: pan -1 gives left × 1.1 and right × 0.5.
            mix.l[k] += (vl * (0.8f - pan * 0.3f)) * env * vel;
            mix.r[k] += (vr * (0.8f + pan * 0.3f)) * env * vel;
        }
        break;
    }
    case Voice::Pluck: {
        // FM pluck for arpeggios: a bright attack that mellows quickly.
        size_t len = static_cast<size_t>(std::min(seconds + 0.35f, 1.2f) * kRate);
        float pc = 0, pm = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            float env = std::min(1.0f, t * 800.0f) * std::exp(-t * 7.0f);
            // The modulator runs at twice the carrier frequency. The FM index falls from 2.5 with
            // rate 18, so the brightness fades within a tenth of a second or so while the tone
            // lasts.
            float index = 2.5f * std::exp(-t * 18.0f);
            pm += 2 * kPi * hz * 2.0f / kRate;
            pc += 2 * kPi * hz / kRate;
            mix.Add(start + i, std::sin(pc + index * std::sin(pm)) * env * vel, pan);
        }
        break;
    }
    case Voice::Lead: {
        // Saw lead with delayed vibrato and a soft filter.
        size_t len = static_cast<size_t>((seconds + 0.15f) * kRate);
        Saw a(hz, 0.0f), b(hz * 1.004f, 0.3f);
        Svf f;
        float vib = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            float env = HeldEnvelope(t, seconds, 60.0f, 30.0f) * (0.8f + 0.2f * std::exp(-t * 4.0f));
            vib += 2 * kPi * 5.5f / kRate;
            // Vibrato depth grows over 0.4 s to ±0.4 % of the pitch at 5.5 Hz. Both saws' steps
            // are rewritten every sample, b kept 0.4 % sharp.
            float depth = std::min(1.0f, t * 2.5f) * 0.004f;
            a.dt = hz * (1.0f + depth * std::sin(vib)) / kRate;
            b.dt = a.dt * 1.004f;
            // The filter opens to 3000 Hz at the start and settles towards 1800 Hz.
            float v = f.Run(a.Next() + b.Next() * 0.6f, 1800.0f + 1200.0f * std::exp(-t * 5.0f), 0.9f);
            mix.Add(start + i, v * env * vel * 0.6f, pan);
        }
        break;
    }
    case Voice::Bell: {
        // Electric-piano like bell: FM with a tine partial.
        size_t len = static_cast<size_t>(std::min(seconds + 0.8f, 2.5f) * kRate);
        float pc = 0, pm = 0, pt = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            float env = std::min(1.0f, t * 500.0f) * std::exp(-t * 2.2f) *
                        (t < seconds ? 1.0f : std::exp(-(t - seconds) * 8.0f));
            pm += 2 * kPi * hz / kRate;
            pc += 2 * kPi * hz / kRate;
            // The tine partial at seven times the fundamental dies out at rate 14, leaving the FM
            // tone.
            pt += 2 * kPi * hz * 7.0f / kRate;
            float v =
                std::sin(pc + 1.2f * std::exp(-t * 3.0f) * std::sin(pm)) + 0.25f * std::sin(pt) * std::exp(-t * 14.0f);
            mix.Add(start + i, v * env * vel * 0.7f, pan);
        }
        break;
    }
    }
}

enum class Drum { Kick, Snare, Hat, OpenHat, Clap, Tom };

// Each drum is a fixed-length one-shot; the seed feeds the noise parts.
void PlayDrum(Mix2& mix, size_t start, Drum d, float vel, uint32_t seed) {
    Noise rnd(seed);
    switch (d) {
    case Drum::Kick: {
        size_t len = static_cast<size_t>(0.35f * kRate);
        float ph = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            // The kick's pitch falls from 155 Hz towards 45 Hz. tanh rounds off the sum of the
            // sine and the short noise click.
            float f = 45.0f + 110.0f * std::exp(-t * 30.0f);
            ph += 2 * kPi * f / kRate;
            float v = std::sin(ph) * std::exp(-t * 9.0f) + 0.3f * rnd.Next() * std::exp(-t * 300.0f);
            mix.Add(start + i, std::tanh(v * 1.5f) * vel, 0.0f);
        }
        break;
    }
    case Drum::Snare:
    case Drum::Clap: {
        size_t len = static_cast<size_t>(0.25f * kRate);
        dsp::Biquad bp = dsp::Biquad::Make(dsp::Biquad::BandPass, d == Drum::Clap ? 1300.0f : 2000.0f, 0.8f, kRate);
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            // Clap: three bursts 11 ms apart, each decaying at rate 300 and gated off after 33 ms,
            // plus a tail from 22 ms weighted 0.8. Snare: one noise decay at rate 22, with a 190
            // Hz tone added below.
            float noiseEnv = d == Drum::Clap ? std::exp(-std::fmod(t, 0.011f) * 300.0f) * (t < 0.033f ? 1.0f : 0.0f) +
                                                   std::exp(-t * 18.0f) * (t >= 0.022f ? 0.8f : 0.0f)
                                             : std::exp(-t * 22.0f);
            float tone = d == Drum::Snare ? std::sin(2 * kPi * 190.0f * t) * std::exp(-t * 30.0f) * 0.6f : 0.0f;
            mix.Add(start + i, (bp.Run(rnd.Next()) * 2.2f * noiseEnv + tone) * vel, 0.1f);
        }
        break;
    }
    case Drum::Hat:
    case Drum::OpenHat: {
        // Closed hat lasts 60 ms with decay rate 70; open hat lasts 0.3 s with decay rate 12.
        size_t len = static_cast<size_t>((d == Drum::Hat ? 0.06f : 0.3f) * kRate);
        float prev = 0;
        float decay = d == Drum::Hat ? 70.0f : 12.0f;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            float w = rnd.Next();
            float hp = w - prev;  // crude high pass
            prev = w;
            mix.Add(start + i, hp * 0.35f * std::exp(-t * decay) * vel, 0.35f);
        }
        break;
    }
    case Drum::Tom: {
        size_t len = static_cast<size_t>(0.3f * kRate);
        float ph = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = i / kRate;
            // The tom's pitch falls from 155 Hz towards 95 Hz.
            ph += 2 * kPi * (95.0f + 60.0f * std::exp(-t * 20.0f)) / kRate;
            mix.Add(start + i, std::sin(ph) * std::exp(-t * 10.0f) * vel, -0.3f);
        }
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Composition.

struct Style {
    // File name under base/music/.
    const char* file;
    int bpm;
    int root;               // MIDI note of the key's tonic
    int scale[7];           // semitones of the scale
    std::vector<int> prog;  // chord roots (scale degrees), one per bar, repeated
    int bars;
    int drums;  // 0 soft, 1 rock, 2 funk, 3 four on the floor, 4 half time
    int bass;   // 0 long notes, 1 eighths, 2 syncopated, 3 off-beat
    Voice melody;
    Voice arp;
    float swing;  // delay of odd 16ths, in 16ths
    // Seeds both the melody Rng and the per-note noise counter.
    uint32_t seed;
};

// Semitone offsets above the root for the seven scale degrees.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
const int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};
const int kMixolydian[7] = {0, 2, 4, 5, 7, 9, 10};

// Indices 0 to 3 pick fixed styles and any other index gives the 4.ogg style. The lambda copies
// the scale table, since the braced list leaves scale zeroed.
Style MakeStyle(int index) {
    auto with = [](Style s, const int* sc) {
        for (int i = 0; i < 7; ++i) s.scale[i] = sc[i];
        return s;
    };
    switch (index) {
    case 0:  // menu: calm, warm, major
        return with({"menu.ogg", 92, 62, {}, {0, 5, 3, 4, 0, 5, 1, 4}, 16, 0, 0, Voice::Bell, Voice::Pluck, 0.12f, 901},
                    kMajor);
    case 1:  // driving rock in minor
        return with({"1.ogg", 128, 57, {}, {0, 5, 2, 6}, 24, 1, 1, Voice::Lead, Voice::Pluck, 0.0f, 902}, kMinor);
    case 2:  // funky dorian groove
        return with({"2.ogg", 112, 60, {}, {0, 0, 3, 3, 0, 0, 4, 3}, 24, 2, 2, Voice::Bell, Voice::Pluck, 0.18f, 903},
                    kDorian);
    case 3:  // fast four on the floor
        return with({"3.ogg", 140, 64, {}, {0, 5, 3, 4}, 32, 3, 3, Voice::Lead, Voice::Pluck, 0.0f, 904}, kMinor);
    default:  // wide, anthemic half time
        return with({"4.ogg", 120, 55, {}, {0, 4, 5, 3}, 24, 4, 1, Voice::Lead, Voice::Bell, 0.0f, 905}, kMixolydian);
    }
}

// Floor division by 7 splits a degree into an octave and a scale step. Example in A minor (root
// 57): degree 9 gives octave 1, step 2, so 57 + 12 + 3 = 72. Degree -1 gives octave -1, step 6, so
// 57 - 12 + 10 = 55.
int DegreeToMidi(const Style& s, int degree) {
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - oct * 7;
    return s.root + 12 * oct + s.scale[d];
}

struct MelodyNote {
    int step;    // 16th within the 2-bar motif
    int length;  // in 16ths
    int degree;  // scale degree (over octaves)
};

// A two-bar motif: a rhythm from the seed, pitches fitted to the chords.
std::vector<MelodyNote> MakeMotif(Rng& rng, const Style& s, int chordA, int chordB, int start) {
    static const int rhythms[6][8] = {{0, 4, 6, 8, 12, 16, 20, 24},  {0, 3, 6, 8, 10, 16, 22, 24},
                                      {0, 2, 4, 8, 14, 16, 18, 24},  {0, 6, 8, 12, 14, 16, 24, 28},
                                      {2, 4, 8, 10, 12, 18, 20, 24}, {0, 4, 8, 11, 14, 16, 20, 26}};
    const int* r = rhythms[rng.Int(6)];
    std::vector<MelodyNote> out;
    int degree = start;
    for (int i = 0; i < 8; ++i) {
        int step = r[i];
        int next = i + 1 < 8 ? r[i + 1] : 32;
        int chord = step < 16 ? chordA : chordB;
        bool strong = step % 4 == 0;
        if (strong) {
            // Nearest chord tone (root, third or fifth of the bar's chord).
            int best = degree, bestDist = 99;
            for (int oct = -1; oct <= 2; ++oct)
                for (int k = 0; k < 3; ++k) {
                    int cand = chord + 2 * k + 7 * oct;
                    // A random extra 1 breaks ties between candidates at equal distance.
                    int dist = std::abs(cand - degree) + (rng.Int(3) == 0 ? 1 : 0);
                    if (cand >= 5 && cand <= 16 && dist < bestDist) {
                        bestDist = dist;
                        best = cand;
                    }
                }
            degree = best;
        } else {
            degree += rng.Int(2) ? 1 : -1;
            if (rng.Int(4) == 0) degree += rng.Int(2) ? 1 : -1;
            degree = std::max(5, std::min(16, degree));
        }
        int len = std::max(1, std::min(next - step, 6) - (rng.Int(3) == 0 ? 1 : 0));
        out.push_back({step, len, degree});
    }
    (void)s;
    return out;
}

std::vector<float> Compose(const Style& s) {
    // Samples per sixteenth: at 120 bpm a sixteenth lasts 0.125 s.
    const double stepLen = kRate * 60.0 / s.bpm / 4.0;  // samples per 16th
    const int steps = s.bars * 16;
    // n is the loop length in samples, the same for every stem.
    const size_t n = static_cast<size_t>(std::llround(steps * stepLen));
    Mix2 drums(n), bass(n), pad(n), lead(n), arp(n);
    Rng rng(s.seed);
    uint32_t noteSeed = s.seed * 1000;
    auto at = [&](int step) {
        // Odd sixteenths are pushed later by swing·stepLen: with swing 0.18, step 1 lands at 1.18
        // stepLen. The position is truncated to a sample.
        double pos = step * stepLen + ((step % 2) ? s.swing * stepLen : 0.0);
        return static_cast<size_t>(pos);
    };
    // Wraps the progression. Every style's bar count is a multiple of its progression length, so
    // chordAt(bars) is the first chord again.
    auto chordAt = [&](int bar) { return s.prog[bar % s.prog.size()]; };
    // 2, 3, 3, 4 and 3 phrases for styles 0 to 4.
    const int phrases = s.bars / 8;

    // Melody: per 8-bar phrase, motifs A A' B A''.
    std::vector<std::vector<MelodyNote>> motifs;
    // Both motifs are fitted to the chords of bars 0 and 1, starting from degrees 9 and 10.
    for (int p = 0; p < 2; ++p) motifs.push_back(MakeMotif(rng, s, chordAt(0), chordAt(1), 9 + p));

    for (int bar = 0; bar < s.bars; ++bar) {
        const int phrase = bar / 8, inPhrase = bar % 8;
        const int chord = chordAt(bar);
        // The bass root is one octave below the chord root's note.
        const int root = DegreeToMidi(s, chord) - 12;
        const bool lastBar = inPhrase == 7;
        // Energy: the first phrase is lighter, later ones fuller.
        const float energy = phrase == 0 ? 0.7f : 1.0f;

        // Pad: the bar's triad (and a seventh in the later phrases).
        for (int k = 0; k < (phrase > 0 ? 4 : 3); ++k) {
            // Each tone is folded into root-5 … root+7 semitones, keeping the pad in one narrow
            // register.
            int m = DegreeToMidi(s, chord + 2 * k);
            while (m > s.root + 7) m -= 12;
            while (m < s.root - 5) m += 12;
            // The four possible tones are panned -0.45, -0.15, 0.15 and 0.45; each lasts 98 % of a
            // bar.
            PlayNote(pad, at(bar * 16), static_cast<float>(16 * stepLen / kRate) * 0.98f, static_cast<float>(m), 0.085f,
                     (k - 1.5f) * 0.3f, Voice::Pad, ++noteSeed);
        }

        // Bass.
        std::vector<std::pair<int, int>> bassHits;  // (step, length)
        std::vector<int> bassDeg;                   // 0 root, 4 fifth, 7 octave (semitone offsets)
        // Values are semitones above the bar's bass root: 7 the fifth, 12 the octave, and 10 a
        // marker for the chord's seventh, resolved at the hit.
        switch (s.bass) {
        case 0:
            bassHits = {{0, 8}, {8, 6}, {14, 2}};
            bassDeg = {0, 7, 12};
            break;
        case 1:
            for (int e = 0; e < 8; ++e) {
                bassHits.push_back({e * 2, 2});
                bassDeg.push_back(e == 7 ? 7 : (e == 3 ? 12 : 0));
            }
            break;
        case 2:
            bassHits = {{0, 3}, {3, 2}, {6, 2}, {8, 2}, {10, 1}, {11, 3}, {14, 2}};
            bassDeg = {0, 12, 10, 0, 7, 12, 0};
            break;
        default:
            for (int q = 0; q < 4; ++q) {
                bassHits.push_back({q * 4 + 2, 2});
                bassDeg.push_back(q == 3 ? 12 : 0);
            }
            bassHits.push_back({0, 1});
            bassDeg.push_back(0);
            break;
        }
        for (size_t h = 0; h < bassHits.size(); ++h) {
            int semis = bassDeg[h];
            // Example in A minor, chord degree 2 (60): chord+6 is degree 8, which is 71, so the
            // seventh is 11 semitones up.
            if (semis == 10) semis = DegreeToMidi(s, chord + 6) - DegreeToMidi(s, chord);  // the chord's seventh
            // The velocity is 0.585 in the first phrase and 0.75 later, then × 0.7 for the
            // long-note pattern.
            PlayNote(bass, at(bar * 16 + bassHits[h].first),
                     static_cast<float>(bassHits[h].second * stepLen / kRate) * 0.9f, static_cast<float>(root + semis),
                     (0.55f * energy + 0.2f) * (s.bass == 0 ? 0.7f : 1.0f), 0.0f, Voice::Bass, ++noteSeed);
        }

        // Arpeggio in sixteenths or eighths over the chord.
        if (phrase > 0 || s.drums == 0) {
            static const int patterns[2][8] = {{0, 2, 4, 7, 4, 2, 0, 4}, {0, 4, 2, 4, 7, 4, 2, 4}};
            const int* pattern = patterns[phrase >= 2 ? 1 : 0];
            // Above 125 bpm the arpeggio plays eighths (the eight-entry pattern once per bar);
            // otherwise it plays sixteenths (the pattern twice). Notes sound an octave above the
            // scale degree.
            int every = s.bpm > 125 ? 2 : 1;
            for (int st = 0; st < 16; st += every) {
                int idx = (st / every) % 8;
                int deg = chord + pattern[idx];
                float vel = (st % 4 == 0 ? 0.22f : 0.15f) * (s.drums == 0 ? 1.2f : 1.0f);
                PlayNote(arp, at(bar * 16 + st), static_cast<float>(every * stepLen / kRate),
                         static_cast<float>(DegreeToMidi(s, deg) + 12), vel, std::sin(st * 0.7f) * 0.5f, s.arp,
                         ++noteSeed);
            }
        }

        // Melody from the second phrase on (from the first in the menu theme).
        if ((phrase > 0 || s.drums == 0) && inPhrase % 2 == 0) {
            // Motifs span two bars, so they start on even bars. Bars 0, 2 and 6 use motif A and
            // bar 4 motif B, giving A A' B A''.
            int which = (inPhrase == 4) ? 1 : 0;
            std::vector<MelodyNote> motif = motifs[which];
            if (inPhrase == 2 || (phrase > 1 && inPhrase == 0)) {
                // Variation: lift the second half of the motif by a third.
                for (size_t i = motif.size() / 2; i < motif.size(); ++i) motif[i].degree += 2;
            }
            // The +4 cancels the Lead's -4 shift below, so the final note ends on chord+7 for
            // either voice.
            if (inPhrase == 6)  // resolve on the next chord's root (after the lead's shift below)
                motif.back().degree = chordAt(bar + 1) + 7 + (s.melody == Voice::Lead ? 4 : 0);
            for (const MelodyNote& mn : motif) {
                if (inPhrase == 6 && phrase == phrases - 1 && mn.step >= 28) continue;  // breathe before the loop
                // The synth lead sings a little lower than the bell, just above the pad;
                // the shift keeps the tune's shape and the chord fitting below
                // puts its strong notes back on chord tones.
                int deg = mn.degree - (s.melody == Voice::Lead ? 4 : 0);
                // Search within three degrees for the nearest tone whose offset from the chord
                // (mod 7) is 0, 2 or 4; the lower candidate wins a tie. Example: under = 3, deg =
                // 8 gives 7, one away with offset 4. Steps 16 and later use the next bar's chord.
                if (mn.step % 4 == 0) {
                    // Strong beats land on a tone of the chord sounding under them.
                    int under = chordAt(bar + mn.step / 16);
                    int best = deg, bestDist = 99;
                    for (int cand = deg - 3; cand <= deg + 3; ++cand) {
                        int rel = ((cand - under) % 7 + 7) % 7;
                        if ((rel == 0 || rel == 2 || rel == 4) && std::abs(cand - deg) < bestDist) {
                            bestDist = std::abs(cand - deg);
                            best = cand;
                        }
                    }
                    deg = best;
                }
                const float midi = static_cast<float>(DegreeToMidi(s, deg));
                // Notes are cut to 92 % of their notated length for articulation.
                const float len = static_cast<float>(mn.length * stepLen / kRate) * 0.92f;
                PlayNote(lead, at(bar * 16 + mn.step), len, midi, 0.4f, -0.15f, s.melody, ++noteSeed);
                // The last phrase of a longer piece doubles the tune an octave up.
                if (phrase >= 2 && phrase == phrases - 1)
                    PlayNote(lead, at(bar * 16 + mn.step), len, midi + 12, 0.16f, 0.25f, s.melody, ++noteSeed);
            }
        }

        // Drums.
        for (int st = 0; st < 16; ++st) {
            size_t pos = at(bar * 16 + st);
            float e = energy;
            // The last four sixteenths of each phrase's last bar drop the backbeat snare. Except
            // in the soft style, they add toms on 12 and 13 and snares on 14 and 15 at 0.35, 0.45,
            // 0.55 and 0.65.
            bool fill = lastBar && st >= 12;
            switch (s.drums) {
            case 0:
                if (st == 0 || st == 10) PlayDrum(drums, pos, Drum::Kick, 0.55f, ++noteSeed);
                if (st == 4 || st == 12) PlayDrum(drums, pos, Drum::Clap, 0.22f, ++noteSeed);
                if (st % 2 == 0) PlayDrum(drums, pos, Drum::Hat, 0.25f + (st % 4 == 2 ? 0.1f : 0.0f), ++noteSeed);
                break;
            case 1:
                if (st == 0 || st == 8 || (st == 10 && bar % 2 == 1))
                    PlayDrum(drums, pos, Drum::Kick, 0.9f, ++noteSeed);
                if ((st == 4 || st == 12) && !fill) PlayDrum(drums, pos, Drum::Snare, 0.7f * e, ++noteSeed);
                if (st % 2 == 0)
                    PlayDrum(drums, pos, st == 14 && bar % 2 == 1 ? Drum::OpenHat : Drum::Hat, 0.45f * e, ++noteSeed);
                break;
            case 2:
                if (st == 0 || st == 3 || st == 10) PlayDrum(drums, pos, Drum::Kick, 0.85f, ++noteSeed);
                if ((st == 4 || st == 12) && !fill) PlayDrum(drums, pos, Drum::Snare, 0.7f, ++noteSeed);
                if (st == 7 || st == 15) PlayDrum(drums, pos, Drum::Snare, 0.18f, ++noteSeed);
                PlayDrum(drums, pos, Drum::Hat, (st % 4 == 0 ? 0.45f : (st % 2 ? 0.2f : 0.32f)) * e, ++noteSeed);
                break;
            case 3:
                if (st % 4 == 0) PlayDrum(drums, pos, Drum::Kick, 0.95f, ++noteSeed);
                // Claps only start at bar 8.
                if ((st == 4 || st == 12) && !fill && bar >= 8) PlayDrum(drums, pos, Drum::Clap, 0.55f, ++noteSeed);
                if (st % 4 == 2)
                    PlayDrum(drums, pos, Drum::OpenHat, 0.35f * e, ++noteSeed);
                else
                    PlayDrum(drums, pos, Drum::Hat, 0.18f * e, ++noteSeed);
                break;
            default:
                if (st == 0 || st == 7 || st == 10) PlayDrum(drums, pos, Drum::Kick, 0.9f, ++noteSeed);
                if (st == 8 && !fill) PlayDrum(drums, pos, Drum::Snare, 0.8f * e, ++noteSeed);
                if (st % 2 == 0) PlayDrum(drums, pos, Drum::Hat, 0.35f * e, ++noteSeed);
                break;
            }
            if (fill && s.drums != 0) {
                PlayDrum(drums, pos, st < 14 ? Drum::Tom : Drum::Snare, 0.35f + 0.1f * (st - 12), ++noteSeed);
            }
        }
    }

    // Mix, with a stereo echo on lead and arpeggio and a small room reverb on
    // everything but the bass. The effects run twice around the loop so that
    // their tails at the end continue into the start.
    std::vector<float> L(n), R(n);
    // The echo delay is three sixteenths.
    const size_t echo = static_cast<size_t>(stepLen * 3);
    std::vector<float> sendL(n), sendR(n);
    for (size_t i = 0; i < n; ++i) {
        L[i] = drums.l[i] * 0.65f + bass.l[i] * 0.75f + pad.l[i] + lead.l[i] * 1.25f + arp.l[i];
        R[i] = drums.r[i] * 0.65f + bass.r[i] * 0.75f + pad.r[i] + lead.r[i] * 1.25f + arp.r[i];
        sendL[i] = (lead.l[i] + arp.l[i]) * 0.35f;
        sendR[i] = (lead.r[i] + arp.r[i]) * 0.35f;
    }
    {
        // Ping-pong echo.
        std::vector<float> dl(echo, 0.0f), dr(echo, 0.0f);
        size_t w = 0;
        // Pass 0 fills the delay lines from the loop's end, and only pass 1 adds output, so echoes
        // of the last notes sound at the start. Each side's feedback goes to the other side ×
        // 0.45.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i) {
                float outL = dl[w], outR = dr[w];
                dl[w] = sendL[i] + outR * 0.45f;
                dr[w] = sendR[i] + outL * 0.45f;
                w = (w + 1) % echo;
                if (pass == 1) {
                    L[i] += outL * 0.5f;
                    R[i] += outR * 0.5f;
                }
            }
    }
    {
        // Room: four combs and two all-passes per side (different lengths).
        const int combLen[2][4] = {{1557, 1617, 1491, 1422}, {1580, 1640, 1514, 1445}};
        const int apLen[2][2] = {{556, 441}, {579, 464}};
        for (int side = 0; side < 2; ++side) {
            std::vector<float>& out = side == 0 ? L : R;
            std::vector<float> in(n);
            for (size_t i = 0; i < n; ++i)
                in[i] = (drums.l[i] + drums.r[i]) * 0.12f + (pad.l[i] + pad.r[i]) * 0.15f +
                        (lead.l[i] + lead.r[i] + arp.l[i] + arp.r[i]) * 0.2f;
            std::vector<std::vector<float>> comb(4), ap(2);
            std::vector<size_t> ci(4, 0), ai(2, 0);
            std::vector<float> damp(4, 0.0f);
            for (int c = 0; c < 4; ++c) comb[c].assign(combLen[side][c], 0.0f);
            for (int a = 0; a < 2; ++a) ap[a].assign(apLen[side][a], 0.0f);
            for (int pass = 0; pass < 2; ++pass)
                for (size_t i = 0; i < n; ++i) {
                    float acc = 0;
                    for (int c = 0; c < 4; ++c) {
                        float y = comb[c][ci[c]];
                        // A one-pole low pass in each comb's feedback (× 0.8) dulls the repeats.
                        damp[c] = y * 0.6f + damp[c] * 0.4f;
                        comb[c][ci[c]] = in[i] + damp[c] * 0.8f;
                        ci[c] = (ci[c] + 1) % comb[c].size();
                        acc += y;
                    }
                    for (int a = 0; a < 2; ++a) {
                        float b = ap[a][ai[a]];
                        float y = -acc + b;
                        ap[a][ai[a]] = acc + b * 0.5f;
                        ai[a] = (ai[a] + 1) % ap[a].size();
                        acc = y;
                    }
                    if (pass == 1) out[i] += acc * 0.25f;
                }
        }
    }
    // Master: normalise to a safe peak with a gentle saturation.
    float peak = 0;
    // Gain brings the peak to 1.1 before tanh: tanh(1.1) × 0.85 is about 0.68. Silence keeps gain
    // 1.
    for (size_t i = 0; i < n; ++i) peak = std::max({peak, std::fabs(L[i]), std::fabs(R[i])});
    const float gain = peak > 0 ? 1.1f / peak : 1.0f;
    std::vector<float> out(2 * n);
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = std::tanh(L[i] * gain) * 0.85f;
        out[2 * i + 1] = std::tanh(R[i] * gain) * 0.85f;
    }
    return out;
}

// Moves the stream's finished pages (all of them when `flush`) to `out`.
void WritePages(ogg_stream_state& os, std::vector<unsigned char>& out, bool flush) {
    // Flush forces out a partly filled page; pageout returns only full pages.
    ogg_page og;
    while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    }
}

}  // namespace

std::vector<float> ComposePiece(int index) { return Compose(MakeStyle(index)); }

// Returns an empty vector if the encoder rejects the settings. The input is read as left/right
// pairs, and an odd final sample is ignored.
std::vector<unsigned char> EncodeOggVorbis(const std::vector<float>& interleaved, int rate, float quality) {
    std::vector<unsigned char> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ARTIST", "Tarnvelo");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7A4E7E10);
    ogg_packet header, comm, code;
    // The three header packets are flushed onto their own pages before any audio page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    WritePages(os, out, true);

    const size_t frames = interleaved.size() / 2;
    const size_t chunk = 4096;
    size_t done = 0;
    bool eos = false;
    // Each round feeds up to 4096 frames. Once all are fed, a zero-length write marks the end, and
    // the blocks it frees are drained before the loop stops.
    while (!eos) {
        size_t count = std::min(chunk, frames - done);
        if (count == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                buf[0][i] = interleaved[2 * (done + i)];
                buf[1][i] = interleaved[2 * (done + i) + 1];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                WritePages(os, out, false);
                if (op.e_o_s) eos = true;
            }
        }
        if (count == 0) eos = true;
    }
    // Writes any last partly filled page.
    WritePages(os, out, true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A failing piece is reported and the rest are still written; the result is false if any piece
// failed.
bool WriteMusic(const std::string& runDir) {
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        Style s = MakeStyle(i);
        std::vector<float> pcm = Compose(s);
        std::vector<unsigned char> ogg = EncodeOggVorbis(pcm, kMusicRate, 0.3f);
        std::string path = runDir + "/base/music/" + s.file;
        if (ogg.empty() || !WriteFile(path, ogg)) {
            std::fprintf(stderr, "basegen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace basegen
