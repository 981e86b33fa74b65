// splashkin-headless: the game with no window, driven by a script.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "AppDelegate.h"
#include "ToolkitDemo.h"
#include "GameState.h"
#include "NDKHelper.h"
#include "Options.h"
#include "Script.h"
#include "ReportSettings.h"
#include "ScriptRunner.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/services/HttpClient.h"

#include <jansson.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "splashkin-headless";

// Hands the code back so that a caller can write "return fail(...)" in one step. Here 2 stands for
// bad options or a script that cannot be read or parsed, and 1 for a setup step or a command that
// failed.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    return code;
}

/// A writable folder of the run's own that is removed when the run ends (unless given).
class WritableFolder {
public:
    // A given folder is created with its parents if need be, may exist already, and outlives the
    // run, since owned_ stays false. With an empty name a new temporary folder is made instead. On
    // false, error holds the reason.
    bool make(const std::string& given, std::string& error) {
        if (!given.empty()) {
            path_ = given;
            std::error_code ec;
            fs::create_directories(path_, ec);
            if (ec) {
                error = "cannot make the writable folder " + given + ": " + ec.message();
                return false;
            }
            return true;
        }
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "splashkin-headless-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
        // null character.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            error = std::string("cannot make a temporary writable folder: ") + std::strerror(errno);
            return false;
        }
        path_ = buffer.data();
        // Set only once the folder exists, so the destructor removes nothing but a folder made
        // here.
        owned_ = true;
        return true;
    }
    ~WritableFolder() {
        if (!owned_) return;
        // With an error code a failed removal is ignored instead of thrown out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool owned_ = false;
};

// The first source that has a value wins: the option, the environment, the folder built in at
// compile time, and last "assets", relative to the working directory.
std::string assetFolder(const headless::Options& o) {
    if (!o.assets.empty()) return o.assets;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SPLASHKIN_ASSETS"); env && *env) return env;
#ifdef SPLASHKIN_DEFAULT_ASSET_DIR
    return SPLASHKIN_DEFAULT_ASSET_DIR;
#else
    return "assets";
#endif
}

/// The requests sent so far, as the state line lists them.
std::string sentRequestsJson() {
    json_t* list = json_array();
    for (const engine::SentHttpRequest& r : engine::HttpClient::instance().sentRequests()) {
        // The "o" in the pack format below takes over this reference, so headers gets no
        // json_decref of its own; releasing the list releases it too.
        json_t* headers = json_array();
        for (const std::string& h : r.headers) json_array_append_new(headers, json_stringn(h.data(), h.size()));
        json_array_append_new(list, json_pack("{s:s#, s:s, s:o, s:s#}", "url", r.url.data(), r.url.size(), "method",
                                              r.method.c_str(), "headers", headers, "body", r.body.data(),
                                              r.body.size()));
    }
    // The compact form has no line breaks, so the result fits inside a single state line. The text
    // is allocated by jansson and must be freed here; if dumping fails, it is null and an empty
    // list is reported.
    char* text = json_dumps(list, JSON_COMPACT);
    json_decref(list);
    std::string out = text ? text : "[]";
    std::free(text);
    return out;
}

// The hooks capture nothing and ask the game or the HTTP client at the moment they are called, so
// they report the state of that moment.
headless::GameHooks gameHooks() {
    headless::GameHooks hooks;
    hooks.bridgeMessage = [](const std::string& json) { NDKHelper::HandleMessage(json); };
    hooks.globalsJson = [] { return globalsAsJson(); };
    hooks.httpBusy = [] { return engine::HttpClient::instance().isBusy(); };
    hooks.httpJson = [] { return sentRequestsJson(); };
    return hooks;
}

}  // namespace

