// The race's effects that its frame does not draw yet, over the race state:
// the cars' shadows from the sun, the reflection cube map rendered around the
// player's car, and the track objects.
#pragma once

class Model;

constexpr int kTrackObjectTypes = 8;  // object types 0..7, one model each

// The shadows of the cars with a body, from the sun, in the current
// model-view frame (the camera's); a car of type 5 or above casts none.
void DrawVehicleShadows();
// Renders all six faces of the reflection cube map from (x, y, z), turned
// with the player's car body (unturned without one), the track and the sky
// seen to 300.
void UpdateReflectionCubeMap(float x, float y, float z);
// The same for one face 0..5 (+x, -x, +y, -y, +z, -z), seen to 8000; any
// other face number does nothing.
void UpdateReflectionCubeMapFace(float x, float y, float z, int face);
// Draws the first g_trackObjectCount track objects (at most the table) in
// their bodies' frames with the model of their type; an object without a
// body, of a type outside 0..7 or whose model slot is empty is skipped.
void DrawDynamicObjects(Model* const models[kTrackObjectTypes]);
// The first g_staticObjectCount track objects at their file positions, with
// the same skips except that no body is needed.
void DrawStaticObjects(Model* const models[kTrackObjectTypes]);
