// Pictures of the asset pack cut short or padded: every damaged one is named in the log (a cut
// JPEG still shows as far as it decodes), and a sound one, padded with zeros included, is not.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/EngineTest.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(fs::path(SPLASHKIN_FAULTS_DATA) / name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Case {
    const char* name;
    const char* fixture;
    size_t cutTo;      ///< bytes kept (0: all)
    size_t zerosAdded;
    bool decodes;
    bool named;        ///< a log line names the file
};

class CutShortPictureTest : public enginetest::EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/splashkin-cut-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = engine::FileUtils::instance().assetDirectory();
        engine::FileUtils::instance().setAssetDirectory(folder_);
    }
    void TearDown() override {
        engine::FileUtils::instance().setAssetDirectory(previous_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
        EngineTest::TearDown();
    }
    std::string folder_, previous_;
};

TEST_P(CutShortPictureTest, ADamagedPictureIsNamedInTheLog) {
    const Case& c = GetParam();
    std::vector<uint8_t> bytes = fixture(c.fixture);
    ASSERT_GT(bytes.size(), 60u) << "fixture " << c.fixture;
    if (c.cutTo) bytes.resize(c.cutTo);
    bytes.insert(bytes.end(), c.zerosAdded, 0);
    const std::string name = std::string(c.name) + fs::path(c.fixture).extension().string();
    std::ofstream(fs::path(folder_) / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                     std::streamsize(bytes.size()));

    std::optional<engine::Image> image = engine::Image::fromAsset(name);
    EXPECT_EQ(image.has_value(), c.decodes);
    EXPECT_EQ(logContains(name), c.named);
}

const Case kCases[] = {
    {"whole", "noise.jpg", 0, 0, true, false},
    {"padded", "noise.jpg", 0, 16, true, false},
    {"without_end_marker", "noise.jpg", 1707, 0, true, true},
    {"halved", "noise.jpg", 1000, 0, true, true},
    {"halved_then_padded", "noise.jpg", 1000, 8, true, true},
    {"png_whole", "two.png", 0, 0, true, false},
    {"png_halved", "two.png", 40, 0, false, true},
};

INSTANTIATE_TEST_SUITE_P(Pictures, CutShortPictureTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
