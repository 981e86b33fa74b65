#pragma once
// Pictures decoded on worker threads while the engine's thread goes on with its frames.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"

namespace engine {

/// One picture on its way: a file's bytes handed to a worker, the decoded picture taken back.
/// Made by PictureLoader; shared by whoever waits for it.
class PictureJob {
public:
    explicit PictureJob(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    /// True once decoded (or failed); never blocks.
    bool done() const;
    /// Blocks until decoded, then hands the picture over (once), or nothing with the reason.
    std::optional<Image> take(std::string* error = nullptr);

private:
    friend class PictureLoader;
    void run();

    std::vector<uint8_t> bytes_;
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool started_ = false;
    std::optional<Image> image_;
    std::string error_;
};

/// A few worker threads (one less than the cores, one to three) that decode pictures in the
/// order asked. A job nobody holds any more by the time a worker reaches it is skipped. Where
/// there are no threads (a single-threaded build), a job is decoded when it is taken.
class PictureLoader {
public:
    static PictureLoader& instance();
    /// Starts decoding a picture file's bytes.
    std::shared_ptr<PictureJob> decode(std::vector<uint8_t> bytes);
    /// Worker threads decoding (0: jobs are decoded by take()).
    size_t workers() const { return workers_; }

private:
    PictureLoader();
    void work();

    size_t workers_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<PictureJob>> queue_;  // oldest first
};

}  // namespace engine
