/*
 * Carries HTTP transfers through the web page and brings their results back to C++. Starting one
 * files its callback under a fresh id in a map shared by all transports, then hands the request to
 * the page. The page later calls the exported function at the end with that id, which takes the
 * callback out of the map and runs it once with the outcome.
 */
#include <emscripten/emscripten.h>

#include <map>
#include <string>

#include "engine/platform/web/WebPage.h"
#include "engine/platform/web/WebServices.h"

namespace engine::web {

namespace {

/// The transfers the page is carrying, by id; the page reports each one to the entry below.
std::map<int, HttpTransport::Done>& carried() {
    // Allocated once and never freed, so the map outlives any static destruction.
    static auto* transfers = new std::map<int, HttpTransport::Done>();
    return *transfers;
}

class FetchTransport final : public HttpTransport {
public:
    ~FetchTransport() override { abandonAll(); }

    void start(HttpTransfer transfer, Done done) override {
        static int nextId = 1;  // ids stay unique across transports: the page's map is one
        const int id = nextId++;
        // Filed before the page is asked, so that even a report made during the call below finds
        // its callback.
        carried()[id] = std::move(done);
        std::string headers;
        // Each header ends in a newline, so two of them arrive as "A: 1\nB: 2\n".
        for (const std::string& h : transfer.headers) headers += h + "\n";
        splashkin_web_fetch_start(id, transfer.url.c_str(), httpMethodName(transfer.method), headers.c_str(),
                                  reinterpret_cast<const uint8_t*>(transfer.body.data()), int(transfer.body.size()),
                                  double(transfer.limits.connectTimeoutMs), double(transfer.limits.transferTimeoutMs),
                                  double(transfer.limits.maxResponseBytes));
    }

    void abandonAll() override {
        splashkin_web_fetch_abandon_all();
        carried().clear();
    }
};

}  // namespace

std::unique_ptr<HttpTransport> makeFetchTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace engine::web

extern "C" EMSCRIPTEN_KEEPALIVE void splashkin_web_fetch_done(int id, int replied, int status, const uint8_t* body,
                                                              int size, const char* error) {
    auto& transfers = engine::web::carried();
    auto it = transfers.find(id);
    // An id that was abandoned or already reported is no longer in the map, and its report is
    // dropped.
    if (it == transfers.end()) return;
    engine::HttpTransport::Done done = std::move(it->second);
    // Removed before the callback runs, since the callback may start or abandon transfers and so
    // change this map.
    transfers.erase(it);
    engine::HttpOutcome outcome;
    outcome.replied = replied != 0;
    outcome.code = status;
    if (body && size > 0) outcome.body.assign(reinterpret_cast<const char*>(body), size_t(size));
    outcome.error = error ? error : "";
    done(std::move(outcome));
}
