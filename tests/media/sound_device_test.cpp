// Sound through OpenAL: OpenAL Soft's null output stands in for a sound card, so every call
// reaches a real OpenAL device that mixes in real time without making a noise.

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/EngineTest.h"
#include "support/Polling.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SoundHeader.h"
#include "engine/platform/ffmpeg/AudioDecoder.h"
#include "engine/platform/ffmpeg/FfmpegSoundDecoder.h"
#include "engine/platform/openal/OpenAlAudioDevice.h"
#include "engine/platform/openal/SoundFiles.h"
#include "engine/platform/openal/StreamedMusic.h"
#include "engine/platform/openal/VorbisDecoder.h"
#include "engine/services/SoundEngine.h"

namespace {

using testsupport::within;  // the null output mixes in real time

using engine::AudioDecoder;
using engine::OpenAlAudioDevice;
using engine::SoundEngine;
using engine::StreamedMusic;

// The fixture sets this as the asset directory, while the decoder tests build full paths from it
// themselves and add the slash.
const std::string kAssets = SPLASHKIN_DEFAULT_ASSET_DIR;

bool contains(const std::vector<unsigned>& ids, unsigned id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Blocks the test's own thread, so no collectFinished runs meanwhile and the music queue gets no
// refill. Tests that must keep the music fed wait with within and poll instead.
void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Each test makes its own device, since only one at a time can hold OpenAL. Sounds are named by
// file and found through the asset directory, which is changed for the test and put back
// afterwards.
class SoundDevice : public enginetest::EngineTest {
protected:
    void SetUp() override {
        // OpenAL Soft reads this variable when it starts up, so it has to be set before the first
        // device is made. The last argument replaces a value already in the environment, which
        // could otherwise pick a real output.
        setenv("ALSOFT_DRIVERS", "null", 1);
        EngineTest::SetUp();
        previousAssets_ = engine::FileUtils::instance().assetDirectory();
        engine::FileUtils::instance().setAssetDirectory(kAssets);
    }
    void TearDown() override {
        // The sound engine is a singleton that outlives the test, so a device given to it is taken
        // out again here. One left in place would go on holding OpenAL and the next test's device
        // would not open.
        SoundEngine::instance().setDevice(nullptr);
        EngineTest::TearDown();
        // Some tests point the asset directory at a temporary one that they delete, so the earlier
        // value must come back before another test looks for files.
        engine::FileUtils::instance().setAssetDirectory(previousAssets_);
    }
    static std::unique_ptr<OpenAlAudioDevice> makeDevice() {
        // The device may come back closed, which is no error at this point: callers check isOpen
        // first, because a closed device accepts calls without a sound and later expectations
        // would fail for a misleading reason.
        return std::make_unique<OpenAlAudioDevice>(engine::nativeSoundDecoders());
    }
    std::string previousAssets_;
};

TEST_F(SoundDevice, OpensTheNullOutput) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen()) << device->failure();
    // This is the name OpenAL Soft gives its null output, so the line also proves that the driver
    // setting from SetUp took effect.
    EXPECT_EQ(device->outputName(), "No Output");
    EXPECT_GT(device->outputRate(), 0);
    EXPECT_EQ(device->failure(), "");
}

// Music ----------------------------------------------------------------------------------------

TEST_F(SoundDevice, MusicLoopsPausesResumesRewindsAndStops) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    device->setMusicVolume(0.5f);
    ASSERT_TRUE(device->playMusic("BGM.ogg", true));
    EXPECT_EQ(device->loadedMusic(), "BGM.ogg");
    EXPECT_TRUE(device->isMusicSounding());
    EXPECT_FLOAT_EQ(device->musicGain(), 0.5f);
    // No collectFinished has run yet, so playMusic itself must have filled the queue; the frames
    // that follow only top it up.
    EXPECT_EQ(device->queuedMusicBuffers(), StreamedMusic::kBuffers) << "an 8 s track fills the whole queue";

    // A pause gives "not sounding, but held", whereas a stop further down gives neither. Both
    // flags are checked because silence alone does not tell the two apart.
    device->pauseMusic();
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_TRUE(device->isMusicHeld());
    device->resumeMusic();
    EXPECT_TRUE(device->isMusicSounding());

    device->stopMusic(false);  // keeps the track loaded
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_FALSE(device->isMusicHeld());
    EXPECT_EQ(device->loadedMusic(), "BGM.ogg");
    // Rewinding starts a stopped track again from its beginning, which works here only because
    // stopMusic(false) kept it loaded.
    device->rewindMusic();
    EXPECT_TRUE(device->isMusicSounding());

    // Gains stay within 0 to 1: 7 is cut to 1. NaN needs care of its own, because it compares
    // false with both limits and a plain pair of comparisons would let it through.
    device->setMusicVolume(0);
    EXPECT_FLOAT_EQ(device->musicGain(), 0.0f);
    device->setMusicVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(device->musicGain(), 0.0f) << "a bad volume is silence";
    device->setMusicVolume(7);
    EXPECT_FLOAT_EQ(device->musicGain(), 1.0f);
    // With true the track is released too: its name and its queued buffers go. The collectFinished
    // call at the end checks that emptying the queue by a stop is not mistaken for the track
    // running out.
    device->stopMusic(true);
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_EQ(device->loadedMusic(), "");
    EXPECT_EQ(device->queuedMusicBuffers(), 0);
    EXPECT_FALSE(device->collectFinished().music) << "a stop is no natural end";
}

