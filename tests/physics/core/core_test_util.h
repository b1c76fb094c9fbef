// Helpers shared by the engine core tests: worlds with chosen limits, a
// counting allocator, a log recorder and a scripted controller callback.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "physics/world/world.h"

// Counts blocks through the heap; can be told to fail from a given call on.
class CountingAllocator : public neAllocator {
public:
    int allocs = 0;
    int frees = 0;
    int failFrom = -1;  // the call number (0-based) from which Alloc fails; -1 never
    void* Alloc(size_t size, int32_t) override {
        if (failFrom >= 0 && allocs >= failFrom) return nullptr;
        ++allocs;
        return std::malloc(size);
    }
    void Free(void* block) override {
        if (!block) return;
        ++frees;
        std::free(block);
    }
};

// Collects every message the engine's log callback receives.
inline std::vector<std::string>& LoggedMessages() {
    static std::vector<std::string> messages;
    return messages;
}
inline void RecordMessage(char* text) { LoggedMessages().push_back(text); }

// The limits the game creates its race worlds with.
inline neWorldLimits RaceLimits() {
    neWorldLimits l;
    l.rigidBodiesCount = 16;
    l.animatedBodiesCount = 1;
    l.rigidParticleCount = 0;
    return l;
}

struct WorldDeleter {
    void operator()(TWorld* w) const { TWorld::Destroy(w); }
};
using WorldPtr = std::unique_ptr<TWorld, WorldDeleter>;

inline WorldPtr MakeWorld(const neWorldLimits& limits = neWorldLimits(), neV3 gravity = neMakeV3(0, 0, 0),
                          neAllocator* alloc = nullptr) {
    return WorldPtr(TWorld::Create(limits, alloc, &gravity));
}

// A controller callback that records the sub-steps it was called in and
// sets a fixed force and torque.
class ScriptedCallback : public neControllerCallback {
public:
    int calls = 0;
    int* clock = nullptr;  // the test's sub-step counter, read at each call
    std::vector<int> calledAt;
    neV3 force = neMakeV3(0, 0, 0);
    neV3 torque = neMakeV3(0, 0, 0);
    void OnControllerStep(neBodyController* c) override {
        ++calls;
        if (clock) calledAt.push_back(*clock);
        auto* tc = static_cast<TController*>(c);
        tc->force = force;
        tc->torque = torque;
    }
};
