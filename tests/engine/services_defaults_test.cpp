// The user-defaults store: typed values, persistence across runs, atomic flushes, damaged files.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "EngineTest.h"
#include "engine/assets/FileUtils.h"
#include "engine/services/UserDefaults.h"

namespace {

namespace fs = std::filesystem;
using engine::UserDefaults;
// The same limit the engine's file code declares, so the oversized case below follows it if it
// changes.
constexpr size_t kFileLimit = engine::FileUtils::kMaxFileBytes;

// Reads in binary so line endings stay as written. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

/// Each test gets its own empty writable directory.
class UserDefaultsTest : public enginetest::EngineTest {
protected:
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a pointer to a literal. The old writable path is saved before the switch, for TearDown to
    // restore.
    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/services-defaults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previousWritable_ = engine::FileUtils::instance().writableDirectory();
        engine::FileUtils::instance().setWritablePath(dir_.string());
    }
    void TearDown() override {
        // The engine is pointed back at the old directory before this one is deleted, so the path
        // it holds does not lead to a removed directory.
        engine::FileUtils::instance().setWritablePath(previousWritable_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        EngineTest::TearDown();
    }

    // One shared instance across tests. A fresh start comes from the new writable directory, since
    // the store reads its values from the current one.
    UserDefaults& store() { return UserDefaults::instance(); }
    fs::path file() const { return dir_ / "UserDefault.xml"; }

    fs::path dir_;
    std::string previousWritable_;
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesAFlushAndANewRun) {
    // Chosen to strain the XML round trip: outer spaces, markup characters, non-ASCII text and a
    // carriage return, which an XML parser turns into a plain newline unless it was written
    // escaped.
    const std::string tricky = "  <a href=\"x\">&amp; 'quotes'\n\tline two\r\nünïcødé 日本  ";
    store().setBoolForKey("sound", true);
    store().setIntForKey("level", -42);
    store().setFloatForKey("volume", 0.1f);
    store().setDoubleForKey("offset", 0.1);
    store().setStringForKey("EmailAddress", "kid@example.com");
    store().setStringForKey("tricky", tricky);
    store().setStringForKey("empty", "");
    store().setStringForKey("key with <odd> & \"chars\"", "v");
    ASSERT_TRUE(store().flush());

    // Drops the values in memory and reads the file again, so the checks below see what was really
    // written.
    store().reload();  // what the next run sees
    EXPECT_TRUE(store().boolForKey("sound"));
    EXPECT_EQ(store().intForKey("level"), -42);
    EXPECT_EQ(store().floatForKey("volume"), 0.1f);  // exact, not approximately
    EXPECT_EQ(store().doubleForKey("offset"), 0.1);
    EXPECT_EQ(store().stringForKey("EmailAddress"), "kid@example.com");
    EXPECT_EQ(store().stringForKey("tricky"), tricky);
    EXPECT_TRUE(store().hasKey("empty"));
    // A stored empty string is a value; the fallback is for keys that are absent or do not
    // convert.
    EXPECT_EQ(store().stringForKey("empty", "fallback"), "");
    EXPECT_EQ(store().stringForKey("key with <odd> & \"chars\""), "v");
    EXPECT_EQ(store().entries().size(), 8u);
    // Entries hold a type and a text, so the number -42 is kept as "-42".
    EXPECT_EQ(store().entries().at("level"), (engine::DefaultsEntry{engine::DefaultsType::Int, "-42"}));
    EXPECT_EQ(store().entries().at("volume").text, "0.1");  // the shortest exact text, readable in the file
}

TEST_F(UserDefaultsTest, FallbacksForMissingKeysAndValuesOfAnotherKind) {
    store().setStringForKey("word", "abc");
    store().setIntForKey("seven", 7);
    store().setStringForKey("half", "0.5x");

    EXPECT_EQ(store().intForKey("absent", 3), 3);
    EXPECT_EQ(store().stringForKey("absent", "none"), "none");
    EXPECT_TRUE(store().boolForKey("absent", true));
    // The key exists but "abc" is no number, so the fallback 9 comes back instead of 0.
    EXPECT_EQ(store().intForKey("word", 9), 9);
    EXPECT_TRUE(store().boolForKey("word", true));
    EXPECT_EQ(store().floatForKey("half", 2), 2);  // trailing junk is not a number
    EXPECT_EQ(store().floatForKey("seven"), 7.0f);   // an int reads as a float
    EXPECT_EQ(store().stringForKey("seven"), "7");

    // An empty key is ignored: nothing is stored under it.
    store().setStringForKey("", "no key");
    EXPECT_FALSE(store().hasKey(""));
    store().removeKey("word");
    EXPECT_FALSE(store().hasKey("word"));
}

TEST_F(UserDefaultsTest, ChangesReachTheFileOnlyOnFlush) {
    store().setStringForKey("EmailAddress", "first@example.com");
    ASSERT_TRUE(store().flush());
    store().setStringForKey("EmailAddress", "second@example.com");

    // Without a flush in between, the second address exists in memory alone, and the reload brings
    // back the first.
    store().reload();
    EXPECT_EQ(store().stringForKey("EmailAddress"), "first@example.com");
}

TEST_F(UserDefaultsTest, AFailedFlushKeepsThePreviousFile) {
    store().setStringForKey("EmailAddress", "kept@example.com");
    ASSERT_TRUE(store().flush());
    const std::string before = readText(file());

    // The temporary file's name is taken by a directory, so the new contents cannot be written.
    fs::create_directory(dir_ / "UserDefault.xml.tmp");
    store().setStringForKey("EmailAddress", "lost@example.com");
    // The new contents go to the temporary name first and replace the real file afterwards. Here
    // the first step fails, so the old file is not touched.
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(logContains("the previous file is kept"));
    EXPECT_EQ(readText(file()), before);
    store().reload();
    EXPECT_EQ(store().stringForKey("EmailAddress"), "kept@example.com");

    // Once the way is clear the next flush succeeds and leaves no temporary behind.
    fs::remove(dir_ / "UserDefault.xml.tmp");
    store().setStringForKey("EmailAddress", "new@example.com");
    EXPECT_TRUE(store().flush());
    // The temporary has become the real file, so its name is free again.
    EXPECT_FALSE(fs::exists(dir_ / "UserDefault.xml.tmp"));
    store().reload();
    EXPECT_EQ(store().stringForKey("EmailAddress"), "new@example.com");
}

TEST_F(UserDefaultsTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    const char* damaged[] = {
        "",                                                  // truncated to nothing
        "not xml at all",                                    // garbage
        "<userDefaults><entry key=\"EmailAddress\" type=\"string\">a@b.c",  // cut mid-write
        "<?xml version=\"1.0\"?><settings/>",                // someone else's file
    };
    // Each round starts without the copy set aside by the round before, and with an empty log, so
    // the checks below speak for the current content.
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        logs_.clear();
        fs::remove(dir_ / "UserDefault.xml.bad");
        writeText(file(), content);
        store().reload();

        // The content cut off in the middle holds a readable piece of this key, yet nothing of it
        // may be taken over.
        EXPECT_EQ(store().stringForKey("EmailAddress", "none"), "none");
        EXPECT_TRUE(store().entries().empty());
        EXPECT_TRUE(logContains("UserDefault.xml.bad"));
        EXPECT_EQ(readText(dir_ / "UserDefault.xml.bad"), content);
        // The damaged file is moved, not copied, which leaves the normal name free for the next
        // flush.
        EXPECT_FALSE(fs::exists(file()));

        // The store works again and the damaged copy stays for a look.
        store().setStringForKey("EmailAddress", "fresh@example.com");
        // Writing a new store must leave the copy set aside as it was.
        ASSERT_TRUE(store().flush());
        store().reload();
        EXPECT_EQ(store().stringForKey("EmailAddress"), "fresh@example.com");
        EXPECT_EQ(readText(dir_ / "UserDefault.xml.bad"), content);
    }
}

