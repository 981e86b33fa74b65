// Damaged sound files played as music and as effects through the OpenAL device of every platform,
// on OpenAL Soft's null output (no sound card needed): each is named in the log, refused or
// played as far as it goes, the caller can tell a refusal, and good sounds play on afterwards.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/EngineTest.h"
#include "support/ScratchFolder.h"
#include "support/Polling.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SoundHeader.h"
#include "engine/platform/ffmpeg/FfmpegSoundDecoder.h"
#include "engine/platform/openal/OpenAlAudioDevice.h"
#include "engine/services/SoundEngine.h"

namespace {

using testsupport::within;  // the null output mixes in real time

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::OpenAlAudioDevice;
using engine::SoundEngine;
using Bytes = std::vector<uint8_t>;

const std::string kPack = SPLASHKIN_DEFAULT_ASSET_DIR;
constexpr const char* kGoodMusic = "BGM.ogg";
constexpr const char* kGoodEffect = "Soap.ogg";

Bytes packFile(const std::string& name) {
    auto data = FileUtils::readFile(kPack + "/" + name);
    return data ? *data : Bytes{};
}

Bytes fixture(const std::string& name) {
    std::ifstream in(fs::path(SPLASHKIN_FAULTS_DATA) / name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

/// Where the sound of an Ogg stream starts: after its first pages of granule position 0, which
/// hold the codec's headers.
size_t oggHeadersEnd(const Bytes& ogg) {
    size_t at = 0;
    while (at + 27 <= ogg.size() && le32(ogg, at + 6) == 0 && le32(ogg, at + 10) == 0) {
        const size_t segments = ogg[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
        at += 27 + segments + body;
    }
    return at;
}

Bytes noise(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(random());
    return out;
}

Bytes cut(Bytes b, size_t size) {
    b.resize(std::min(size, b.size()));
    return b;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// A 16-bit PCM WAVE file of a tone, with what its header says set apart from what it holds.
struct Wave {
    uint32_t channels = 1;
    uint32_t rate = 22050;
    uint32_t frames = 11025;
    std::optional<uint32_t> claimedDataBytes = {};
};

Bytes wave(const Wave& w) {
    Bytes out;
    auto put16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xffff), put16(v >> 16); };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const uint32_t channels = std::min<uint32_t>(w.channels, 0xffff);
    const uint32_t dataBytes = w.frames * std::max<uint32_t>(channels, 1) * 2;
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(channels);
    put32(w.rate);
    put32(w.rate * channels * 2);
    put16(channels * 2);
    put16(16);
    tag("data");
    put32(w.claimedDataBytes.value_or(dataBytes));
    for (uint32_t i = 0; i < dataBytes / 2; ++i) put16(uint16_t(int16_t(8000 * ((i / 20) % 2 ? 1 : -1))));
    return out;
}

/// What playing a damaged file must come to.
enum class Outcome {
    Fine,     ///< an intact file: it plays and the log says nothing of it
    Refused,  ///< nothing plays, the caller is told, one log line names the file
    Partly,   ///< it plays as far as it goes, one log line names the file
};

struct Case {
    const char* name;
    const char* extension;
    /// The file's bytes; nothing: there is no such file.
    std::function<std::optional<Bytes>()> bytes;
    Outcome outcome;
    bool directory = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"IntactOgg", ".ogg", [] { return packFile("BGM.ogg"); }, Outcome::Fine},
    {"IntactWave", ".wav", [] { return wave({}); }, Outcome::Fine},
    {"Missing", ".ogg", [] { return std::nullopt; }, Outcome::Refused},
    {"Empty", ".ogg", [] { return Bytes{}; }, Outcome::Refused},
    {"Directory", ".ogg", [] { return std::nullopt; }, Outcome::Refused, true},
    {"OggCutInHalf", ".ogg", [] { Bytes b = packFile("BGM.ogg"); return cut(b, b.size() / 2); }, Outcome::Partly},
    {"OggHeadersOnly", ".ogg", [] { Bytes b = packFile("BGM.ogg"); return cut(b, oggHeadersEnd(b)); }, Outcome::Refused},
    {"OggGarbageAfterTheHeaders", ".ogg",
     [] {
         Bytes b = packFile("BGM.ogg");
         const size_t headers = oggHeadersEnd(b);
         return concat(cut(b, headers), noise(b.size() - headers, 3));
     },
     Outcome::Refused},
    {"OggNoise", ".ogg", [] { return noise(20000, 1); }, Outcome::Refused},
    {"PictureAsOgg", ".ogg", [] { return fixture("two.png"); }, Outcome::Refused},
    {"PictureAsWave", ".wav", [] { return fixture("two.png"); }, Outcome::Refused},
    {"WaveNoise", ".wav", [] { return noise(20000, 2); }, Outcome::Refused},
    {"WaveCutInHalf", ".wav", [] { Bytes b = wave({}); return cut(b, b.size() / 2); }, Outcome::Partly},
    {"WaveHeaderOnly", ".wav", [] { return cut(wave({}), 44); }, Outcome::Refused},
    {"WaveClaimsHugeData", ".wav", [] { return wave({.claimedDataBytes = 0xfffffff0u}); }, Outcome::Partly},
    {"WaveNoChannels", ".wav", [] { return wave({.channels = 0}); }, Outcome::Refused},
    {"WaveManyChannels", ".wav", [] { return wave({.channels = 65535, .frames = 4}); }, Outcome::Refused},
    {"WaveRateZero", ".wav", [] { return wave({.rate = 0}); }, Outcome::Refused},
    {"WaveRateOneHertz", ".wav", [] { return wave({.rate = 1}); }, Outcome::Refused},
    {"WaveRateHuge", ".wav", [] { return wave({.rate = 0xffffffffu}); }, Outcome::Refused},
    {"M4aCutToItsHeader", ".m4a", [] { return cut(packFile("Shower.m4a"), 64); }, Outcome::Refused},
    {"M4aNoise", ".m4a", [] { return noise(8000, 4); }, Outcome::Refused},
};

class DamagedSoundTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        EngineTest::SetUp();
        ASSERT_TRUE(scratch_.make("damaged-sounds"));
        for (const char* good : {kGoodMusic, kGoodEffect}) {
            const Bytes b = packFile(good);
            ASSERT_FALSE(b.empty()) << good;
            write(good, b);
        }
        previous_ = FileUtils::instance().assetDirectory();
        FileUtils::instance().setAssetDirectory(folder());
        auto owned = std::make_unique<OpenAlAudioDevice>(engine::nativeSoundDecoders());
        device_ = owned.get();
        ASSERT_TRUE(device_->isOpen()) << device_->failure();
        sound().setDevice(std::move(owned));
    }
    void TearDown() override {
        sound().setDevice(nullptr);  // closes the output
        device_ = nullptr;
        FileUtils::instance().setAssetDirectory(previous_);
        scratch_.remove();
        EngineTest::TearDown();
#if defined(__SANITIZE_ADDRESS__)
        // What is unreachable now leaked in this test, before the process ends.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a damaged sound leaked";
#endif
    }

