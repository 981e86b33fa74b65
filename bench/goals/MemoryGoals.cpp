// Peak resident memory of splashkin-headless over the tour drawn every frame, on each headless
// renderer (the GL ES 2 one held to OpenGL's bound), and the resident memory of a monkey run of 30 simulated minutes: its level in the
// last quarter of the run against the first quarter's.

#include <cstdio>
#include <filesystem>
#include <regex>

#include "GameRun.h"
#include "Goals.h"
#include "Measure.h"

namespace goals {

namespace {

constexpr double kPeakGlMiB = 200;
constexpr double kPeakSoftwareMiB = 100;
/// Allowed rise of the resident level over the monkey run: the allocator's own slack.
constexpr double kGrowthMiB = 8;
constexpr double kMonkeyMinutes = 30;

}  // namespace

void memoryGoals(const Options& options) {
    const std::string out = std::filesystem::temp_directory_path() / "splashkin-goals-shots";
    // What the GL driver alone keeps here: a bare program with SDL's OpenGL renderer and its
    // 640 x 960 frame, nothing decoded. The rest of a GL run's peak is the game's own.
    const ChildRun bare = runChild({SPLASHKIN_BARE_START, "--gl"}, {}, "");
    const double bareGlMiB = bare.exitCode == 0 ? bare.peakResidentKiB / 1024.0 : 0;
    for (const auto& [renderer, bound] : {std::pair{"opengl", kPeakGlMiB}, std::pair{"gles2", kPeakGlMiB},
                                          std::pair{"software", kPeakSoftwareMiB}}) {
        double worst = 0;
        for (int r = 0; r < std::max(1, options.rounds / 2); ++r) {
            const ChildRun run = runChild(
                {SPLASHKIN_HEADLESS_RUNNER, "--script", scriptFolder() + "/tour.txt", "--out", out},
                {{"SPLASHKIN_RENDERER", renderer}, {"SPLASHKIN_DRAW_FRAMES", "1"}}, "");
            if (run.exitCode != 0) std::fprintf(stderr, "goals: the tour failed on %s (exit %d)\n", renderer, run.exitCode);
            worst = std::max(worst, run.peakResidentKiB / 1024.0);
        }
        std::string note = "splashkin-headless, tour.txt drawn every frame at 640 x 960";
        if (bound == kPeakGlMiB && bareGlMiB > 0) {
            char share[160];
            std::snprintf(share, sizeof share, "; a bare OpenGL context and frame %.0f MiB, so the game's own %.0f MiB",
                          bareGlMiB, worst - bareGlMiB);
            note += share;
        }
        reportGoal(std::string("peak-resident-tour-") + renderer, worst, Sense::AtMost, bound, "MiB", note);
    }
    if (!options.withMonkey) {
        std::printf("goal monkey-resident-growth: not measured (--no-monkey): missed\n");
        return;
    }
    const std::string work = std::filesystem::temp_directory_path() / "splashkin-goals-monkey";
    const ChildRun run = runChild({"/usr/bin/python3", SPLASHKIN_MONKEY_SCRIPT, "--runner", SPLASHKIN_HEADLESS_RUNNER,
                                   "--seed", "11", "--minutes", std::to_string(kMonkeyMinutes), "--frame", "320x480",
                                   "--renderer", "software", "--work", work, "--known-growth", "Splashkin_DressUpPhase"},
                                  {}, "");
    std::smatch m;
    if (!std::regex_search(run.output, m, std::regex(R"(rss growth (-?[0-9.]+) MiB)"))) {
        std::printf("goal monkey-resident-growth: not measured (the monkey said: %s): missed\n", run.output.c_str());
        return;
    }
    char note[200];
    std::snprintf(note, sizeof note, "%.0f simulated minutes, seed 11, software at 320 x 480, %.0f s; the last quarter's lowest over the first quarter's highest",
                  kMonkeyMinutes, run.seconds);
    reportGoal("monkey-resident-growth", std::stod(m[1]), Sense::AtMost, kGrowthMiB, "MiB", note);
}

}  // namespace goals
