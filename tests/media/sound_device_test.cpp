// Sound through the mixer: SDL's dummy audio driver stands in for a sound card, so every call
// reaches a real mixer device that plays in real time without making a noise.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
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
#include "engine/platform/sdl/AudioDecoder.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/services/SoundEngine.h"

namespace {

using testsupport::within;  // the dummy driver plays in real time

using engine::AudioDecoder;
using engine::SdlAudioDevice;
using engine::SoundEngine;

const std::string kAssets = SPLASHKIN_DEFAULT_ASSET_DIR;

bool contains(const std::vector<unsigned>& ids, unsigned id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

class SoundDevice : public enginetest::EngineTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EngineTest::SetUp();
        previousAssets_ = engine::FileUtils::instance().assetDirectory();
        engine::FileUtils::instance().setAssetDirectory(kAssets);
    }
    void TearDown() override {
        SoundEngine::instance().setDevice(nullptr);
        EngineTest::TearDown();
        engine::FileUtils::instance().setAssetDirectory(previousAssets_);
    }
    std::string previousAssets_;
};

TEST_F(SoundDevice, OpensTheMixerUnderTheDummyDriver) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_GT(device.sampleRate(), 0);
    EXPECT_GE(device.outputChannels(), 1);
    EXPECT_GE(device.allocatedChannels(), 1);
}

TEST_F(SoundDevice, MusicLoopsPausesResumesRewindsAndStops) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    device.setMusicVolume(0.5f);
    device.playMusic("BGM.ogg", true);
    EXPECT_EQ(device.loadedMusic(), "BGM.ogg");
    EXPECT_TRUE(device.isMusicSounding());
    EXPECT_EQ(device.musicVolume(), 64);

    device.pauseMusic();
    EXPECT_FALSE(device.isMusicSounding());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    device.resumeMusic();
    EXPECT_TRUE(device.isMusicSounding());

    device.stopMusic(false);  // keeps the track loaded
    EXPECT_FALSE(device.isMusicSounding());
    EXPECT_EQ(device.loadedMusic(), "BGM.ogg");
    device.rewindMusic();
    EXPECT_TRUE(device.isMusicSounding());

    device.setMusicVolume(0);
    EXPECT_EQ(device.musicVolume(), 0);
    device.stopMusic(true);
    EXPECT_FALSE(device.isMusicSounding());
    EXPECT_EQ(device.loadedMusic(), "");
    EXPECT_FALSE(device.collectFinished().music) << "a stop is no natural end";
}

TEST_F(SoundDevice, MusicPlayedOnceReportsItsEndAndLoopedMusicDoesNot) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    device.playMusic("Soap.ogg", false);  // a short sound as a track
    ASSERT_TRUE(device.isMusicSounding());
    EXPECT_TRUE(within(10, [&] { return device.collectFinished().music; }));
    EXPECT_FALSE(device.isMusicSounding());

    device.playMusic("Soap.ogg", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(device.collectFinished().music);
    EXPECT_TRUE(device.isMusicSounding());
}

TEST_F(SoundDevice, EffectsPlayPauseResumeStopOnTheirOwnChannels) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    device.playEffect(7, "Soap.ogg", true, 0.5f);
    device.playEffect(8, "Partical.ogg", true, 1.0f);
    ASSERT_TRUE(device.isEffectOnMixer(7));
    ASSERT_TRUE(device.isEffectOnMixer(8));
    EXPECT_NE(device.channelOf(7), device.channelOf(8));
    EXPECT_EQ(device.channelVolume(7), 64);
    EXPECT_EQ(device.channelVolume(8), 128);

    device.pauseEffect(7);
    EXPECT_EQ(Mix_Paused(device.channelOf(7)), 1);
    EXPECT_EQ(Mix_Paused(device.channelOf(8)), 0);
    device.resumeEffect(7);
    EXPECT_EQ(Mix_Paused(device.channelOf(7)), 0);

    device.setEffectsVolume(0.25f);  // reaches the effects already sounding
    EXPECT_EQ(device.channelVolume(7), 32);
    EXPECT_EQ(device.channelVolume(8), 32);

    const int channel = device.channelOf(7);
    device.stopEffect(7);
    EXPECT_EQ(device.channelOf(7), -1);
    EXPECT_EQ(Mix_Playing(channel), 0);
    EXPECT_TRUE(device.isEffectOnMixer(8));
    EXPECT_FALSE(contains(device.collectFinished().effects, 7)) << "a stop is no natural end";
}

