// The receiver's routes: the service the game posts to, the pages and the API to work through
// the reports (behind the token), the game's web page, and the health check; storing on one pool of threads and
// reading on another, so that page views never wait behind uploads.
#include "ReportServer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "Access.h"
#include "HttpServer.h"
#include "PlayFiles.h"
#include "Times.h"
#include "WorkerPool.h"

namespace reportserver {

namespace {

// Each request enters through Impl::handle, which checks its Host header and then moves it into a
// job on one of two thread pools. There it is answered by the web page's files, by receive, which
// checks and stores a posted report, or by route, which checks the token, method and origin before
// it reads or deletes reports. The pools share the store and the options through the owning
// ReportServer. start() needs its order: the store, the pools, the bound address, the Host check
// made from that address, and only then the serving of requests.
constexpr unsigned kReadThreads = 2;
/// Page views give way to uploads when the machine is busy: a report not taken is lost, while a
/// page can wait a moment.
constexpr int kReadNiceness = 10;
/// SQLite takes one write at a time; these threads read and check the envelopes around it.
constexpr unsigned kSqliteWriteThreads = 4;
/// PostgreSQL takes writes side by side.
constexpr unsigned kPostgresWriteThreads = 8;
constexpr size_t kApiDefaultLimit = 50;
constexpr size_t kApiMostLimit = 200;
// Counted in bytes after validUtf8, so letters beyond ASCII use it up faster: 100 two-byte letters
// fill it, and exactly 200 bytes still pass.
constexpr size_t kMostSearchBytes = 200;

// The body must already be valid JSON, as nothing is escaped here.
HttpResponse json(int status, std::string body) {
    HttpResponse r = HttpResponse::text(status, std::move(body));
    r.contentType = "application/json";
    return r;
}

HttpResponse html(std::string body) {
    HttpResponse r = HttpResponse::text(200, std::move(body));
    r.contentType = "text/html; charset=utf-8";
    return r;
}

// HTTP asks for an Allow header with a 405, so `allowed` goes out both in the sentence and as that
// header.
HttpResponse notAllowed(const std::string& method, const char* allowed) {
    HttpResponse r = HttpResponse::text(405, "this takes " + std::string(allowed) + " only, not " + method + "\n");
    r.headers.emplace_back("Allow", allowed);
    return r;
}

// The path comes from the request and may hold any bytes, hence validUtf8 before it is echoed.
HttpResponse notFound(const std::string& path) { return HttpResponse::text(404, "nothing at " + validUtf8(path) + "\n"); }

HttpResponse unauthorized() {
    HttpResponse r = HttpResponse::text(
        401, "reading the reports needs the receiver's token: send it as \"Authorization: Bearer TOKEN\", "
             "or give it as the password when the browser asks\n");
    // This header makes a browser show its password prompt; scripts can send the Bearer form
    // instead.
    r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Feedback reports\", charset=\"UTF-8\"");
    return r;
}

/// "text/xml; charset=utf-8" gives "text/xml".
std::string mediaType(const std::string& header) {
    // Without a ';' find() gives npos and substr() keeps the whole header.
    std::string type = header.substr(0, header.find(';'));
    // The lambda takes unsigned char because isspace() is undefined for negative values, which a
    // plain char above 127 can be.
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    return lowerAscii(type);
}

/// What a path names, and for which report.
struct Route {
    enum Kind { None, Index, ApiList, ApiReport, Page, Picture, Xml, Delete } kind = None;
    long long id = 0;
    // The methods taken, separated by exactly ", " as allows() splits them; it also becomes the
    // Allow header. It points at a string literal, so copying a Route is fine.
    const char* allowed = "GET";
};

// Fixed paths are compared whole, the others split into prefix, id and the rest.
// "/reports/12/picture.png" leaves "12/picture.png" after the prefix, so the slash is at 2, the id
// is 12 and "/picture.png" picks Picture. Whatever fits nothing gives kind None.
Route match(const std::string& path) {
    if (path == "/") return {Route::Index};
    if (path == "/api/reports") return {Route::ApiList};
    for (const auto& [prefix, kind, allowed] : {std::tuple{"/api/reports/", Route::ApiReport, "GET, DELETE"},
                                                 std::tuple{"/reports/", Route::Page, "GET"}}) {
        // rfind() with position 0 looks at the start of the path only, which makes it a
        // starts-with test.
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string rest = path.substr(std::char_traits<char>::length(prefix));
        const size_t slash = rest.find('/');
        const long long id = parseId(rest.substr(0, slash));
        if (id == 0) return {};
        if (slash == std::string::npos) return {kind, id, allowed};
        // Only a report's page has paths below it; "/api/reports/12/report.xml" names nothing.
        if (kind != Route::Page) return {};
        const std::string what = rest.substr(slash);
        if (what == "/picture.png") return {Route::Picture, id};
        if (what == "/report.xml") return {Route::Xml, id};
        if (what == "/delete") return {Route::Delete, id, "GET, POST"};
        return {};
    }
    return {};
}

// Compares whole entries, so part of a method name never matches. For "GET, POST" the entries
// start at 0 and 5; after the last one `at` is 11, past the size of 9, and the loop ends.
bool allows(const char* allowed, const std::string& method) {
    const std::string list = allowed;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(", ", at);
        if (end == std::string::npos) end = list.size();
        if (list.compare(at, end - at, method) == 0) return true;
        at = end + 2;
    }
    return false;
}

