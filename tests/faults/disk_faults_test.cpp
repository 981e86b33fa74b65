// A writable folder that is full or read-only while the user defaults are flushed or a picture
// is saved: the write is reported as failed with a log line naming the file, the file written
// before stays whole, nothing half-written is left beside it, and once the fault is gone the
// next write goes through.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "engine/EngineTest.h"
#include "support/ScratchFolder.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"
#include "engine/base/Random.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/sdl/OffscreenCanvas.h"
#include "engine/services/UserDefaults.h"

namespace {

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::UserDefaults;

constexpr const char* kAddressKey = "EmailAddress";
constexpr const char* kPicture = "report.png";

enum class Fault { DiskFull, ReadOnly };
enum class Write { Defaults, Picture };

/// What the child reports about the write it tried under the fault.
enum ChildResult { kRefused = 0, kReportedSuccess = 10, kNoLogLine = 11, kNoPicture = 12 };

struct Case {
    const char* name;
    Write write;
    Fault fault;
};

/// An opaque picture of noise, so that its PNG file cannot be compressed below the size limit.
engine::Image noise(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = i % 4 == 3 ? 255 : uint8_t(engine::random32() & 0xff);
    return engine::Image(w, h, std::move(rgba));
}

engine::Image solid(int w, int h, uint8_t r) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = r, rgba[i + 3] = 255;
    return engine::Image(w, h, std::move(rgba));
}

/// Draws the picture into a render texture and saves it under kPicture.
bool savePicture(engine::Image picture) {
    const int w = picture.width(), h = picture.height();
    engine::RenderTexture* target = engine::RenderTexture::create(w, h);
    if (!target) return false;
    engine::Sprite* sprite = engine::Sprite::createWithTexture(engine::Texture::createWithImage(std::move(picture)));
    sprite->setPosition(engine::Vec2{w / 2.0f, h / 2.0f});
    target->begin();
    target->visitNode(sprite);
    target->end();
    return target->saveToFile(kPicture, true);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DiskFaultTest : public enginetest::EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::OffscreenCanvas::installForNodes();  // the pictures are render textures, as a platform makes them
        ASSERT_TRUE(scratch_.make("disk-faults"));
        ::chmod(folder().c_str(), 0755);  // the unprivileged child may look inside
        FileUtils::instance().setWritablePath(folder());
        UserDefaults::instance().reload();
        engine::seedRandom(3);
    }
    void TearDown() override {
        ::chmod(folder().c_str(), 0755);
        scratch_.remove();
        UserDefaults::instance().reload();
        EngineTest::TearDown();
    }

    std::optional<engine::Image> readPicture() const {
        std::ifstream in(fs::path(folder()) / kPicture, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return engine::Image::decode(bytes.data(), bytes.size());
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string& folder() const { return scratch_.path(); }
    testsupport::ScratchFolder scratch_;
};

TEST_P(DiskFaultTest, TheWriteFailsLoudlyAndTheFileBeforeItStaysWhole) {
    const Case& c = GetParam();
    const std::string file = c.write == Write::Defaults ? UserDefaults::kFileName : kPicture;

    // What a first, sound write left.
    if (c.write == Write::Defaults) {
        UserDefaults::instance().setStringForKey(kAddressKey, "first@example.com");
        ASSERT_TRUE(UserDefaults::instance().flush());
    } else {
        ASSERT_TRUE(savePicture(solid(16, 8, 200)));
    }
    const std::vector<std::string> before = entries();
    ASSERT_EQ(before, std::vector<std::string>{file});

    faults::ChildLimits limits;
    if (c.fault == Fault::DiskFull) limits.fileSizeLimit = 2048;
    if (c.fault == Fault::ReadOnly) {
        limits.withoutRoot = true;
        ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
    }
    const int result = faults::runInChild(
        [&] {
            std::vector<std::string> lines;
            engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
            bool ok;
            if (c.write == Write::Defaults) {
                UserDefaults::instance().setStringForKey(kAddressKey, "second@example.com");
                UserDefaults::instance().setStringForKey("filler", std::string(16 * 1024, 'x'));
                ok = UserDefaults::instance().flush();
            } else {
                ok = savePicture(noise(96, 96));
            }
            if (ok) return int(kReportedSuccess);
            for (const std::string& line : lines) {
                if (line.find(file) != std::string::npos) return int(kRefused);
            }
            return int(kNoLogLine);
        },
        limits);
    ::chmod(folder().c_str(), 0755);
    EXPECT_EQ(result, kRefused) << "10: the failed write was reported as done; 11: no log line named " << file;
    EXPECT_EQ(entries(), before) << "nothing half-written is left beside the file";

    // The file still holds the first write.
    if (c.write == Write::Defaults) {
        UserDefaults::instance().reload();
        EXPECT_EQ(UserDefaults::instance().stringForKey(kAddressKey), "first@example.com");
    } else {
        std::optional<engine::Image> kept = readPicture();
        ASSERT_TRUE(kept.has_value()) << "the picture saved before is still a picture";
        EXPECT_EQ(kept->width(), 16);
        EXPECT_EQ(kept->pixelAt(3, 3).r, 200);
    }

    // With the fault gone, the same write goes through.
    if (c.write == Write::Defaults) {
        UserDefaults::instance().setStringForKey(kAddressKey, "third@example.com");
        ASSERT_TRUE(UserDefaults::instance().flush());
        UserDefaults::instance().reload();
        EXPECT_EQ(UserDefaults::instance().stringForKey(kAddressKey), "third@example.com");
    } else {
        ASSERT_TRUE(savePicture(noise(96, 96)));
        std::optional<engine::Image> saved = readPicture();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->width(), 96);
    }
}

// A game that saves a picture before anything else was written (the feedback form's capture on a
// first run) finds no writable folder yet: the save makes it, as a flush of the defaults does.
TEST_F(DiskFaultTest, APictureSavedFirstMakesTheWritableFolder) {
    const fs::path fresh = fs::path(folder()) / "not" / "made" / "yet";
    FileUtils::instance().setWritablePath(fresh.string());
    EXPECT_TRUE(savePicture(solid(4, 4, 90)));
    EXPECT_TRUE(fs::is_regular_file(fresh / kPicture));
}

const Case kCases[] = {
    {"DefaultsOnAFullDisk", Write::Defaults, Fault::DiskFull},
    {"DefaultsInAReadOnlyFolder", Write::Defaults, Fault::ReadOnly},
    {"PictureOnAFullDisk", Write::Picture, Fault::DiskFull},
    {"PictureInAReadOnlyFolder", Write::Picture, Fault::ReadOnly},
};

INSTANTIATE_TEST_SUITE_P(Faults, DiskFaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