    SoundEngine& sound() { return SoundEngine::instance(); }

    void write(const std::string& name, const Bytes& b) {
        std::ofstream(fs::path(folder()) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    /// Puts the case's file in the asset folder; its name.
    std::string place(const Case& c) {
        const std::string name = std::string(c.name) + c.extension;
        if (c.directory) fs::create_directories(fs::path(folder()) / name);
        else if (auto b = c.bytes()) write(name, *b);
        return name;
    }

    long mentions(const std::string& file) const {
        return std::count_if(logs_.begin(), logs_.end(),
                             [&](const std::string& line) { return line.find(file) != std::string::npos; });
    }

    /// The device still plays good sounds.
    void expectGoodSoundsPlay() {
        EXPECT_TRUE(sound().playBackgroundMusic(kGoodMusic, true));
        EXPECT_TRUE(device_->isMusicSounding());
        EXPECT_EQ(device_->loadedMusic(), kGoodMusic);
        const unsigned id = sound().playEffect(kGoodEffect, true);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(device_->isEffectSounding(id));
        sound().stopEffect(id);
        sound().stopBackgroundMusic(true);
    }

    OpenAlAudioDevice* device_ = nullptr;
    const std::string& folder() const { return scratch_.path(); }
    testsupport::ScratchFolder scratch_;
    std::string previous_;
};

class DamagedSoundCase : public DamagedSoundTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DamagedSoundCase, AsAnEffect) {
    const Case& c = GetParam();
    const std::string file = place(c);
    const long named = c.outcome == Outcome::Fine ? 0 : 1;