// Everything that can be checked without the game comes first: options, script, asset folder, then
// the folders to write to. Only then is the driver made, so a mistyped option or a broken script
// file ends the run before any folder is created.
int main(int argc, char** argv) {
    headless::Options options;
    std::string error;
    if (!headless::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return fail(2, error + " (see --help)");
    }
    if (options.help) {
        std::fputs(headless::usage().c_str(), stdout);
        return 0;
    }

    // A script file is checked whole before the game starts; standard input runs line by line.
    const bool fromStdin = options.script == "-";
    headless::ParsedScript script;
    if (!fromStdin) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) return fail(2, "cannot read the script " + options.script + ": " + std::strerror(errno));
        std::ostringstream text;
        text << in.rdbuf();
        script = headless::parseScript(text.str());
        if (!script.ok()) return fail(2, options.script + ": " + script.error);
    }

    const std::string assets = assetFolder(options);
    std::error_code ec;
    if (!fs::is_directory(assets, ec)) {
        return fail(1, "the asset folder " + assets + " does not exist (build the asset pack or give --assets)");
    }
    // Declared outside the driver's block, so it is destroyed after the driver: whatever the game
    // writes while it stops still finds its folder.
    WritableFolder writable;
    if (!writable.make(options.writable, error)) return fail(1, error);
    fs::create_directories(options.out, ec);
    if (ec) return fail(1, "cannot make the output folder " + options.out + ": " + ec.message());

    // The folders, the seed and the report address are set before the driver starts, so the game's
    // launch already sees them.
    engine::FileUtils::instance().setAssetDirectory(assets);
    engine::FileUtils::instance().setWritablePath(writable.path());
    // The seed is optional, so an explicit 0 is kept and only a missing one becomes kDefaultSeed.
    engine::seedRandom(options.seed.value_or(headless::kDefaultSeed));
    if (!options.reportUrl.empty()) setReportEndpointUrl(options.reportUrl);

    int code = 0;
    {
        // The block ends the lives of the runner and then the driver before main returns the code.
        engine::HeadlessDriver driver;
        if (!options.language.empty()) driver.setLanguage(options.language);
        if (!options.renderer.empty()) driver.setRendererBackend(*engine::offscreenBackendNamed(options.renderer));
        if (!driver.start([] { return std::make_unique<AppDelegate>(); },
                          engine::Size{float(options.frameWidth), float(options.frameHeight)})) {
            // start() gives false for two reasons, which isStarted() tells apart: false means the
            // driver itself never got going, true means that it did but the game's launch handler
            // failed.
            if (!driver.isStarted()) return fail(1, "no renderer to draw with (see the log above)");
            return fail(1, "the game did not start (its launch handler failed; see the log above)");
        }
        if (options.demo == "toolkit") {
            // The showcase takes over from the title at once; the script drives it as it would the game.
            engine::Director::instance().replaceScene(headless::ToolkitDemo::scene());
        }
        headless::ScriptRunner runner(driver, gameHooks(), options.out, stdout);
        if (fromStdin) {
            std::string line;
            // Counts each line read, blank ones too, so that messages name the line as the sender
            // counts it: the first is 1.
            int number = 0;
            // The code is tested before the read, so after a failure no further input is consumed.
            while (code == 0 && std::getline(std::cin, line)) {
                headless::ParsedLine parsed = headless::parseLine(line, ++number);
                if (!parsed.ok()) {
                    // Unlike with a script file, the commands on earlier lines have already run
                    // when a bad line is found. A line that parses but holds no command is passed
                    // over.
                    code = fail(2, "standard input: line " + std::to_string(number) + ": " + parsed.error +
                                       " (the line reads \"" + line + "\")");
                } else if (parsed.command && !runner.run(*parsed.command, error)) {
                    code = fail(1, "standard input: line " + std::to_string(number) + ": " + error);
                }
            }
        } else if (!runner.runAll(script.commands, error)) {
            code = fail(1, options.script + ": " + error);
        }
        // A failed command sets code instead of returning, so the driver is stopped on that path
        // too.
        driver.stop();
    }
    return code;
}
