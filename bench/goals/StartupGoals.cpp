// Start-up: splashkin-headless from its start to its first state line, against a bare program
// that decodes the title's pictures; and with the first frame drawn on OpenGL (SDL's renderer,
// then the GL ES 2 one), against a bare program that makes SDL's OpenGL renderer, decodes the
// same pictures and draws each once.

#include <cstdio>
#include <string>

#include "GameRun.h"
#include "Goals.h"
#include "Measure.h"

namespace goals {

namespace {

constexpr double kStartOverBare = 1.2;
constexpr int kStarts = 7;

struct Pair {
    double game = 0, bare = 0;
};

Pair startSideBySide(const std::vector<std::string>& bareArgs, const std::map<std::string, std::string>& gameEnv,
                     const std::string& gameInput) {
    std::vector<double> game, bare;
    for (int r = 0; r < kStarts; ++r) {
        const ChildRun g = runChild({SPLASHKIN_HEADLESS_RUNNER, "--script", "-"}, gameEnv, gameInput, "{");
        const ChildRun b = runChild(bareArgs, gameEnv, "", "ready");
        if (g.secondsToMarker < 0 || b.secondsToMarker < 0) {
            std::fprintf(stderr, "goals: a start-up run failed (game exit %d, bare exit %d)\n", g.exitCode, b.exitCode);
            return {};
        }
        game.push_back(g.secondsToMarker);
        bare.push_back(b.secondsToMarker);
    }
    return {median(game), median(bare)};
}

void report(const char* name, const Pair& p, const char* what) {
    if (p.bare <= 0) {
        std::printf("goal %s: not measured (a run failed): missed\n", name);
        return;
    }
    char note[200];
    std::snprintf(note, sizeof note, "game %.0f ms, %s %.0f ms", p.game * 1000, what, p.bare * 1000);
    reportGoal(name, p.game / p.bare, Sense::AtMost, kStartOverBare, "x", note);
}

}  // namespace

void startupGoals(const Options&) {
    const std::vector<std::string> pictures = picturesOfScene("title");
    std::vector<std::string> decodeOnly{SPLASHKIN_BARE_START};
    decodeOnly.insert(decodeOnly.end(), pictures.begin(), pictures.end());
    std::vector<std::string> withGl{SPLASHKIN_BARE_START, "--gl"};
    withGl.insert(withGl.end(), pictures.begin(), pictures.end());

    report("start-to-first-state", startSideBySide(decodeOnly, {{"SPLASHKIN_DRAW_FRAMES", ""}}, "state\n"),
           "bare decode of the title's pictures");
    for (const char* renderer : {"opengl", "gles2"}) {
        report((std::string("start-to-first-frame-") + renderer).c_str(),
               startSideBySide(withGl, {{"SPLASHKIN_DRAW_FRAMES", "1"}, {"SPLASHKIN_RENDERER", renderer}},
                               "wait 0.01\nstate\n"),
               "bare OpenGL renderer, decode and one draw of each");
    }
}

}  // namespace goals