/// A report id from a query parameter: absent gives 0, anything but an id gives nothing.
std::optional<long long> idParameter(const std::map<std::string, std::string>& params, const char* name) {
    const auto found = params.find(name);
    // An empty value, as in "?before=", counts as absent; the 0 it gives means no bound to the
    // store.
    if (found == params.end() || found->second.empty()) return 0;
    const long long id = parseId(found->second);
    if (id == 0) return std::nullopt;
    return id;
}

}  // namespace

// What lives while the server runs. The pools are declared last and so destroyed first, while
// `play`, which their jobs use, still exists.
struct ReportServer::Impl {
    Impl(ReportServer& owner, unsigned writeThreads) : owner(owner), writes(writeThreads), reads(kReadThreads, kReadNiceness) {}

    void handle(HttpRequest&& request, HttpServer::Respond respond);
    HttpResponse receive(const HttpRequest& request);
    HttpResponse route(const HttpRequest& request);
    HttpResponse index(const HttpRequest& request);
    HttpResponse apiList(const HttpRequest& request);
    HttpResponse health();
    void problem(const std::string& text) const;

    ReportServer& owner;
    std::unique_ptr<HttpServer> http;
    // Set by start() once the address is bound; handle() uses it without a null test, so it must
    // be there before requests are served.
    std::unique_ptr<HostCheck> hosts;
    // Null when no play folder was given; handle() and index() both test for that.
    std::unique_ptr<PlayFiles> play;
    WorkerPool writes;
    WorkerPool reads;
};

void ReportServer::Impl::handle(HttpRequest&& request, HttpServer::Respond respond) {
    // The Host check comes before anything else: a page of another site that reaches this
    // server under a name of its own gets nothing from it.
    if (request.headerCount("host") != 1 || !hosts->allows(request.header("host"))) {
        return respond(HttpResponse::text(421, "this receiver does not answer to the name \"" +
                                                   validUtf8(request.header("host")) +
                                                   "\" (it takes its own addresses and the names given with --public-host)\n"));
    }
    // Tested before the method is looked at, so even a POST under these paths goes to the read
    // pool and never reaches the token check.
    if (play && PlayFiles::owns(request.path)) {
        // The game's own files, for anyone, as posting a report is.
        return reads.post([this, request = std::move(request), respond = std::move(respond)] { respond(play->answer(request)); });
    }
    // Chosen from path and method alone, before the route is known. A GET of the service path thus
    // runs on a write thread just to be told 405, while the GET of a delete page, which changes
    // nothing, runs on a read thread.
    const bool changes = request.path == kServicePath || request.method == "POST" || request.method == "DELETE";
    (changes ? writes : reads).post([this, request = std::move(request), respond = std::move(respond)] {
        HttpResponse response;
        try {
            response = request.path == kServicePath ? receive(request) : route(request);
        } catch (const std::exception& e) {
            // The details go to the log only; the sender gets a general sentence.
            problem(e.what());
            response = HttpResponse::text(500, "the reports cannot be reached now; the receiver's log says why\n");
        }
        // Outside the try, so that an exception while answering cannot lead to a second answer.
        respond(std::move(response));
    });
}