TEST_F(SoundDevice, MusicPlayedOnceReportsItsEndAndLoopedMusicDoesNot) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    device->playMusic("Soap.ogg", false);  // a short sound (1 s) as a track
    ASSERT_TRUE(device->isMusicSounding());
    // within polls the lambda until it gives true or the seconds have passed. Each poll also does
    // the frame's work of refilling the queue, and the end is handed over by the call that first
    // sees it, so the call after it must say false.
    EXPECT_TRUE(within(10, [&] { return device->collectFinished().music; }));
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_FALSE(device->collectFinished().music) << "the end is told once";

    device->playMusic("Soap.ogg", true);
    // For a track of 1 s, 2.5 s take it past its end twice, so a wrong report at either turn would
    // be caught. Here the expected result is that the time runs out.
    EXPECT_FALSE(within(2.5, [&] { return device->collectFinished().music; }));
    EXPECT_TRUE(device->isMusicSounding()) << "past its end the looping track goes on";
}

TEST_F(SoundDevice, MusicIsRefilledFrameAfterFrameLongerThanItsQueueHolds) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    ASSERT_TRUE(device->playMusic("BGM.ogg", false));
    // Seconds of sound the full queue holds, which is how long the music lasts when nobody refills
    // it.
    const double queued = StreamedMusic::kBuffers * StreamedMusic::kBufferSeconds;
    // Frames of 10 ms for one and a half queues: never a gap.
    bool gap = false;
    // The lambda returns false on purpose, so within serves as a timer that runs a frame at each
    // poll for the whole time. Without the collectFinished call the queue would be dry after two
    // thirds of it.
    within(queued * 1.5, [&] {
        device->collectFinished();
        gap = gap || !device->isMusicSounding();
        return false;
    });
    EXPECT_FALSE(gap);
    // The track is not looped, so a queue still full here needs sound left in the file: 1.5 queue
    // lengths played plus 1 waiting make 2.5, which must fit into the track's 8 s. Larger buffer
    // constants, giving a queue of more than about 3.2 s, would break this line.
    EXPECT_EQ(device->queuedMusicBuffers(), StreamedMusic::kBuffers);
}

TEST_F(SoundDevice, StarvedMusicGoesOnAtTheNextFrame) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    ASSERT_TRUE(device->playMusic("BGM.ogg", true));
    // No frame for longer than the queue lasts (a debugger, a stalled thread).
    sleepFor(StreamedMusic::kBuffers * StreamedMusic::kBufferSeconds + 0.5);
    // The order of these checks matters. The dry queue has to be seen before collectFinished,
    // because that same call refills the queue and starts the source again. It must also tell a
    // source that stopped for want of data from one whose track is over.
    EXPECT_FALSE(device->isMusicSounding()) << "the queue ran dry";
    EXPECT_FALSE(device->collectFinished().music) << "a starved track has not ended";
    EXPECT_TRUE(device->isMusicSounding());
    EXPECT_EQ(device->queuedMusicBuffers(), StreamedMusic::kBuffers);
}

// Effects --------------------------------------------------------------------------------------

TEST_F(SoundDevice, EffectsPlayPauseResumeStopOnTheirOwnSources) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    ASSERT_TRUE(device->playEffect(7, "Soap.ogg", true, 0.5f));
    ASSERT_TRUE(device->playEffect(8, "Partical.ogg", true, 1.0f));
    ASSERT_TRUE(device->isEffectSounding(7));
    ASSERT_TRUE(device->isEffectSounding(8));
    // Two sources are needed for two effects to be paused, stopped and given a gain independently;
    // on a shared source the pause of 7 below would also silence 8.
    EXPECT_NE(device->sourceOf(7), device->sourceOf(8));
    EXPECT_FLOAT_EQ(device->effectGain(7), 0.5f);
    EXPECT_FLOAT_EQ(device->effectGain(8), 1.0f);

    device->pauseEffect(7);
    EXPECT_TRUE(device->isEffectHeld(7));
    EXPECT_TRUE(device->isEffectSounding(8));
    device->resumeEffect(7);
    EXPECT_TRUE(device->isEffectSounding(7));

    // The new volume replaces the gain each effect was started with and does not scale it: effect
    // 7 goes from 0.5 to 0.25, not to 0.125, and ends level with effect 8.
    device->setEffectsVolume(0.25f);  // reaches the effects already sounding
    EXPECT_FLOAT_EQ(device->effectGain(7), 0.25f);
    EXPECT_FLOAT_EQ(device->effectGain(8), 0.25f);

    // The source is noted before the stop because the device forgets id 7 with it. OpenAL is then
    // asked directly, which shows that the source itself was stopped and still exists; a deleted
    // one would leave state at 0, which is not AL_STOPPED.
    const ALuint source = device->sourceOf(7);
    device->stopEffect(7);
    EXPECT_FALSE(device->tracksEffect(7));
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_TRUE(device->isEffectSounding(8));
    EXPECT_FALSE(contains(device->collectFinished().effects, 7)) << "a stop is no natural end";
}

