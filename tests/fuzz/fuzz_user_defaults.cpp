// The user-defaults file: any bytes found in its place at start-up, read back as the store,
// every entry read as each kind, then one entry changed and the store written again.

#include <fstream>
#include <string>

#include <unistd.h>

#include "FuzzSupport.h"
#include "engine/assets/FileUtils.h"
#include "engine/services/UserDefaults.h"

namespace {

const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/splashkin-fuzz-defaults-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::Drain drain;
    engine::FileUtils::instance().setWritablePath(folder());
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    const std::string file = defaults.filePath();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    defaults.reload();
    size_t read = 0;
    for (const auto& [key, entry] : defaults.entries()) {
        read += defaults.boolForKey(key) + defaults.intForKey(key) + size_t(defaults.floatForKey(key) != 0) +
                size_t(defaults.doubleForKey(key) != 0) + defaults.stringForKey(key).size();
    }
    defaults.setStringForKey("fuzz", std::to_string(read));
    defaults.flush();
    ::unlink((file + ".bad").c_str());
    return 0;
}