// Checks run in order, and the first failure answers: method, media type, envelope, picture,
// deadline. Nothing reaches the store until all have passed.
HttpResponse ReportServer::Impl::receive(const HttpRequest& request) {
    if (request.method != "POST") return notAllowed(request.method, "POST");
    const std::string type = mediaType(request.header("content-type"));
    if (type != "text/xml") {
        return HttpResponse::text(415, "a report is sent as text/xml, not \"" + validUtf8(type) + "\"\n");
    }
    std::string error;
    const std::optional<Report> report = parseReport(request.body, error);
    if (!report) return HttpResponse::text(400, "not a report: " + validUtf8(error) + "\n");
    std::string picture;
    // A report without a screenshot is fine: `picture` stays empty, which the store records as
    // having none.
    if (!report->screenshotBase64.empty()) {
        auto decoded = base64Decode(report->screenshotBase64);
        if (!decoded || !isPng(*decoded)) return HttpResponse::text(400, "not a report: ScreenShotBase64 is not a PNG picture in base64\n");
        picture = std::move(*decoded);
    }
    // The sender has given up by now: storing it would only make a duplicate of its next try.
    if (std::chrono::steady_clock::now() > request.deadline) {
        return HttpResponse::text(503, "the report took too long to arrive and was not stored; send it again\n");
    }
    long long id = 0;
    try {
        // The body goes in beside the parsed report, so that the store can give back the XML as it
        // came and not only its fields.
        id = owner.store_->add(request.body, *report, picture, nowMs());
    } catch (const StoreError& e) {
        problem(e.what());
        return HttpResponse::text(500, "the report could not be stored; the receiver's log says why\n");
    }
    // Called on the write thread, after the store has the report and before the sender is
    // answered, so a slow callback holds up the answer.
    if (owner.options_.onStored) owner.options_.onStored(id);
    // The answer is built with the namespace the sender's own report used.
    HttpResponse r = HttpResponse::text(200, soapResponse(report->namespaceUri));
    r.contentType = "text/xml; charset=utf-8";
    return r;
}

HttpResponse ReportServer::Impl::route(const HttpRequest& request) {
    // Answered ahead of the token check, so a monitor needs no token.
    if (request.path == "/health") return request.method == "GET" ? health() : notAllowed(request.method, "GET");
    const Route route = match(request.path);
    if (route.kind == Route::None) return notFound(request.path);
    const std::string& token = owner.options_.token;
    // With no token set, everyone who gets here may read; start() allows that only on a loopback
    // host.
    if (!token.empty() && !carriesToken(request, token)) return unauthorized();
    if (!allows(route.allowed, request.method)) return notAllowed(request.method, route.allowed);
    ReportStore& store = *owner.store_;
    // allows() has already limited POST to the Delete route and DELETE to ApiReport, so this is
    // true for deletions only.
    const bool removing = request.method == "POST" || request.method == "DELETE";
    // Browsers resend a Basic password by themselves, so the token alone does not show that the
    // request came from one of the receiver's own pages.
    if (removing && !fromOwnPages(request)) {
        return HttpResponse::text(403, "a report is deleted from the receiver's own pages only\n");
    }
    switch (route.kind) {
        case Route::Index: return index(request);
        case Route::ApiList: return apiList(request);
        case Route::ApiReport: {
            // remove() is false when there was no such report, so deleting the same id twice gives
            // 204 and then 404.
            if (removing) return store.remove(route.id) ? HttpResponse::text(204, "") : notFound(request.path);
            const auto found = store.find(route.id);
            return found ? json(200, reportJson(*found)) : notFound(request.path);
        }
        case Route::Page: {
            const auto found = store.find(route.id);
            const auto xml = found ? store.xml(route.id) : std::nullopt;
            // The row and its XML are read separately, and a delete on the write pool can fall
            // between the two reads; hence both are tested.
            return found && xml ? html(reportPage(*found, *xml)) : notFound(request.path);
        }
        case Route::Picture:
        case Route::Xml: {
            const auto bytes = route.kind == Route::Picture ? store.picture(route.id) : store.xml(route.id);
            // Covers a missing report as well as a report without a picture.
            if (!bytes) return notFound(request.path);
            HttpResponse r = HttpResponse::text(200, *bytes);
            // The XML is shown as text, never run as a document of this site.
            r.contentType = route.kind == Route::Picture ? "image/png" : "text/plain; charset=utf-8";
            r.headers.emplace_back("X-Content-Type-Options", "nosniff");
            return r;
        }
        case Route::Delete: {
            // A GET shows the confirmation page and changes nothing; only the POST deletes.
            if (!removing) {
                const auto found = store.find(route.id);
                return found ? html(deletePage(*found)) : notFound(request.path);
            }
            if (!store.remove(route.id)) return notFound(request.path);
            // 303 makes the browser fetch the index with a GET, so reloading that page does not
            // repeat the delete.
            HttpResponse r = HttpResponse::text(303, "deleted\n");
            r.headers.emplace_back("Location", "/?deleted=" + std::to_string(route.id));
            return r;
        }
        case Route::None: break;
    }
    return notFound(request.path);
}

