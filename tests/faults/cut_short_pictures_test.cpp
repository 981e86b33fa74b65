// Pictures of the asset pack cut short or padded: every damaged one is named in the log (a cut
// JPEG still shows as far as it decodes), and a sound one, padded with zeros included, is not.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/EngineTest.h"
#include "support/ScratchFolder.h"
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
    std::vector<uint8_t> tail = {};  ///< bytes added after the cut (chunks of a PNG)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CutShortPictureTest : public enginetest::EngineTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(scratch_.make("cut-pictures"));
        previous_ = engine::FileUtils::instance().assetDirectory();
        engine::FileUtils::instance().setAssetDirectory(folder());
    }
    void TearDown() override {
        engine::FileUtils::instance().setAssetDirectory(previous_);
        scratch_.remove();
        EngineTest::TearDown();
    }
    const std::string& folder() const { return scratch_.path(); }
    testsupport::ScratchFolder scratch_;
    std::string previous_;
};

TEST_P(CutShortPictureTest, ADamagedPictureIsNamedInTheLog) {
    const Case& c = GetParam();
    std::vector<uint8_t> bytes = fixture(c.fixture);
    ASSERT_GT(bytes.size(), 60u) << "fixture " << c.fixture;
    if (c.cutTo) bytes.resize(c.cutTo);
    bytes.insert(bytes.end(), c.zerosAdded, 0);
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    const std::string name = std::string(c.name) + fs::path(c.fixture).extension().string();
    std::ofstream(fs::path(folder()) / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                     std::streamsize(bytes.size()));

    std::optional<engine::Image> image = engine::Image::fromAsset(name);
    EXPECT_EQ(image.has_value(), c.decodes);
    EXPECT_EQ(logContains(name), c.named);
}

/// A PNG chunk of that type and data, with its length and check sum.
std::vector<uint8_t> chunk(const char* type, const std::string& body, uint32_t length) {
    std::vector<uint8_t> out{uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(crc >> shift));
    return out;
}
std::vector<uint8_t> chunk(const char* type, const std::string& body) { return chunk(type, body, uint32_t(body.size())); }

/// The header chunk of two.png ends at byte 33, its picture data chunk at byte 65.
constexpr size_t kAfterHeader = 33;
constexpr size_t kAfterPixels = 65;

const Case kCases[] = {
    {"whole", "noise.jpg", 0, 0, true, false},
    {"padded", "noise.jpg", 0, 16, true, false},
    {"without_end_marker", "noise.jpg", 1707, 0, true, true},
    {"halved", "noise.jpg", 1000, 0, true, true},
    {"halved_then_padded", "noise.jpg", 1000, 8, true, true},
    {"png_whole", "two.png", 0, 0, true, false},
    {"png_halved", "two.png", 40, 0, false, true},
    // Files that end before their picture data once sent the decoder round for ever.
    {"png_ends_after_a_text_chunk", "two.png", kAfterHeader, 0, false, true, chunk("tEXt", std::string("k\0v", 3))},
    {"png_chunk_runs_past_the_end", "two.png", kAfterHeader, 0, false, true, chunk("tRNS", std::string(10, '\0'), 300)},
    {"png_ends_after_its_header", "two.png", kAfterHeader, 0, false, true},
    {"png_text_after_the_pixels_no_end", "two.png", kAfterPixels, 0, true, false, chunk("tEXt", std::string("k\0v", 3))},
};

INSTANTIATE_TEST_SUITE_P(Pictures, CutShortPictureTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
