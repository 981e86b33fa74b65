#include "engine/services/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"

namespace engine {

const char* httpMethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Delete: return "DELETE";
    }
    return "GET";
}

// Requests and responses ---------------------------------------------------------------------------

HttpRequest* HttpRequest::create() { return createAutoreleased<HttpRequest>(); }

HttpRequest::~HttpRequest() = default;

void HttpRequest::setResponseCallback(Ref* target, HttpSelector selector) {
    target_ = target;
    selector_ = selector;
}

HttpResponse* HttpResponse::create(HttpRequest* request) {
    return createAutoreleasedWith<HttpResponse>([request](HttpResponse& r) {
        r.request_ = request;
        return true;
    });
}

HttpResponse::~HttpResponse() = default;

// The worker ---------------------------------------------------------------------------------------

namespace {

/// The plain data of one transfer: all the worker ever sees of a request.
struct Job {
    unsigned long id = 0;
    unsigned long generation = 0;
    std::string url;
    HttpMethod method = HttpMethod::Get;
    std::vector<std::string> headers;
    std::string body;
    HttpLimits limits;
};

struct Outcome {
    long code = 0;
    bool ok = false;
    std::string body;
    std::string error;
};

struct Transfer {
    std::string body;
    size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<unsigned long>* generation = nullptr;
    unsigned long startedIn = 0;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

/// Ends a transfer whose engine was reset meanwhile: nobody waits for it any more.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->generation->load() != t->startedIn ? 1 : 0;
}

Outcome perform(const Job& job, const std::atomic<unsigned long>& generation) {
    Outcome out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "the HTTP library could not start a transfer";
        return out;
    }
    Transfer transfer;
    transfer.limit = job.limits.maxResponseBytes;
    transfer.generation = &generation;
    transfer.startedIn = job.generation;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_slist* headers = nullptr;
    for (const std::string& h : job.headers) headers = curl_slist_append(headers, h.c_str());
    // The body goes at once: no "Expect: 100-continue" round trip for larger bodies.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.limits.transferTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.maxResponseBytes));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    switch (job.method) {
        case HttpMethod::Get: curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L); break;
        case HttpMethod::Post:
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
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
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.code);
    if (result == CURLE_OK) {
        out.ok = out.code == 200;
        out.body = std::move(transfer.body);
        if (!out.ok) out.error = "the server answered with status " + std::to_string(out.code);
    } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        out.error = "the reply body is larger than " + std::to_string(job.limits.maxResponseBytes) + " bytes";
    } else {
        out.error = curl_easy_strerror(result);
        if (errorText[0]) out.error += std::string(": ") + errorText;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

}  // namespace

struct HttpClient::Worker {
    mutable std::mutex mutex;  // guards everything below but `generation`
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    std::thread thread;
    std::atomic<unsigned long> generation{1};
    HttpLimits limits;
    unsigned long nextId = 1;
    // Engine thread only: the requests waiting for their completion, and what was sent.
    std::map<unsigned long, RefPtr<HttpRequest>> waiting;
    std::vector<SentHttpRequest> sent;
};

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    onEngineReset([this] { reset(); });
    worker_->thread = std::thread([this] {
        Worker& w = *worker_;
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(w.mutex);
                w.wake.wait(lock, [&] { return w.stopping || !w.queue.empty(); });
                if (w.stopping) return;
                job = std::move(w.queue.front());
                w.queue.pop_front();
            }
            if (job.generation != w.generation.load()) continue;  // the engine was reset meanwhile
            Outcome out = perform(job, w.generation);
            Director::instance().scheduler().performInMainThread(
                [this, id = job.id, gen = job.generation, out = std::move(out)]() mutable {
                    deliver(id, gen, out.code, out.ok, std::move(out.body), std::move(out.error));
                });
        }
    });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->stopping = true;
        worker_->queue.clear();
    }
    worker_->generation.fetch_add(1);  // a transfer in progress ends at its next progress call
    worker_->wake.notify_all();
    if (worker_->thread.joinable()) worker_->thread.join();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        log("HttpClient: no request to send");
        return;
    }
    Worker& w = *worker_;
    Job job;
    job.url = request->url();
    job.method = request->method();
    job.headers = request->headers();
    job.body = request->requestData();
    // A record for the headless runner's state line; a long run keeps only the latest ones.
    if (w.sent.size() >= kSentKept) w.sent.erase(w.sent.begin());
    w.sent.push_back({job.url, httpMethodName(job.method), job.headers, job.body});
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        job.id = w.nextId++;
        job.generation = w.generation.load();
        job.limits = w.limits;
        w.waiting.emplace(job.id, RefPtr<HttpRequest>(request));
        w.queue.push_back(std::move(job));
    }
    w.wake.notify_one();
}

void HttpClient::deliver(unsigned long id, unsigned long generation, long code, bool ok, std::string body,
                         std::string error) {
    Worker& w = *worker_;
    if (generation != w.generation.load()) return;
    RefPtr<HttpRequest> request;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        auto it = w.waiting.find(id);
        if (it == w.waiting.end()) return;
        request = std::move(it->second);
        w.waiting.erase(it);
    }
    HttpResponse* response = HttpResponse::create(request.get());
    response->setResponseCode(code);
    response->setSucceed(ok);
    response->setResponseData(std::move(body));
    response->setErrorBuffer(std::move(error));
    if (!ok) log("HttpClient: %s %s failed: %s", httpMethodName(request->method()), request->url().c_str(),
                 response->errorBuffer().c_str());
    if (Ref* target = request->target(); target && request->selector()) (target->*(request->selector()))(this, response);
    // The target was held for this call only.
    request->setResponseCallback(nullptr, nullptr);
}

size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->waiting.size();
}

HttpLimits HttpClient::limits() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->limits;
}

void HttpClient::setLimits(const HttpLimits& limits) {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->limits = limits;
}

std::vector<SentHttpRequest> HttpClient::sentRequests() const { return worker_->sent; }

void HttpClient::reset() {
    Worker& w = *worker_;
    std::map<unsigned long, RefPtr<HttpRequest>> dropped;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.generation.fetch_add(1);
        w.queue.clear();
        dropped.swap(w.waiting);
    }
    w.sent.clear();
    // The requests (and the targets they hold) go outside the lock: a target's destructor may
    // reach the client again.
    dropped.clear();
}

}  // namespace engine
