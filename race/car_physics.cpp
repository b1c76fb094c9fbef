// The vehicle model, run once per physics sub-step for each car: wheel
// springs and dampers from the line sensors, sideways tyre grip, rear-wheel
// drive, drag, hard impacts and the dust feed.
#include "race/car.h"

#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/settings.h"
#include "graphics/particles.h"

#include <cmath>
#include <cstdlib>

bool g_dustOn;
neV3 g_dustVelocity;
float g_dustSpeed;

namespace {

constexpr float kSpringFront = 16.0f;  // wheels 0 and 1, per unit of sensor depth
constexpr float kSpringRear = 18.0f;   // wheels 2 and 3
constexpr float kDamping = 1.8f;       // per unit of velocity along the sensor line
constexpr float kSideForce = 1.5f;     // full sideways grip force
constexpr float kGripLoss = 0.18f;     // times 2 sqrt(speed) |steer|
constexpr float kDriveDecay = 7e-05f;  // times speed^2 |steer| step, while drive > 1
constexpr float kQuadraticDrag = 0.0005f;
constexpr float kLinearDrag = 0.015f;
constexpr float kImpactThreshold = 4.5f;  // angular momentum that counts as an impact

// Angular-momentum bands of an impact: drive lost (negative: all of it) and
// the crash sound of the player's car.
struct ImpactBand {
    float above, upTo;
    float driveLoss;
    int sound;
};
constexpr ImpactBand kImpactBands[] = {
    {6, 11, 1.0f, 0},
    {11, 14, 2.0f, 1},
    {14, 20, 3.5f, 2},
    {20, 300, -1.0f, 3},
};

// The dust feed's state, shared by every car's sub-steps.
float g_dustTimer;                                   // seconds g_dustOn has been set
float g_dustIdleTimer;                               // seconds g_dustOn has been clear (at most 100)
int g_dustSpawnCount;                                // puffs made active
constexpr float g_dustDriftX = 0, g_dustDriftY = 0;  // drift added to a new puff's velocity
constexpr int kDustResetCount = 50;

}  // namespace

// Moves a drive command toward zero by `amount`; what ends within 0.1 of zero is zero.
float DriveTowardZero(float drive, float amount) {
    if (drive > 0) {
        drive -= amount;
        if (drive < 0.1f) drive = 0;
    }
    if (drive < 0) {
        drive += amount;
        if (drive > -0.1f) drive = 0;
    }
    return drive;
}

namespace {

void RespawnPuff(DustPuff& puff) {
    puff.life = 1.0f;
    puff.fade = float(std::rand() % 3) / 30.0f + 0.015f;
    for (int k = 0; k < 4; ++k) puff.pointX[k] = puff.pointY[k] = puff.pointZ[k] = 0;
    puff.velocity[0] = float(std::rand() % 60 - 32) + g_dustDriftX;
    puff.velocity[1] = float(std::rand() % 60 - 30) + g_dustDriftY;
    puff.velocity[2] = float(std::rand() % 60 - 30);
    puff.size = puff.drawSize = 1.0f;
}

// The dust puffs behind the player's car. No frame draws them; the feed
// keeps them ready for the dust drawing.
void FeedDust(bool playerCar, const neV3& bodyVelocity) {
    const float step = g_frameStep;
    if (g_dustOn) {
        g_dustTimer += 0.01f * step;
        g_dustIdleTimer = 0;
        if (g_dustSpawnCount < 48) g_dustSpawnCount = 20 * int(g_dustTimer);
    } else {
        g_dustTimer = 0;
        g_dustIdleTimer += 0.01f * step;
        if (g_dustIdleTimer > 100) g_dustIdleTimer = 100;
        g_dustSpawnCount = 0;
    }
    if (g_dustIdleTimer > 15) {
        for (int k = 0; k < kDustResetCount; ++k) {
            g_dustPuffs[k].active = 0;
            RespawnPuff(g_dustPuffs[k]);
        }
    }
    // The spawn count grows past the pool's size after three seconds of dust.
    for (int k = 0; k < g_dustSpawnCount && k < kDustPuffCount; ++k) g_dustPuffs[k].active = 1;
    g_dustVelocity = bodyVelocity;
    g_dustSpeed = VecLength(bodyVelocity);
    if (!playerCar || !g_dustOn) return;
    // The emitter points stay at the origin: nothing places them.
    const neV3 emitters[4] = {};
    for (DustPuff& puff : g_dustPuffs) {
        if (puff.life >= 0) continue;
        for (int k = 0; k < 4; ++k) {
            puff.offsetX[k] = emitters[k].x;
            puff.offsetY[k] = emitters[k].y + 0.2f;
            puff.offsetZ[k] = emitters[k].z;
        }
        if (puff.active) RespawnPuff(puff);
    }
}

}  // namespace