TEST_F(SoundDevice, OneShotEffectsReportTheirEndLoopsAndPausedOnesDoNot) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    // The effect is loaded first so that its length can be asked for before anything plays.
    device->preloadEffect("Partical2.ogg");
    const double length = device->effectSeconds("Partical2.ogg");
    // The waits below are built on this length. A much shorter sound could end before the pause of
    // effect 3 is reached, and a long one would drag the test out.
    ASSERT_GT(length, 0.05);
    ASSERT_LT(length, 3.0);

    device->playEffect(1, "Partical2.ogg", false, 1);
    device->playEffect(2, "Partical2.ogg", true, 1);
    device->playEffect(3, "Partical2.ogg", false, 1);
    device->pauseEffect(3);
    std::vector<unsigned> finished;
    // An end is reported by one call only, so every id from every poll is kept. Looking just for 1
    // and dropping the rest would lose a wrong report of 2 or 3 made during the wait.
    EXPECT_TRUE(within(length + 5, [&] {
        for (unsigned id : device->collectFinished().effects) finished.push_back(id);
        return contains(finished, 1);
    }));
    // One more full length of silence from the test: had the loop of 2 or the pause of 3 not
    // worked, they would have ended by now and the last collectFinished would name them.
    sleepFor(length);
    for (unsigned id : device->collectFinished().effects) finished.push_back(id);
    EXPECT_FALSE(contains(finished, 2));
    EXPECT_FALSE(contains(finished, 3));
    EXPECT_TRUE(device->isEffectSounding(2));
    EXPECT_FALSE(device->tracksEffect(1));
}

TEST_F(SoundDevice, ManyEffectsAtOnceGetMoreSourcesUpToTheLimit) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    // The effects loop so that none ends and gives its source back during the test; that is why
    // the number of sources can be expected to equal the number of effects.
    for (unsigned id = 1; id <= 40; ++id) device->playEffect(id, "Soap.ogg", true, 1);
    EXPECT_EQ(device->effectSources(), 40);
    for (unsigned id = 1; id <= 40; ++id) EXPECT_TRUE(device->isEffectSounding(id)) << id;

    // Ids are asked for in rising order and none is released, so the last id to get a source
    // equals kMaxEffectSources. The checks rest on that limit being at least 40 and below 300;
    // raising it to 300 or more means raising this loop as well.
    for (unsigned id = 41; id <= 300; ++id) device->playEffect(id, "Soap.ogg", true, 1);
    EXPECT_EQ(device->effectSources(), OpenAlAudioDevice::kMaxEffectSources);
    EXPECT_TRUE(logContains("effects sound already"));
    EXPECT_TRUE(device->isEffectSounding(OpenAlAudioDevice::kMaxEffectSources));
    EXPECT_FALSE(device->tracksEffect(300));
    EXPECT_TRUE(device->playMusic("BGM.ogg", true)) << "the music keeps a source of its own";
    EXPECT_TRUE(device->isMusicSounding());

    // Id 300 was refused for want of a source and id 301 is taken, the only difference being this
    // stop. It shows that a refusal does not last and that sources are used again.
    device->stopEffect(5);  // a source comes free
    EXPECT_TRUE(device->playEffect(301, "Soap.ogg", false, 1));
    EXPECT_TRUE(device->isEffectSounding(301));
}

TEST_F(SoundDevice, UnloadingAnEffectStopsItAndLoadsAgainOnNextUse) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    device->playEffect(4, "Soap.ogg", true, 1);
    device->playEffect(6, "Partical2.ogg", false, 1);
    ASSERT_TRUE(device->isEffectLoaded("Soap.ogg"));
    // OpenAL does not delete a buffer that is still attached to a source, so effects playing this
    // file must let go of it first. That is why unloading stops effect 4, while effect 6, on
    // another file's buffer, goes on.
    device->unloadEffect("Soap.ogg");
    EXPECT_FALSE(device->isEffectLoaded("Soap.ogg"));
    EXPECT_FALSE(device->tracksEffect(4));
    EXPECT_TRUE(device->isEffectSounding(6)) << "another file's effect plays on";
    EXPECT_FALSE(contains(device->collectFinished().effects, 4)) << "an unload is no natural end";
    // No preload comes before this: playEffect loads the file itself when it is not in memory.
    device->playEffect(5, "Soap.ogg", false, 1);
    EXPECT_TRUE(device->isEffectSounding(5));
}

TEST_F(SoundDevice, TheM4aEffectIsDecodedByFfmpegIntoABuffer) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    // The result of playEffect is not looked at; if no decoder takes the file, the assertion on
    // the next line is what stops the test.
    device->playEffect(9, "Shower.m4a", false, 1);
    ASSERT_TRUE(device->isEffectLoaded("Shower.m4a"));
    EXPECT_NEAR(device->effectSeconds("Shower.m4a"), 1.5, 0.1);
    EXPECT_TRUE(device->isEffectSounding(9));
}