// Opening a FIFO for reading normally waits for a writer, and reading an endless device does not
// end, so the store has to settle what kind of file it has, and how large, before it reads.
TEST_F(UserDefaultsTest, AStoreNameThatIsNoRegularFileGivesTheDefaultsAndNeverBlocks) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool flushReplacesIt;  // a directory cannot be replaced by the store's file
    } cases[] = {
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, false},
        {"a link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, true},
        {"a FIFO nobody writes to", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
        {"a file over the size limit",
         [](const fs::path& p) {
             writeText(p, "<?xml version=\"1.0\"?><userDefaults>");
             // One byte past the limit, the smallest size that must be refused. The start is a
             // valid store header, so size is what rules it out.
             fs::resize_file(p, kFileLimit + 1);  // sparse: costs no disk
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logs_.clear();
        std::error_code ec;
        // remove_all also handles a directory, and the error code keeps a missing file from
        // throwing.
        fs::remove_all(file(), ec);
        c.make(file());
        store().reload();

        EXPECT_EQ(store().intForKey("level", 7), 7);
        EXPECT_TRUE(store().entries().empty());
        EXPECT_TRUE(logContains(file().string())) << "the log names the file";
        EXPECT_TRUE(logContains("using the defaults"));
        // Unlike damaged XML, these are left where they are on loading.
        EXPECT_FALSE(fs::exists(dir_ / "UserDefault.xml.bad")) << "what is no store is not moved";

        store().setIntForKey("level", 3);
        // A rename puts the new file in place of a link, a FIFO or a regular file, but it cannot
        // replace a directory with a file.
        EXPECT_EQ(store().flush(), c.flushReplacesIt);
        store().reload();
        // After a flush that worked, the reload finds 3; after one that failed, the unsaved 3 is
        // dropped and the fallback 7 returns.
        EXPECT_EQ(store().intForKey("level", 7), c.flushReplacesIt ? 3 : 7);
        if (!c.flushReplacesIt) {
            EXPECT_TRUE(fs::is_directory(file()));
        }
        fs::remove_all(file(), ec);
    }
}

TEST_F(UserDefaultsTest, BadEntriesAreSkippedTheRestLoads) {
    writeText(file(),
              "<?xml version=\"1.0\"?><userDefaults>"
              "<entry key=\"good\" type=\"int\">5</entry>"
              "<entry type=\"int\">6</entry>"
              "<entry key=\"odd\" type=\"colour\">red</entry>"
              "</userDefaults>");
    // No reload is needed, as this is the first access since the directory changed. Of the three
    // entries, one lacks a key and one has an unknown type, which leaves one.
    EXPECT_EQ(store().intForKey("good"), 5);
    EXPECT_EQ(store().entries().size(), 1u);
    EXPECT_TRUE(logContains("skipped"));
}

TEST_F(UserDefaultsTest, ANewWritableDirectoryIsReadFromThere) {
    store().setIntForKey("where", 1);
    ASSERT_TRUE(store().flush());

    const fs::path other = dir_ / "other";
    engine::FileUtils::instance().setWritablePath(other.string());
    // Changing the directory also drops the values read from the old one, so "where" must not
    // carry over.
    EXPECT_FALSE(store().hasKey("where"));
    EXPECT_FALSE(fs::exists(other)) << "reading creates nothing; the first flush makes the directory";
    store().setIntForKey("where", 2);
    ASSERT_TRUE(store().flush());
    EXPECT_TRUE(fs::exists(other / "UserDefault.xml"));

    // Going back finds the 1 flushed there earlier; the 2 belongs to the other directory.
    engine::FileUtils::instance().setWritablePath(dir_.string());
    EXPECT_EQ(store().intForKey("where"), 1);
}

}  // namespace
