// The graphics subsystem's surface: models, textures, fonts, car types, the
// sky, rain, vegetation, particles and car drawing, and the effects a race
// frame can add (shadow volumes, lens flare, reflection faces). Each header
// lists its own functions.
#pragma once

#include "graphics/car_drawing.h"    // CarPose, DrawCar, DrawCarLights
#include "graphics/car_models.h"     // g_carTypes, g_carModels, LoadCarModels, ReleaseCarModels
#include "graphics/fonts.h"          // BuildFont(2), DeleteFont(2), PrintText(2)
#include "graphics/lens_flare.h"     // SunVisibility, DrawLensFlare
#include "graphics/matrix4.h"        // Vector3, Matrix4
#include "graphics/model.h"          // Model, Ms3dModel
#include "graphics/particles.h"      // g_dustPuffs, g_quadParticles
#include "graphics/rain.h"           // g_rainDrops, UpdateRain, DrawRain
#include "graphics/reflection.h"     // RenderReflectionFaces, QuatToAxisAngle
#include "graphics/shadow_volume.h"  // ShadowObject, CastShadow, CastVehicleShadow
#include "graphics/sky.h"            // g_weather, DrawSkyBox
#include "graphics/textures.h"       // texture tables, BMP and TGA loaders
#include "graphics/vegetation.h"     // tree billboards, checkpoint marker