void Car::ControllerStep(neBodyController* controller) {
    VehicleForces(controller);
    FeedDust(index == 0, body->GetVelocity());
}

void Car::VehicleForces(neBodyController* controller) {
    const float step = g_frameStep;
    const neV3 p = body->GetPos();
    const neTransform transform = body->GetTransform();
    const neM3& R = transform.rot;
    neV3 force = neMakeV3(0, 0, 0), torque = neMakeV3(0, 0, 0);
    int i = 0;
    body->BeginIterateSensor();
    for (neSensor* sensor = body->GetNextSensor(); sensor; sensor = body->GetNextSensor(), ++i) {
        const bool front = i < 2;
        const float k = front ? kSpringFront : kSpringRear;
        const float d = sensor->GetDetectDepth();
        if (i < 4) {
            float s = 1.0f - d;
            if (s < 0.7f) s = 0.7f;
            if (s > 0.9f) s = 0.9f;
            suspension[i] = s;
        }
        if (d == 0) continue;

        const neV3 n = sensor->GetDetectNormal();
        const neV3 u = R * sensor->GetLineUnitVector();  // down the line, world
        const neV3 r = transform * sensor->GetLinePos() - p;

        // Spring: k d |u.n| against the line direction.
        const neV3 spring = u * (-k * d * -u.Dot(n));
        force += spring;
        torque += r.Cross(spring);
        // Damper along the line.
        const neV3 damper = u * (-body->GetVelocityAtPoint(r).Dot(u) * kDamping);
        force += damper;
        torque += r.Cross(damper);

        // Sideways grip at the contact: the contact point's velocity without
        // its parts along the ground normal and along the rolling direction.
        const neV3 q = sensor->GetDetectContactPoint() - p;
        neV3 slide = body->GetVelocityAtPoint(q);
        slide -= n * slide.Dot(n);
        const neV3 rolling = front ? frontWheelDir : R[0];
        slide -= rolling * slide.Dot(rolling);
        const float L = VecLength(slide);
        neV3 side = neMakeV3(0, 0, 0);
        if (L > 0) side = slide * ((L < 1.0f ? -kSideForce * std::sqrt(L) : -kSideForce) / L);
        side.y = 0;

        // Hard cornering with more than the first gears' drive bleeds it away.
        const float speed = VecLength(body->GetVelocity());
        if (drive > 1.0f) {
            drive -= std::fabs(speed * speed * steer) * kDriveDecay * step;
            if (drive < 0) drive = 0;
        }
        const float loss = kGripLoss * 2.0f * std::sqrt(speed) * std::fabs(steer);
        frontGrip = 1.0f - loss;
        if (frontGrip < 0.6f) frontGrip = 0.6f;
        rearGrip = 1.0f - loss;
        if (rearGrip < 0.4f) rearGrip = 0.4f;
        grip = rearGrip;
        // Only the player's car slides; the computer cars keep full side grip.
        if (index == 0) side *= front ? frontGrip : rearGrip;
        force += side;
        torque += q.Cross(side);

        if (!front) {
            neV3 ahead = R[0];
            ahead.Normalize();
            const neV3 push = ahead * drive;
            force += push;
            torque += q.Cross(push);
        }
    }

    const neV3 v = body->GetVelocity();
    const float V = VecLength(v);
    if (V > 0) {
        const neV3 vHat = v * (1.0f / V);
        force -= vHat * (kQuadraticDrag * V * V);
        force -= vHat * (kLinearDrag * V);
    }
    controller->SetControllerForce(force);
    controller->SetControllerTorque(torque);

    // Impacts: a spin-up of the body above the threshold spends a token; a
    // band past the cooldown takes drive away and sounds the crash.
    const float A = VecLength(body->GetAngularMomentum());
    if (A > kImpactThreshold && crashCooldown > 1.0f) {
        crashCooldown -= 1.0f;
        for (const ImpactBand& band : kImpactBands) {
            if (!(A > band.above && A <= band.upTo)) continue;
            if (impactCooldown > 1.0f) {
                impactCooldown = 0;
                drive = band.driveLoss < 0 ? 0.0f : DriveTowardZero(drive, band.driveLoss);
                if (index == 0 && g_soundOn) {
                    SoundSource& crash = g_sndCrash[band.sound];
                    crash.SetPositionVelocity(p.x, p.y, p.z, v.x, v.y, v.z);
                    crash.Play();
                }
            }
            break;
        }
    }

    crashCooldown += 0.05f * step;
    impactCooldown += 0.01f * step;
}
