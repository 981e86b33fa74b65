// A game killed in the middle of flushing its user defaults (the battery pulled, the task swiped
// away) never loses what it had stored before: the file reads back as either the old or the new
// store, never as neither, and the next start writes again over whatever the kill left.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "engine/EngineTest.h"
#include "support/ScratchFolder.h"
#include "engine/assets/FileUtils.h"
#include "engine/services/UserDefaults.h"

namespace {

namespace fs = std::filesystem;
using engine::UserDefaults;

constexpr const char* kAddressKey = "EmailAddress";
constexpr const char* kFirst = "first@example.com";

class KillMidFlushTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(scratch_.make("kill-flush"));
        engine::FileUtils::instance().setWritablePath(folder());
        UserDefaults::instance().reload();
    }
    void TearDown() override {
        scratch_.remove();
        UserDefaults::instance().reload();
        EngineTest::TearDown();
    }

    /// True once anything but the store's own file is in the folder: a flush is under way.
    bool flushUnderWay() const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec)) {
            if (e.path().filename() != UserDefaults::kFileName) return true;
        }
        return false;
    }

    const std::string& folder() const { return scratch_.path(); }
    testsupport::ScratchFolder scratch_;
};

TEST_F(KillMidFlushTest, TheStoredAddressSurvivesAKillAtAnyPointOfAFlush) {
    UserDefaults& defaults = UserDefaults::instance();
    defaults.setStringForKey(kAddressKey, kFirst);
    ASSERT_TRUE(defaults.flush());

    // Half the rounds are killed as soon as the new file is being written, the others after a
    // growing delay, so that kills land before, during and after the write and the rename.
    constexpr int kRounds = 16;
    int killedWhileWriting = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string next = "round" + std::to_string(round) + "@example.com";
        pid_t child = faults::startChild([&] {
            UserDefaults& d = UserDefaults::instance();
            d.reload();
            // Big enough that writing it takes a while.
            d.setStringForKey("drawing", std::string(4 << 20, 'q'));
            d.setStringForKey(kAddressKey, next);
            for (;;) d.flush();
            return 0;
        });
        ASSERT_GT(child, 0);
        if (round % 2 == 0) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!flushUnderWay() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
            killedWhileWriting += flushUnderWay() ? 1 : 0;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 7));
        }
        ::kill(child, SIGKILL);
        EXPECT_EQ(faults::waitChild(child), 128 + SIGKILL);

        defaults.reload();
        const std::string stored = defaults.stringForKey(kAddressKey);
        EXPECT_TRUE(stored == kFirst || stored.rfind("round", 0) == 0) << "round " << round << ": the address reads \""
                                                                       << stored << "\"";
        EXPECT_FALSE(fs::exists(fs::path(folder()) / (std::string(UserDefaults::kFileName) + ".bad")))
            << "round " << round << ": the store was found damaged";
        // Back to the first store, as a fresh start that then flushes again over what was left.
        defaults.reload();
        defaults.removeKey("drawing");
        defaults.setStringForKey(kAddressKey, kFirst);
        ASSERT_TRUE(defaults.flush()) << "round " << round << ": a flush after the kill fails";
    }
    EXPECT_GT(killedWhileWriting, 0) << "no kill landed while a new file was being written";
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey(kAddressKey), kFirst);
}

}  // namespace
