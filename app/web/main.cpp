// splashkin in a browser page: the game on the web platform. The page's query may ask for
// `clock=fixed` (each frame 1/60 s of game time, as the headless runner plays), `hold=N` (frames
// stop at frame N) and `seed=N` (the game's random source, as the runner's --seed), which the
// browser tests use; `lang=CODE` is read by the platform.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "HomeMessage.h"
#include "NDKHelper.h"
#include "engine/base/Random.h"
#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebPlatform.h"

int main() {
    if (const std::string seed = engine::web::pageQuery("seed"); !seed.empty())
        engine::seedRandom(static_cast<uint32_t>(std::strtoul(seed.c_str(), nullptr, 10)));
    engine::WebOptions options;
    options.fixedStep = engine::web::pageQuery("clock") == "fixed";
    options.onHomeKey = [] { NDKHelper::HandleMessage(app::kHomeMessage); };
    // Lives on after main returns: the browser runs the frames.
    static engine::WebPlatform platform(std::move(options));
    const int result = platform.run([] { return std::make_unique<AppDelegate>(); });
    if (const std::string hold = engine::web::pageQuery("hold"); !hold.empty())
        platform.holdAt(std::strtoul(hold.c_str(), nullptr, 10));
    return result;
}
