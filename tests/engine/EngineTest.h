#pragma once
// Shared fixture of the engine tests: a fresh engine and the log lines of each test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"

namespace enginetest {

/// Resets the director (and every service through its reset hooks) before and after each test,
/// collects the log, and checks that the test left no engine object alive.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        baseline_ = engine::Ref::liveObjects();
        previousSink_ = engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }

    void TearDown() override {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        engine::setLogSink(previousSink_);
        if (checkLeaks_) {
            EXPECT_EQ(engine::Ref::liveObjects(), baseline_) << "engine objects leaked by the test";
        }
    }

    /// Runs n frames of dt seconds through the director.
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(dt);
    }

    bool logContains(const std::string& text) const {
        for (const auto& line : logs_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> logs_;
    bool checkLeaks_ = true;  // a test holding objects on purpose past TearDown may turn it off

private:
    engine::LogSink previousSink_;
    long baseline_ = 0;
};

}  // namespace enginetest