TEST_F(SoundDevice, MissingAndBrokenFilesAreLoggedOnceAndPlayNothing) {
    const std::string dir = testing::TempDir() + "sound_device_broken/";
    std::filesystem::create_directories(dir);
    // Fifteen bytes, the whole text without its closing zero. It begins with OggS, the mark of an
    // Ogg page, but no page follows.
    engine::FileUtils::writeFileAtomically(dir + "Broken.ogg", "OggS not really", 15);
    engine::FileUtils::instance().setAssetDirectory(dir);

    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    for (const char* file : {"NoSuchSound.ogg", "Broken.ogg"}) {
        // Cleared for each file so that the count below covers this file's three attempts alone:
        // two plays and a preload, with a single line between them. The second and third failure
        // therefore have to stay quiet while still returning no sound.
        logs_.clear();
        EXPECT_FALSE(device->playEffect(1, file, false, 1)) << file;
        EXPECT_FALSE(device->playEffect(2, file, true, 1)) << file;
        device->preloadEffect(file);
        EXPECT_FALSE(device->tracksEffect(1)) << file;
        EXPECT_FALSE(device->tracksEffect(2)) << file;
        EXPECT_FALSE(device->isEffectLoaded(file)) << file;
        const auto mentions = std::count_if(logs_.begin(), logs_.end(), [&](const std::string& line) {
            return line.find(file) != std::string::npos;
        });
        EXPECT_EQ(mentions, 1) << file;
    }
    // The same file has already failed as an effect; as music it must fail too and leave no name
    // behind as the loaded track.
    EXPECT_FALSE(device->playMusic("Broken.ogg", true));
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_EQ(device->loadedMusic(), "");
    std::filesystem::remove_all(dir);
}

