// The game's effects and music objects loaded from a base/ folder.
#include "tests/audio/audio_fixtures.h"

#include "audio/snd_local.h"
#include "game/game_sounds.h"

#include <AL/al.h>

#include <filesystem>

namespace {

// SetUp runs the base audio setup before EnterFolder. TearDown calls ReleaseGameSounds before
// AudioTest::TearDown, so the sound globals are freed before the base fixture cleans up.
class GameSoundsTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        EnterFolder();
    }
    void TearDown() override {
        ReleaseGameSounds();
        AudioTest::TearDown();
    }
};

struct Effect {
    SoundSource* fx;
    const char* file;
    bool loops;
};

// These are the fifteen effect globals, in the order LoadGameSounds is expected to create their
// sources. Each has its file under base/sound and whether its source must end up looping.
std::vector<Effect> Effects() {
    return {{&g_sndEngine[0], "en1.wav", true},   {&g_sndEngine[1], "en2.wav", true},
            {&g_sndEngine[2], "en3.wav", true},   {&g_sndEngine[3], "en4.wav", true},
            {&g_sndRain, "rain.wav", true},       {&g_sndCrash[0], "cr0.wav", false},
            {&g_sndCrash[1], "cr1.wav", false},   {&g_sndCrash[2], "cr2.wav", false},
            {&g_sndCrash[3], "cr3.wav", false},   {&g_sndSkid, "st1.wav", true},
            {&g_sndWaypoint, "point.wav", false}, {&g_sndEnginePass, "en_pass.wav", true},
            {&g_sndGear, "gear.wav", false},      {&g_sndMenuClick, "menu1.wav", false},
            {&g_sndMenuHover, "menu2.wav", false}};
}

TEST_F(GameSoundsTest, LoadsTheFifteenEffectsInOrderAndOpensTheFiveStreams) {
    std::filesystem::create_directories("base/sound");
    std::filesystem::create_directories("base/music");
    // Each effect gets its own length, so its buffer tells which file it holds.
    int frames = 100;
    for (const Effect& e : Effects()) {
        WavSpec spec;
        // Lengths run from 100 frames for en1.wav to 114 for menu2.wav.
        spec.frames = frames++;
        // The file's own loop flag is the opposite of the expected result, so the AL_LOOPING check
        // below can only pass if the loader sets looping itself.
        spec.fileLoops = !e.loops;
        ASSERT_TRUE(WriteWav(std::string("base/sound/") + e.file, spec));
    }
    for (const char* name : {"menu", "1", "2", "3", "4"}) {
        ASSERT_TRUE(WriteOgg(std::string("base/music/") + name + ".ogg", 22050, 2, 0.2));
    }

    LoadGameSounds();

    frames = 100;
    ALuint previousSource = 0;
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.file);
        ASSERT_NE(e.fx->sourceId, 0u);
        // Strictly rising source ids stand for creation order here.
        EXPECT_GT(e.fx->sourceId, previousSource) << "loaded in the start-up order";
        previousSource = e.fx->sourceId;
        EXPECT_EQ(SourceInt(e.fx->sourceId, AL_LOOPING), e.loops ? AL_TRUE : AL_FALSE);
        // Each generated frame takes two bytes, so en1.wav at 100 frames expects 200 bytes and
        // menu2.wav at 114 frames expects 228.
        EXPECT_EQ(BufferInt(e.fx->bufferId, AL_SIZE), 2 * frames++);
    }
    const struct {
        Sound* music;
        const char* file;
    } musics[] = {{&g_menuMusic, "base/music/menu.ogg"},
                  {&g_raceMusic[0], "base/music/1.ogg"},
                  {&g_raceMusic[1], "base/music/2.ogg"},
                  {&g_raceMusic[2], "base/music/3.ogg"},
                  {&g_raceMusic[3], "base/music/4.ogg"}};
    for (const auto& m : musics) {
        SCOPED_TRACE(m.file);
        ASSERT_TRUE(m.music->IsOpen());
        EXPECT_TRUE(m.music->IsStreamed());
        EXPECT_TRUE(m.music->loop);
        // The cache entry of a stream's first buffer records the file it was opened from, which
        // ties each music global to its own Ogg file.
        EXPECT_EQ(g_soundBufferCache.at(m.music->streamBuffers[0]).fileName, m.file);
        EXPECT_EQ(SourceInt(m.music->sourceId, AL_SOURCE_STATE), AL_INITIAL)
            << "nothing plays before the loading sequence ends";
    }
    // Only race slots 0 to 3 have files, so slots 4 to 10 must stay closed.
    for (int i = 4; i < 11; ++i) EXPECT_FALSE(g_raceMusic[i].IsOpen());

    // The ids are saved first because ReleaseGameSounds zeroes the fields; alIsSource then checks
    // that the OpenAL objects themselves are gone.
    const ALuint engineSource = g_sndEngine[0].sourceId;
    const ALuint menuSource = g_menuMusic.sourceId;
    ReleaseGameSounds();
    for (const Effect& e : Effects()) EXPECT_EQ(e.fx->sourceId, 0u) << e.file;
    EXPECT_FALSE(alIsSource(engineSource));
    EXPECT_FALSE(alIsSource(menuSource));
    EXPECT_FALSE(g_menuMusic.IsOpen());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Boxes().empty());
}

// The working folder holds no content at all, so loading must print exactly fifteen lines and
// leave every sound unable to play.
TEST_F(GameSoundsTest, MissingContentLeavesEverySoundInertAndSays15Lines) {
    testing::internal::CaptureStderr();
    LoadGameSounds();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 15) << err;
    for (const Effect& e : Effects()) {
        e.fx->Play();
        EXPECT_FALSE(e.fx->IsPlaying());
    }
    // Play, Update and Rewind on sounds that never loaded must raise no OpenAL error.
    g_menuMusic.Play();
    g_menuMusic.Update();
    g_raceMusic[g_raceMusicIndex].Rewind();
    g_raceMusic[g_raceMusicIndex].Play();
    EXPECT_FALSE(g_menuMusic.IsOpen());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
