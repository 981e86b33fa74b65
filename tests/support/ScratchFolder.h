#pragma once
// A folder of a test's own under /tmp, made on demand and removed with everything in it.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchFolder {
public:
    ScratchFolder() = default;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { remove(); }

    /// Makes a new folder named after `name`; false when none could be made.
    bool make(const std::string& name) {
        remove();
        std::string pattern = "/tmp/splashkin-" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return false;
        path_ = pattern;
        return true;
    }
    /// Removes the folder and what it holds (nothing when there is none).
    void remove() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