TEST_F(SoundDevice, OneShotEffectsReportTheirEndLoopsAndPausedOnesDoNot) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    device.preloadEffect("Partical2.ogg");
    const double length = device.effectSeconds("Partical2.ogg");
    ASSERT_GT(length, 0.05);
    ASSERT_LT(length, 3.0);

    device.playEffect(1, "Partical2.ogg", false, 1);
    device.playEffect(2, "Partical2.ogg", true, 1);
    device.playEffect(3, "Partical2.ogg", false, 1);
    device.pauseEffect(3);
    std::vector<unsigned> finished;
    EXPECT_TRUE(within(length + 5, [&] {
        for (unsigned id : device.collectFinished().effects) finished.push_back(id);
        return contains(finished, 1);
    }));
    std::this_thread::sleep_for(std::chrono::duration<double>(length));
    for (unsigned id : device.collectFinished().effects) finished.push_back(id);
    EXPECT_FALSE(contains(finished, 2));
    EXPECT_FALSE(contains(finished, 3));
    EXPECT_TRUE(device.isEffectOnMixer(2));
    EXPECT_EQ(device.channelOf(1), -1);
}

TEST_F(SoundDevice, ManyEffectsAtOnceGetMoreChannelsUpToTheLimit) {
    SdlAudioDevice device(SdlAudioDevice::Options{44100, 2, 2});
    ASSERT_TRUE(device.isOpen());
    for (unsigned id = 1; id <= 40; ++id) device.playEffect(id, "Soap.ogg", true, 1);
    EXPECT_GE(device.allocatedChannels(), 40);
    for (unsigned id = 1; id <= 40; ++id) EXPECT_TRUE(device.isEffectOnMixer(id)) << id;

    for (unsigned id = 41; id <= 300; ++id) device.playEffect(id, "Soap.ogg", true, 1);
    EXPECT_EQ(device.allocatedChannels(), SdlAudioDevice::kMaxMixChannels);
    EXPECT_TRUE(logContains("effects sound already"));
    EXPECT_EQ(device.channelOf(300), -1);
}

TEST_F(SoundDevice, UnloadingAnEffectStopsItAndLoadsAgainOnNextUse) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    device.playEffect(4, "Soap.ogg", true, 1);
    const int channel = device.channelOf(4);
    ASSERT_TRUE(device.isEffectLoaded("Soap.ogg"));
    device.unloadEffect("Soap.ogg");
    EXPECT_FALSE(device.isEffectLoaded("Soap.ogg"));
    EXPECT_EQ(device.channelOf(4), -1);
    EXPECT_EQ(Mix_Playing(channel), 0);
    device.playEffect(5, "Soap.ogg", false, 1);
    EXPECT_TRUE(device.isEffectOnMixer(5));
}

TEST_F(SoundDevice, TheM4aEffectIsDecodedIntoAMixerChunk) {
    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    device.playEffect(9, "Shower.m4a", false, 1);
    ASSERT_TRUE(device.isEffectLoaded("Shower.m4a"));
    EXPECT_NEAR(device.effectSeconds("Shower.m4a"), 1.5, 0.1);
    EXPECT_TRUE(device.isEffectOnMixer(9));
}

TEST_F(SoundDevice, MissingAndBrokenFilesAreLoggedOnceAndPlayNothing) {
    const std::string dir = testing::TempDir() + "sound_device_broken/";
    std::filesystem::create_directories(dir);
    engine::FileUtils::writeFileAtomically(dir + "Broken.ogg", "OggS not really", 15);
    engine::FileUtils::instance().setAssetDirectory(dir);

    SdlAudioDevice device;
    ASSERT_TRUE(device.isOpen());
    for (const char* file : {"NoSuchSound.ogg", "Broken.ogg"}) {
        logs_.clear();
        device.playEffect(1, file, false, 1);
        device.playEffect(2, file, true, 1);
        device.preloadEffect(file);
        EXPECT_EQ(device.channelOf(1), -1) << file;
        EXPECT_EQ(device.channelOf(2), -1) << file;
        EXPECT_FALSE(device.isEffectLoaded(file)) << file;
        const auto mentions = std::count_if(logs_.begin(), logs_.end(), [&](const std::string& line) {
            return line.find(file) != std::string::npos;
        });
        EXPECT_EQ(mentions, 1) << file;
    }
    device.playMusic("Broken.ogg", true);
    EXPECT_FALSE(device.isMusicSounding());
    EXPECT_EQ(device.loadedMusic(), "");
    std::filesystem::remove_all(dir);
}

