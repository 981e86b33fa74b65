/*
 * Runs HTTP transfers through libcurl, one after another, on a worker thread the transport owns.
 * start() queues a job and wakes the worker, which runs it in perform() without the lock and
 * passes the outcome to the job's done call on that same thread. Jobs carry the generation in
 * force when they were queued; abandonAll() and the destructor raise the counter, so an older job
 * is skipped before it starts or cut off by the progress call-back.
 */
#include "engine/services/CurlTransport.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

namespace {

struct Job {
    HttpTransfer transfer;
    HttpTransport::Done done;
    unsigned long generation = 0;
};

struct Body {
    std::string bytes;
    size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<unsigned long>* generation = nullptr;
    unsigned long startedIn = 0;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* b = static_cast<Body*>(user);
    const size_t n = size * count;
    // Checked before the append, so the buffer stays within the limit: with a limit of 1000 and
    // 900 bytes held, a chunk of 100 is taken and one of 101 ends the transfer.
    if (b->bytes.size() + n > b->limit) {
        b->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    b->bytes.append(data, n);
    return n;
}

/// Ends a transfer that was abandoned meanwhile: nobody waits for it any more.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* b = static_cast<Body*>(user);
    return b->generation->load() != b->startedIn ? 1 : 0;
}

HttpOutcome perform(const HttpTransfer& job, const std::atomic<unsigned long>& generation, unsigned long startedIn) {
    HttpOutcome out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "the HTTP library could not start a transfer";
        return out;
    }
    Body body;
    body.limit = job.limits.maxResponseBytes;
    body.generation = &generation;
    body.startedIn = startedIn;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_slist* headers = nullptr;
    for (const std::string& h : job.headers) headers = curl_slist_append(headers, h.c_str());
    // The body goes at once: no "Expect: 100-continue" round trip for larger bodies.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.limits.transferTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Turns down a reply whose announced length is over the limit; writeBody catches those that
    // announce no length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &body);
    // The progress call-back runs only with this set to 0; otherwise an abandoned transfer would
    // carry on to its end or time-out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    switch (job.method) {
        case HttpMethod::Get: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
        case HttpMethod::Post:
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
            // libcurl keeps this pointer without copying, so job.body must stay unchanged until
            // the transfer returns.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
            break;
        case HttpMethod::Put:
        case HttpMethod::Delete:
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, httpMethodName(job.method));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.body.data());
            break;
    }

    const CURLcode result = curl_easy_perform(curl);
    // Read after a failure too: a reply cut off for its size can leave 200 here while replied
    // stays false, so test replied first.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.code);
    if (result == CURLE_OK) {
        out.replied = true;
        out.body = std::move(body.bytes);
    } else if (body.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        // writeBody's refusal comes back as a general write error; tooLarge is what tells it from
        // other write failures.
        out.error = "the reply body is larger than " + std::to_string(job.limits.maxResponseBytes) + " bytes";
    } else {
        out.error = curl_easy_strerror(result);
        if (errorText[0]) out.error += std::string(": ") + errorText;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        thread_ = std::thread([this] { work(); });
    }

    ~CurlTransport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock, so the worker cannot miss it between testing its wait condition
            // and going to sleep. Jobs still queued go without their done calls.
            stopping_ = true;
            queue_.clear();
        }
        generation_.fetch_add(1);  // a transfer in progress ends at its next progress call
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void start(HttpTransfer transfer, Done done) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Stamped under the lock that abandonAll() also takes, so a job is either dropped with
            // the queue or belongs to the new generation.
            queue_.push_back({std::move(transfer), std::move(done), generation_.load()});
        }
        wake_.notify_one();
    }

    void abandonAll() override {
        std::deque<Job> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            generation_.fetch_add(1);
            dropped.swap(queue_);
        }
    }

private:
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            if (job.generation != generation_.load()) continue;  // abandoned meanwhile
            // A transfer abandoned while running still gets its done call, with an error, so the
            // receiver must be able to discard late outcomes.
            job.done(perform(job.transfer, generation_, job.generation));
        }
    }

    std::mutex mutex_;  // guards the queue and stopping_
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<unsigned long> generation_{1};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<HttpTransport> makeCurlTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace engine
