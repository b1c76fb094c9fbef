// A world for the resting-contact tests (the contact tests' world: default
// limits, gravity (0, -8, 0), a sub-step of 0.01 s) with unit boxes placed
// directly and supports written straight into their caches.
#pragma once

#include <gtest/gtest.h>

#include "physics/world/world.h"
#include "tests/physics/contact/world_fixture.h"
#include "tests/physics/physics_test_support.h"

namespace rest_test {

using physics_test::V;

struct RestWorld : contact_test::WorldTest {
    // A unit box of mass 1 at p, unturned and still.
    TRigidBody* Box(const neV3& p) {
        TRigidBody* b = world->CreateRigidBody(0);
        b->SetMass(1.0f);
        neV3 d = neBoxInertiaTensor(1.0f, 1.0f, 1.0f, 1.0f);
        neM3 inertia;
        inertia.SetZero();
        inertia[0].x = d.x;
        inertia[1].y = d.y;
        inertia[2].z = d.z;
        b->SetInertiaTensor(inertia);
        b->Position() = p;
        b->UpdateDerived();
        b->RecordRestPose();
        return b;
    }

    // A support of `body` at its local point `local` on `partner` (the
    // static body when null), the partner's point lying `separation` below
    // along the normal `up` (world axes; the partner unturned).
    TRestingContact Support(TRigidBody* body, const neV3& local, float separation, TBodyBase* partner = nullptr,
                            const neV3& up = V(0, 1, 0)) {
        if (!partner) partner = &world->staticBody;
        TRestingContact s = {};
        s.localPoint = local;
        neV3 w = body->state.transform * local - up * separation;
        s.partnerLocalPoint = w - partner->GetBodyToWorld()->pos;
        s.partnerLocalNormal = up;
        s.partner = partner;
        s.linkDepth = separation < 0 ? -separation : 0.0f;
        return s;
    }

    // Writes a support into slot i of the body's cache.
    void Put(TRigidBody* body, int i, const TRestingContact& s) {
        TRestingContact& slot = body->restingCache.slots[i];
        slot = s;
        slot.body = body;
        slot.inUse = s.partner->kind == BodyAnimated ? 2 : 1;
    }
};

// The three bottom points of a unit box that the tests rest it on.
const neV3 kFeet[3] = {{-0.4f, -0.5f, -0.4f, 0}, {0.4f, -0.5f, -0.4f, 0}, {0.0f, -0.5f, 0.4f, 0}};

}  // namespace rest_test
