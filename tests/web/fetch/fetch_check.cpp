// The HTTP client on the page's fetch, in a browser, against the test's server (fetch.test.mjs):
// a reply, a posted body and its headers, a failing status, a reply over the size limit, a server
// that never answers, one that answers too slowly, and a transfer abandoned by a reset. Each
// completion is logged as one "fetch:" line; "fetch: done" ends the run.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/web/WebServices.h"
#include "engine/services/HttpClient.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

struct Case {
    const char* tag;
    engine::HttpMethod method;
    const char* path;
};

// One at a time, so that the lines come in this order.
const Case kCases[] = {
    {"ok", engine::HttpMethod::Get, "/ok"},
    {"echo", engine::HttpMethod::Post, "/echo"},
    {"status", engine::HttpMethod::Get, "/status/500"},
    {"big", engine::HttpMethod::Get, "/big"},
    {"silent", engine::HttpMethod::Get, "/silent"},
    {"slow", engine::HttpMethod::Get, "/trickle"},
};

class Checker : public engine::Ref {
public:
    bool init() { return true; }

    void next() {
        if (index_ >= std::size(kCases)) {
            // Outside the frame: a reset tears the engine down under whatever is running.
            emscripten_async_call([](void* self) { static_cast<Checker*>(self)->abandoned(); }, this, 0);
            return;
        }
        const Case& c = kCases[index_++];
        send(c.tag, c.method, c.path);
    }

    void done(HttpClient*, HttpResponse* r) {
        std::printf("fetch: %s ok=%d code=%ld body=%s error=%s pending=%zu\n", r->request()->tag().c_str(),
                    r->isSucceed() ? 1 : 0, r->responseCode(), r->responseData().substr(0, 40).c_str(),
                    r->errorBuffer().c_str(), HttpClient::instance().pendingCount());
        next();
    }

    void lateCompletion(HttpClient*, HttpResponse*) { std::printf("fetch: a completion came after the reset\n"); }

    /// A transfer in flight when the engine resets: nobody hears of it again.
    void abandoned() {
        send("abandoned", engine::HttpMethod::Get, "/slow-ok", engine::httpSelector(&Checker::lateCompletion));
        engine::Director::reset();
        std::printf("fetch: reset with %zu pending\n", HttpClient::instance().pendingCount());
        emscripten_async_call([](void*) { std::printf("fetch: done\n"); }, nullptr, 2500);
    }

private:
    void send(const char* tag, engine::HttpMethod method, const char* path,
              engine::HttpSelector selector = engine::httpSelector(&Checker::done)) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl(path);
        r->setRequestType(method);
        r->setHeaders({"Content-Type: text/xml; charset=utf-8", "X-Probe: seven"});
        const std::string body = "<probe>wasm</probe>";
        r->setRequestData(body.data(), body.size());
        r->setTag(tag);
        r->setResponseCallback(this, selector);
        HttpClient::instance().send(r);
    }

    size_t index_ = 0;
};

void frame() {
    engine::Director::instance().mainLoop(1.0f / 60);
}

}  // namespace

int main() {
    engine::setLogSink([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    HttpClient::instance().setTransport(engine::web::makeFetchTransport());
    HttpClient::instance().setLimits(engine::HttpLimits{500, 1500, 1000});
    static engine::RefPtr<Checker> checker(engine::createAutoreleased<Checker>());
    checker->next();
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
