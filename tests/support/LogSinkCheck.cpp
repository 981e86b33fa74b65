// Every test leaves the log sink as it found it. A sink a test's fixture leaves in place writes
// into that fixture, which is gone once the test has ended: the next line logged in the same
// process (under the sanitizers a use after free) would go there.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/Log.h"

namespace {

/// The program's own sink between tests: lines to standard error, as the engine's default.
struct BetweenTests {
    void operator()(const std::string& line) const { std::fprintf(stderr, "%s\n", line.c_str()); }
};

/// Puts the program's sink in place before each test and finds it there again after it (the
/// fixture has been destroyed by then); a test that leaves another sink fails.
class LogSinkCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::setLogSink(BetweenTests{}); }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        const engine::LogSink left = engine::setLogSink(BetweenTests{});
        if (left.target<BetweenTests>()) return;
        ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                      << " left a log sink of its own in place after its fixture was gone";
    }
};

// Listeners hear a test's end in the reverse order of their addition: this one, added after the
// result printer, is heard first, so its failure shows in that test's result.
const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LogSinkCheck);
    return true;
}();

}  // namespace