TEST_F(SoundDevice, AFailedEffectLoadLeavesNothingBehind) {
    // Each is refused by the mixer's loader on a different path; every one must close its reader.
    const std::string dir = testing::TempDir() + "sound_device_leak/";
    std::filesystem::create_directories(dir);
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
        SdlAudioDevice device;
        ASSERT_TRUE(device.isOpen());
        for (const auto& [name, bytes] : files) {
            logs_.clear();
            device.preloadEffect(name);
            EXPECT_FALSE(device.isEffectLoaded(name)) << name;
            EXPECT_TRUE(logContains(name)) << name;
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker sees what is no longer reachable right now, before the process ends.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a failed effect load leaked";
#endif
    std::filesystem::remove_all(dir);
}

TEST_F(SoundDevice, WithoutAnyDeviceEveryCallDoesNothing) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudioDevice device;
    EXPECT_FALSE(device.isOpen());
    EXPECT_NE(device.failure().find("no-such-driver"), std::string::npos) << device.failure();
    device.preloadMusic("BGM.ogg");
    device.playMusic("BGM.ogg", true);
    device.pauseMusic();
    device.resumeMusic();
    device.rewindMusic();
    device.setMusicVolume(0.3f);
    device.playEffect(1, "Soap.ogg", true, 1);
    device.pauseEffect(1);
    device.resumeEffect(1);
    device.setEffectsVolume(0.1f);
    device.preloadEffect("Shower.m4a");
    device.unloadEffect("Shower.m4a");
    device.stopEffect(1);
    device.stopMusic(true);
    device.reset();
    EXPECT_FALSE(device.isMusicSounding());
    EXPECT_FALSE(device.isEffectLoaded("Shower.m4a"));
    EXPECT_EQ(device.channelOf(1), -1);
    auto finished = device.collectFinished();
    EXPECT_FALSE(finished.music);
    EXPECT_TRUE(finished.effects.empty());

    // The game on top of it goes on as usual.
    SoundEngine::instance().setDevice(std::make_unique<SdlAudioDevice>());
    const unsigned id = SoundEngine::instance().playEffect("Soap.ogg");
    EXPECT_NE(id, 0u);
    EXPECT_NE(SoundEngine::instance().effect(id), nullptr);
}

TEST_F(SoundDevice, ASecondDeviceStaysSilentWhileTheFirstHoldsTheMixer) {
    auto first = std::make_unique<SdlAudioDevice>();
    ASSERT_TRUE(first->isOpen());
    SdlAudioDevice second;
    EXPECT_FALSE(second.isOpen());
    EXPECT_NE(second.failure().find("another audio device"), std::string::npos);
    second.playMusic("BGM.ogg", true);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    first.reset();
    SdlAudioDevice third;
    EXPECT_TRUE(third.isOpen());
}

TEST_F(SoundDevice, TheSoundEngineDrivesTheMixerAndHearsOfEndedEffects) {
    auto owned = std::make_unique<SdlAudioDevice>();
    SdlAudioDevice* device = owned.get();
    ASSERT_TRUE(device->isOpen());
    SoundEngine& sound = SoundEngine::instance();
    sound.setDevice(std::move(owned));

    sound.setBackgroundMusicVolume(0.8f);
    sound.playBackgroundMusic("BGM.ogg", true);
    EXPECT_TRUE(device->isMusicSounding());
    EXPECT_EQ(device->musicVolume(), 102);
    const unsigned shower = sound.playEffect("Shower.m4a");
    const unsigned loop = sound.playEffect("Soap.ogg", true);
    EXPECT_TRUE(device->isEffectOnMixer(shower));
    EXPECT_TRUE(device->isEffectOnMixer(loop));

    // Going to the background and back, as the game does it.
    sound.pauseBackgroundMusic();
    sound.pauseAllEffects();
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_EQ(Mix_Paused(device->channelOf(loop)), 1);
    sound.resumeBackgroundMusic();
    sound.resumeAllEffects();
    EXPECT_TRUE(device->isMusicSounding());
    EXPECT_EQ(Mix_Paused(device->channelOf(loop)), 0);

    sound.setEffectsVolume(0);  // the sound switch off: effects still start, silently
    const unsigned quiet = sound.playEffect("Soap.ogg");
    EXPECT_TRUE(device->isEffectOnMixer(quiet));
    EXPECT_EQ(device->channelVolume(quiet), 0);
    EXPECT_EQ(device->channelVolume(loop), 0);

    EXPECT_TRUE(within(10, [&] {
        device->update();
        return sound.effect(shower) == nullptr;
    }));
    EXPECT_NE(sound.effect(loop), nullptr);

    engine::Director::reset();  // an engine reset silences the mixer
    EXPECT_FALSE(device->isMusicSounding());
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(device->loadedEffectCount(), 0u);
}

// Decoding ------------------------------------------------------------------------------------

/// Largest absolute sample: the decoded sound is not silence.
int peak(const engine::PcmSound& pcm) {
    int m = 0;
    for (int16_t s : pcm.samples) m = std::max(m, std::abs(int(s)));
    return m;
}

TEST(SoundDecoder, TheM4aFileDecodesAtAnyAskedFormat) {
    struct Case {
        int rate, channels;
    };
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
    const Case cases[] = {
        {"garbage", reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), 44100, 2},
        {"empty", bytes->data(), 0, 44100, 2},
        {"null", nullptr, 100, 44100, 2},
        {"header only", bytes->data(), 16, 44100, 2},
        {"no channels", bytes->data(), bytes->size(), 44100, 0},
        {"no rate", bytes->data(), bytes->size(), 0, 2},
    };
    for (const Case& c : cases) {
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
        if (pcm) EXPECT_LE(pcm->seconds(), 1.6) << size;
        else EXPECT_FALSE(error.empty()) << size;
    }
}

}  // namespace
