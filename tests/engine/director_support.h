#pragma once
// Helpers shared by the director tests: a scene that records its life cycle, a recording renderer.

#include <functional>
#include <string>
#include <vector>

#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"

namespace directortest {

using Journal = std::vector<std::string>;

/// A scene that writes "<name>:<event>" into a journal for every life-cycle call and its own
/// drawing, and "<name>:dtor" when it is destroyed.
class LifeScene : public engine::Scene {
public:
    static LifeScene* make(const std::string& name, Journal* journal) {
        LifeScene* s = engine::createAutoreleased<LifeScene>();
        s->name_ = name;
        s->journal_ = journal;
        return s;
    }
    ~LifeScene() override { note("dtor"); }

    void onEnter() override { Scene::onEnter(); note("enter"); }
    void onEnterTransitionDidFinish() override { Scene::onEnterTransitionDidFinish(); note("enterDone"); }
    void onExitTransitionDidStart() override { note("exitStart"); Scene::onExitTransitionDidStart(); }
    void onExit() override { note("exit"); Scene::onExit(); }
    void cleanup() override { note("cleanup"); Scene::cleanup(); }
    void draw(engine::Renderer&, const engine::AffineTransform&) override {
        if (drawn) drawn(name_);
    }
    void tick(float) { ++ticks; }

    const std::string& name() const { return name_; }
    int ticks = 0;
    std::function<void(const std::string&)> drawn;

private:
    void note(const char* event) {
        if (journal_) journal_->push_back(name_ + ":" + event);
    }
    std::string name_;
    Journal* journal_ = nullptr;
};

/// Counts how often an entry appears in a journal.
inline int count(const Journal& j, const std::string& entry) {
    int n = 0;
    for (const auto& e : j) n += e == entry;
    return n;
}

inline std::string joined(const Journal& j) {
    std::string out;
    for (const auto& e : j) out += (out.empty() ? "" : " ") + e;
    return out;
}

/// Records the fills and quads the frame draws.
class RecordingRenderer : public engine::Renderer {
public:
    void drawQuad(const engine::AffineTransform&, const engine::TexturedQuad&) override { ++quads; }
    void fillRect(const engine::AffineTransform& t, const engine::Rect& r, engine::Color4B c) override {
        fills.push_back({t.apply(r), c});
    }
    struct Fill {
        engine::Rect rect;
        engine::Color4B color;
    };
    std::vector<Fill> fills;
    int quads = 0;
};

}  // namespace directortest
