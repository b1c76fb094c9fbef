#include "tools/basegen/sounds.h"

#include <cmath>
#include <cstdio>

#include "tools/basegen/bytes.h"
#include "tools/basegen/dsp.h"

#include "tools/basegen/bytes.h"

namespace basegen {

namespace {

using dsp::Biquad;
using dsp::kTwoPi;
using dsp::Noise;
using dsp::OnePole;

constexpr float kRate = static_cast<float>(kEffectRate);

size_t Samples(float seconds) { return static_cast<size_t>(seconds * kRate); }

// ---------------------------------------------------------------------------
// Engines. A run of firing pulses at a fixed period: each pulse rings the
// exhaust (a damped resonance) over a body tone at the firing frequency and
// its half (one crank turn), with a breath of intake noise shaped by the
// firing. Cylinders differ slightly in strength, which gives the engine its
// beat.

struct EngineVoice {
    float resonance;  // exhaust resonance (Hz)
    float ringMs;     // how long each pulse rings
    float body;       // weight of the tone at the firing frequency
    float crank;      // weight of the tone at half the firing frequency
    float noise;      // intake and mechanical noise
    float cyl[4];     // relative strength of each cylinder
    float drive;      // saturation of the whole
    float lowpass;    // final tone control (Hz)
    float misfire;    // chance of a weak, popping pulse (off-throttle)
    uint32_t seed;
};

std::vector<float> Engine(const EngineVoice& v) {
    const int P = kEngineFiringPeriod;
    const size_t n = static_cast<size_t>(P) * 120;  // loop: 120 firings, 0.9 s
    const size_t fade = static_cast<size_t>(P) * 12;
    const size_t total = n + fade;
    std::vector<float> x(total, 0.0f);
    Noise rnd(v.seed);
    const float f0 = kRate / P;
    // Pulses.
    const size_t ring = Samples(v.ringMs * 0.001f * 6);
    for (size_t k = 0; k * P < total; ++k) {
        float amp = 2.2f * v.cyl[k % 4] * (0.88f + 0.12f * rnd.Next());
        bool pop = v.misfire > 0 && (rnd.Next() * 0.5f + 0.5f) < v.misfire;
        if (pop) amp *= 0.35f;
        float res = v.resonance * (1.0f + 0.03f * rnd.Next());
        size_t start = k * P + static_cast<size_t>(2.0f + 1.5f * rnd.Next());  // a little timing jitter
        for (size_t i = 0; i < ring && start + i < total; ++i) {
            float t = i / kRate;
            float env = std::exp(-t / (v.ringMs * 0.001f));
            float attack = std::min(1.0f, i / 6.0f);
            x[start + i] += amp * attack * env * std::sin(kTwoPi * res * t);
        }
        if (pop) {  // a sharp crackle in the exhaust
            size_t at = start + P / 3;
            for (size_t i = 0; i < Samples(0.012f) && at + i < total; ++i)
                x[at + i] += 0.9f * rnd.Next() * std::exp(-static_cast<float>(i) / Samples(0.003f));
        }
    }
    // Body tones and shaped noise.
    Biquad nf = Biquad::Make(Biquad::BandPass, v.resonance * 2.2f, 0.9f, kRate);
    for (size_t i = 0; i < total; ++i) {
        float ph = static_cast<float>(i % P) / P;  // phase within a firing
        float t = i / kRate;
        float tone = v.body * std::sin(kTwoPi * f0 * t) + 0.5f * v.body * std::sin(2 * kTwoPi * f0 * t + 0.7f) +
                     v.crank * std::sin(kTwoPi * f0 * 0.5f * t + 0.3f);
        float shape = std::exp(-ph * 5.0f);
        x[i] += tone + v.noise * shape * nf.Run(rnd.Next()) * 6.0f;
    }
    // Saturation and tone.
    OnePole lp(v.lowpass, kRate);
    Biquad hp = Biquad::Make(Biquad::HighPass, 35.0f, 0.7f, kRate);
    for (size_t i = 0; i < total; ++i) x[i] = hp.Run(lp.Run(std::tanh(x[i] * v.drive)));
    std::vector<float> loop = dsp::CrossfadeLoop(x, n, fade, false);
    dsp::Normalize(loop, 0.72f);
    return loop;
}

// ---------------------------------------------------------------------------
// Loops of noise: tyre squeal and rain.

std::vector<float> Skid() {
    const size_t n = Samples(1.6f), fade = Samples(0.25f), total = n + fade;
    std::vector<float> x(total);
    Noise rnd(71);
    Biquad hiss = Biquad::Make(Biquad::BandPass, 2600.0f, 0.8f, kRate);
    OnePole wobble(3.0f, kRate), level(6.0f, kRate);
    float phase = 0, phase2 = 0;
    for (size_t i = 0; i < total; ++i) {
        float w = wobble.Run(rnd.Next() * 40.0f);  // slow pitch drift
        float lv = 0.6f + 0.4f * level.Run(rnd.Next() * 8.0f);
        float f = 980.0f + 120.0f * w;
        phase += kTwoPi * f / kRate;
        phase2 += kTwoPi * f * 2.03f / kRate;
        float squeal = std::sin(phase) + 0.35f * std::sin(phase2) + 0.15f * std::sin(phase * 3.0f);
        x[i] =
            lv * (0.55f * squeal * (0.8f + 0.2f * std::sin(kTwoPi * 23.0f * i / kRate))) + 0.35f * hiss.Run(rnd.Next());
    }
    std::vector<float> loop = dsp::CrossfadeLoop(x, n, fade, true);
    dsp::Normalize(loop, 0.6f);
    return loop;
}

std::vector<float> Rain() {
    const size_t n = Samples(3.0f), fade = Samples(0.4f), total = n + fade;
    std::vector<float> x(total, 0.0f);
    Noise rnd(81);
    // Steady wash: pinkish noise, low passed.
    float b0 = 0, b1 = 0, b2 = 0;
    OnePole lp(3200.0f, kRate);
    Biquad rumble = Biquad::Make(Biquad::LowPass, 180.0f, 0.7f, kRate);
    for (size_t i = 0; i < total; ++i) {
        float w = rnd.Next();
        b0 = 0.99765f * b0 + w * 0.0990460f;
        b1 = 0.96300f * b1 + w * 0.2965164f;
        b2 = 0.57000f * b2 + w * 1.0526913f;
        float pink = (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
        x[i] = 0.5f * lp.Run(pink) + 0.6f * rumble.Run(rnd.Next());
    }
    // Drops: short high ticks at random.
    for (int d = 0; d < 900; ++d) {
        size_t at = static_cast<size_t>((rnd.Next() * 0.5f + 0.5f) * (total - 400));
        float amp = 0.08f + 0.25f * std::pow(rnd.Next() * 0.5f + 0.5f, 3.0f);
        float f = 2500.0f + 2500.0f * (rnd.Next() * 0.5f + 0.5f);
        for (size_t i = 0; i < 300; ++i) {
            float t = i / kRate;
            x[at + i] += amp * std::exp(-t * 900.0f) * std::sin(kTwoPi * f * t);
        }
    }
    std::vector<float> loop = dsp::CrossfadeLoop(x, n, fade, true);
    dsp::Normalize(loop, 0.55f);
    return loop;
}

// ---------------------------------------------------------------------------
// One-shots.

// Impact of the car, from a light knock (0) to a heavy crash (3).
std::vector<float> Crash(int weight) {
    const float dur[4] = {0.30f, 0.55f, 0.95f, 1.5f};
    std::vector<float> x(Samples(dur[weight]), 0.0f);
    Noise rnd(90 + weight);
    const float thudHz[4] = {150, 110, 80, 55};
    const float thudDecay[4] = {0.05f, 0.09f, 0.16f, 0.28f};
    // The thud: a falling low tone.
    float ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        float t = i / kRate;
        float f = thudHz[weight] * (1.0f + 1.2f * std::exp(-t * 30.0f));
        ph += kTwoPi * f / kRate;
        x[i] += std::sin(ph) * std::exp(-t / thudDecay[weight]) * 0.75f;
    }
    // The crunch: a noise burst, darker and longer with weight.
    OnePole lp(1800.0f + 1200.0f * weight, kRate);
    for (size_t i = 0; i < x.size(); ++i) {
        float t = i / kRate;
        float env = std::exp(-t / (0.02f + 0.06f * weight));
        x[i] += lp.Run(rnd.Next()) * env * (1.4f + 0.5f * weight);
    }
    // Metal: inharmonic ringing partials from weight 1 on.
    if (weight >= 1) {
        const float partials[5] = {420, 1130, 1870, 2650, 3420};
        for (int p = 0; p < 5; ++p) {
            float f = partials[p] * (1.0f + 0.08f * weight) * (1.0f + 0.02f * rnd.Next());
            float a = 0.18f / (1 + p * 0.5f);
            float decay = 0.25f + 0.1f * weight - p * 0.03f;
            for (size_t i = 0; i < x.size(); ++i) {
                float t = i / kRate;
                x[i] += a * std::exp(-t / decay) * std::sin(kTwoPi * f * t);
            }
        }
    }
    // Rattle: loose parts settling, from weight 2 on.
    if (weight >= 2) {
        int hits = weight == 2 ? 14 : 30;
        for (int h = 0; h < hits; ++h) {
            float when = 0.05f + std::pow(rnd.Next() * 0.5f + 0.5f, 1.5f) * (dur[weight] * 0.7f);
            size_t at = Samples(when);
            float amp = 0.35f * std::exp(-when * 2.5f);
            float f = 1500.0f + 2500.0f * (rnd.Next() * 0.5f + 0.5f);
            for (size_t i = 0; i < Samples(0.03f) && at + i < x.size(); ++i) {
                float t = i / kRate;
                x[at + i] += amp * std::exp(-t * 160.0f) * (std::sin(kTwoPi * f * t) + 0.5f * rnd.Next());
            }
        }
    }
    dsp::FadeEnds(x, 8, Samples(0.05f));
    dsp::Normalize(x, 0.55f + 0.12f * weight);
    return x;
}

// Waypoint: a bright two-note chime.
std::vector<float> Chime() {
    std::vector<float> x(Samples(0.9f), 0.0f);
    const float notes[2] = {1318.5f, 1975.5f};  // E6, B6
    for (int k = 0; k < 2; ++k) {
        size_t start = Samples(k * 0.09f);
        for (size_t i = 0; start + i < x.size(); ++i) {
            float t = i / kRate;
            float env = std::min(1.0f, t * 400.0f) * std::exp(-t * 5.0f);
            float f = notes[k];
            x[start + i] +=
                env * (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * f * 2.76f * t) * std::exp(-t * 12.0f) +
                       0.12f * std::sin(kTwoPi * f * 5.4f * t) * std::exp(-t * 25.0f));
        }
    }
    dsp::FadeEnds(x, 4, Samples(0.1f));
    dsp::Normalize(x, 0.6f);
    return x;
}

// Gear change: a mechanical clunk with a short whoosh.
std::vector<float> Gear() {
    std::vector<float> x(Samples(0.28f), 0.0f);
    Noise rnd(33);
    Biquad bp = Biquad::Make(Biquad::BandPass, 900.0f, 2.0f, kRate);
    Biquad whoosh = Biquad::Make(Biquad::BandPass, 2500.0f, 0.7f, kRate);
    for (size_t i = 0; i < x.size(); ++i) {
        float t = i / kRate;
        float clunk = bp.Run(rnd.Next()) * std::exp(-t * 60.0f) * 2.5f;
        float thump = std::sin(kTwoPi * 95.0f * t) * std::exp(-t * 35.0f);
        float second = t > 0.06f ? std::sin(kTwoPi * 1400.0f * (t - 0.06f)) * std::exp(-(t - 0.06f) * 90.0f) * 0.4f : 0;
        float air = whoosh.Run(rnd.Next()) * std::exp(-std::pow((t - 0.12f) / 0.05f, 2.0f)) * 0.4f;
        x[i] = clunk + thump * 0.8f + second + air;
    }
    dsp::FadeEnds(x, 4, Samples(0.03f));
    dsp::Normalize(x, 0.55f);
    return x;
}

// Menu click: a crisp short tick with a little body.
std::vector<float> Click() {
    std::vector<float> x(Samples(0.09f), 0.0f);
    Noise rnd(44);
    for (size_t i = 0; i < x.size(); ++i) {
        float t = i / kRate;
        x[i] = std::sin(kTwoPi * 1760.0f * t) * std::exp(-t * 70.0f) +
               0.5f * std::sin(kTwoPi * 440.0f * t) * std::exp(-t * 50.0f) + 0.3f * rnd.Next() * std::exp(-t * 400.0f);
    }
    dsp::FadeEnds(x, 3, Samples(0.01f));
    dsp::Normalize(x, 0.55f);
    return x;
}

// Menu hover: a soft rising blip.
std::vector<float> Blip() {
    std::vector<float> x(Samples(0.11f), 0.0f);
    float ph = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        float t = i / kRate;
        float f = 620.0f + 500.0f * (t / 0.11f);
        ph += kTwoPi * f / kRate;
        float env = std::sin(std::min(1.0f, t / 0.11f) * 3.14159f);
        x[i] = env * (std::sin(ph) + 0.2f * std::sin(2 * ph));
    }
    dsp::Normalize(x, 0.35f);
    return x;
}

}  // namespace

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> b;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);  // fmt chunk size
    Put16(b, 1);   // PCM
    Put16(b, 1);   // mono
    Put32(b, rate);
    Put32(b, rate * 2);  // bytes per second
    Put16(b, 2);         // block align
    Put16(b, 16);        // bits per sample
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, dataBytes);
    for (float v : samples) {
        float c = std::max(-1.0f, std::min(1.0f, v));
        int s = static_cast<int>(std::lround(c * 32767.0f));
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
    return b;
}

