// A world made for each contact test: default limits, gravity (0, -8, 0)
// and a sub-step of 0.01 s.
#pragma once

#include <gtest/gtest.h>

#include "physics/world/world.h"

namespace contact_test {

struct WorldTest : ::testing::Test {
    TWorld* world = nullptr;

    void SetUp() override {
        neWorldLimits limits;
        neV3 gravity = neMakeV3(0, -8, 0);
        world = TWorld::Create(limits, nullptr, &gravity);
        ASSERT_NE(world, nullptr);
        world->subStepTime = 0.01f;
    }
    void TearDown() override { TWorld::Destroy(world); }
};

}  // namespace contact_test