HttpResponse ReportServer::Impl::index(const HttpRequest& request) {
    const auto params = queryParameters(request.query);
    const auto before = idParameter(params, "before"), after = idParameter(params, "after"),
               deleted = idParameter(params, "deleted");
    if (!before || !after || !deleted) return HttpResponse::text(400, "before, after and deleted take a report's id\n");
    IndexView view;
    // Cleaned before it is measured, so the limit applies to the very text the store searches for.
    view.search = validUtf8(params.count("q") ? params.at("q") : "");
    if (view.search.size() > kMostSearchBytes) {
        return HttpResponse::text(400, "a search is at most " + std::to_string(kMostSearchBytes) + " bytes long\n");
    }
    ReportPage page = owner.store_->page({kPageSize, *before, *after, view.search});
    view.reports = std::move(page.reports);
    view.total = page.total;
    view.deleted = *deleted;
    view.playable = play != nullptr;
    // Reports run from the highest id down, so the first and last ids are the edges of this page:
    // for ids 90 to 41, `newer` is 90 and `older` is 41.
    if (page.newer) view.newer = view.reports.front().id;
    if (page.older) view.older = view.reports.back().id;
    return html(indexPage(view));
}

HttpResponse ReportServer::Impl::apiList(const HttpRequest& request) {
    const auto params = queryParameters(request.query);
    const auto before = idParameter(params, "before");
    size_t limit = kApiDefaultLimit;
    if (params.count("limit")) {
        const long long n = parseId(params.at("limit"));
        // The upper bound also keeps the cast below, and the one extra row asked for later, within
        // range.
        if (n < 1 || n > static_cast<long long>(kApiMostLimit)) {
            return json(400, "{\"error\":\"limit takes 1 to " + std::to_string(kApiMostLimit) + "\"}\n");
        }
        limit = static_cast<size_t>(n);
    }
    if (!before) return json(400, "{\"error\":\"before takes a report's id\"}\n");
    const std::string search = validUtf8(params.count("q") ? params.at("q") : "");
    if (search.size() > kMostSearchBytes) {
        return json(400, "{\"error\":\"q is at most " + std::to_string(kMostSearchBytes) + " bytes long\"}\n");
    }
    // One more than asked tells whether there is a next page.
    std::vector<StoredReport> reports = owner.store_->list({limit + 1, *before, 0, search});
    std::string next;
    // With limit 50 and ids 100 to 50 returned, 51 rows came: 50 is dropped, the last one kept is
    // 51, and "before=51" starts the next page at 50. On the last page `next` stays empty.
    if (reports.size() > limit) {
        reports.pop_back();
        next = "/api/reports?limit=" + std::to_string(limit) + "&before=" + std::to_string(reports.back().id) +
               (search.empty() ? "" : "&q=" + percentEncoded(search));
    }
    return json(200, reportsJson(reports, next));
}

