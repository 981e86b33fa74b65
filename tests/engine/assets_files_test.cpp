// Files by bare name: confinement to the asset and writable directories, reads, atomic writes.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "assets_fixture.h"

namespace enginetest {
namespace {

using engine::FileUtils;
// Taken from FileUtils itself, so the boundary checks below follow the limit if it changes: a file
// of kFileLimit bytes must be read, one of kFileLimit + 1 refused.
constexpr size_t kFileLimit = FileUtils::kMaxFileBytes;

class AssetsFilesTest : public AssetTest {};

TEST_F(AssetsFilesTest, NamesResolveOnlyInsideTheAssetDirectory) {
    writeText("a.txt", "top");
    writeText("sub/b.txt", "nested");
    // The file outside really exists, so an empty result for it comes from the confinement and not
    // from a missing file.
    std::filesystem::create_directories(dir_ + "/outside");
    std::ofstream(dir_ + "/outside/secret.txt") << "secret";

    struct Case {
        std::string name;
        const char* contents;  // null: refused or missing
    } cases[] = {
        {"a.txt", "top"},
        {"sub/b.txt", "nested"},
        {"sub/../a.txt", "top"},                       // normalises back inside
        {"./a.txt", "top"},
        {"../outside/secret.txt", nullptr},            // escapes
        {"sub/../../outside/secret.txt", nullptr},
        {dir_ + "/outside/secret.txt", nullptr},       // absolute, elsewhere
        {"/etc/passwd", nullptr},
        {"", nullptr},
        {"missing.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the check for a log line further down cannot be met by an
        // earlier case.
        logs_.clear();
        auto data = FileUtils::instance().getFileData(c.name);
        if (c.contents) {
            // ASSERT leaves the test at once, which keeps the next line from dereferencing an
            // empty optional.
            ASSERT_TRUE(data.has_value());
            EXPECT_EQ(std::string(data->begin(), data->end()), c.contents);
            EXPECT_TRUE(FileUtils::instance().isFileExist(c.name));
        } else {
            EXPECT_FALSE(data.has_value());
            EXPECT_FALSE(FileUtils::instance().isFileExist(c.name));
            EXPECT_FALSE(logs_.empty()) << "a refused or missing file is logged";
        }
    }
    // A refused name gives an empty path. The log was last cleared for missing.txt, so the message
    // looked for next cannot be left over from the escaping names in the table.
    EXPECT_TRUE(FileUtils::instance().fullPathForFilename("../outside/secret.txt").empty());
    EXPECT_TRUE(logContains("leaves the asset directory"));
}

// An absolute path is judged by where it leads: the table above has one refused for lying
// elsewhere, while this one points into the asset directory and is read.
TEST_F(AssetsFilesTest, AbsolutePathOfAnAssetIsAccepted) {
    writeText("a.txt", "top");
    auto data = FileUtils::instance().getFileData(assetPath("a.txt"));
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->size(), 3u);
}

TEST_F(AssetsFilesTest, MissingAssetIsLoggedWithItsName) {
    EXPECT_FALSE(FileUtils::instance().getFileData("nothing-here.png").has_value());
    EXPECT_TRUE(logContains("nothing-here.png"));
}

// Each kind of file is made twice, once among the assets and once in the writable directory, since
// both ways of reading must refuse it. An ordinary blocking open of a FIFO without a writer would
// hang, and /dev/zero never ends, so a lost check may show as a stuck test rather than a failed
// one.
TEST_F(AssetsFilesTest, OnlyRegularFilesWithinTheSizeLimitAreRead) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Takes the full path so that one function serves both directories. An ASSERT inside it
        // leaves the lambda only; the loop goes on.
        std::function<void(const fs::path&)> make;
        const char* reason;
    } cases[] = {
        {"dir.png", [](const fs::path& p) { fs::create_directory(p); }, "directory"},
        {"zero.plist", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "device"},
        {"pipe.ogg", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "FIFO"},
        {"huge.png",
         [](const fs::path& p) {
             // One byte is written and the file is then stretched to the wanted size, so the test
             // need not write that much data itself.
             std::ofstream(p) << "x";
             fs::resize_file(p, kFileLimit + 1);
         },
         "allowed"},
    };
    auto& files = FileUtils::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(assetPath(c.name));
        logs_.clear();
        EXPECT_FALSE(files.getFileData(c.name).has_value());
        EXPECT_TRUE(logContains(c.name)) << "the log names the file";
        EXPECT_TRUE(logContains(c.reason));

