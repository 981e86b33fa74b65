// Opening the feedback form with a shake over the running title, until the form is drawn,
// against the plain decoding of the form's own pictures.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FeedBack.h"
#include "GameRun.h"
#include "Goals.h"
#include "Measure.h"
#include "ReferenceDecoder.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"

namespace goals {

namespace {

constexpr double kOpeningOverDecode = 1.5;
constexpr int kOpenings = 7;
constexpr double kShakeG = 2;

FeedBack* formOnTop() {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene || scene->children().empty()) return nullptr;
    return dynamic_cast<FeedBack*>(scene->children().front());
}

/// The frames from the shake until the form has been drawn: their seconds. The shake is
/// delivered at the start of the next frame, whose push applies at once and draws the form
/// (or holds the frame while the form's pictures are still decoding).
double openForm(GameRun& game) {
    const size_t first = game.frameSeconds().size();
    game.driver().accelerate(kShakeG, 0, 0);
    for (int i = 0; i < 120; ++i) {
        game.driver().frame();
        if (formOnTop() && !engine::Director::instance().isHoldingFrame()) break;
    }
    double seconds = 0;
    for (size_t f = first; f < game.frameSeconds().size(); ++f) seconds += game.frameSeconds()[f];
    return seconds;
}

}  // namespace

void formGoals(const Options&) {
    for (const char* renderer : {"software", "opengl", "gles2"}) {
        setenv("SPLASHKIN_RENDERER", renderer, 1);
        GameRun game;
        if (!game.started()) continue;
        game.driver().advance(4);  // the title settled
        std::vector<std::string> files;
        std::vector<double> openings, references;
        for (int r = 0; r < kOpenings; ++r) {
            const double opening = openForm(game);
            FeedBack* form = formOnTop();
            if (!form) {
                std::printf("goal form-open-%s: not measured (no form opened): missed\n", renderer);
                break;
            }
            if (files.empty()) {
                // The form empties the texture cache as it opens: what is cached now is its own.
                for (const std::string& key : engine::TextureCache::instance().keys()) {
                    const std::string path = assetFolder() + "/" + key;
                    if (key.find('/') == std::string::npos && std::filesystem::is_regular_file(path)) files.push_back(path);
                }
            }
            openings.push_back(opening);
            references.push_back(timeOnce([&] { referenceDecodeFiles(files); }));
            form->Call_FeedBack_Cancle(nullptr);
            game.driver().advance(1);
        }
        if (openings.size() < size_t(kOpenings)) continue;
        const double o = median(openings), d = median(references);
        char note[160];
        std::snprintf(note, sizeof note, "opening %.1f ms, plain decode of its %zu pictures %.1f ms", o * 1000,
                      files.size(), d * 1000);
        reportGoal(std::string("form-open-") + renderer, o / d, Sense::AtMost, kOpeningOverDecode, "x", note);
    }
    unsetenv("SPLASHKIN_RENDERER");
}

}  // namespace goals