// Catches the store's error itself, so that a monitor gets a 503 in JSON and not the general 500
// of handle().
HttpResponse ReportServer::Impl::health() {
    try {
        owner.store_->check();
        return json(200, "{\"status\":\"ok\"}\n");
    } catch (const StoreError& e) {
        problem(e.what());
        return json(503, "{\"status\":\"the store cannot be read\"}\n");
    }
}

// Called from the threads of both pools, so onProblem must cope with calls at the same time.
void ReportServer::Impl::problem(const std::string& text) const {
    if (owner.options_.onProblem) owner.options_.onProblem(text);
    else std::fprintf(stderr, "report-server: %s\n", text.c_str());
}

// The server ---------------------------------------------------------------------------------------

ReportServer::ReportServer(ServerOptions options) : options_(std::move(options)) {}

// Stops the threads before the members they use are destroyed.
ReportServer::~ReportServer() { stop(); }

bool ReportServer::start(std::string& error) {
    // Checked first, before a folder is read, a store opened or a port bound.
    if (options_.token.empty() && !isLoopbackHost(options_.host)) {
        error = "--host " + options_.host + " can be reached from other machines, which must not read the reports: "
                "set a token (--token or SPLASHKIN_REPORT_TOKEN), or listen on 127.0.0.1";
        return false;
    }
    std::unique_ptr<PlayFiles> play;
    // A play folder with a problem ends the start before any store is opened or made.
    if (!options_.playFolder.empty()) {
        play = std::make_unique<PlayFiles>(options_.playFolder);
        error = play->problem();
        if (!error.empty()) return false;
    }
    const bool postgres = !options_.database.empty();
    if (postgres && !isPostgresUri(options_.database)) {
        error = "--database takes a postgresql:// URI";
        return false;
    }
    try {
        store_ = postgres ? openPostgresStore(options_.database) : openSqliteStore(options_.storeFolder, storeNote_);
    } catch (const StoreError& e) {
        error = e.what();
        return false;
    }
    // Made after the store, since the jobs of its pools reach the store through this object.
    impl_ = std::make_unique<Impl>(*this, postgres ? kPostgresWriteThreads : kSqliteWriteThreads);
    impl_->play = std::move(play);
    HttpLimits limits;
    limits.maxBodyBytes = options_.maxBodyBytes;
    limits.requestTime = options_.requestTime;
    impl_->http = std::make_unique<HttpServer>(
        limits, [this](HttpRequest&& request, HttpServer::Respond respond) { impl_->handle(std::move(request), std::move(respond)); });
    // After a failed bind impl_ is dropped, which leaves stop() nothing to do.
    if (!impl_->http->listen(options_.host, options_.port, error)) {
        impl_.reset();
        return false;
    }
    port_ = impl_->http->port();
    // Needs the address actually bound, so it comes after listen(), and must precede start(), from
    // which on handle() may run.
    impl_->hosts = std::make_unique<HostCheck>(impl_->http->address(), impl_->http->listensEverywhere(), options_.publicHosts);
    impl_->http->start();
    return true;
}

void ReportServer::stop() {
    // Null until a start() has got through, so stopping a server that never ran does nothing.
    if (!impl_) return;
    // No new request reaches the pools once the connections have stopped; the pools then
    // finish what they hold (its answers go nowhere) before the store may go.
    impl_->http->stop();
    impl_->writes.stop();
    impl_->reads.stop();
}

std::string ReportServer::serviceUrl() const {
    std::string page = pageUrl();
    // pageUrl() ends in "/" and the service path begins with one; dropping the first keeps them
    // from doubling.
    page.pop_back();
    return page + kServicePath;
}

// The first public host is preferred to the listening address. The port is known only once start()
// has bound it.
std::string ReportServer::pageUrl(long long id) const {
    std::string host = options_.publicHosts.empty() ? options_.host : options_.publicHosts.front();
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port_) + (id > 0 ? reportPath(id) : "/");
}

}  // namespace reportserver
