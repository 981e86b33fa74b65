#pragma once
// Shared fixture of the game tests: a fresh engine and game state, the game launched through its
// own delegate on a headless 640 x 960 frame, and helpers to reach and touch its screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameState.h"
#include "Layout.h"
#include "NDKHelper.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/services/SoundEngine.h"
#include "support/DesignPoint.h"

namespace gametest {

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        restoreInitialGameState();
        engine::FileUtils::instance().setAssetDirectory(SPLASHKIN_DEFAULT_ASSET_DIR);
        engine::seedRandom(7);
        baseline_ = engine::Ref::liveObjects();
        previousSink_ = engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }

    void TearDown() override {
        driver.stop();
        engine::Director::reset();
        engine::AutoreleasePool::current().drain();
        engine::setLogSink(previousSink_);
        restoreInitialGameState();
        EXPECT_EQ(engine::Ref::liveObjects(), baseline_) << "engine objects outlived the game";
    }

    /// Starts the game as the platform does: the delegate's launch handler runs the title.
    void launch(const std::string& language = "en") {
        driver.setLanguage(language);
        ASSERT_TRUE(driver.start([] { return std::make_unique<AppDelegate>(); }, engine::Size{640, 960}));
    }

    /// The main layer of the running scene when it is a T and no transition runs, else null.
    template <class T>
    T* screen() const {
        engine::Scene* scene = driver.runningScene();
        if (!scene || dynamic_cast<engine::TransitionScene*>(scene) || scene->children().empty()) return nullptr;
        return dynamic_cast<T*>(scene->children().front());
    }

    /// Runs frames until a T is on screen (at most `seconds`); null when it never comes.
    template <class T>
    T* waitFor(double seconds = 5) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (T* layer = screen<T>()) return layer;
            driver.frame();
        }
        return screen<T>();
    }

    /// Opens a screen directly, as a scene change from another screen would (one frame later).
    template <class T>
    T* open() {
        engine::Director::instance().replaceScene(T::scene());
        driver.frame();
        return screen<T>();
    }

    /// A tap on the middle of the node, wherever it is drawn.
    void tapNode(const engine::Node* node) { driver.tap(centreOf(node)); }
    static engine::Vec2 centreOf(const engine::Node* node) {
        const engine::Size s = node->contentSize();
        return node->convertToWorldSpace(engine::Vec2{s.width / 2, s.height / 2});
    }
    void tapDesign(float x, float y) { driver.tap(designPoint(x, y)); }

    /// The scene change just asked for is a fade through black of that length (the change
    /// begins on the next frame, which runs here when it has not begun yet).
    void expectBlackFade(float seconds = 0.5f) {
        engine::TransitionScene* transition = engine::Director::instance().runningTransition();
        if (!transition) {
            driver.frame();
            transition = engine::Director::instance().runningTransition();
        }
        auto* fade = dynamic_cast<engine::TransitionFade*>(transition);
        ASSERT_NE(fade, nullptr) << "no fade runs";
        EXPECT_FLOAT_EQ(fade->duration(), seconds);
        EXPECT_EQ(fade->color(), (engine::Color3B{0, 0, 0}));
    }

    /// The home message as the Java side sends it.
    static void sendHome() { NDKHelper::HandleMessage(R"({"calling_method_name":"ChangeLabelSelector"})"); }

    /// Effect files started since the last call.
    std::vector<std::string> startedEffects() {
        std::vector<std::string> files;
        for (const auto& e : engine::SoundEngine::instance().takeStartedEffects()) files.push_back(e.file);
        return files;
    }
    static int count(const std::vector<std::string>& list, const std::string& item) {
        return static_cast<int>(std::count(list.begin(), list.end(), item));
    }
    /// Static Java methods called since the last call.
    std::vector<std::string> javaCalls() {
        std::vector<std::string> names;
        for (const auto& c : driver.java()->takeCalls()) names.push_back(c.method);
        return names;
    }

    bool logContains(const std::string& text) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    engine::HeadlessDriver driver;
    std::vector<std::string> logs;

private:
    engine::LogSink previousSink_;
    long baseline_ = 0;
};

/// The test name a parameter's `name` gives: letters and digits kept, anything else '_'.
struct ByName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    }
};

inline void expectNear(engine::Vec2 actual, engine::Vec2 expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

}  // namespace gametest
