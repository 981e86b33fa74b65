#pragma once
// Shared fixture of the toolkit tests: a fresh engine with the asset pack, a running scene to put
// nodes in, and fingers that go straight to the touch dispatcher.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineTest.h"
#include "engine/assets/FileUtils.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/nodes/Scene.h"

namespace toolkittest {

class ToolkitTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& files = engine::FileUtils::instance();
        previousAssets_ = files.assetDirectory();
        files.setAssetDirectory(SPLASHKIN_DEFAULT_ASSET_DIR);
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
        frames(1);
    }

    void TearDown() override {
        for (engine::Touch* t : touches_) t->release();
        touches_.clear();
        EngineTest::TearDown();
        engine::FileUtils::instance().setAssetDirectory(previousAssets_);
    }

    /// A finger landing at a window point (y up); the touch lives until the test ends.
    engine::Touch* down(int id, engine::Vec2 point) {
        touches_.push_back(new engine::Touch(id, engine::Director::instance().convertToUI(point)));
        dispatch(engine::TouchPhase::Began, touches_.back());
        return touches_.back();
    }
    void move(engine::Touch* t, engine::Vec2 point) {
        t->moveTo(engine::Director::instance().convertToUI(point));
        dispatch(engine::TouchPhase::Moved, t);
    }
    void up(engine::Touch* t) { dispatch(engine::TouchPhase::Ended, t); }
    void cancel(engine::Touch* t) { dispatch(engine::TouchPhase::Cancelled, t); }
    static void dispatch(engine::TouchPhase phase, engine::Touch* t) {
        engine::Director::instance().touchDispatcher().dispatch(phase, {t});
    }

    /// Log lines holding the text.
    int logCount(const std::string& text) const {
        int n = 0;
        for (const auto& line : logs_)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    engine::Scene* scene = nullptr;

private:
    std::vector<engine::Touch*> touches_;
    std::string previousAssets_;
};

}  // namespace toolkittest