TEST_F(SoundDevice, AFailedEffectLoadLeavesNothingBehind) {
    // Each is refused on a different path (by its header, by Vorbis, by FFmpeg).
    const std::string dir = testing::TempDir() + "sound_device_leak/";
    std::filesystem::create_directories(dir);
    // Contents with zero bytes are given with their length, since a plain literal would end at the
    // first zero and "Riff.wav" would shrink from 16 bytes to 5. The AIFF text is split in two
    // because the A after \x10 would otherwise be read as another hex digit.
    const std::pair<const char*, std::string> files[] = {
        {"Noise.wav", "definitely not a sound file"},
        {"Riff.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
        {"Form.aiff", std::string("FORM\0\0\0\x10" "AIFFjunk", 16)},
        {"Ogg.ogg", "OggS not really"},
        {"Id3.mp3", std::string("ID3\x03\0\0\0\0\0\x0a", 10)},
        {"Flac.flac", "fLaC and nothing more"},
    };
    for (const auto& [name, bytes] : files) engine::FileUtils::writeFileAtomically(dir + name, bytes.data(), bytes.size());
    engine::FileUtils::instance().setAssetDirectory(dir);
    {
        // The device lives in a block of its own, so it is destroyed before the leak check below
        // and whatever its destructor failed to free counts as well.
        auto device = makeDevice();
        ASSERT_TRUE(device->isOpen());
        for (const auto& [name, bytes] : files) {
            logs_.clear();
            device->preloadEffect(name);
            EXPECT_FALSE(device->isEffectLoaded(name)) << name;
            EXPECT_TRUE(logContains(name)) << name;
            EXPECT_FALSE(device->playMusic(name, false)) << name;
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker sees what is no longer reachable right now, before the process ends.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a failed effect load leaked";
#endif
    std::filesystem::remove_all(dir);
}

// The host's background -------------------------------------------------------------------------

TEST_F(SoundDevice, SuspensionHoldsEverySoundAndKeepsTheGamesOwnPauses) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    device->playMusic("BGM.ogg", true);
    device->playEffect(1, "Soap.ogg", true, 1);
    device->playEffect(2, "Partical.ogg", true, 1);
    device->pauseEffect(2);  // the game's own pause

    device->suspendOutput();
    EXPECT_TRUE(device->isSuspended());
    EXPECT_TRUE(device->isMusicHeld());
    EXPECT_TRUE(device->isEffectHeld(1));
    EXPECT_TRUE(device->isEffectHeld(2));
    // What the game asks for in the background waits for the foreground.
    EXPECT_TRUE(device->playEffect(3, "Soap.ogg", true, 1));
    EXPECT_TRUE(device->isEffectHeld(3));
    device->resumeEffect(2);
    EXPECT_TRUE(device->isEffectHeld(2)) << "a resume in the background waits too";
    device->pauseEffect(1);
    // Rewinding normally starts the music at once; while suspended it must leave it held.
    device->rewindMusic();
    EXPECT_TRUE(device->isMusicHeld());
    device->pauseMusic();
    EXPECT_TRUE(within(0.3, [&] { return !device->collectFinished().music && device->isMusicHeld(); }));

    device->resumeOutput();
    EXPECT_FALSE(device->isSuspended());
    EXPECT_TRUE(device->isMusicHeld()) << "the game paused the music meanwhile";
    EXPECT_TRUE(device->isEffectHeld(1)) << "the game paused this effect meanwhile";
    EXPECT_TRUE(device->isEffectSounding(2));
    EXPECT_TRUE(device->isEffectSounding(3));
    device->resumeMusic();
    EXPECT_TRUE(device->isMusicSounding());
}

TEST_F(SoundDevice, AOneShotEffectHeldInTheBackgroundFinishesOnlyAfterIt) {
    auto device = makeDevice();
    ASSERT_TRUE(device->isOpen());
    device->preloadEffect("Partical2.ogg");
    const double length = device->effectSeconds("Partical2.ogg");
    device->playEffect(1, "Partical2.ogg", false, 1);
    device->suspendOutput();
    // Effect 1 was caught while playing and effect 2 has not begun, so both kinds of held sound
    // are covered: a source stopped midway and one not yet started.
    device->playEffect(2, "Partical2.ogg", false, 1);
    std::vector<unsigned> finished;
    // A timer again, half a second longer than the sound. An effect that ran on unheard, or a held
    // source taken for a finished one, would show up in the list.
    within(length + 0.5, [&] {
        for (unsigned id : device->collectFinished().effects) finished.push_back(id);
        return false;
    });
    EXPECT_TRUE(finished.empty()) << "held effects have not ended";
    device->resumeOutput();
    EXPECT_TRUE(device->isEffectSounding(1));
    EXPECT_TRUE(device->isEffectSounding(2));
    // The two may end in different polls, so the ids are gathered until both are there.
    EXPECT_TRUE(within(length + 5, [&] {
        for (unsigned id : device->collectFinished().effects) finished.push_back(id);
        return contains(finished, 1) && contains(finished, 2);
    }));
}

// Without an output, and with two devices ------------------------------------------------------

TEST_F(SoundDevice, WithoutAnOutputEveryCallDoesNothing) {
    // The second argument names the output to open. No output has this name, so the device stays
    // closed and its failure text repeats the name.
    OpenAlAudioDevice device(engine::nativeSoundDecoders(), "no-such-output");
    EXPECT_FALSE(device.isOpen());
    EXPECT_NE(device.failure().find("no-such-output"), std::string::npos) << device.failure();
    EXPECT_TRUE(device.preloadMusic("BGM.ogg")) << "a silent device lets the game go on";
    // On a closed device playMusic and playEffect return true though nothing sounds. That differs
    // from an open device, where false means that the file could not be played, so the result
    // alone does not say whether there is sound.
    EXPECT_TRUE(device.playMusic("BGM.ogg", true));
    device.pauseMusic();
    device.resumeMusic();
    device.rewindMusic();
    device.setMusicVolume(0.3f);
    EXPECT_TRUE(device.playEffect(1, "Soap.ogg", true, 1));
    device.pauseEffect(1);
    device.resumeEffect(1);
    device.setEffectsVolume(0.1f);
    device.preloadEffect("Shower.m4a");
    device.unloadEffect("Shower.m4a");
    device.stopEffect(1);
    device.suspendOutput();
    device.resumeOutput();
    device.stopMusic(true);
    device.reset();
    EXPECT_FALSE(device.isMusicSounding());
    // -1 lies outside the 0 to 1 of real gains and so cannot be confused with music turned down to
    // silence.
    EXPECT_FLOAT_EQ(device.musicGain(), -1.0f);
    EXPECT_FALSE(device.isEffectLoaded("Shower.m4a"));
    EXPECT_FALSE(device.tracksEffect(1));
    auto finished = device.collectFinished();
    EXPECT_FALSE(finished.music);
    EXPECT_TRUE(finished.effects.empty());

    // The game on top of it goes on as usual.
    SoundEngine::instance().setDevice(
        std::make_unique<OpenAlAudioDevice>(engine::nativeSoundDecoders(), "no-such-output"));
    // The sound engine keeps its own record of the effect under the id it gives out, so game code
    // can go on using that id without an output.
    const unsigned id = SoundEngine::instance().playEffect("Soap.ogg");
    EXPECT_NE(id, 0u);
    EXPECT_NE(SoundEngine::instance().effect(id), nullptr);
}

TEST_F(SoundDevice, ASecondDeviceStaysSilentWhileTheFirstHoldsOpenAl) {
    auto first = makeDevice();
    ASSERT_TRUE(first->isOpen());
    auto second = makeDevice();
    EXPECT_FALSE(second->isOpen());
    EXPECT_NE(second->failure().find("another audio device"), std::string::npos);
    // OpenAL's current context belongs to the whole process, so calls from the closed device would
    // act on the first device's context if they were let through. Music sounding on the first
    // would reveal that.
    second->playMusic("BGM.ogg", true);
    EXPECT_FALSE(first->isMusicSounding()) << "the second device plays nothing on the first's context";
    // Destroying the first device gives OpenAL free. The second is still alive at that point but
    // holds nothing, so it does not keep the third from opening.
    first.reset();
    auto third = makeDevice();
    EXPECT_TRUE(third->isOpen());
}

TEST_F(SoundDevice, TheSoundEngineDrivesTheDeviceAndHearsOfEndedEffects) {
    auto owned = makeDevice();
    // The plain pointer is kept because ownership moves to the sound engine just below; it may be
    // used until TearDown takes the device out again.
    OpenAlAudioDevice* device = owned.get();
    ASSERT_TRUE(device->isOpen());
    SoundEngine& sound = SoundEngine::instance();
    sound.setDevice(std::move(owned));

    sound.setBackgroundMusicVolume(0.8f);
    sound.playBackgroundMusic("BGM.ogg", true);
    EXPECT_TRUE(device->isMusicSounding());
    EXPECT_FLOAT_EQ(device->musicGain(), 0.8f);
    const unsigned shower = sound.playEffect("Shower.m4a");
    const unsigned loop = sound.playEffect("Soap.ogg", true);
    EXPECT_TRUE(device->isEffectSounding(shower));
    EXPECT_TRUE(device->isEffectSounding(loop));

    // Going to the background and back, as the game does it.
    sound.pauseBackgroundMusic();
    sound.pauseAllEffects();
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_TRUE(device->isEffectHeld(loop));
    sound.resumeBackgroundMusic();
    sound.resumeAllEffects();
    EXPECT_TRUE(device->isMusicSounding());
    EXPECT_TRUE(device->isEffectSounding(loop));

    sound.setEffectsVolume(0);  // the sound switch off: effects still start, silently
    const unsigned quiet = sound.playEffect("Soap.ogg");
    EXPECT_TRUE(device->isEffectSounding(quiet));
    EXPECT_FLOAT_EQ(device->effectGain(quiet), 0.0f);
    EXPECT_FLOAT_EQ(device->effectGain(loop), 0.0f);

    // There is no frame loop here, so the test calls update itself. It carries the ends the device
    // sees over to the sound engine, which then drops its record of the effect; the looping
    // effect's record has to stay.
    EXPECT_TRUE(within(10, [&] {
        device->update();
        return sound.effect(shower) == nullptr;
    }));
    EXPECT_NE(sound.effect(loop), nullptr);

    // The reset stops and unloads everything but leaves the device itself in place, which is why
    // the pointer can still be asked afterwards.
    engine::Director::reset();  // an engine reset silences the device
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_EQ(device->loadedMusic(), "");
    EXPECT_FALSE(device->tracksEffect(loop));
    EXPECT_EQ(device->loadedEffectCount(), 0u);
}

// Decoders -------------------------------------------------------------------------------------

std::shared_ptr<const std::vector<uint8_t>> assetBytes(const std::string& name) {
    auto bytes = engine::FileUtils::readFile(kAssets + "/" + name);
    // Null when the file cannot be read, which the caller asserts on. The bytes are moved into the
    // shared block, not copied.
    return bytes ? std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)) : nullptr;
}

