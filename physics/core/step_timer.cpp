/*
 * Times the phases of a step from a counter read through two replaceable function pointers, which
 * default to the steady clock in nanoseconds. Calibrate must run first: it stores the frequency in
 * a file-wide value, takes the cheapest of 20 back-to-back read pairs as the overhead, and picks
 * the shift. Start zeroes the accumulators and takes the reading that the next Elapsed measures
 * from. Each Elapsed replaces that reading, so laps chain. The frequency and the last reading are
 * shared by all timers, so two timers running at once measure from each other's readings.
 */
#include "physics/core/step_timer.h"

#include <chrono>
#include <new>

namespace {

bool SystemCounter(int64_t* ticks) {
    *ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                 .count();
    return true;
}

bool SystemFrequency(int64_t* ticksPerSecond) {
    *ticksPerSecond = 1000000000;
    return true;
}

TClockCounterFn g_counter = SystemCounter;
TClockFrequencyFn g_frequency = SystemFrequency;
// Shared by every timer: the counter's frequency and the last reading.
int64_t g_ticksPerSecond = 0;
int64_t g_lastReading = 0;

int64_t ReadCounter() {
    int64_t t = 0;
    // A failed read counts as tick 0.
    if (!g_counter(&t)) return 0;
    return t;
}

void EmptyOperation() {}

}  // namespace

void TPerformanceTimer::SetClock(TClockCounterFn counter, TClockFrequencyFn frequency) {
    g_counter = counter ? counter : SystemCounter;
    g_frequency = frequency ? frequency : SystemFrequency;
}

TPerformanceTimer* TPerformanceTimer::Create() {
    auto* t = new (std::nothrow) TPerformanceTimer();
    if (!t) return nullptr;
    for (float& s : t->phaseSeconds) s = 0.0f;
    t->shift = 0;
    t->overhead = 0;
    return t;
}

void TPerformanceTimer::Calibrate() {
    for (float& s : phaseSeconds) s = 0.0f;
    int64_t f = 0;
    // With no usable frequency, g_ticksPerSecond stays 0 and Elapsed returns 0 until a later
    // calibration succeeds.
    if (!g_frequency(&f) || f <= 0) {
        g_ticksPerSecond = 0;
        return;
    }
    g_ticksPerSecond = f;
    // 200 is a ceiling: only differences that are not negative and lie below it replace it, so a
    // coarser clock keeps 200.
    overhead = 200;
    for (int i = 0; i < 20; ++i) {
        int64_t a = ReadCounter();
        EmptyOperation();
        int64_t b = ReadCounter();
        int64_t d = b - a;
        if (d >= 0 && d < overhead) overhead = d;
    }
    shift = 0;
    // shift is the bit length of f's upper 32 bits. The default 1e9 gives 0; 2^33 gives high = 2,
    // so shift = 2 and f >> 2 = 2^31.
    for (uint64_t high = uint64_t(f) >> 32; high; high >>= 1) ++shift;
}

void TPerformanceTimer::Start() {
    for (float& s : phaseSeconds) s = 0.0f;
    g_lastReading = ReadCounter();
}

double TPerformanceTimer::Elapsed() {
    int64_t previous = g_lastReading;
    int64_t now = ReadCounter();
    g_lastReading = now;
    int64_t f = g_ticksPerSecond, o = overhead;
    if (shift > 0) {
        // Both readings are shifted before subtracting, so the difference loses up to 2^shift - 1
        // ticks.
        previous >>= shift;
        now >>= shift;
        f >>= shift;
        o >>= shift;
    }
    if (f <= 0) return 0.0;
    int64_t ticks = now - previous - o;
    if (ticks < 0) ticks = 0;  // a counter that went back, or a lap shorter than the overhead
    return double(ticks) / double(f);
}

float TPerformanceTimer::Total() const {
    float sum = 0.0f;
    for (float s : phaseSeconds) sum += s;
    return sum;
}
