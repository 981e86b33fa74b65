#pragma once
// A receiver of the game's feedback reports for development and tests: it takes the SOAP 1.1
// InsertBugReport POST, checks the envelope, stores each report (its XML and its decoded picture)
// in a folder of its own, and lists the stored reports on an HTML index page.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace reportserver {

/// The path of the service, as the game's endpoint URL names it.
inline constexpr const char* kServicePath = "/QuorvelService.asmx";

/// The values of one report, as the game sends them.
struct Report {
    std::string email;
    std::string description;
    std::string screenshotBase64;
    std::string osData;
    std::string hardwareData;
    std::string deviceDateTime;
    std::string moreDetails;
    std::string gameVersion;
    std::string namespaceUri;  ///< declared on InsertBugReport
};

/// A report read back from the store.
struct StoredReport {
    std::string id;        ///< the folder's name; larger is newer
    std::string folder;    ///< full path of the folder
    std::string received;  ///< when it arrived (UTC, ISO 8601)
    bool hasPicture = false;
    Report report;
};

/// Parses and checks an InsertBugReport envelope; on failure the reason is in `error`.
std::optional<Report> parseReport(const std::string& xml, std::string& error);
/// Standard base64 back to bytes; nothing when the text is not base64 (white space is skipped).
std::optional<std::string> base64Decode(const std::string& text);
/// Text safe inside HTML elements and quoted attributes.
std::string htmlEscaped(const std::string& text);

/// The stored reports, one folder each, written whole or not at all. Thread-safe.
class ReportStore {
public:
    explicit ReportStore(std::string folder);
    ~ReportStore();
    /// Stores the XML and the decoded picture; the folder's full path, or nothing (with the
    /// reason) when it could not be written.
    std::optional<std::string> store(const std::string& xml, const Report& report, const std::string& picture,
                                     std::string& error);
    /// Every stored report, newest first.
    std::vector<StoredReport> list() const;
    /// The picture of a stored report, or nothing (unknown id or no picture).
    std::optional<std::string> picture(const std::string& id) const;
    const std::string& folder() const { return folder_; }

private:
    struct State;
    std::string folder_;
    std::unique_ptr<State> state_;
};

/// The index page: every stored report, newest first, with its picture and texts, all escaped.
std::string indexPage(const std::vector<StoredReport>& reports);

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8642;                        ///< 0: any free port
    std::string storeFolder = "reports";
    size_t maxBodyBytes = 16 * 1024 * 1024; ///< a larger request is refused (413)
    /// Told of each report stored (its folder), from the server's threads.
    std::function<void(const std::string&)> onStored;
};

/// The HTTP server. start() binds and serves on a thread of its own; stop() ends it.
class ReportServer {
public:
    explicit ReportServer(ServerOptions options);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    /// Binds and starts serving; false (with the reason) when the address cannot be bound.
    bool start(std::string& error);
    /// Serves on the calling thread until stop() (from another thread or a signal).
    bool run(std::string& error);
    void stop();
    /// The port bound (the chosen one when 0 was asked for).
    int port() const { return port_; }
    std::string serviceUrl() const;
    ReportStore& store() { return *store_; }

private:
    struct Impl;
    bool bind(std::string& error);
    ServerOptions options_;
    std::unique_ptr<ReportStore> store_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace reportserver