// chunk and the result of read count frames, while the vectors count samples, hence the factor of
// channels in both places: 777 stereo frames would need room for 1554 samples. A read of 0 frames
// is the end of the stream.
std::vector<int16_t> readAll(engine::PcmStream& stream, size_t chunk) {
    std::vector<int16_t> out, buffer(chunk * size_t(stream.channels()));
    for (size_t got; (got = stream.read(buffer.data(), chunk)) > 0;)
        out.insert(out.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got) * stream.channels());
    return out;
}

TEST(SoundDecoders, VorbisStreamsTheWholeTrackInAnyPiecesAndAgainAfterARewind) {
    auto bytes = assetBytes("BGM.ogg");
    ASSERT_TRUE(bytes);
    std::string error;
    auto stream = engine::VorbisDecoder().open(bytes, &error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->sampleRate(), 22050);
    EXPECT_EQ(stream->channels(), 1);
    const std::vector<int16_t> whole = readAll(*stream, 100000);
    // One channel, so samples and frames are the same number: 8 * 22050 = 176400. As a read gives
    // at most 100000 frames, the track already takes more than one.
    EXPECT_EQ(whole.size(), 8u * 22050) << "the track lasts 8 s";
    EXPECT_GT(*std::max_element(whole.begin(), whole.end()), 1000) << "decoded to silence";
    EXPECT_EQ(stream->read(nullptr, 0), 0u);
    ASSERT_TRUE(stream->rewind());
    // 777 does not divide the track: 176400 = 227 * 777 + 21. The pieces therefore cannot end
    // evenly with it, and a sample lost or repeated where two of them meet would make the vectors
    // differ.
    EXPECT_EQ(readAll(*stream, 777), whole);

    // The same sound as FFmpeg's own decoder gives (its resampler aside: at the file's rate).
    auto reference = AudioDecoder::decodeMemory(bytes->data(), bytes->size(), 22050, 1);
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->samples.size(), whole.size());
    double diff = 0;
    // The sizes were asserted equal just before, which keeps the index within both vectors. The
    // samples are subtracted as int, so even opposite extremes do not overflow.
    for (size_t i = 0; i < whole.size(); ++i) diff = std::max(diff, std::abs(double(whole[i] - reference->samples[i])));
    EXPECT_LE(diff, 4) << "largest difference between the two decoders";
}