    const unsigned id = sound().playEffect(file, true);
    EXPECT_EQ(mentions(file), named) << testing::PrintToString(logs_);
    if (c.outcome == Outcome::Refused) {
        EXPECT_EQ(id, 0u) << "a refused effect must not look started";
        EXPECT_EQ(sound().effect(id), nullptr);
        EXPECT_FALSE(device_->isEffectLoaded(file));
    } else {
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(device_->isEffectSounding(id));
        EXPECT_GT(device_->effectSeconds(file), 0.0);
    }

    // Whatever the caller does with what it got back is harmless.
    sound().pauseEffect(id);
    sound().resumeEffect(id);
    sound().stopEffect(id);
    sound().pauseAllEffects();
    sound().resumeAllEffects();
    sound().stopAllEffects();

    // A child tapping on: the file is not read again, the log does not grow, no effect piles up.
    for (int i = 0; i < 300; ++i) {
        const unsigned again = sound().playEffect(file, i % 2 == 0);
        if (c.outcome == Outcome::Refused) {
            EXPECT_EQ(again, 0u);
        }
        sound().stopEffect(again);
    }
    EXPECT_EQ(mentions(file), named) << "one line per file until it is unloaded";
    EXPECT_TRUE(sound().effects().empty());
    EXPECT_LE(device_->loadedEffectCount(), 1u);

