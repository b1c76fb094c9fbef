/*
 * Resets animated bodies and refreshes their world box from the caller-set transform.
 */
#include "physics/world/animated_body.h"

void TAnimatedBody::Reset() {
    ResetBase(BodyAnimated);
    transform.SetIdentity();
    moved = 0;
}

void TAnimatedBody::UpdateAABB() {
    if (geometryCount > 0) ComputeAABB(transform);
}
