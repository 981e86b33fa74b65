#pragma once
// Pictures decoded on worker threads while the engine's thread goes on with its frames.

#include <condition_variable>
#include <cstdint>
#include <deque>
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
    /// The picture's memory (pixelBytes) is taken here, on the asking thread, so that it comes
    /// from and goes back to that thread's heap, not a worker's: memory a worker's heap keeps
    /// after the picture is gone would stay with the process.
    PictureJob(std::vector<uint8_t> bytes, size_t pixelBytes);
    /// True once decoded (or failed); never blocks.
    bool done() const;
    /// Blocks until decoded, then hands the picture over (once), or nothing with the reason.
    /// *opaque tells whether every pixel of it is fully opaque (found out on the worker).
    std::optional<Image> take(std::string* error = nullptr, bool* opaque = nullptr);

private:
    friend class PictureLoader;
    void run();

    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> pixels_;  // reserved, filled by the decoder
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool started_ = false;
    std::optional<Image> image_;
    bool opaque_ = false;
    std::string error_;
};

/// A few worker threads (one less than the cores this process may use, one to three), running
/// below the engine's thread, that decode pictures in the order asked. A job nobody holds any
/// more by the time a worker reaches it is skipped. Where there are no threads (a single-threaded
/// build), a job is decoded when it is taken.
class PictureLoader {
public:
    static PictureLoader& instance();
    /// Starts decoding a picture file's bytes, into pixelBytes of memory taken now (its header's
    /// width x height x 4; 0 when not known).
    std::shared_ptr<PictureJob> decode(std::vector<uint8_t> bytes, size_t pixelBytes);
    /// Worker threads decoding (0: jobs are decoded by take()).
    size_t workers() const { return workers_; }

private:
    PictureLoader();
    void work();

    size_t workers_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<PictureJob>> queue_;  // oldest first
};

}  // namespace engine
