/*
 * Sends HTTP requests through an exchangeable transport and reports the results on the engine's
 * thread. send() copies the request's data into a transfer and keeps the request in a waiting map
 * under a new id; the transport's done call posts deliver() to the scheduler, which takes the
 * request out of the map and calls its target. The id and a generation number travel with the
 * completion, so one left over from before a reset or a change of transport is recognised and
 * dropped.
 */
#include "engine/services/HttpClient.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"
#ifdef SPLASHKIN_HTTP_CURL
#include "engine/services/CurlTransport.h"
#endif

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

// The client ---------------------------------------------------------------------------------------

struct HttpClient::State {
    mutable std::mutex mutex;  // guards everything but the transport's own work
    std::unique_ptr<HttpTransport> transport;
    // Bumped by a reset or a new transport: completions of an older generation are dropped.
    std::atomic<unsigned long> generation{1};
    // Copied into each transfer by send(), so a change applies to later requests and not to those
    // under way.
    HttpLimits limits;
    // reset() leaves this running on, so a dropped request's id is not handed out again.
    unsigned long nextId = 1;
    // The requests waiting for their completion, and what was sent (engine thread only).
    std::map<unsigned long, RefPtr<HttpRequest>> waiting;
    std::vector<SentHttpRequest> sent;
};

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : s_(std::make_unique<State>()) {
#ifdef SPLASHKIN_HTTP_CURL
    s_->transport = makeCurlTransport();
#endif
    onEngineReset([this] { reset(); });
}

HttpClient::~HttpClient() {
    s_->generation.fetch_add(1);
    // The transport's worker, if any, stops before the state it reports to goes.
    std::unique_ptr<HttpTransport> transport;
    {
        std::lock_guard<std::mutex> lock(s_->mutex);
        // Taken out under the lock but destroyed after it, because the curl transport's destructor
        // waits for its worker to finish.
        transport = std::move(s_->transport);
    }
    transport.reset();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) {
        log("HttpClient: no request to send");
        return;
    }
    State& s = *s_;
    HttpTransfer transfer;
    transfer.url = request->url();
    transfer.method = request->method();
    transfer.headers = request->headers();
    transfer.body = request->requestData();
    // A record for the headless runner's state line; a long run keeps only the latest ones.
    if (s.sent.size() >= kSentKept) s.sent.erase(s.sent.begin());
    s.sent.push_back({transfer.url, httpMethodName(transfer.method), transfer.headers, transfer.body});
    unsigned long id = 0, generation = 0;
    HttpTransport* transport = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        id = s.nextId++;
        generation = s.generation.load();
        transfer.limits = s.limits;
        // This reference keeps the request alive until deliver() or reset() removes it, so the
        // caller need not hold it. It is entered before start(), as the completion may be posted
        // at any moment after that.
        s.waiting.emplace(id, RefPtr<HttpRequest>(request));
        transport = s.transport.get();
    }
    // May run on the transport's thread, so it only posts to the scheduler and leaves the waiting
    // map alone. It carries the id, from which deliver() finds the request.
    auto done = [this, id, generation](HttpOutcome outcome) {
        Director::instance().scheduler().performInMainThread(
            [this, id, generation, outcome = std::move(outcome)]() mutable { deliver(id, generation, std::move(outcome)); });
    };
    if (!transport) {
        // Takes the same path through the scheduler as a real completion, so send() itself does
        // not call the target.
        done(HttpOutcome{false, 0, {}, "no HTTP transport on this platform"});
        return;
    }
    transport->start(std::move(transfer), std::move(done));
}

void HttpClient::deliver(unsigned long id, unsigned long generation, HttpOutcome outcome) {
    State& s = *s_;
    if (generation != s.generation.load()) return;
    RefPtr<HttpRequest> request;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.waiting.find(id);
        if (it == s.waiting.end()) return;
        // The local reference keeps the request alive through the call-back. With the entry erased
        // and the lock released by then, the call-back can call send() again, and pendingCount()
        // no longer includes this request.
        request = std::move(it->second);
        s.waiting.erase(it);
    }
    // Only a whole reply with status 200 is a success.
    const bool ok = outcome.replied && outcome.code == 200;
    // A 404 keeps its code and body and gains this text; a 204 is reported as failed in the same
    // way.
    if (outcome.replied && !ok) outcome.error = "the server answered with status " + std::to_string(outcome.code);
    HttpResponse* response = HttpResponse::create(request.get());
    response->setResponseCode(outcome.code);
    response->setSucceed(ok);
    if (outcome.replied) response->setResponseData(std::move(outcome.body));
    response->setErrorBuffer(ok ? std::string() : std::move(outcome.error));
    if (!ok) log("HttpClient: %s %s failed: %s", httpMethodName(request->method()), request->url().c_str(),
                 response->errorBuffer().c_str());
    if (Ref* target = request->target(); target && request->selector()) (target->*(request->selector()))(this, response);
    // The target was held for this call only.
    request->setResponseCallback(nullptr, nullptr);
}

void HttpClient::setTransport(std::unique_ptr<HttpTransport> transport) {
    State& s = *s_;
    std::unique_ptr<HttpTransport> old;
    unsigned long generation = 0;
    std::vector<unsigned long> stranded;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        old = std::move(s.transport);
        s.transport = std::move(transport);
        // fetch_add returns the old value, so adding 1 names the generation just begun: from 1 it
        // gives 2. Completions stamped 1 are then dropped in deliver(), while the failures queued
        // below, stamped 2, get through, so a stranded request is not completed twice.
        generation = s.generation.fetch_add(1) + 1;
        // Only the ids are copied; the requests stay in waiting and count as pending until their
        // failures are delivered.
        for (const auto& entry : s.waiting) stranded.push_back(entry.first);
    }
    if (old) old->abandonAll();
    old.reset();
    // Whatever the old transport carried still gets its one completion, as a failure.
    for (unsigned long id : stranded)
        Director::instance().scheduler().performInMainThread([this, id, generation] {
            deliver(id, generation, HttpOutcome{false, 0, {}, "the HTTP transport was replaced during the transfer"});
        });
}

bool HttpClient::hasTransport() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->transport != nullptr;
}

size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->waiting.size();
}

HttpLimits HttpClient::limits() const {
    std::lock_guard<std::mutex> lock(s_->mutex);
    return s_->limits;
}

void HttpClient::setLimits(const HttpLimits& limits) {
    std::lock_guard<std::mutex> lock(s_->mutex);
    s_->limits = limits;
}

std::vector<SentHttpRequest> HttpClient::sentRequests() const { return s_->sent; }

void HttpClient::reset() {
    State& s = *s_;
    std::map<unsigned long, RefPtr<HttpRequest>> dropped;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // Unlike setTransport(), a reset drops the waiting requests without any completion call.
        // The transport and the limits stay as they are.
        s.generation.fetch_add(1);
        if (s.transport) s.transport->abandonAll();
        dropped.swap(s.waiting);
    }
    s.sent.clear();
    // The requests (and the targets they hold) go outside the lock: a target's destructor may
    // reach the client again.
    dropped.clear();
}

}  // namespace engine
