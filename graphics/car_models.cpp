// Car types: loading the three models of each type and the type table.
#include "graphics/car_models.h"

#include "graphics/model.h"

#include <cstdio>

// Zero-filled until LoadCarModels copies the table in.
CarTypeParams g_carTypes[kCarTypeCount];
// Null until loaded and after ReleaseCarModels; rows 12 to 14 always stay null.
Model* g_carModels[kCarTypeCount][3];

namespace {

// Columns follow CarTypeParams: ratings, front axle, rear axle, factor, head light, rear light.
// For example, row 0 has its head lights 2.79 ahead of the centre and its rear lights 2.67 behind
// it. Rows 12 to 14 have zero axles and lights.
const CarTypeParams kCarTypeTable[kCarTypeCount] = {
    {{0.75f, 0.7f, 0.65f, 0.6f, 0.65f}, 4.04f, 3.73f, 1.5f, {2.79f, -0.12f, 0.58f}, {-2.67f, 0.12f, 0.83f}},
    {{0.75f, 0.85f, 0.8f, 0.55f, 0.5f}, 4.02f, 3.82f, 1.5f, {3.07f, 0.11f, 0.91f}, {-3.22f, 0.35f, 0.75f}},
    {{0.7f, 0.85f, 0.9f, 0.5f, 0.5f}, 3.85f, 3.56f, 1.5f, {2.8f, 0.07f, 0.68f}, {-2.77f, 0.27f, 0.75f}},
    {{0.95f, 0.7f, 0.8f, 0.8f, 0.75f}, 3.95f, 3.49f, 1.5f, {3.26f, 0.42f, 1.19f}, {-3.35f, 0.18f, 1.23f}},
    {{0.7f, 0.9f, 0.8f, 0.8f, 0.6f}, 4.04f, 3.73f, 1.5f, {3.38f, 0.2f, 0.85f}, {-3.48f, 0.31f, 0.91f}},
    {{0.8f, 0.85f, 1.0f, 0.6f, 0.7f}, 4.02f, 3.82f, 1.5f, {3.38f, 0.23f, 0.91f}, {-3.32f, 0.22f, 0.95f}},
    {{0.95f, 0.85f, 0.8f, 0.9f, 0.65f}, 3.85f, 3.56f, 1.5f, {3.62f, 0.25f, 0.95f}, {-3.6f, 0.2f, 0.85f}},
    {{0.95f, 1.0f, 0.9f, 0.65f, 0.7f}, 3.95f, 3.49f, 1.5f, {3.15f, 0.19f, 0.92f}, {-3.17f, 0.38f, 0.85f}},
    {{1.0f, 0.9f, 0.8f, 0.9f, 0.85f}, 4.04f, 3.73f, 1.5f, {3.08f, 0.22f, 0.9f}, {-2.96f, 0.17f, 1.02f}},
    {{1.0f, 1.0f, 0.9f, 0.7f, 0.7f}, 4.02f, 3.82f, 1.5f, {2.76f, 0.145f, 0.585f}, {-2.795f, 0.37f, 0.81f}},
    {{1.0f, 0.95f, 1.0f, 0.75f, 0.65f}, 3.85f, 3.56f, 1.5f, {3.07f, 0.11f, 0.91f}, {-3.22f, 0.35f, 0.75f}},
    {{0.95f, 1.0f, 1.0f, 0.8f, 0.7f}, 3.95f, 3.49f, 1.5f, {3.38f, 0.23f, 0.91f}, {-3.32f, 0.22f, 0.95f}},
    {{0.93f, 0.96f, 0.94f, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {{0.97f, 0.96f, 0.93f, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    {{1.0f, 1.0f, 1.0f, 0, 0}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
};

Model* LoadCarModel(int type, const char* part) {
    char name[40];
    // type is 1-based here, for example base/cars/12/wheel.ms3d, which fits easily in the 40-byte
    // buffer.
    std::snprintf(name, sizeof name, "base/cars/%d/%s.ms3d", type, part);
    return NewMs3dModel(name);
}

}  // namespace

// The slots are expected empty: the models of an earlier window are released
// with that window (ReleaseCarModels), while its context could still delete
// their textures.
void LoadCarModels() {
    for (int type = 1; type <= kLoadedCarTypeCount; ++type) {
        // File type 1 fills row 0, so row index = type - 1.
        Model** slots = g_carModels[type - 1];
        // Slots are overwritten without being deleted first.
        slots[kCarBody] = LoadCarModel(type, "car");
        slots[kCarBlend] = LoadCarModel(type, "blend");
        // Only the blend overlay gets a triangle list built.
        slots[kCarBlend]->BuildTriangleList();
        slots[kCarWheel] = LoadCarModel(type, "wheel");
    }
    // The table is copied again on every call, so any changes to g_carTypes are reset with each
    // new load.
    for (int i = 0; i < kCarTypeCount; ++i) g_carTypes[i] = kCarTypeTable[i];
}

void ReleaseCarModels() {
    for (auto& slots : g_carModels) {
        for (Model*& model : slots) {
            // Deleting a null slot does nothing. Resetting to null lets a later release or load
            // find the slot empty.
            delete model;
            model = nullptr;
        }
    }
}
