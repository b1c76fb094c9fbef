// The content generator's base/ folder loads through the game's readers: every
// sprite, numbered texture, sky face and model, without a single error box.
#include "tests/support/generated_content.h"
#include "tests/support/gl_window.h"
#include "tests/support/message_boxes.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/sprites.h"

#include "graphics/car_models.h"
#include "graphics/model.h"
#include "graphics/textures.h"
#include "shell/frame.h"
#include "shell/graphics_init.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using testsupport::GlWindow;
using testsupport::ScratchFolder;

// The generated base/ folder is set up inside a scratch folder, and a working GL window is
// required before InitGraphics. BoxRecorder collects any error boxes shown while loading.
TEST(GeneratedContent, EveryPictureAndModelLoads) {
    ScratchFolder folder;
    ASSERT_TRUE(testsupport::UseGeneratedContent(true));
    GlWindow gl;
    ASSERT_TRUE(gl.ok());
    testsupport::BoxRecorder boxes;

    ASSERT_TRUE(InitGraphics());
    EXPECT_TRUE(LoadNumberedTextures());
    EXPECT_TRUE(LoadSkyCubeMap());
    EXPECT_TRUE(LoadFontTextures());

    // Every loaded car type must have three models with meshes. Any material that names a texture
    // file must hold a non-zero texture id.
    LoadWindowResources();
    ASSERT_NE(g_garageModel, nullptr);
    EXPECT_GT(g_garageModel->triangleCount, 0);
    for (int type = 0; type < kLoadedCarTypeCount; ++type) {
        for (int part = 0; part < 3; ++part) {
            SCOPED_TRACE(type * 3 + part);
            const Model* model = g_carModels[type][part];
            ASSERT_NE(model, nullptr);
            EXPECT_GT(model->meshCount, 0);
            for (int m = 0; m < model->materialCount; ++m) {
                if (model->materials[m].textureFile[0] != '\0') {
                    EXPECT_NE(model->materials[m].textureId, 0u) << model->materials[m].textureFile;
                }
            }
        }
    }
    // The twenty tracks' map and forest models are loaded directly, and each one also goes through
    // ClassifySurfaces.
    for (int track = 1; track <= 20; ++track) {
        for (const char* name : {"map", "forest"}) {
            SCOPED_TRACE(std::to_string(track) + name);
            const std::string path = "base/maps/" + std::to_string(track) + "/" + name + ".ms3d";
            Ms3dModel model;
            ASSERT_TRUE(model.Load(path.c_str()));
            EXPECT_GT(model.vertexCount, 0);
            model.ClassifySurfaces();
        }
    }
    // Releasing the window models comes before the check that no error box appeared.
    ReleaseWindowModels();
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].text;
    testsupport::ReleaseSprites();
}
