// A box against a capsule: the nearest points of the capsule's axis segment
// and the box, found by walking the breakpoints of the squared distance
// along the segment. A segment that reaches into the box has no nearest
// direction; it is pushed out through the box face of least penetration.
#include "physics/collision/convex.h"
#include "physics/collision/narrow_phase.h"
#include "physics/solver/contact_record.h"

void SegmentBoxClosestPoint(const neV3& p0, const neV3& p1, const neV3& half, neV3& segmentPoint, neV3& boxPoint) {
    // Along the segment (t in [0, 1]) the squared distance to the box is
    // convex and piecewise quadratic; g(t), half its slope over |D|^2 terms,
    // is the sum of D_i^2 (t - event_i) over the axes outside their slab. The
    // walk stops where g turns non-negative. Axes running backwards are
    // mirrored so that every coordinate grows with t.
    const neV3 d = p1 - p0;
    float start[3], dir[3], event[3];
    int state[3];  // -1 below the slab, 0 inside, 1 above
    for (int i = 0; i < 3; ++i) {
        start[i] = d[i] < 0.0f ? -p0[i] : p0[i];
        dir[i] = neAbs(d[i]);
        const float h = half[i];
        if (dir[i] * dir[i] == 0.0f) {
            state[i] = 0;  // never moves: its distance does not depend on t
            event[i] = 2.0f;
        } else if (start[i] >= -h) {
            state[i] = start[i] > h ? 1 : 0;
            event[i] = (h - start[i]) / dir[i];
        } else {
            state[i] = -1;
            event[i] = (-h - start[i]) / dir[i];
        }
    }
    auto g = [&](float t) {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
            if (state[i] != 0) sum += dir[i] * dir[i] * (t - event[i]);
        return sum;
    };

    float t = 0.0f;
    float g0 = g(0.0f);
    // Each step passes one breakpoint; an axis has at most two.
    for (int step = 0; g0 < 0.0f && step < 8; ++step) {
        float next = 1.0f;
        for (int i = 0; i < 3; ++i)
            if (event[i] > t && event[i] < next) next = event[i];
        float g1 = g(next);
        if (g1 >= 0.0f) {
            t -= g0 * (next - t) / (g1 - g0);
            break;
        }
        for (int i = 0; i < 3; ++i)
            if (event[i] == next) {
                ++state[i];
                event[i] = (half[i] - start[i]) / dir[i];
            }
        t = next;
        g0 = g1;
        if (!(next < 1.0f)) {
            t = 1.0f;
            break;
        }
    }

    segmentPoint = p0 + d * t;
    for (int i = 0; i < 3; ++i) {
        float v = segmentPoint[i];
        boxPoint[i] = v < -half[i] ? -half[i] : (v > half[i] ? half[i] : v);
    }
}

void BoxCapsuleTest(TContactRecord& rec, const TConvex& box, const neTransform& boxTrans, const TConvex& capsule,
                    const neTransform& capsuleTrans) {
    rec.touching = 0;
    const neM3 toBox = boxTrans.rot.Transpose();
    const neV3 centre = toBox * (capsuleTrans.pos - boxTrans.pos);
    const neV3 axis = toBox * capsuleTrans.rot[1];
    const neV3 p0 = centre - axis * capsule.halfLength;
    const neV3 p1 = centre + axis * capsule.halfLength;

    neV3 onSegment, onBox;
    SegmentBoxClosestPoint(p0, p1, box.boxHalf, onSegment, onBox);
    const neV3 worldBox = boxTrans * onBox;
    const neV3 worldSegment = boxTrans * onSegment;
    neV3 gap = worldBox - worldSegment;
    float dist = gap.Length();
    if (dist > capsule.radius) return;
    if (dist == 0.0f) {
        // The axis reaches the box.
        BoxFaceContact(rec, boxTrans, box.boxHalf, p0, p1, capsule.radius);
        return;
    }
    neV3 normal = gap * (1.0f / dist);
    rec.touching = 1;
    rec.depth = capsule.radius - dist;
    rec.frame[2] = normal;
    rec.pointA = worldBox;
    rec.pointB = worldSegment + normal * capsule.radius;
}
