// Each screen of the game drawn by SDL's OpenGL renderer and by the GL ES 2 renderer, side by
// side in one run: the time of a frame (640 x 960, waited for), the processor time it took in
// all the process's threads (the rasteriser's included), the draw calls, and at the end a table
// of the two with their ratios.
//
//   build/release/bench/scene_bench [--benchmark_filter=bath]
//
// The screens are the moments of scripts/tour.txt's shots and the feedback form over the title,
// each played on a headless game and then held still while both renderers draw it. The two take
// turns in blocks of frames, each going first every other time, so a machine busy with other
// work slows both alike; a block starts with a frame that is not timed (a texture has one
// renderer's copy at a time, so each block uploads the pictures again first), and each side's
// time is the median of its blocks. Both
// draw with Mesa's software rasteriser here (llvmpipe): the times say what each asks of a GPU's
// driver, not how fast a phone is.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "NDKHelper.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/platform/headless/OffscreenFrame.h"

namespace {

using engine::OffscreenBackend;

constexpr int kWidth = 640, kHeight = 960;
/// Timed frames of a block, and blocks a side draws per screen.
constexpr int kBlockFrames = 10;
constexpr int kBlocks = 20;
/// After the tour (which ends on the title): the feedback form over it.
constexpr const char* kFeedbackMoment = "shake\nwait 1\nshot 08-feedback.png\n";

struct Moment {
    std::string name;
    engine::RefPtr<engine::Scene> scene;
};

struct Side {
    const char* name;
    OffscreenBackend backend;
    std::unique_ptr<engine::OffscreenFrame> frame;
};

/// What a screen's case measured, for the table at the end.
struct Measured {
    std::string screen;
    double ms[2] = {0, 0}, cpuMs[2] = {0, 0};
    uint64_t draws[2] = {0, 0};
};

/// Milliseconds of a frame: on the clock, and of processor time in every thread.
struct Timing {
    double wall, cpu;
};

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void drawFrame(engine::OffscreenFrame& frame, engine::Scene& scene) {
    engine::Renderer& r = frame.renderer();
    r.beginFrame(engine::Color4B{0, 0, 0, 255});
    scene.visit(r, engine::AffineTransform::identity());
    r.endFrame();
    frame.waitForFrame();
}

/// A frame's times in one block of the side.
Timing block(engine::OffscreenFrame& frame, engine::Scene& scene) {
    frame.makeCurrent();
    frame.installRenderTargets();
    drawFrame(frame, scene);
    const double cpu = processCpuMs();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlockFrames; ++i) drawFrame(frame, scene);
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return Timing{wall / kBlockFrames, (processCpuMs() - cpu) / kBlockFrames};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/// Plays the script on the game and keeps the running scene of each shot.
bool play(const std::string& text, engine::HeadlessDriver& driver, headless::ScriptRunner& runner,
          std::vector<Moment>& moments) {
    const headless::ParsedScript script = headless::parseScript(text);
    if (!script.ok()) {
        std::fprintf(stderr, "scene_bench: %s\n", script.error.c_str());
        return false;
    }
    for (const headless::Command& c : script.commands) {
        if (c.op == headless::Op::Shot) {
            moments.push_back({std::filesystem::path(c.text).stem().string(),
                               engine::RefPtr<engine::Scene>(driver.runningScene())});
            continue;
        }
        std::string error;
        if (!runner.run(c, error)) {
            std::fprintf(stderr, "scene_bench: line %d: %s\n", c.line, error.c_str());
            return false;
        }
    }
    return true;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void printTable(const std::vector<Measured>& rows) {
    std::printf("\n%-19s %9s %9s %6s %9s %9s %6s %6s %6s\n", "screen (640 x 960)", "SDL ms", "GLES2 ms", "ratio",
                "SDL cpu", "GLES2 cpu", "ratio", "SDL", "GLES2");
    std::printf("%-19s %9s %9s %6s %9s %9s %6s %6s %6s\n", "", "(clock)", "(clock)", "", "(ms)", "(ms)", "", "draws",
                "draws");
    for (const Measured& m : rows)
        std::printf("%-19s %9.3f %9.3f %6.2f %9.3f %9.3f %6.2f %6llu %6llu\n", m.screen.c_str(), m.ms[0], m.ms[1],
                    m.ms[1] / m.ms[0], m.cpuMs[0], m.cpuMs[1], m.cpuMs[1] / m.cpuMs[0],
                    static_cast<unsigned long long>(m.draws[0]), static_cast<unsigned long long>(m.draws[1]));
    std::printf("ratios: the GL ES 2 renderer's over SDL's, below 1 better (medians of %d blocks of %d frames; cpu:\n"
                "processor time in every thread of the process, the rasteriser's included)\n",
                kBlocks, kBlockFrames);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    char folder[] = "/tmp/scene-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    engine::FileUtils::instance().setAssetDirectory(SPLASHKIN_DEFAULT_ASSET_DIR);
    engine::FileUtils::instance().setWritablePath(folder);
    engine::seedRandom(1);
    int code = 0;
    {
        engine::HeadlessDriver driver;
        driver.setLanguage("en");
        if (!driver.start([] { return std::make_unique<AppDelegate>(); }, engine::Size{kWidth, kHeight})) return 1;
        headless::GameHooks hooks;
        hooks.bridgeMessage = [](const std::string& json) { NDKHelper::HandleMessage(json); };
        std::FILE* states = std::fopen("/dev/null", "w");
        std::vector<Moment> moments;
        {
            headless::ScriptRunner runner(driver, hooks, folder, states);
            if (!play(readFile(SPLASHKIN_SOURCE_DIR "/scripts/tour.txt"), driver, runner, moments) ||
                !play(kFeedbackMoment, driver, runner, moments))
                code = 1;
        }
        Side sides[2] = {{"SDL GL", OffscreenBackend::OpenGL, nullptr}, {"GL ES 2", OffscreenBackend::Gles2, nullptr}};
        for (Side& side : sides) {
            side.frame = engine::createOffscreenFrame(kWidth, kHeight, side.backend);
            if (!side.frame || side.frame->backend() != side.backend) {
                std::fprintf(stderr, "scene_bench: the %s renderer cannot be made here\n", side.name);
                code = 1;
            }
        }
        std::vector<Measured> rows;
        if (code == 0) {
            for (const Moment& m : moments) {
                engine::Scene* scene = m.scene.get();
                benchmark::RegisterBenchmark(("Screen/" + m.name).c_str(),
                                             [&sides, &rows, scene, name = m.name](benchmark::State& state) {
                                                 std::vector<double> ms[2], cpu[2];
                                                 int first = 0;
                                                 for (auto _ : state) {
                                                     for (int k = 0; k < 2; ++k) {
                                                         const int s = (k + first) % 2;
                                                         const Timing t = block(*sides[s].frame, *scene);
                                                         ms[s].push_back(t.wall);
                                                         cpu[s].push_back(t.cpu);
                                                     }
                                                     first ^= 1;
                                                 }
                                                 Measured row{name};
                                                 for (int s = 0; s < 2; ++s) {
                                                     row.ms[s] = median(ms[s]);
                                                     row.cpuMs[s] = median(cpu[s]);
                                                     row.draws[s] = sides[s].frame->drawCallsLastFrame();
                                                 }
                                                 state.counters["sdl_ms"] = row.ms[0];
                                                 state.counters["gles2_ms"] = row.ms[1];
                                                 state.counters["ratio"] = row.ms[1] / row.ms[0];
                                                 state.counters["sdl_draws"] = double(row.draws[0]);
                                                 state.counters["gles2_draws"] = double(row.draws[1]);
                                                 rows.push_back(row);
                                             })
                    ->Iterations(kBlocks)
                    ->Unit(benchmark::kMillisecond);
            }
            benchmark::RunSpecifiedBenchmarks();
            printTable(rows);
        }
        moments.clear();
        driver.stop();
        for (Side& side : sides) side.frame.reset();
        std::fclose(states);
    }
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return code;
}
