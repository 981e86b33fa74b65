// The sound engine's observable state and what reaches its device.

#include <cmath>
#include <functional>
#include <set>

#include <fstream>

#include "EngineTest.h"
#include "assets_fixture.h"
#include "engine/director/Director.h"
#include "engine/services/SoundEngine.h"

namespace {

using engine::AudioCall;
using engine::SoundEngine;
using engine::StartedEffect;
using Names = std::vector<std::string>;

// Each test here talks to the one shared SoundEngine, so state carries between tests unless it is
// cleared. The checks pair what the engine says about itself with the calls its recording device
// wrote down, so a control that should do nothing must leave both unchanged.
class SoundEngineTest : public enginetest::EngineTest {
protected:
    // The device goes before the base class tears down, so the base teardown runs without a test's
    // own device installed.
    void TearDown() override {
        SoundEngine::instance().setDevice(nullptr);  // a test's own device must not outlive it
        EngineTest::TearDown();
    }
    SoundEngine& sound() { return SoundEngine::instance(); }
    // Dereferences without a check, so the installed device has to be a RecordingAudioDevice or
    // derive from it, as the two test devices below do.
    engine::RecordingAudioDevice& device() { return *sound().recordingDevice(); }
};

// Music ---------------------------------------------------------------------------------------

struct MusicCase {
    // Traced on failure, since the rows share one test body.
    const char* name;
    std::function<void(SoundEngine&)> steps;
    // Empty when no track is loaded; the expected willPlayBackgroundMusic() is derived from this
    // too.
    std::string file;  // the loaded track afterwards
    bool playing;
    // No row has playing and paused both true; both are false for a track that is stopped, has
    // ended or is merely preloaded.
    bool paused;
    // Names in exact order, without arguments; a step that must not reach the device shows up as a
    // missing entry.
    Names deviceCalls;
};

// Each row starts from a reset engine and lists the state and device calls its steps must leave.
// Rows with similar steps pin down the differences, such as stopping with and without release.
const MusicCase kMusicCases[] = {
    {"play", [](SoundEngine& s) { s.playBackgroundMusic("BGM.ogg", true); },
     "BGM.ogg", true, false, {"playMusic"}},
    {"pause", [](SoundEngine& s) { s.playBackgroundMusic("BGM.ogg", true); s.pauseBackgroundMusic(); },
     "BGM.ogg", false, true, {"playMusic", "pauseMusic"}},
    {"pause twice pauses once",
     [](SoundEngine& s) {
         s.playBackgroundMusic("BGM.ogg", true);
         s.pauseBackgroundMusic();
         // The track is already paused, so the device hears nothing of this second request.
         s.pauseBackgroundMusic();
     },
     "BGM.ogg", false, true, {"playMusic", "pauseMusic"}},
    {"pause then resume",
     [](SoundEngine& s) {
         s.playBackgroundMusic("BGM.ogg", true);
         s.pauseBackgroundMusic();
         s.resumeBackgroundMusic();
     },
     "BGM.ogg", true, false, {"playMusic", "pauseMusic", "resumeMusic"}},
    {"resume when not paused does nothing",
     [](SoundEngine& s) { s.playBackgroundMusic("BGM.ogg", true); s.resumeBackgroundMusic(); },
     "BGM.ogg", true, false, {"playMusic"}},
    {"stop keeps the track",
     [](SoundEngine& s) { s.playBackgroundMusic("BGM.ogg", true); s.stopBackgroundMusic(false); },
     "BGM.ogg", false, false, {"playMusic", "stopMusic"}},
    {"stop with release forgets the track",
     [](SoundEngine& s) { s.playBackgroundMusic("BGM.ogg", true); s.stopBackgroundMusic(true); },
     "", false, false, {"playMusic", "stopMusic"}},
    {"resume after a stop does nothing",
     [](SoundEngine& s) {
         s.playBackgroundMusic("BGM.ogg", true);
         s.pauseBackgroundMusic();
         // Stopping also clears the paused flag; otherwise the resume below would bring a stopped
         // track back.
         s.stopBackgroundMusic(false);
         s.resumeBackgroundMusic();
     },
     "BGM.ogg", false, false, {"playMusic", "pauseMusic", "stopMusic"}},
    {"rewind after a stop plays again",
     [](SoundEngine& s) {
         s.playBackgroundMusic("BGM.ogg", true);
         s.stopBackgroundMusic(false);
         // Works because the stop kept the file name; after a stop with release the same call does
         // nothing.
         s.rewindBackgroundMusic();
     },
     "BGM.ogg", true, false, {"playMusic", "stopMusic", "rewindMusic"}},
    {"rewind while paused plays from the start",
     [](SoundEngine& s) {
         s.playBackgroundMusic("BGM.ogg", true);
         s.pauseBackgroundMusic();
         // Rewinding clears the pause by itself: the device gets rewindMusic and no resumeMusic.
         s.rewindBackgroundMusic();
     },
     "BGM.ogg", true, false, {"playMusic", "pauseMusic", "rewindMusic"}},
    {"nothing loaded: every control is a no-op",
     [](SoundEngine& s) {
         s.pauseBackgroundMusic();
         s.resumeBackgroundMusic();
         s.rewindBackgroundMusic();
         // Even a releasing stop sends nothing to the device when no track is loaded.
         s.stopBackgroundMusic(true);
     },
     "", false, false, {}},
    {"rewind after release does nothing",
     [](SoundEngine& s) {
         s.playBackgroundMusic("BGM.ogg", false);
         s.stopBackgroundMusic(true);
         s.rewindBackgroundMusic();
     },
     "", false, false, {"playMusic", "stopMusic"}},
    {"preload loads without playing",
     [](SoundEngine& s) { s.preloadBackgroundMusic("BGM.ogg"); },
     "BGM.ogg", false, false, {"preloadMusic"}},
    {"preloading another track ends the playing one",
     [](SoundEngine& s) {
         s.playBackgroundMusic("Dance1.ogg", true);
         // A playing track is stopped on the device before the new one is preloaded, and the new
         // one does not start.
         s.preloadBackgroundMusic("Dance2.ogg");
     },
     "Dance2.ogg", false, false, {"playMusic", "stopMusic", "preloadMusic"}},
    {"playing another track replaces it, unpaused",
     [](SoundEngine& s) {
         s.playBackgroundMusic("Dance1.ogg", true);
         s.pauseBackgroundMusic();
         // Unlike the preload case, no stopMusic is sent: playMusic alone replaces the track. The
         // pause of the first track must not carry over to the second.
         s.playBackgroundMusic("Dance2.ogg", true);
     },
     "Dance2.ogg", true, false, {"playMusic", "pauseMusic", "playMusic"}},
    {"a one-shot track that ends stops playing",
     [](SoundEngine& s) { s.playBackgroundMusic("Jingle.ogg", false); s.musicFinished(); },
     "Jingle.ogg", false, false, {"playMusic"}},
    {"a looping track ignores an end notice",
     [](SoundEngine& s) { s.playBackgroundMusic("BGM.ogg", true); s.musicFinished(); },
     "BGM.ogg", true, false, {"playMusic"}},
    {"an empty file name starts nothing",
     [](SoundEngine& s) { s.playBackgroundMusic("", true); },
     "", false, false, {}},
};

TEST_F(SoundEngineTest, MusicStateTransitions) {
    for (const auto& c : kMusicCases) {
        SCOPED_TRACE(c.name);
        // Clears the engine's state and the recorded calls; without it each row would also see the
        // calls of the rows before it.
        engine::Director::reset();
        c.steps(sound());
        EXPECT_EQ(sound().music().file, c.file);
        EXPECT_EQ(sound().music().playing, c.playing);
        EXPECT_EQ(sound().isBackgroundMusicPlaying(), c.playing);
        EXPECT_EQ(sound().music().paused, c.paused);
        EXPECT_EQ(sound().willPlayBackgroundMusic(), !c.file.empty());
        EXPECT_EQ(device().callNames(), c.deviceCalls);
    }
}

// NaN gets its own case because every ordered comparison with it is false, so a clamp built from
// plain comparisons can let it through. Here it must come out as 0.
TEST_F(SoundEngineTest, VolumesAreClampedAndNeverNaN) {
    struct Case { float in, out; } cases[] = {{0.8f, 0.8f}, {1.5f, 1}, {-0.2f, 0}, {NAN, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        sound().setBackgroundMusicVolume(c.in);
        sound().setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(sound().backgroundMusicVolume(), c.out);
        EXPECT_FLOAT_EQ(sound().effectsVolume(), c.out);
        // The effects volume was set last, so the newest call is its own. The device must get the
        // clamped value as text: 1.5 arrives as "1", -0.2 as "0".
        EXPECT_EQ(device().calls().back().args.at(0), engine::format("%g", c.out));
    }
}

// Effects -------------------------------------------------------------------------------------

TEST_F(SoundEngineTest, EffectIdsAreUniqueAndNeverZero) {
    std::set<unsigned> ids;
    for (int i = 0; i < 50; ++i) {
        unsigned id = sound().playEffect("pop.ogg");
        EXPECT_NE(id, 0u);
        ids.insert(id);
        if (i % 2) sound().stopEffect(id);  // a stopped id is not handed out again
    }
    // A set drops duplicates, so 50 entries after 50 starts mean that no id came twice, although
    // 25 of the effects were stopped on the way.
    EXPECT_EQ(ids.size(), 50u);
    // 0 is the answer for an effect that did not start, which is why no real effect may have it as
    // its id.
    EXPECT_EQ(sound().playEffect(""), 0u);
    EXPECT_TRUE(logContains("effect without a file name"));
}

TEST_F(SoundEngineTest, EffectsVolumeAppliesToPlayingEffectsAndEffectsStillStartWhenSilent) {
    // This start is device call 0, which puts the volume change at index 1 and the silent start at
    // index 2 in the checks below.
    unsigned looping = sound().playEffect("shower.ogg", true);
    sound().setEffectsVolume(0);
    unsigned silent = sound().playEffect("pop.ogg");

    // The device is told once for all effects, the playing one included.
    EXPECT_EQ(device().calls().at(1), (AudioCall{"setEffectsVolume", {"0"}}));
    // Volume 0 still starts the effect, at volume 0.
    EXPECT_EQ(device().calls().at(2), (AudioCall{"playEffect", {std::to_string(silent), "pop.ogg", "false", "0"}}));
    ASSERT_NE(sound().effect(looping), nullptr);
    ASSERT_NE(sound().effect(silent), nullptr);
    // Lists the starts in order with their loop flags, the silent one included. Taking them
    // empties the list, so the second take finds nothing.
    EXPECT_EQ(sound().takeStartedEffects(),
              (std::vector<StartedEffect>{{"shower.ogg", true}, {"pop.ogg", false}}));
    EXPECT_TRUE(sound().takeStartedEffects().empty());
}

TEST_F(SoundEngineTest, PauseResumeStopOneEffect) {
    unsigned a = sound().playEffect("a.ogg", true);
    unsigned b = sound().playEffect("b.ogg", true);
    // Drops the two playEffect calls, so the list compared at the end holds nothing but the
    // controls.
    device().clear();

    sound().pauseEffect(a);
    sound().pauseEffect(a);     // already paused
    sound().resumeEffect(b);    // not paused
    EXPECT_TRUE(sound().effect(a)->paused);
    EXPECT_FALSE(sound().effect(b)->paused);
    sound().resumeEffect(a);
    EXPECT_FALSE(sound().effect(a)->paused);
    sound().stopEffect(a);
    EXPECT_EQ(sound().effect(a), nullptr);
    sound().stopEffect(a);      // gone
    sound().pauseEffect(999);   // never existed
    // The end notice is ignored for a loop, so b stays in the table and the device gets no call
    // for it.
    sound().effectFinished(b);  // a looping effect never finishes on its own
    EXPECT_NE(sound().effect(b), nullptr);

    // Of the eight requests above, three change something, and just those three reach the device.
    EXPECT_EQ(device().calls(), (std::vector<AudioCall>{{"pauseEffect", {std::to_string(a)}},
                                                        {"resumeEffect", {std::to_string(a)}},
                                                        {"stopEffect", {std::to_string(a)}}}));
}

TEST_F(SoundEngineTest, AllEffectsActOnEachEffectOnce) {
    unsigned a = sound().playEffect("a.ogg", true);
    unsigned b = sound().playEffect("b.ogg");
    // Gives the two effects different states, so that pausing all has one effect to skip.
    sound().pauseEffect(a);
    device().clear();

    sound().pauseAllEffects();  // only b still needs pausing
    EXPECT_EQ(device().calls(), (std::vector<AudioCall>{{"pauseEffect", {std::to_string(b)}}}));
    EXPECT_TRUE(sound().effect(a)->paused && sound().effect(b)->paused);

    device().clear();
    sound().resumeAllEffects();
    // Compares names without ids, so the order in which the two effects are visited is left open.
    EXPECT_EQ(device().callNames(), (Names{"resumeEffect", "resumeEffect"}));
    EXPECT_FALSE(sound().effect(a)->paused || sound().effect(b)->paused);

    device().clear();
    sound().stopAllEffects();
    // Stopping all sends one stopEffect per effect, paused or not, and empties the table.
    EXPECT_EQ(device().callNames(), (Names{"stopEffect", "stopEffect"}));
    EXPECT_TRUE(sound().effects().empty());
}

TEST_F(SoundEngineTest, UnloadStopsEffectsOfThatFileOnly) {
    sound().preloadEffect("a.ogg");
    sound().preloadEffect("a.ogg");  // already loaded
    unsigned a1 = sound().playEffect("a.ogg", true);
    unsigned a2 = sound().playEffect("a.ogg");
    unsigned b = sound().playEffect("b.ogg", true);
    // Both effects of the file are stopped before unloadEffect goes out, so the device is not
    // asked to drop a file that is still playing.
    sound().unloadEffect("a.ogg");

    EXPECT_EQ(sound().effect(a1), nullptr);
    EXPECT_EQ(sound().effect(a2), nullptr);
    EXPECT_NE(sound().effect(b), nullptr);
    // b.ogg was played but never preloaded, and playing alone does not put a file in this list.
    EXPECT_TRUE(sound().preloadedEffects().empty());
    EXPECT_EQ(device().callNames(), (Names{"preloadEffect", "playEffect", "playEffect", "playEffect",
                                           "stopEffect", "stopEffect", "unloadEffect"}));
}

TEST_F(SoundEngineTest, FinishedAndOldOneShotEffectsLeaveTheTableButLoopsStay) {
    // Started first, so it is the oldest entry when the flood of one-shots below pushes the table
    // to its limit.
    unsigned loop = sound().playEffect("shower.ogg", true);
    unsigned once = sound().playEffect("pop.ogg");
    sound().effectFinished(once);
    EXPECT_EQ(sound().effect(once), nullptr);

    // None of these one-shots gets an end notice, so the table has to shed old ones itself to stay
    // within kMaxTrackedEffects.
    for (size_t i = 0; i < SoundEngine::kMaxTrackedEffects + 50; ++i) sound().playEffect("pop.ogg");
    EXPECT_LE(sound().effects().size(), SoundEngine::kMaxTrackedEffects);
    EXPECT_NE(sound().effect(loop), nullptr) << "a looping effect plays until stopped";
}

// The steps are ordered so that each one changes something and therefore reaches the device: a
// resume follows its pause, for example. The effect starts before the effects volume is set, so it
// is recorded at the default volume of 1.
TEST_F(SoundEngineTest, DeviceReceivesEveryOperationWithItsArguments) {
    auto& s = sound();
    s.preloadBackgroundMusic("BGM.ogg");
    s.playBackgroundMusic("BGM.ogg", true);
    s.setBackgroundMusicVolume(0.5f);
    s.pauseBackgroundMusic();
    s.resumeBackgroundMusic();
    s.rewindBackgroundMusic();
    s.stopBackgroundMusic(true);
    s.preloadEffect("pop.ogg");
    unsigned id = s.playEffect("pop.ogg", false);
    s.setEffectsVolume(0.25f);
    s.pauseEffect(id);
    s.resumeEffect(id);
    s.stopEffect(id);
    s.unloadEffect("pop.ogg");

    // The engine picks the id, so the expected calls are built from the one it returned.
    const std::string n = std::to_string(id);
    EXPECT_EQ(device().calls(), (std::vector<AudioCall>{
                                    {"preloadMusic", {"BGM.ogg"}},
                                    {"playMusic", {"BGM.ogg", "true"}},
                                    {"setMusicVolume", {"0.5"}},
                                    {"pauseMusic", {}},
                                    {"resumeMusic", {}},
                                    {"rewindMusic", {}},
                                    {"stopMusic", {"true"}},
                                    {"preloadEffect", {"pop.ogg"}},
                                    {"playEffect", {n, "pop.ogg", "false", "1"}},
                                    {"setEffectsVolume", {"0.25"}},
                                    {"pauseEffect", {n}},
                                    {"resumeEffect", {n}},
                                    {"stopEffect", {n}},
                                    {"unloadEffect", {"pop.ogg"}},
                                }));
}

/// A device that keeps what it was told before the reset made it forget.
class SnapshotDevice : public engine::RecordingAudioDevice {
public:
    // The list belongs to the caller and must be alive whenever reset() runs. It lies outside the
    // device because the reset empties the device's own record.
    explicit SnapshotDevice(Names* beforeReset) : beforeReset_(beforeReset) {}
    // The copy has to come before the base reset, which clears the calls. A later reset overwrites
    // the earlier snapshot.
    void reset() override {
        *beforeReset_ = callNames();
        RecordingAudioDevice::reset();
    }

private:
    Names* beforeReset_;
};

TEST_F(SoundEngineTest, ResetSilencesTheDeviceThenStartsAfresh) {
    Names beforeReset;
    auto owned = std::make_unique<SnapshotDevice>(&beforeReset);
    // Taken before the move, which leaves owned empty. It stays usable after the reset because the
    // engine keeps the same device installed.
    SnapshotDevice* dev = owned.get();
    sound().setDevice(std::move(owned));
    sound().playBackgroundMusic("BGM.ogg", true);
    sound().setEffectsVolume(0);
    // Looping, so it is still in the table at the reset and needs a stopEffect of its own.
    sound().playEffect("shower.ogg", true);

    engine::Director::reset();

    // A real back end must not keep sounding after the reset.
    EXPECT_EQ(beforeReset, (Names{"playMusic", "setEffectsVolume", "playEffect", "stopEffect", "stopMusic"}));
    // The engine's return to its defaults sends the device nothing after the device's own reset,
    // not even the volume going back from 0 to 1.
    EXPECT_TRUE(dev->calls().empty());
    EXPECT_TRUE(sound().music().file.empty());
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(sound().effectsVolume(), 1);
    EXPECT_TRUE(sound().effects().empty());
    EXPECT_TRUE(sound().startedEffects().empty());
}

/// A device on which every file is damaged: it refuses to load any.
class RefusingDevice : public engine::RecordingAudioDevice {
public:
    // The base class still records the call and its result is turned round, so the attempt shows
    // among the calls while the engine sees a refusal.
    bool preloadMusic(const std::string& file) override { return !RecordingAudioDevice::preloadMusic(file); }
    bool playMusic(const std::string& file, bool loop) override { return !RecordingAudioDevice::playMusic(file, loop); }
    bool playEffect(unsigned id, const std::string& file, bool loop, float volume) override {
        return !RecordingAudioDevice::playEffect(id, file, loop, volume);
    }
};

TEST_F(SoundEngineTest, WhatTheDeviceCannotPlayIsNeitherTrackedNorReportedAsPlaying) {
    sound().setDevice(std::make_unique<RefusingDevice>());
    // Loops are used because they are not dropped for being old: if refused ones were tracked,
    // twice the limit would overfill the table.
    for (int i = 0; i < 2 * int(SoundEngine::kMaxTrackedEffects); ++i) EXPECT_EQ(sound().playEffect("broken.ogg", true), 0u);
    EXPECT_TRUE(sound().effects().empty()) << "refused loops must not pile up";
    EXPECT_TRUE(sound().startedEffects().empty());

    EXPECT_FALSE(sound().playBackgroundMusic("broken.ogg", true));
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    // A refused track leaves no file name behind, so there is nothing a later resume or rewind
    // could start.
    EXPECT_FALSE(sound().willPlayBackgroundMusic());
    sound().preloadBackgroundMusic("broken.ogg");
    EXPECT_FALSE(sound().willPlayBackgroundMusic());
    // The refused attempts were recorded too; clearing them leaves just what the three controls
    // below would send.
    device().clear();
    sound().resumeBackgroundMusic();
    sound().rewindBackgroundMusic();
    sound().stopBackgroundMusic(true);
    EXPECT_TRUE(device().calls().empty()) << "nothing is loaded to act on";
}


// The recording device keeps time -----------------------------------------------------------------

class RecordedTimeTest : public enginetest::AssetTest {
protected:
    // This fixture does not derive from SoundEngineTest, so it has to drop the device itself.
    void TearDown() override {
        SoundEngine::instance().setDevice(nullptr);
        AssetTest::TearDown();
    }
    /// A mono 16-bit WAVE file of the given length at 8000 Hz.
    void writeWave(const std::string& name, double seconds) {
        // Two bytes per sample: 0.5 s gives 4000 samples and 8000 bytes. A fraction of a sample is
        // cut off.
        const uint32_t rate = 8000, bytes = uint32_t(seconds * rate) * 2;
        std::ofstream out(assetPath(name), std::ios::binary);
        // WAVE numbers are little-endian, so the low byte goes first: 8000 (0x1F40) is written as
        // 40 1F 00 00.
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i))); };
        auto u16 = [&](uint16_t v) { out.put(char(v)); out.put(char(v >> 8)); };
        out << "RIFF";
        // The RIFF size leaves out its own 8 bytes of tag and size: the 44-byte header counts as
        // 36, plus the samples.
        u32(36 + bytes);
        out << "WAVEfmt ";
        u32(16);
        u16(1);
        u16(1);
        u32(rate);
        // Bytes per second, 16000 here. With the data size it gives the length: 8000 / 16000 = 0.5
        // s.
        u32(rate * 2);
        u16(2);
        u16(16);
        out << "data";
        u32(bytes);
        // Silence will do, as the tests use nothing but the file's length.
        for (uint32_t i = 0; i < bytes; ++i) out.put(0);
    }
};

