// The generated pictures, effects and music through the game's own readers:
// the BMP reader behind LoadBmp, the TGA reader LoadTga, freealut's WAV
// loader and the music object.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <cstdio>
#include <string>

#include "audio/snd_public.h"
#include "graphics/textures.h"
#include "tests/basegen/art/art_files.h"
#include "tools/basegen/music.h"
#include "tools/basegen/sounds.h"
#include "tools/basegen/textures.h"

using namespace art_test;

namespace {

// Each BMP goes through LoadBmp and ReadBmp, with sizes and two corner pixels compared. Each TGA
// must load through LoadTga as 32 bits per pixel.
TEST(GameReaders, EveryGeneratedPictureLoadsWithTheColoursWritten) {
    TempRun run("readers");
    ASSERT_TRUE(basegen::WriteTextures(run.Path()));
    int bmps = 0, tgas = 0;
    for (const auto& e : fs::recursive_directory_iterator(run.dir)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string(), ext = e.path().extension().string();
        if (ext == ".bmp") {
            ++bmps;
            AuxImage* img = LoadBmp(path.c_str());
            ASSERT_NE(img, nullptr) << path;
            Bmp mine = ReadBmp(e.path());
            ASSERT_TRUE(mine.ok) << path;
            EXPECT_EQ(img->width, mine.width) << path;
            EXPECT_EQ(img->height, mine.height) << path;
            // The reader's first row is the bottom of the picture.
            const unsigned char* bottomLeft = img->data;
            // ReadBmp's rows start at the top, so its last row's first pixel (red byte) is
            // LoadBmp's first pixel.
            EXPECT_EQ(bottomLeft[0], mine.rgb[(static_cast<size_t>(mine.height - 1) * mine.width) * 3]) << path;
            // LoadBmp's last pixel is the top-right one, matched against the blue byte at the end
            // of ReadBmp's first row.
            const unsigned char* topRight = img->data + (static_cast<size_t>(img->height) * img->width - 1) * 3;
            EXPECT_EQ(topRight[2], mine.rgb[(static_cast<size_t>(mine.width) - 1) * 3 + 2]) << path;
            FreeBmp(img);
        } else if (ext == ".tga") {
            ++tgas;
            TgaImage img;
            ASSERT_TRUE(LoadTga(&img, path.c_str())) << path;
            EXPECT_EQ(img.bitsPerPixel, 32u) << path;
            // The test frees the loaded pixels itself with delete[].
            delete[] img.pixels;
        }
    }
    // Exactly 12 TGAs, and at least 107 BMPs.
    EXPECT_EQ(tgas, 12);
    EXPECT_GE(bmps, 101 + 6);
}

TEST(GameReaders, EveryEffectLoadsThroughTheWavLoaderAsMono16) {
    TempRun run("wav_readers");
    ASSERT_TRUE(basegen::WriteSounds(run.Path()));
    int count = 0;
    for (const auto& e : fs::directory_iterator(run.dir / "base/sound")) {
        std::string name = e.path().string();
        ALenum format = 0;
        ALvoid* data = nullptr;
        ALsizei size = 0, freq = 0;
        ALboolean loop = AL_FALSE;
        // The loader the game's sound effects use (freealut's older entry).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        alutLoadWAVFile(reinterpret_cast<ALbyte*>(&name[0]), &format, &data, &size, &freq, &loop);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(format, AL_FORMAT_MONO16) << name;
        EXPECT_EQ(freq, basegen::kEffectRate) << name;
        // The reported size is the sample bytes alone, so adding the 44-byte canonical header must
        // give the file's size.
        EXPECT_EQ(static_cast<uintmax_t>(size) + 44u, fs::file_size(e.path())) << name;
        alutUnloadWAV(format, data, size, freq);
#pragma GCC diagnostic pop
        ++count;
    }
    // Exactly 15 effects are expected in base/sound.
    EXPECT_EQ(count, 15);
}

// The race plays its music streamed through two queued buffers of 262,144
// bytes: every piece opens that way and, even without looping back to its
// start, fills both buffers whole.
TEST(GameReaders, EveryPieceOfMusicStreamsThroughTheMusicObject) {
    TempRun run("music_readers");
    ASSERT_TRUE(basegen::WriteMusic(run.Path()));
    // Sound objects need a current OpenAL context, so the test opens the default device and makes
    // one current.
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    alcMakeContextCurrent(context);
    for (std::string name : {"menu.ogg", "1.ogg", "2.ogg", "3.ogg", "4.ogg"}) {
        Sound music;
        ASSERT_TRUE(music.Open((run.dir / "base/music" / name).string(), false, true)) << name;
        EXPECT_TRUE(music.IsStreamed()) << name;
        music.Play();
        ALint queued = 0;
        alGetSourcei(music.sourceId, AL_BUFFERS_QUEUED, &queued);
        // Right after Play both stream buffers are queued on the source.
        EXPECT_EQ(queued, 2) << name;
        for (unsigned int buffer : music.streamBuffers) {
            ALint bytes = 0;
            alGetBufferi(buffer, AL_SIZE, &bytes);
            EXPECT_EQ(bytes, 262144) << name;
        }
        music.Release();
    }
    // The context is made non-current before it is destroyed and the device closed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

}  // namespace