    sound().preloadEffect(file);
    sound().unloadEffect(file);
    sound().unloadEffect(file);
    EXPECT_FALSE(device_->isEffectLoaded(file));
    expectGoodSoundsPlay();
}

TEST_P(DamagedSoundCase, AsMusic) {
    const Case& c = GetParam();
    const std::string file = place(c);
    const long named = c.outcome == Outcome::Fine ? 0 : 1;

    const bool played = sound().playBackgroundMusic(file, true);
    EXPECT_EQ(mentions(file), named) << testing::PrintToString(logs_);
    if (c.outcome == Outcome::Refused) {
        EXPECT_FALSE(played);
        EXPECT_FALSE(sound().isBackgroundMusicPlaying()) << "a refused track must not look playing";
        EXPECT_FALSE(sound().willPlayBackgroundMusic());
        EXPECT_FALSE(device_->isMusicSounding());
        EXPECT_EQ(device_->loadedMusic(), "");
    } else {
        EXPECT_TRUE(played);
        EXPECT_TRUE(sound().isBackgroundMusicPlaying());
        EXPECT_TRUE(device_->isMusicSounding());
    }

    // Going to the background and back, the menu's rewind, a stop: all harmless.
    sound().pauseBackgroundMusic();
    sound().resumeBackgroundMusic();
    sound().rewindBackgroundMusic();
    if (c.outcome == Outcome::Refused) {
        EXPECT_FALSE(device_->isMusicSounding());
    }
    sound().stopBackgroundMusic(false);
    EXPECT_FALSE(device_->isMusicSounding());

    // Music is asked for once a screen; a refused track is tried again and named again each time.
    for (int i = 0; i < 5; ++i) sound().playBackgroundMusic(file, i % 2 == 0);
    EXPECT_EQ(mentions(file), c.outcome == Outcome::Refused ? 6 : named);
    sound().preloadBackgroundMusic(file);
    if (c.outcome == Outcome::Refused) {
        EXPECT_FALSE(sound().willPlayBackgroundMusic());
    }
    sound().stopBackgroundMusic(true);
    expectGoodSoundsPlay();
}

INSTANTIATE_TEST_SUITE_P(Sounds, DamagedSoundCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The header check finds nothing wrong with a sound file.
TEST(SoundHeaderCheck, EverySoundOfThePackPassesIt) {
    size_t sounds = 0;
    for (const auto& entry : fs::directory_iterator(kPack)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".ogg" && extension != ".wav" && extension != ".m4a") continue;
        const auto bytes = FileUtils::readFile(entry.path().string());
        ASSERT_TRUE(bytes) << entry.path();
        const engine::SoundCheck check = engine::checkSoundFile(bytes->data(), bytes->size());
        EXPECT_TRUE(check.playable) << entry.path().filename() << ": " << check.problem;
        EXPECT_EQ(check.problem, "") << entry.path().filename();
        // The header tells how long an Ogg or WAVE sound plays (the headless runner's effects
        // end after it); the pack's are short sounds and tracks of a minute or two at most.
        if (extension != ".m4a") {
            EXPECT_GT(check.seconds, 0.05) << entry.path().filename();
            EXPECT_LT(check.seconds, 300) << entry.path().filename();
        }
        ++sounds;
    }
    EXPECT_GE(sounds, 40u) << "the pack's sounds are missing";
}

// Faults that show while the track plays ----------------------------------------------------

TEST_F(DamagedSoundTest, MusicCutPartwayStopsCleanlyWhereTheFileEnds) {
    Bytes b = packFile("BGM.ogg");
    write("CutPartway.ogg", cut(b, oggHeadersEnd(b) + (b.size() - oggHeadersEnd(b)) / 4));

    ASSERT_TRUE(sound().playBackgroundMusic("CutPartway.ogg", false));
    EXPECT_EQ(mentions("CutPartway.ogg"), 1);
    EXPECT_TRUE(device_->isMusicSounding());
    // The whole track lasts 8 s; the quarter left ends well before.
    EXPECT_TRUE(within(20, [&] {
        device_->update();
        return !sound().isBackgroundMusicPlaying();
    }));
    EXPECT_FALSE(device_->isMusicSounding());
    EXPECT_EQ(device_->queuedMusicBuffers(), 0);
    sound().rewindBackgroundMusic();  // plays the part that is there again
    EXPECT_TRUE(device_->isMusicSounding());
    expectGoodSoundsPlay();
}

TEST_F(DamagedSoundTest, MusicWithGarbageInTheMiddleLoopsOnAndStops) {
    Bytes b = packFile("BGM.ogg");
    const size_t headers = oggHeadersEnd(b);
    const size_t middle = headers + (b.size() - headers) / 3;
    const Bytes garbage = noise((b.size() - headers) / 3, 5);
    std::copy(garbage.begin(), garbage.end(), b.begin() + std::ptrdiff_t(middle));
    write("GarbledMiddle.ogg", b);

    ASSERT_TRUE(sound().playBackgroundMusic("GarbledMiddle.ogg", true));
    EXPECT_EQ(mentions("GarbledMiddle.ogg"), 1);
    // Frames long enough for the decoder to go through the garbage (it runs ahead of what is
    // heard by the music's queue); the track plays on.
    bool gap = false;
    within(3.5, [&] {
        device_->update();
        gap = gap || !device_->isMusicSounding();
        return false;
    });
    EXPECT_FALSE(gap);
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
    sound().pauseBackgroundMusic();
    sound().resumeBackgroundMusic();
    sound().stopBackgroundMusic(true);
    EXPECT_FALSE(device_->isMusicSounding());
    EXPECT_EQ(device_->queuedMusicBuffers(), 0);
    expectGoodSoundsPlay();
}

}  // namespace