TEST(SoundDecoders, VorbisRefusesWhatIsNoVorbisWithAReason) {
    const std::string notVorbis = std::string("OggS") + std::string(200, '\x11');
    auto bytes = std::make_shared<const std::vector<uint8_t>>(notVorbis.begin(), notVorbis.end());
    std::string error;
    EXPECT_FALSE(engine::VorbisDecoder().open(bytes, &error));
    EXPECT_FALSE(error.empty());
    // In these two cases the container alone settles what reads answers. The bytes above do start
    // like Ogg, so it takes open to find out that they are no Vorbis, and open must then give the
    // reason.
    engine::SoundCheck check;
    check.container = engine::SoundContainer::Wave;
    EXPECT_FALSE(engine::VorbisDecoder().reads(check));
    check.container = engine::SoundContainer::Ogg;
    EXPECT_TRUE(engine::VorbisDecoder().reads(check));
}

TEST(SoundDecoders, SurroundIsFoldedIntoOneChannel) {
    struct Case {
        int channels;
        std::vector<int16_t> in, out;
    };
    // Each frame becomes the average of its channels: (300 + 600 + 900) / 3 = 600, and (-32768 -
    // 32768 + 0 + 0) / 4 = -16384. The six full-scale samples add up to 196602, far beyond 16
    // bits, so the sum has to be kept in a wider type to come back as 32767.
    const Case cases[] = {
        {3, {300, 600, 900, -3, -3, -3}, {600, -3}},
        {6, {32767, 32767, 32767, 32767, 32767, 32767}, {32767}},
        {4, {-32768, -32768, 0, 0}, {-16384}},
    };
    // Taken by value because the folding writes over its input: the mono samples land at the front
    // of the same buffer, and only the first one per frame is compared.
    for (Case c : cases) {
        const size_t frames = c.in.size() / size_t(c.channels);
        engine::foldToMono(c.in.data(), frames, c.channels);
        EXPECT_EQ(std::vector<int16_t>(c.in.begin(), c.in.begin() + std::ptrdiff_t(frames)), c.out) << c.channels;
    }
}

/// A decoder of the tests: takes every file, opens none or gives a fixed sound.
class FixedDecoder : public engine::SoundDecoder {
public:
    // A null refusal means that open succeeds; otherwise open fails with that text as its reason.
    // The pointer is kept without a copy, which is fine for the string literals passed here.
    FixedDecoder(bool reads, const char* refusal) : reads_(reads), refusal_(refusal) {}
    bool reads(const engine::SoundCheck&) const override { return reads_; }
    std::unique_ptr<engine::PcmStream> open(engine::SoundBytes, std::string* error) override {
        // Counted before the refusal is looked at, so failed attempts count too and the tests can
        // see who was asked.
        ++opened;
        if (refusal_) {
            *error = refusal_;
            return nullptr;
        }
        // A tenth of a second, 800 samples at 8000 Hz. The test recognises the sound by that rate.
        engine::PcmSound pcm{8000, 1, std::vector<int16_t>(800, 1000)};
        return std::make_unique<engine::DecodedStream>(std::move(pcm));
    }
    int opened = 0;

private:
    bool reads_;
    const char* refusal_;
};

class SoundFiles : public enginetest::EngineTest {};

TEST_F(SoundFiles, TheFirstDecoderThatReadsAndOpensAFileDecodesIt) {
    const std::string previous = engine::FileUtils::instance().assetDirectory();
    engine::FileUtils::instance().setAssetDirectory(kAssets);
    // The list takes over the decoders, so plain pointers to them are handed out separately for
    // reading the counters. They are good only as long as the returned list lives.
    auto make = [](std::initializer_list<std::pair<bool, const char*>> list, std::vector<FixedDecoder*>* out) {
        engine::SoundDecoders decoders;
        for (auto [reads, refusal] : list) {
            auto d = std::make_unique<FixedDecoder>(reads, refusal);
            out->push_back(d.get());
            decoders.push_back(std::move(d));
        }
        return decoders;
    };
    std::vector<FixedDecoder*> d;
    auto decoders = make({{false, nullptr}, {true, "cannot at all"}, {true, nullptr}, {true, nullptr}}, &d);
    auto stream = engine::openSoundFile("effect", "Soap.ogg", decoders);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->sampleRate(), 8000);
    // The order of the list decides. The first does not read the file and is not opened, the
    // second is opened and refuses, the third opens it, and the fourth is not asked any more.
    EXPECT_EQ((std::vector<int>{d[0]->opened, d[1]->opened, d[2]->opened, d[3]->opened}),
              (std::vector<int>{0, 1, 1, 0}));
    EXPECT_FALSE(logContains("Soap.ogg")) << "a sound file opened by a later decoder is no fault";

    // Assigning a new list destroys the old decoders, so the pointers to them are dropped first.
    d.clear();
    decoders = make({{true, "first reason"}, {true, "second reason"}}, &d);
    EXPECT_FALSE(engine::openSoundFile("music", "Soap.ogg", decoders));
    ASSERT_EQ(logs_.size(), 1u);
    // One line names the file once and gathers the reasons of all decoders tried, in list order.
    EXPECT_NE(logs_[0].find("\"Soap.ogg\" (first reason; second reason)"), std::string::npos) << logs_[0];

    logs_.clear();
    decoders = make({{false, nullptr}}, &d);
    EXPECT_FALSE(engine::openSoundFile("music", "Soap.ogg", decoders));
    EXPECT_TRUE(logContains("no decoder reads it"));
    engine::FileUtils::instance().setAssetDirectory(previous);
}

