// Small signal-processing pieces shared by the sound and music writers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace basegen {
namespace dsp {

constexpr float kTwoPi = 6.28318530718f;

// Deterministic white noise in [-1, 1).
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) * (2.0f / 4294967296.0f) - 1.0f;
    }
};

// RBJ biquad: low pass, high pass, band pass (constant peak) and peaking.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    enum Kind { LowPass, HighPass, BandPass };
    static Biquad Make(Kind kind, float freq, float q, float rate) {
        Biquad f;
        float w = kTwoPi * std::min(freq, rate * 0.45f) / rate;
        float cw = std::cos(w), sw = std::sin(w), alpha = sw / (2 * q);
        float a0 = 1 + alpha;
        switch (kind) {
        case LowPass:
            f.b0 = (1 - cw) / 2;
            f.b1 = 1 - cw;
            f.b2 = (1 - cw) / 2;
            break;
        case HighPass:
            f.b0 = (1 + cw) / 2;
            f.b1 = -(1 + cw);
            f.b2 = (1 + cw) / 2;
            break;
        case BandPass:
            f.b0 = alpha;
            f.b1 = 0;
            f.b2 = -alpha;
            break;
        }
        f.a1 = -2 * cw;
        f.a2 = 1 - alpha;
        f.b0 /= a0;
        f.b1 /= a0;
        f.b2 /= a0;
        f.a1 /= a0;
        f.a2 /= a0;
        return f;
    }
    float Run(float x) {
        float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// One-pole low pass with a cutoff in hertz.
struct OnePole {
    float a = 0, y = 0;
    OnePole(float freq, float rate) : a(1.0f - std::exp(-kTwoPi * freq / rate)) {}
    float Run(float x) { return y += a * (x - y); }
};

// Makes a loop of n samples from a signal of n + fade samples: the last
// `fade` samples are cross-faded into the first ones, so the loop's end runs
// on into its start without a step. Equal-power fades suit noise; linear
// ones suit signals whose end and start are alike (periodic tones).
inline std::vector<float> CrossfadeLoop(const std::vector<float>& x, size_t n, size_t fade, bool equalPower) {
    std::vector<float> out(x.begin(), x.begin() + n);
    for (size_t i = 0; i < fade; ++i) {
        float t = (i + 0.5f) / fade;
        float a = equalPower ? std::sin(t * kTwoPi * 0.25f) : t;
        float b = equalPower ? std::cos(t * kTwoPi * 0.25f) : 1.0f - t;
        out[i] = x[i] * a + x[n + i] * b;
    }
    return out;
}

inline void Normalize(std::vector<float>& x, float peak) {
    float m = 0;
    for (float v : x) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : x) v *= peak / m;
}

// Short fades at both ends (in samples), so a one-shot starts and ends at rest.
inline void FadeEnds(std::vector<float>& x, size_t in, size_t out) {
    for (size_t i = 0; i < in && i < x.size(); ++i) x[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out && i < x.size(); ++i) x[x.size() - 1 - i] *= static_cast<float>(i) / out;
}

}  // namespace dsp
}  // namespace basegen
