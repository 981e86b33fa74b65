#include "engine/assets/PictureLoader.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <thread>

#include "engine/base/Threads.h"

namespace engine {

namespace {
constexpr size_t kMostWorkers = 3;
/// How much lower than the engine's thread the workers run: a frame to draw comes first.
constexpr int kWorkerNiceness = 10;

/// The cores this process may run on.
size_t usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void lowerThisThreadsPriority() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNiceness);  // Linux: per thread
#endif
}

}  // namespace

PictureJob::PictureJob(std::vector<uint8_t> bytes, size_t pixelBytes) : bytes_(std::move(bytes)) {
    pixels_.reserve(pixelBytes);
}

bool PictureJob::done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_;
}

void PictureJob::run() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_) return;
        started_ = true;
    }
    std::string why;
    std::optional<Image> image = Image::decode(bytes_.data(), bytes_.size(), std::move(pixels_), &why);
    std::vector<uint8_t>().swap(bytes_);  // the file's bytes go as soon as they are decoded
    const bool opaque = image && image->isOpaque();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        image_ = std::move(image);
        opaque_ = opaque;
        error_ = std::move(why);
        done_ = true;
    }
    finished_.notify_all();
}

std::optional<Image> PictureJob::take(std::string* error, bool* opaque) {
    bool mine = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mine = !started_;
    }
    // Not reached by a worker yet: decoding it here is quicker than waiting for one.
    if (mine) run();
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
    if (error) *error = error_;
    if (opaque) *opaque = opaque_;
    return std::move(image_);
}

PictureLoader& PictureLoader::instance() {
    static PictureLoader* loader = new PictureLoader();  // its threads live as long as the process
    return *loader;
}

PictureLoader::PictureLoader() {
    if (!kHaveThreads) return;
    workers_ = std::clamp<size_t>(usableCores() - 1, 1, kMostWorkers);
    for (size_t i = 0; i < workers_; ++i) std::thread([this] { work(); }).detach();
}

std::shared_ptr<PictureJob> PictureLoader::decode(std::vector<uint8_t> bytes, size_t pixelBytes) {
    auto job = std::make_shared<PictureJob>(std::move(bytes), pixelBytes);
    if (workers_ == 0) return job;  // decoded when taken
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(job);
    }
    wake_.notify_one();
    return job;
}

void PictureLoader::work() {
    lowerThisThreadsPriority();
    for (;;) {
        std::shared_ptr<PictureJob> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty(); });
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The queue's was the last reference: whoever asked has let it go.
        if (job.use_count() > 1) job->run();
    }
}

}  // namespace engine