        // The cases create one entry and not its parents, so the directory has to be there first.
        fs::create_directories(files.writablePath());
        c.make(files.writablePath() + c.name);
        // Without this the name logged by the asset read above would satisfy the last check.
        logs_.clear();
        EXPECT_FALSE(files.readWritableFile(c.name).has_value());
        EXPECT_TRUE(logContains(c.name));
    }
    // A file exactly at the limit is still read.
    {
        // The temporary stream closes at the end of the statement, so the byte is on file before
        // the resize. Finding it again at index 0 shows that contents came back, not just the
        // right length.
        std::ofstream(assetPath("limit.bin")) << "y";
        fs::resize_file(assetPath("limit.bin"), kFileLimit);
        auto data = files.getFileData("limit.bin");
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(data->size(), kFileLimit);
        EXPECT_EQ((*data)[0], 'y');
    }
}

TEST_F(AssetsFilesTest, WritableDirectoryIsCreatedOnDemand) {
    std::string deep = dir_ + "/w/deeper/";
    FileUtils::instance().setWritablePath(deep);
    // Must come before the call to writablePath(), because that call is what creates the
    // directory; setting the path alone does not.
    EXPECT_FALSE(std::filesystem::exists(deep));
    EXPECT_EQ(FileUtils::instance().writablePath(), deep);
    EXPECT_TRUE(std::filesystem::is_directory(deep));
}

TEST_F(AssetsFilesTest, WritableFilesRoundTripAndReplace) {
    auto& files = FileUtils::instance();
    EXPECT_FALSE(files.readWritableFile("state.txt").has_value());
    ASSERT_TRUE(files.writeWritableFile("state.txt", std::string("first version")));
    // Shorter than the first text on purpose: writing over the old bytes without cutting the file
    // would leave "2ndst version".
    ASSERT_TRUE(files.writeWritableFile("state.txt", std::string("2nd")));
    auto data = files.readWritableFile("state.txt");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), "2nd");
    EXPECT_FALSE(std::filesystem::exists(files.writablePath() + "state.txt.tmp")) << "no temp file left";
    EXPECT_TRUE(files.removeWritableFile("state.txt"));
    EXPECT_FALSE(files.isWritableFileExist("state.txt"));
}

// The write fails before anything takes the place of the old file, so the old contents must still
// be readable, and the directory blocking the temporary name must survive the clean-up.
TEST_F(AssetsFilesTest, FailedWriteKeepsTheOldContents) {
    auto& files = FileUtils::instance();
    ASSERT_TRUE(files.writeWritableFile("defaults.xml", std::string("old contents")));
    // The temporary file cannot be created: its name is taken by a directory.
    std::filesystem::create_directory(files.writablePath() + "defaults.xml.tmp");
    logs_.clear();
    EXPECT_FALSE(files.writeWritableFile("defaults.xml", std::string("new")));
    EXPECT_TRUE(logContains("defaults.xml"));
    auto data = files.readWritableFile("defaults.xml");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), "old contents");
    EXPECT_TRUE(std::filesystem::is_directory(files.writablePath() + "defaults.xml.tmp")) << "not deleted";
}

