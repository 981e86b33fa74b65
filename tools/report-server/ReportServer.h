#pragma once
// The receiver of the game's feedback reports: it takes the SOAP 1.1 InsertBugReport POST,
// checks the envelope, stores each report whole (SQLite, or a shared PostgreSQL database), and
// serves the pages and the JSON API to work through them, behind a token when one is set; and
// the game's web page at /play/, so that the page's reports need no cross-origin answer.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pages.h"
#include "Report.h"
#include "Store.h"
#include "Text.h"

namespace reportserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8642;                        ///< 0: any free one
    std::string storeFolder = "reports";    ///< the SQLite store's folder
    std::string database;                   ///< a "postgresql://" URI: that database is the store instead
    size_t maxBodyBytes = 16 * 1024 * 1024; ///< a larger request body, however sent, is refused (413)
    /// What reading the pages, pictures and API needs; with none, only this machine may listen.
    std::string token;
    /// The web build's page folder, served at /play/ to anyone (as posting is); "" serves none.
    std::string playFolder;
    /// Names the server is reached by besides its own addresses (a DNS name, a proxy's name).
    std::vector<std::string> publicHosts;
    /// From a request's first byte to its answer (the game gives up after 30 s in all, its
    /// connection included); a report that takes longer is not stored.
    std::chrono::milliseconds requestTime{20000};
    /// Told of each report stored (its id), from the server's threads.
    std::function<void(long long id)> onStored;
    /// Told of what went wrong inside (a store that failed, with why), from the server's
    /// threads; standard error when not set.
    std::function<void(const std::string&)> onProblem;
};

/// start() opens the store, binds and serves on threads of its own; stop() ends it.
class ReportServer {
public:
    explicit ReportServer(ServerOptions options);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    /// False (with the reason) when the options are unsafe, the store cannot be opened or made,
    /// or the address cannot be bound.
    bool start(std::string& error);
    void stop();
    /// The port bound (the chosen one when 0 was asked for).
    int port() const { return port_; }
    std::string serviceUrl() const;
    /// The index page's URL, or a report's page.
    std::string pageUrl(long long id = 0) const;
    /// The store; there once start() succeeded.
    ReportStore& store() { return *store_; }
    /// What opening the store had to say (an import of the older layout), or "".
    const std::string& storeNote() const { return storeNote_; }

private:
    struct Impl;
    ServerOptions options_;
    std::unique_ptr<ReportStore> store_;
    std::string storeNote_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace reportserver