bool WriteSounds(const std::string& runDir) {
    struct Effect {
        const char* name;
        std::vector<float> samples;
    };
    // Player (1) and computer (2..4) engines: a rally four, a rougher one, a
    // smooth one and a deep one; all fire at the same rate.
    const EngineVoice voices[4] = {
        {420.0f, 2.6f, 0.30f, 0.20f, 0.12f, {1.0f, 0.86f, 0.95f, 0.82f}, 1.8f, 2600.0f, 0.0f, 11},
        {360.0f, 3.2f, 0.26f, 0.28f, 0.16f, {1.0f, 0.75f, 0.92f, 0.7f}, 2.2f, 2200.0f, 0.0f, 12},
        {510.0f, 2.2f, 0.34f, 0.12f, 0.10f, {1.0f, 0.95f, 0.97f, 0.93f}, 1.6f, 3000.0f, 0.0f, 13},
        {300.0f, 3.8f, 0.36f, 0.32f, 0.12f, {1.0f, 0.8f, 0.9f, 0.78f}, 2.4f, 1800.0f, 0.0f, 14},
    };
    const EngineVoice overrun = {380.0f, 2.4f,    0.16f, 0.22f, 0.2f, {0.6f, 0.5f, 0.55f, 0.45f},
                                 1.5f,   1700.0f, 0.12f, 15};
    std::vector<Effect> effects;
    for (int i = 0; i < 4; ++i) effects.push_back({nullptr, Engine(voices[i])});
    effects[0].name = "en1.wav";
    effects[1].name = "en2.wav";
    effects[2].name = "en3.wav";
    effects[3].name = "en4.wav";
    effects.push_back({"rain.wav", Rain()});
    for (int w = 0; w < 4; ++w) {
        static const char* names[4] = {"cr0.wav", "cr1.wav", "cr2.wav", "cr3.wav"};
        effects.push_back({names[w], Crash(w)});
    }
    effects.push_back({"st1.wav", Skid()});
    effects.push_back({"point.wav", Chime()});
    effects.push_back({"en_pass.wav", Engine(overrun)});
    effects.push_back({"gear.wav", Gear()});
    effects.push_back({"menu1.wav", Click()});
    effects.push_back({"menu2.wav", Blip()});
    bool ok = true;
    for (const Effect& e : effects) {
        std::string path = runDir + "/base/sound/" + e.name;
        if (!WriteFile(path, EncodeWav(e.samples, kEffectRate))) {
            std::fprintf(stderr, "basegen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace basegen