TEST_F(SoundFiles, ASoundReadWholeStopsAtItsLimit) {
    engine::DecodedStream stream(engine::PcmSound{8000, 2, std::vector<int16_t>(2 * 20000, 5)});
    // The limit is in bytes. 20000 stereo frames of 16 bits take 80000 bytes, well below 1048576,
    // so nothing is cut or logged.
    const engine::PcmSound all = engine::readWholeSound(stream, 1 << 20, "Long.ogg");
    EXPECT_EQ(all.frames(), 20000u);
    EXPECT_FALSE(logContains("Long.ogg"));
    ASSERT_TRUE(stream.rewind());
    // A stereo frame takes 4 bytes, so a limit of 40000 bytes leaves 10000 of the 20000 frames.
    // The rewind before it is needed because the first reading used the stream up.
    const engine::PcmSound cut = engine::readWholeSound(stream, 4 * 10000, "Long.ogg");
    EXPECT_EQ(cut.frames(), 10000u);
    EXPECT_TRUE(logContains("\"Long.ogg\" holds more than"));
}

/// Largest absolute sample: the decoded sound is not silence.
int peak(const engine::PcmSound& pcm) {
    int m = 0;
    // Widened to int because the size of -32768 is 32768, which 16 bits cannot hold.
    for (int16_t s : pcm.samples) m = std::max(m, std::abs(int(s)));
    return m;
}

TEST(SoundDecoder, TheM4aFileDecodesAtAnyAskedFormat) {
    struct Case {
        int rate, channels;
    };
    // The length in seconds must not depend on the format asked for: 1.5 s are about 66150 frames
    // at 44100 Hz and 33075 at 22050 Hz, and the check below takes both.
    for (Case c : {Case{44100, 2}, Case{22050, 1}, Case{48000, 2}}) {
        std::string error;
        auto pcm = AudioDecoder::decodeFile(kAssets + "/Shower.m4a", c.rate, c.channels, &error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->sampleRate, c.rate);
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->samples.size() % size_t(c.channels), 0u);
        EXPECT_NEAR(pcm->seconds(), 1.5, 0.1) << c.rate << " Hz";
        EXPECT_GT(peak(*pcm), 1000) << "decoded to silence";
    }
}

TEST(SoundDecoder, MemoryAndFileGiveTheSameSamples) {
    auto bytes = engine::FileUtils::readFile(kAssets + "/Shower.m4a");
    ASSERT_TRUE(bytes);
    auto fromFile = AudioDecoder::decodeFile(kAssets + "/Shower.m4a", 44100, 2);
    auto fromMemory = AudioDecoder::decodeMemory(bytes->data(), bytes->size(), 44100, 2);
    ASSERT_TRUE(fromFile);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromFile->samples, fromMemory->samples);
}

TEST(SoundDecoder, BadInputFailsWithAReason) {
    auto bytes = engine::FileUtils::readFile(kAssets + "/Shower.m4a");
    ASSERT_TRUE(bytes);
    const std::string garbage(4096, '\x5a');
    struct Case {
        const char* name;
        const uint8_t* data;
        size_t size;
        int rate, channels;
    };
    // The first four cases spoil the data: wrong bytes, a good pointer with no length, a length
    // with no pointer, and a file cut after 16 bytes. The last two give the complete file but ask
    // for a format that cannot exist.
    const Case cases[] = {
        {"garbage", reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), 44100, 2},
        {"empty", bytes->data(), 0, 44100, 2},
        {"null", nullptr, 100, 44100, 2},
        {"header only", bytes->data(), 16, 44100, 2},
        {"no channels", bytes->data(), bytes->size(), 44100, 0},
        {"no rate", bytes->data(), bytes->size(), 0, 2},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a reason left by an earlier one cannot pass for this
        // one's.
        std::string error;
        auto pcm = AudioDecoder::decodeMemory(c.data, c.size, c.rate, c.channels, &error);
        EXPECT_FALSE(pcm) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_FALSE(AudioDecoder::decodeFile(kAssets + "/NoSuch.m4a", 44100, 2, &error));
    EXPECT_NE(error.find("NoSuch.m4a"), std::string::npos);
}

TEST(SoundDecoder, ATruncatedFileNeverCrashes) {
    auto bytes = engine::FileUtils::readFile(kAssets + "/Shower.m4a");
    ASSERT_TRUE(bytes);
    // The index of an .m4a may sit at either end: cutting it gives an error or a shorter sound.
    for (size_t size : {bytes->size() / 4, bytes->size() / 2, bytes->size() - 7}) {
        std::string error;
        auto pcm = AudioDecoder::decodeMemory(bytes->data(), size, 44100, 2, &error);
        // Either result is accepted, but not a sound longer than the complete file, whose 1.5 s
        // are allowed 0.1 s of tolerance, nor a failure without a reason.
        if (pcm) EXPECT_LE(pcm->seconds(), 1.6) << size;
        else EXPECT_FALSE(error.empty()) << size;
    }
}

}  // namespace
