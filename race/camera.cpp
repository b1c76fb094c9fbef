#include "race/camera.h"

#include "game/frame_clock.h"
#include "game/game_sounds.h"
#include "game/settings.h"
#include "platform/platform.h"
#include "race/car.h"
#include "race/race_state.h"

#include <AL/al.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

HeadingXZ g_cameraTargetHeading = {1.0f, 0.0f};
HeadingXZ g_cameraHeading = {-10.0f, -3.0f};
float g_cameraHeight;
neV3 g_viewerPos;

namespace {

// Frames this long or longer (hundredths of a second) pause the smoothing, so
// one stalled frame cannot swing the camera.
constexpr float kFreezeStep = 9.5f;

// Moves value toward target by |target - value| * rate when they differ by
// more than dead.
float Approach(float value, float target, float dead, float rate) {
    if (target - value > dead) return value + std::fabs(target - value) * rate;
    if (value - target > dead) return value - std::fabs(target - value) * rate;
    return value;
}

}  // namespace

void ResetChaseCamera() {
    g_cameraTargetHeading = {1.0f, 0.0f};
    g_cameraHeading = {-10.0f, -3.0f};
}

void SmoothChaseCamera(const neV3& carPos, const neV3& carVelocity, float step) {
    const float horizontal = std::sqrt(carVelocity.x * carVelocity.x + carVelocity.z * carVelocity.z);
    if (horizontal > 1.0f) {
        const float length = std::sqrt(carVelocity.Dot(carVelocity));
        g_cameraTargetHeading = {carVelocity.x / length, carVelocity.z / length};
    }
    if (step >= kFreezeStep) return;
    g_cameraHeading.x = Approach(g_cameraHeading.x, g_cameraTargetHeading.x, 0.01f, 0.015f * step);
    g_cameraHeading.z = Approach(g_cameraHeading.z, g_cameraTargetHeading.z, 0.01f, 0.015f * step);
    const float heightTarget = carPos.y + 5.0f;
    if (heightTarget - g_cameraHeight > 0.06f)
        g_cameraHeight += (heightTarget - g_cameraHeight) * 0.06f * step;
    else if (g_cameraHeight - heightTarget > 0.06f)
        g_cameraHeight -= (g_cameraHeight - heightTarget) * 0.06f * step;
}

ChaseView ChaseCameraView(int mode, const neV3& p) {
    const float hx = g_cameraHeading.x, hz = g_cameraHeading.z;
    // Per view: distance behind, eye height, distance ahead, centre height.
    struct Rig {
        float back;
        float eyeAbove;
        float ahead;
        float centreAbove;
    };
    static const Rig kRigs[4] = {
        {6.0f, 0.0f, 30.0f, -1.5f},    // low behind; the eye height is g_cameraHeight - 2.7
        {7.0f, 2.5f, 30.0f, -6.0f},    // close behind, looking down the road
        {18.0f, 8.0f, 20.0f, 0.0f},    // far behind and above
        {14.0f, 500.0f, 10.0f, 0.0f},  // high above
    };
    if (mode < 0 || mode > 3) mode = 0;
    const Rig& r = kRigs[mode];
    const float eyeY = mode == 0 ? g_cameraHeight - 2.7f : p.y + r.eyeAbove;
    return {neMakeV3(p.x - r.back * hx, eyeY, p.z - r.back * hz),
            neMakeV3(p.x + r.ahead * hx, p.y + r.centreAbove, p.z + r.ahead * hz)};
}

ListenerPose ChaseListenerPose(const neV3& p) {
    const float hx = g_cameraHeading.x, hz = g_cameraHeading.z;
    const neV3 position = neMakeV3(p.x - 12.0f * hx, p.y + 5.0f, p.z - 12.0f * hz);
    const neV3 look = neMakeV3(p.x + 15.0f * hx, p.y, p.z + 15.0f * hz) - position;
    // The look direction always has its -5 drop, so its length is never 0.
    return {position, look * (1.0f / std::sqrt(look.Dot(look)))};
}

float EnginePitch(float rpm) {
    const float pitch = (rpm - 1000.0f) * 0.0002f + 0.35f;
    return std::min(std::max(pitch, 0.15f), 2.0f);
}

ChaseView FollowCar(int car) {
    const neV3 p = g_cars[car].body->GetPos();
    SmoothChaseCamera(p, g_cars[car].body->GetVelocity(), g_frameStep);
    const ChaseView view = ChaseCameraView(g_cameraMode, p);

    // The listener hears from behind the followed car with the player's
    // velocity, whichever car the camera follows.
    const ListenerPose ear = ChaseListenerPose(p);
    g_viewerPos = ear.position;
    const neV3 playerVelocity = g_cars[0].body->GetVelocity();
    SetListenerPosition(ear.position.x, ear.position.y, ear.position.z);
    const float listenerVelocity[3] = {playerVelocity.x, playerVelocity.y, playerVelocity.z};
    if (neIsFinite(playerVelocity)) alListenerfv(AL_VELOCITY, listenerVelocity);
    SetListenerOrientation(ear.at.x, ear.at.y, ear.at.z, 0, 1, 0);

    // Only the player's engine changes its pitch with the engine speed.
    const float pitch = EnginePitch(g_cars[0].rpm);
    g_sndEngine[0].SetPitch(pitch);
    g_sndEnginePass.SetPitch(pitch);

    for (int i = 0; i < kCarCount; ++i) {
        if (!g_cars[i].body) continue;
        const neV3 at = g_cars[i].body->GetPos(), v = g_cars[i].body->GetVelocity();
        if (i == 0) {
            for (SoundSource* s : {&g_sndEnginePass, &g_sndGear, &g_sndRain})
                s->SetPositionVelocity(at.x, at.y, at.z, v.x, v.y, v.z);
        }
        g_sndEngine[i].SetPositionVelocity(at.x, at.y, at.z, v.x, v.y, v.z);
    }
    return view;
}

void UpdateChaseCamera(int car) {
    if (car < -1 || car >= kCarCount || !g_cars[0].body) return;  // no race loaded
    if (car == -1) {
        // Straight down on car 0 from height 150.
        const neV3 p = g_cars[0].body->GetPos();
        glLoadIdentity();
        glTranslatef(0, 7.0f, -150.0f);
        glTranslatef(-p.x, p.z, 0);
        glRotatef(90.0f, 1, 0, 0);
        return;
    }
    if (!g_cars[car].body) return;
    const ChaseView v = FollowCar(car);
    gluLookAt(v.eye.x, v.eye.y, v.eye.z, v.centre.x, v.centre.y, v.centre.z, 0, 1, 0);
}

void UpdateMouseSteer() {
    // The centre of the window's client area, not the point (400, 300) of the
    // screen: that would hold the pointer off the window of a windowed game,
    // or off-centre in one larger than 800 x 600.
    const int cx = g_windowWidth / 2, cy = g_windowHeight / 2;
    int x = 0, y = 0;
    if (!PlatGetCursorPos(&x, &y)) return;
    if (x != cx || y != cy) PlatSetCursorPos(cx, cy);
}