TEST_F(RecordedTimeTest, AOneShotEndsWhenItsFilesLengthHasPassedAndNotWhilePaused) {
    writeWave("half.wav", 0.5);
    SoundEngine& s = SoundEngine::instance();
    // Passing null leaves a recording device in place, which the next line fetches.
    s.setDevice(nullptr);
    engine::RecordingAudioDevice* device = s.recordingDevice();
    const unsigned once = s.playEffect("half.wav");
    s.playEffect("half.wav", true);
    s.playEffect("nowhere.ogg");  // no file: no length to go by
    // 0.4 s of the 0.5 s have passed, so no effect has ended yet and 0.1 s remains.
    EXPECT_TRUE(device->elapse(0.4).empty());
    s.pauseEffect(once);
    EXPECT_TRUE(device->elapse(1).empty()) << "a paused effect waits";
    s.resumeEffect(once);
    // The second spent paused did not count, so 0.15 s covers the 0.1 s that was left. The loop
    // has also passed its file's length but is not reported.
    EXPECT_EQ(device->elapse(0.15), std::vector<unsigned>{once});
    EXPECT_TRUE(device->elapse(600).empty()) << "the loop, and the effect of no known length, play on";
    // A stopped effect has no end left to come.
    const unsigned stopped = s.playEffect("half.wav");
    s.stopEffect(stopped);
    // One second is twice the file's length, so the effect would be reported here had the stop not
    // removed it.
    EXPECT_TRUE(device->elapse(1).empty());
}

}  // namespace
