// TPerformanceTimer: accumulates the seconds spent in the phases of a
// world step, read from a high-resolution counter. The counter is a pair of
// functions the caller may replace (tests script it); by default it is the
// system's monotonic clock.
#pragma once

#include <cstdint>

// Phase slots of phaseSeconds.
enum : int32_t {
    LapSlotDynamics = 0,           // sensor reset, force clearing, joint update, force preparation
    LapSlotIntegration = 1,        // rest tests and position advance
    LapSlotJointPost = 2,          // joint controllers
    LapSlotConstraintSets = 3,     // island flags and constraint-set solve
    LapSlotStacks = 4,             // stack upkeep and resolution
    LapSlotBroadPhase = 5,         // bounds and broad phase
    LapSlotBodyCollisions = 6,     // body pairs
    LapSlotTerrainCollisions = 7,  // terrain stage less its queries
    LapSlotTerrainQuery = 8,       // the terrain queries
    LapSlotCount = 9,
};

// Reads the counter; false when there is none.
using TClockCounterFn = bool (*)(int64_t* ticks);
// Reads the counter's ticks per second; false when there is none.
using TClockFrequencyFn = bool (*)(int64_t* ticksPerSecond);

struct TPerformanceTimer {
    float phaseSeconds[LapSlotCount];  // seconds per phase slot
    int32_t shift;                     // right shift that fits the frequency into 32 bits
    int64_t overhead;                  // ticks of one counter read pair

    // A new timer with zeroed accumulators (heap, not the world's allocator).
    static TPerformanceTimer* Create();
    // Measures the counter overhead and the frequency shift.
    void Calibrate();
    // Clears the accumulators and takes the first reading.
    void Start();
    // Seconds since the previous reading (never negative).
    double Elapsed();
    void Lap(int32_t slot) { phaseSeconds[slot] += static_cast<float>(Elapsed()); }
    void LapDynamics() { Lap(LapSlotDynamics); }
    void LapIntegration() { Lap(LapSlotIntegration); }
    void LapJointPost() { Lap(LapSlotJointPost); }
    void LapConstraintSets() { Lap(LapSlotConstraintSets); }
    void LapStacks() { Lap(LapSlotStacks); }
    void LapBroadPhase() { Lap(LapSlotBroadPhase); }
    void LapBodyCollisions() { Lap(LapSlotBodyCollisions); }
    void LapTerrainCollisions() { Lap(LapSlotTerrainCollisions); }
    void LapTerrainQuery() { Lap(LapSlotTerrainQuery); }
    // Sum of the nine slots.
    float Total() const;

    // Replaces the counter (null pair: the system clock). Shared by every timer.
    static void SetClock(TClockCounterFn counter, TClockFrequencyFn frequency);
};
