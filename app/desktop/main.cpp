// splashkin: the game in a desktop window.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <SDL.h>

#include "AppDelegate.h"
#include "NDKHelper.h"
#include "Options.h"
#include "ReportSettings.h"
#include "ScriptRunner.h"
#include "engine/platform/sdl/DesktopPlatform.h"

namespace {

// Prefix of the error messages below.
constexpr const char* kProgram = "splashkin";

// The help text: app/desktop/usage.txt, which ./run also prints before anything is built.
#include "DesktopUsage.h"

/// Exit code of --check-display when no window can be opened.
constexpr int kNoDisplay = 3;

/// Whether SDL can reach a display that shows windows (the offscreen and dummy drivers show none).
int checkDisplay() {
    // This failure path needs no SDL_Quit, while the path below quits before it judges what it
    // read.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: no display to open a window on: %s\n", kProgram, SDL_GetError());
        return kNoDisplay;
    }
    // Copied before SDL_Quit, after which SDL has no current driver to name. A null name becomes
    // an empty string, since std::string must not be built from null.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const int displays = SDL_GetNumVideoDisplays();
    SDL_Quit();
    // A successful SDL_Init is not enough, because it also succeeds with these two drivers. SDL
    // reports a failed display count as a negative number, which the test for less than 1 covers
    // too.
    if (driver == "offscreen" || driver == "dummy" || displays < 1) {
        std::fprintf(stderr, "%s: no display to open a window on (video driver \"%s\", %d displays)\n", kProgram,
                     driver.c_str(), displays);
        return kNoDisplay;
    }
    return 0;
}

// Returns the exit code so that main can report and leave in one statement; 2 is distinct from 1
// (no asset folder) and kNoDisplay.
int usageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s (see --help)\n", kProgram, message.c_str());
    return 2;
}

// The whole text must be the number: "12x" fails because ptr stops at the x, and empty or
// overflowing text fails through ec.
bool toInt(const std::string& s, long long& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
    engine::DesktopOptions options;
    long long maxFrames = 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Options act in the order given, so a bad option before --help is still an error and
        // those after it are not looked at.
        if (flag == "-h" || flag == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (flag == "--check-display") return checkDisplay();
        if (flag == "--no-sound") {
            options.sound = false;
            continue;
        }
        // Tested before a value is fetched, so an unknown last word is reported as unknown and not
        // as lacking a value. A new option with a value must be added here and in the chain below,
        // whose last branch takes whatever is left as --frames.
        if (flag != "--frame" && flag != "--lang" && flag != "--assets" && flag != "--writable" &&
            flag != "--frames" && flag != "--report-url" && flag != "--renderer") {
            return usageError("unknown option \"" + flag + "\"");
        }
        // The value is the next word; the --flag=value form is not split here, so it ends as an
        // unknown option.
        if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(flag + " wants a value");
        const std::string value = args[++i];
        if (flag == "--frame") {
            int w = 0, h = 0;
            std::string error;
            if (!headless::parseFrameSize(value, w, h, error)) return usageError(error);
            options.frameSize = {float(w), float(h)};
        } else if (flag == "--lang") {
            options.language = value;
        } else if (flag == "--assets") {
            options.assetDirectory = value;
        } else if (flag == "--writable") {
            options.writableDirectory = value;
        } else if (flag == "--renderer") {
            if (value != "sdl" && value != "gles2")
                return usageError("--renderer wants sdl or gles2, not \"" + value + "\"");
            options.gles2 = value == "gles2";
        } else if (flag == "--report-url") {
            if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
                return usageError("--report-url wants an http:// or https:// address, not \"" + value + "\"");
            }
            // Goes to the report settings directly, not through the platform options.
            setReportEndpointUrl(value);
        } else if (!toInt(value, maxFrames) || maxFrames < 1) {
            // 0 is refused because maxFrames uses it to mean no limit.
            return usageError("--frames wants a whole number of frames, 1 or more, not \"" + value + "\"");
        }
    }
    // --assets wins, then a non-empty SPLASHKIN_ASSETS, then the built-in folder if one is
    // defined. If none applies the path stays empty and the folder check below is skipped.
    if (options.assetDirectory.empty()) {
        const char* env = std::getenv("SPLASHKIN_ASSETS");
#ifdef SPLASHKIN_DEFAULT_ASSET_DIR
        options.assetDirectory = env && *env ? env : SPLASHKIN_DEFAULT_ASSET_DIR;
#else
        if (env && *env) options.assetDirectory = env;
#endif
    }
    // The error_code overload reports a failed lookup as false and does not throw, so it ends in
    // the same message.
    std::error_code ec;
    if (!options.assetDirectory.empty() && !std::filesystem::is_directory(options.assetDirectory, ec)) {
        std::fprintf(stderr, "%s: the asset folder %s does not exist (build the asset pack or give --assets)\n",
                     kProgram, options.assetDirectory.c_str());
        return 1;
    }
    // The home key stands in for the Java side's "back to the title" message.
    options.onHomeKey = [] { NDKHelper::HandleMessage(headless::kHomeMessage); };
    if (maxFrames > 0) {
        // With --frames 3 this returns true while 0, 1 or 2 frames have been shown and false from
        // the third on.
        options.onFrame = [maxFrames](engine::DesktopPlatform& platform) {
            return static_cast<long long>(platform.framesShown()) < maxFrames;
        };
    }
    engine::DesktopPlatform platform(options);
    // The delegate is made by a callback, so the platform already exists when AppDelegate is
    // constructed.
    return platform.run([] { return std::make_unique<AppDelegate>(); });
}
