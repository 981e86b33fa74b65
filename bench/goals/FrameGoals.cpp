// Every frame of the tour and of the bath playthrough, drawn at 640 x 960 on each headless
// renderer (SDL's software and OpenGL ones, the GL ES 2 one): the slowest frame's time on the
// engine's thread (the median of the runs for each frame, so that the machine's own hiccups do
// not count).

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "GameRun.h"
#include "Goals.h"
#include "Measure.h"

namespace goals {

namespace {

// The time one frame may take at 60 frames a second, about 16.67 ms.
constexpr double kFrameBudgetMs = 1000.0 / 60;

// One run of a script. Index f in both lists is the same frame, and ok means that the child ended
// with 0 and reported at least one frame.
struct Played {
    std::vector<double> frameMs, frameCpuMs;
    bool ok = false;
};

// Plays the script in a child process of this same program, so each run starts afresh and the
// renderer can be chosen through the child's environment. The child's side is playScriptChild,
// whose output is read back here.
Played playInChild(const std::string& script, const std::string& renderer) {
    const ChildRun run = runChild({selfPath(), "--child-play", script},
                                  {{"SPLASHKIN_RENDERER", renderer}, {"SPLASHKIN_DRAW_FRAMES", "1"}}, "");
    Played p;
    std::istringstream lines(run.output);
    std::string word;
    double ms = 0, cpu = 0;
    // Reads groups of a word and two numbers, such as "frame 12.500 11.900"; the first group that
    // does not fit this form ends the reading.
    while (lines >> word >> ms >> cpu) {
        if (word != "frame") continue;
        p.frameMs.push_back(ms);
        p.frameCpuMs.push_back(cpu);
    }
    p.ok = run.exitCode == 0 && !p.frameMs.empty();
    if (!p.ok) std::fprintf(stderr, "goals: playing %s on %s failed (exit %d)\n", script.c_str(), renderer.c_str(), run.exitCode);
    return p;
}

}  // namespace

// The lines are collected and written in one go after the script has played, so printing adds
// nothing to the measured frames. A result of 1 makes playInChild mark the run as failed.
int playScriptChild(const std::string& script) {
    GameRun game;
    if (!game.started() || !game.play(script)) return 1;
    std::string out;
    char line[64];
    const auto& wall = game.frameSeconds();
    const auto& cpu = game.frameCpuSeconds();
    for (size_t f = 0; f < wall.size(); ++f) {
        // Seconds become milliseconds: 0.0125 s is written as 12.500. A frame without a processor
        // time gets 0, to keep three fields on the line.
        std::snprintf(line, sizeof line, "frame %.3f %.3f\n", wall[f] * 1000, f < cpu.size() ? cpu[f] * 1000 : 0.0);
        out += line;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

void frameGoals(const Options& options) {
    const struct {
        const char* name;
        const char* file;
    } scripts[] = {{"tour", "tour.txt"}, {"bath-playthrough", "bath-playthrough.txt"}};
    for (const char* renderer : {"software", "opengl", "gles2"}) {
        for (const auto& s : scripts) {
            std::vector<Played> runs;
            for (int r = 0; r < options.rounds; ++r) runs.push_back(playInChild(scriptFolder() + "/" + s.file, renderer));
            // The shortest run sets the count, so index f below is valid in each run. One failed
            // run brings it to 0, and with no rounds at all it stays SIZE_MAX; both are reported
            // as not measured.
            size_t frames = SIZE_MAX;
            for (const Played& p : runs) frames = std::min(frames, p.ok ? p.frameMs.size() : 0);
            const std::string name = std::string("frame-") + s.name + "-" + renderer;
            if (frames == 0 || frames == SIZE_MAX) {
                std::printf("goal %s: not measured (the script did not play; see above): missed\n", name.c_str());
                continue;
            }
            double worst = 0, worstCpu = 0;
            size_t worstAt = 0;
            std::vector<double> medians;
            for (size_t f = 0; f < frames; ++f) {
                // The same frame is compared across the runs: with 14, 41 and 15 ms the median is
                // 15, and the one slow run drops out.
                std::vector<double> at, cpu;
                for (const Played& p : runs) at.push_back(p.frameMs[f]), cpu.push_back(p.frameCpuMs[f]);
                const double m = median(at);
                medians.push_back(m);
                // The strict comparison keeps the earliest of equally slow frames. The worst
                // processor time is tracked separately and may belong to another frame.
                if (m > worst) worst = m, worstAt = f;
                worstCpu = std::max(worstCpu, median(cpu));
            }
            char note[200];
            // A frame is 1/60 s of game time, so frame 90 is shown as 1.50 s.
            std::snprintf(note, sizeof note,
                          "slowest at %.2f s of game time; median frame %.2f ms; slowest in processor time %.1f ms; "
                          "%zu frames, %d runs",
                          double(worstAt) / 60, median(medians), worstCpu, frames, options.rounds);
            reportGoal(name, worst, Sense::AtMost, kFrameBudgetMs, "ms", note);
        }
    }
}

}  // namespace goals