TEST_F(AssetsFilesTest, AFileWrittenInTheBackgroundIsWaitedForByWhateverReadsIt) {
    auto& files = FileUtils::instance();
    // The bytes are made slowly on the writer's thread; the reads below must still see them whole.
    std::atomic<bool> made{false};
    auto slowly = [&made](std::string text) {
        // The inner function runs later on the writer's thread, so it holds its own copy of the
        // text. The flag is held by reference and must outlive the write, and it is atomic because
        // two threads use it.
        return [&made, text](std::string&) -> std::optional<std::vector<uint8_t>> {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            made = true;
            return std::vector<uint8_t>(text.begin(), text.end());
        };
    };
    const std::string path = files.writablePathForFilename("capture.png");
    // Compared with its earlier value, so the test does not depend on where the count starts. It
    // has already risen when the background call returns, before any read has waited for the
    // bytes.
    const uint64_t writes = files.writesOf(path);
    files.writeWritableFileInBackground("capture.png", slowly("first"));
    EXPECT_EQ(files.writesOf(path), writes + 1);
    auto data = files.readWritableFile("capture.png");
    EXPECT_TRUE(made);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), "first");

    // The read above has waited for the first write, so no writer can set the flag between this
    // line and the next write.
    made = false;
    files.writeWritableFileInBackground("capture.png", slowly("second"));
    EXPECT_TRUE(files.isWritableFileExist("capture.png"));
    EXPECT_TRUE(made) << "asking whether it is there waits too";
    made = false;
    files.writeWritableFileInBackground("capture.png", slowly("third"));
    ASSERT_TRUE(files.writeWritableFile("capture.png", std::string("fourth")));
    EXPECT_TRUE(made) << "a second write waits for the first";
    data = files.getFileData(path);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), "fourth");

    // A failure is told on the engine's thread once it is known, and the old file stays.
    std::filesystem::create_directory(files.writablePath() + "capture.png.tmp");
    logs_.clear();
    files.writeWritableFileInBackground("capture.png", slowly("lost"));
    // Polls for at most 200 x 5 ms, about a second, against the 50 ms the bytes take, and stops at
    // the first log line. The calls are made on this thread because that is where the failure gets
    // reported.
    for (int i = 0; i < 200 && logs_.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        files.finishBackgroundWrites();
    }
    EXPECT_TRUE(logContains("capture.png"));
    data = files.readWritableFile("capture.png");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), "fourth");
    // Here the maker of the bytes fails rather than the disk: it returns nothing and leaves its
    // reason in error, which has to reach the log.
    files.writeWritableFileInBackground("late.png", [](std::string& error) -> std::optional<std::vector<uint8_t>> {
        error = "no picture";
        return std::nullopt;
    });
    logs_.clear();
    engine::Director::reset();  // waits for it
    EXPECT_TRUE(logContains("no picture"));
    EXPECT_FALSE(files.isWritableFileExist("late.png"));
}

TEST_F(AssetsFilesTest, WritableNamesCannotEscape) {
    auto& files = FileUtils::instance();
    EXPECT_FALSE(files.writeWritableFile("../escaped.txt", std::string("x")));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/escaped.txt"));
    EXPECT_FALSE(files.writeWritableFile("/tmp/escaped-splashkin.txt", std::string("x")));
    EXPECT_TRUE(logContains("leaves the writable directory"));
    // A subdirectory in the name is allowed as long as it stays inside; the test does not create
    // "sub" itself.
    EXPECT_TRUE(files.writeWritableFile("sub/inside.txt", std::string("x")));
    EXPECT_TRUE(files.isWritableFileExist("sub/inside.txt"));
}

// Bare names given to getFileData are looked up among the assets, so a file the game wrote is
// reached through its absolute path, which is accepted inside the writable directory too.
TEST_F(AssetsFilesTest, WritableFileCanBeReadBackAsAnAssetByAbsolutePath) {
    auto& files = FileUtils::instance();
    ASSERT_TRUE(files.writeWritableFile("shot.png", std::string("png")));
    auto data = files.getFileData(files.writablePath() + "shot.png");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->size(), 3u);
}

// The directories are configuration: a game relaunched after an engine reset (a runner that
// stops and starts again) still finds its assets and its own files.
TEST_F(AssetsFilesTest, AnEngineResetKeepsBothDirectories) {
    writeText("kept.txt", "still here");
    // Copies taken before the reset, so the comparison does not lean on anything the reset may
    // change.
    const std::string assets = FileUtils::instance().assetDirectory();
    const std::string writable = FileUtils::instance().writableDirectory();
    engine::Director::reset();
    EXPECT_EQ(FileUtils::instance().assetDirectory(), assets);
    EXPECT_EQ(FileUtils::instance().writableDirectory(), writable);
    // Reading by bare name shows that the kept directory is still used for lookups and not merely
    // reported.
    EXPECT_EQ(FileUtils::instance().getStringFromFile("kept.txt"), "still here");
}

}  // namespace
}  // namespace enginetest
