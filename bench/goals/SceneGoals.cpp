// Building each screen's scene from nothing cached, until its pictures are ready to draw,
// against the plain decoding of the same picture files.

#include <cstdio>
#include <filesystem>
#include <functional>

#include "BathView.h"
#include "GameRun.h"
#include "Goals.h"
#include "Layout.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "Measure.h"
#include "ReferenceDecoder.h"
#include "Splashkin_DancingPhase.h"
#include "Splashkin_DressUpPhase.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"

namespace goals {

namespace {

constexpr double kBuildOverDecode = 1.2;
constexpr int kBuildRounds = 5;

struct Screen {
    const char* name;
    engine::Scene* (*make)();
};
const Screen kScreens[] = {
    {"title", &MainScreen::scene},
    {"phase-selection", &Level_Selection_Screen::scene},
    {"bath", &BathView::scene},
    {"dress-up", &Splashkin_DressUpPhase::scene},
    {"dance", &Splashkin_DancingPhase::scene},
};

/// An empty scene runs and the caches hold nothing: what the next build loads, it decodes.
void runNothing(GameRun& game) {
    engine::Director::instance().replaceScene(engine::Scene::create());
    game.driver().frame();
    engine::AutoreleasePool::current().drain();
    Layout::purgeCaches();
}

/// Drops a built scene that never ran: its actions and timers hold its nodes until cleaned up.
void drop(engine::RefPtr<engine::Scene>& scene) {
    if (scene) scene->cleanup();
    scene = nullptr;
    engine::AutoreleasePool::current().drain();
}

/// Builds the scene and waits until its pictures are ready to draw (they decode on worker
/// threads meanwhile).
engine::RefPtr<engine::Scene> build(const Screen& screen) {
    engine::RefPtr<engine::Scene> scene(screen.make());
    engine::TextureCache& cache = engine::TextureCache::instance();
    for (const std::string& key : cache.keys()) cache.textureForKey(key)->image();
    return scene;
}

/// The pack's files among the textures cached now.
std::vector<std::string> cachedPictureFiles() {
    std::vector<std::string> files;
    for (const std::string& key : engine::TextureCache::instance().keys()) {
        const std::string path = assetFolder() + "/" + key;
        if (key.find('/') == std::string::npos && std::filesystem::is_regular_file(path)) files.push_back(path);
    }
    return files;
}

const Screen* screenNamed(const std::string& name) {
    for (const Screen& s : kScreens)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

std::vector<std::string> picturesOfScene(const std::string& name) {
    const Screen* screen = screenNamed(name);
    if (!screen) return {};
    GameRun game(false);
    runNothing(game);
    engine::RefPtr<engine::Scene> scene(screen->make());
    std::vector<std::string> files = cachedPictureFiles();
    drop(scene);
    return files;
}

void sceneGoals(const Options&) {
    GameRun game(false);
    if (!game.started()) return;
    for (const Screen& screen : kScreens) {
        runNothing(game);
        std::vector<std::string> files;
        {
            engine::RefPtr<engine::Scene> scene(screen.make());
            files = cachedPictureFiles();
            drop(scene);
        }
        runNothing(game);
        std::vector<double> builds, references;
        for (int r = 0; r < kBuildRounds; ++r) {
            runNothing(game);
            engine::RefPtr<engine::Scene> built;
            builds.push_back(timeOnce([&] { built = build(screen); }));
            drop(built);
            references.push_back(timeOnce([&] { referenceDecodeFiles(files); }));
        }
        const double b = median(builds), d = median(references);
        char note[160];
        std::snprintf(note, sizeof note, "build %.1f ms, plain decode of its %zu pictures %.1f ms", b * 1000,
                      files.size(), d * 1000);
        reportGoal(std::string("scene-build-") + screen.name, b / d, Sense::AtMost, kBuildOverDecode, "x", note);
    }
}

}  // namespace goals
