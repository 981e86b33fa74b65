/*
 * Receives bug reports as SOAP calls over HTTP, keeps each one in a folder of its own and shows
 * them on an index page. A POST passes through mediaType, parseReport and base64Decode before
 * ReportStore writes it, and the answer repeats the namespace the caller used. The store's folders
 * are the only record: list() reads and parses them again for each index page, and numbering
 * continues from them after a restart. One mutex in the store guards writing, listing and picture
 * reading. The server must be bound before it listens; start() serves on a thread of its own,
 * run() on the caller's, and stop() ends either.
 */
#include "ReportServer.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

namespace reportserver {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kFolderPrefix = "report-";
constexpr const char* kXmlFile = "report.xml";
constexpr const char* kPictureFile = "picture.png";
constexpr const char* kReceivedFile = "received.txt";
// A decoded screenshot must begin with these bytes; what follows them is stored as it came.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

/// The elements of InsertBugReport in the order the game writes them.
struct Field {
    const char* name;
    // Tells parseReport which string of the Report takes the element's text.
    std::string Report::*member;
};
// Each element listed here must be present, though it may be empty. Elements are looked up by
// name, so a report with another order is accepted too; the order here only decides which missing
// element is named first.
const Field kFields[] = {
    {"Email", &Report::email},
    {"Description", &Report::description},
    {"ScreenShotBase64", &Report::screenshotBase64},
    {"OSData", &Report::osData},
    {"HardwareData", &Report::hardwareData},
    {"DeviceDateTime", &Report::deviceDateTime},
    {"MoreDetails", &Report::moreDetails},
    {"GameVersion", &Report::gameVersion},
};

// Drops the prefix: "soap:Body" gives "Body", and a name without a colon comes back whole.
std::string localName(const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

/// The namespace URI of an element's name, through the xmlns declarations in scope.
std::string namespaceOf(const pugi::xml_node& element) {
    const std::string name = element.name();
    const size_t colon = name.find(':');
    // An element "soap:Body" looks for the attribute "xmlns:soap", one without a prefix for the
    // default "xmlns".
    const std::string attribute = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // Goes from the element outwards, so the nearest declaration wins, as XML scoping demands. The
    // parent of the topmost node is an empty node, which ends the loop; an undeclared prefix gives
    // an empty string.
    for (pugi::xml_node n = element; n; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

/// The only element child with that local name and namespace, or an empty node.
pugi::xml_node child(const pugi::xml_node& parent, const std::string& local, const char* ns) {
    // Returns at the first match and does not look for further ones. A null ns accepts the element
    // in whatever namespace it stands.
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c.name()) == local && (!ns || namespaceOf(c) == ns)) return c;
    }
    return {};
}

// Gives the time as UTC in ISO 8601 form, 20 characters for a four-digit year, which fits the
// buffer with its terminator.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here. The stream is
    // therefore tested after close(); a file that could not be opened ends as false too.
    out.close();
    return static_cast<bool>(out);
}

// Tells a file that cannot be opened, which gives nullopt, from an empty one, which gives an empty
// string.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string soapResponse(const std::string& namespaceUri) {
    // The namespace comes from the request, so it is escaped before it goes into the attribute.
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>)") +
           R"(<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )" +
           R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap=")" + kSoapNamespace + R"(">)" +
           "<soap:Body><InsertBugReportResponse xmlns=\"" + htmlEscaped(namespaceUri) + "\">" +
           "<InsertBugReportResult>true</InsertBugReportResult></InsertBugReportResponse></soap:Body></soap:Envelope>";
}

/// "text/xml; charset=utf-8" gives "text/xml".
std::string mediaType(const std::string& header) {
    // Without a semicolon find() gives npos, and substr then takes the whole header. Blanks go and
    // letters become lower case, so "Text/XML ; charset=utf-8" also gives "text/xml".
    std::string type = header.substr(0, header.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type;
}

}  // namespace

// Reading a report ---------------------------------------------------------------------------------

std::optional<Report> parseReport(const std::string& xml, std::string& error) {
    // Checks from the outside inwards: well-formed XML, the envelope, its body, the call, then
    // each field. The first failure fills error and returns nullopt; on success error is left as
    // it was. ReportStore::list() reads stored reports through this same function, so a stricter
    // check here also hides older reports from the index page.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("the body is not well-formed XML: ") + parsed.description() + " at byte " +
                std::to_string(parsed.offset);
        return std::nullopt;
    }
    const pugi::xml_node envelope = doc.document_element();
    // The prefix may be any; what counts is that it stands for the SOAP 1.1 namespace.
    if (localName(envelope.name()) != "Envelope" || namespaceOf(envelope) != kSoapNamespace) {
        error = "the body is not a SOAP 1.1 envelope";
        return std::nullopt;
    }
    const pugi::xml_node body = child(envelope, "Body", kSoapNamespace);
    if (!body) {
        error = "the envelope has no soap:Body";
        return std::nullopt;
    }
    // The call's namespace is not checked but kept in the report, because the response has to be
    // written in the same one.
    const pugi::xml_node call = child(body, "InsertBugReport", nullptr);
    if (!call) {
        error = "the envelope's body holds no InsertBugReport";
        return std::nullopt;
    }
    Report report;
    report.namespaceUri = namespaceOf(call);
    for (const Field& f : kFields) {
        const pugi::xml_node value = child(call, f.name, nullptr);
        if (!value) {
            error = std::string("InsertBugReport has no ") + f.name;
            return std::nullopt;
        }
        // An element without text gives an empty string, which is how a report without a
        // screenshot passes.
        report.*(f.member) = value.text().get();
    }
    return report;
}

// Turns each group of four characters into up to three bytes, and returns nullopt for a wrong
// length, a foreign character or misplaced padding. Empty text gives an empty result, not a
// failure.
std::optional<std::string> base64Decode(const std::string& text) {
    auto value = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string clean;
    for (unsigned char c : text) {
        // Line breaks and blanks inside the text are allowed and must go before the length is
        // checked.
        if (!std::isspace(c)) clean += static_cast<char>(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        int v[4];
        int pads = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned char c = clean[i + k];
            // Padding counts only as the third or fourth character of the last group; elsewhere
            // '=' falls through to value(), which rejects it.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pads;
                continue;
            }
            // Once a pad was seen only another pad may follow, so "TQ=A" is refused.
            if (pads > 0 || (v[k] = value(c)) < 0) return std::nullopt;
        }
        // Four values of 6 bits make 24 bits. "TWFu" has 19, 22, 5 and 46, which join to 0x4D616E,
        // the bytes of "Man".
        const unsigned group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((group >> 16) & 0xFF);
        // Each pad takes away one byte: "TWE=" gives "Ma" and "TQ==" gives "M".
        if (pads < 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (pads < 1) out += static_cast<char>(group & 0xFF);
    }
    return out;
}

// Replaces the characters that have a meaning in markup, both kinds of quotes included, so the
// result fits element text and quoted attributes. Each input character is handled once, so the '&'
// of a new entity is not escaped again. Other bytes pass unchanged, which keeps UTF-8 text intact.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The store ----------------------------------------------------------------------------------------

struct ReportStore::State {
    // Held by store(), list() and picture() while they work on the folder.
    mutable std::mutex mutex;
    // The number the next stored report will get.
    unsigned long next = 1;
};

ReportStore::ReportStore(std::string folder) : folder_(std::move(folder)), state_(std::make_unique<State>()) {
    std::error_code ec;
    // With an error code instead of exceptions the constructor goes on when the folder cannot be
    // made; the failure is then reported by store().
    fs::create_directories(folder_, ec);
    // Numbering goes on after what is already there.
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        // rfind() from position 0 tests the beginning of the name only, which also passes over the
        // ".incoming-" folders.
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        // "report-000041" gives 41, so the next number is 42. A name without digits after the
        // prefix reads as 0 and changes nothing.
        const unsigned long n = std::strtoul(name.c_str() + std::strlen(kFolderPrefix), nullptr, 10);
        state_->next = std::max(state_->next, n + 1);
    }
}

// Defined here, where State is a complete type, as the unique_ptr needs for deleting it.
ReportStore::~ReportStore() = default;

std::optional<std::string> ReportStore::store(const std::string& xml, const Report&, const std::string& picture,
                                              std::string& error) {
    // Held to the end, so two reports arriving together cannot take the same number.
    std::lock_guard<std::mutex> lock(state_->mutex);
    char name[32];
    // Padding to six digits makes the order of the names the order of the numbers up to 999999;
    // list() sorts by name.
    std::snprintf(name, sizeof name, "%s%06lu", kFolderPrefix, state_->next);
    const fs::path final = fs::path(folder_) / name;
    const fs::path incoming = fs::path(folder_) / (std::string(".incoming-") + name);
    std::error_code ec;
    // An attempt that was broken off may have left a folder of this name, and its files must not
    // mix with the new ones.
    fs::remove_all(incoming, ec);
    fs::create_directories(incoming, ec);
    // Stops at the first failure. The XML is kept exactly as it was sent, and the picture file is
    // written only when there is a picture.
    bool ok = !ec && writeFile(incoming / kXmlFile, xml) && writeFile(incoming / kReceivedFile, utcNow() + "\n") &&
              (picture.empty() || writeFile(incoming / kPictureFile, picture));
    // The folder appears whole under its final name, or not at all.
    if (ok) fs::rename(incoming, final, ec);
    if (!ok || ec) {
        // The system's reason is known only when ec is set; a failed writeFile leaves it out. The
        // text is put together before the clean-up below reuses ec.
        error = "cannot write the report into " + folder_ + (ec ? ": " + ec.message() : "");
        fs::remove_all(incoming, ec);
        return std::nullopt;
    }
    // Counted up only after success, so a failed attempt leaves no gap in the numbers.
    ++state_->next;
    return fs::absolute(final, ec).string();
}

std::vector<StoredReport> ReportStore::list() const {
    std::vector<StoredReport> out;
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        // Takes finished report folders only; one still being written begins with ".incoming-".
        if (name.rfind(kFolderPrefix, 0) != 0 || !entry.is_directory()) continue;
        const auto xml = readFile(entry.path() / kXmlFile);
        std::string error;
        const auto report = xml ? parseReport(*xml, error) : std::nullopt;
        // A folder whose XML is missing or no longer parses is passed over, and the others are
        // still listed.
        if (!report) continue;
        StoredReport r;
        r.id = name;
        r.folder = entry.path().string();
        // A missing time file leaves the field empty and does not drop the report.
        r.received = readFile(entry.path() / kReceivedFile).value_or("");
        while (!r.received.empty() && std::isspace(static_cast<unsigned char>(r.received.back()))) r.received.pop_back();
        r.hasPicture = fs::exists(entry.path() / kPictureFile, ec);
        r.report = *report;
        r.report.screenshotBase64.clear();  // the picture file stands for it
        out.push_back(std::move(r));
    }
    // Newest first, as higher numbers sort after lower ones.
    std::sort(out.begin(), out.end(), [](const StoredReport& a, const StoredReport& b) { return a.id > b.id; });
    return out;
}

std::optional<std::string> ReportStore::picture(const std::string& id) const {
    // Only names the store itself makes: "report-" and digits, never a path.
    if (id.rfind(kFolderPrefix, 0) != 0 || id.size() == std::strlen(kFolderPrefix) ||
        !std::all_of(id.begin() + std::strlen(kFolderPrefix), id.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A report stored without a picture has no such file; the result is then nullopt, which the
    // route answers with 404.
    return readFile(fs::path(folder_) / id / kPictureFile);
}

// The index page -----------------------------------------------------------------------------------

std::string indexPage(const std::vector<StoredReport>& reports) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Feedback reports</title>\n"
        "<style>body{font-family:sans-serif;margin:1.5em;background:#f4f6f8;color:#222}"
        "h1{font-size:1.4em}.report{display:flex;gap:1.2em;background:#fff;border-radius:8px;"
        "padding:1em;margin-bottom:1em;box-shadow:0 1px 3px #0002}.report img{width:180px;border:1px solid #ccc}"
        ".nopicture{width:180px;height:270px;display:flex;align-items:center;justify-content:center;"
        "background:#eee;color:#777}dl{display:grid;grid-template-columns:max-content 1fr;gap:.3em 1em;margin:0}"
        "dt{font-weight:bold;color:#555}dd{margin:0;white-space:pre-wrap;word-break:break-word}</style>\n"
        "</head><body>\n<h1>Feedback reports (" +
        std::to_string(reports.size()) + ")</h1>\n";
    if (reports.empty()) html += "<p>No report has arrived yet.</p>\n";
    for (const StoredReport& r : reports) {
        // The id also serves as the anchor of the report on the page.
        html += "<div class=\"report\" id=\"" + htmlEscaped(r.id) + "\">";
        if (r.hasPicture) {
            html += "<a href=\"/reports/" + htmlEscaped(r.id) + "/picture.png\"><img alt=\"screenshot of " +
                    htmlEscaped(r.id) + "\" src=\"/reports/" + htmlEscaped(r.id) + "/picture.png\"></a>";
        } else {
            html += "<div class=\"nopicture\">no picture</div>";
        }
        html += "<dl>";
        // Escapes the value, since most of them come from the sender. The label goes in as it is
        // and must therefore be plain text.
        auto row = [&html](const char* label, const std::string& value) {
            html += std::string("<dt>") + label + "</dt><dd>" + htmlEscaped(value) + "</dd>";
        };
        // The hardware data and further details have no row here; they can be read in the stored
        // XML file.
        row("Report", r.id);
        row("Received", r.received);
        row("E-mail", r.report.email);
        row("Description", r.report.description);
        row("Device time", r.report.deviceDateTime);
        row("System", r.report.osData);
        row("Game version", r.report.gameVersion);
        html += "</dl></div>\n";
    }
    html += "</body></html>\n";
    return html;
}

// The server ---------------------------------------------------------------------------------------

struct ReportServer::Impl {
    httplib::Server server;
    // Runs only after start(); with run() it stays empty. It must be joined before it is
    // destroyed, which the destructor does through stop().
    std::thread thread;
};

// Sets up the limits and all routes before anything is bound, so no request can meet a
// half-prepared server. The handlers capture this and use store_ and options_, so the object must
// stay in place while the server runs.
ReportServer::ReportServer(ServerOptions options)
    : options_(std::move(options)), store_(std::make_unique<ReportStore>(options_.storeFolder)),
      impl_(std::make_unique<Impl>()) {
    httplib::Server& s = impl_->server;
    // A larger body is refused by the library with status 413, for which the error handler below
    // supplies the text.
    s.set_payload_max_length(options_.maxBodyBytes);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);

    // Checks before it stores: 415 for the wrong type, 400 for content that is no report, 500 when
    // writing fails. Nothing reaches the disk until the type, the XML and the picture have passed.
    s.Post(kServicePath, [this](const httplib::Request& req, httplib::Response& res) {
        const std::string type = mediaType(req.get_header_value("Content-Type"));
        if (type != "text/xml") {
            res.status = 415;
            res.set_content("a report is sent as text/xml, not \"" + type + "\"\n", "text/plain");
            return;
        }
        std::string error;
        const std::optional<Report> report = parseReport(req.body, error);
        if (!report) {
            res.status = 400;
            res.set_content("not a report: " + error + "\n", "text/plain");
            return;
        }
        std::string picture;
        // An empty element means a report without a picture and is accepted; one that holds only
        // blanks is not, as it decodes to nothing.
        if (!report->screenshotBase64.empty()) {
            const auto decoded = base64Decode(report->screenshotBase64);
            // When fewer than eight bytes were decoded, compare() looks at those there are and
            // finds them unequal, so short data is refused as well.
            if (!decoded || decoded->compare(0, kPngSignature.size(), kPngSignature) != 0) {
                res.status = 400;
                res.set_content("not a report: ScreenShotBase64 is not a base64 PNG picture\n", "text/plain");
                return;
            }
            picture = *decoded;
        }
        const auto folder = store_->store(req.body, *report, picture, error);
        if (!folder) {
            res.status = 500;
            res.set_content(error + "\n", "text/plain");
            return;
        }
        // Called once the folder is complete and the store's mutex is free again, but before the
        // response is sent, so a slow callback delays the answer.
        if (options_.onStored) options_.onStored(*folder);
        res.status = 200;
        res.set_content(soapResponse(report->namespaceUri), "text/xml; charset=utf-8");
    });
    // One handler for the four other methods on the service path. The Allow header tells the
    // client which method works, as HTTP asks of a 405 answer.
    auto notAllowed = [](const httplib::Request& req, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "POST");
        res.set_content("the report service takes POST only, not " + req.method + "\n", "text/plain");
    };
    s.Get(kServicePath, notAllowed);
    s.Put(kServicePath, notAllowed);
    s.Delete(kServicePath, notAllowed);
    s.Patch(kServicePath, notAllowed);

    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        // The folders are read anew for each request, so a stored report shows on the next reload.
        res.set_content(indexPage(store_->list()), "text/html; charset=utf-8");
    });
    // The pattern takes one path segment without a slash as the id; picture() then checks its form
    // before a path is made from it.
    s.Get(R"(/reports/([^/]+)/picture\.png)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto png = store_->picture(req.matches[1]);
        if (!png) {
            res.status = 404;
            res.set_content("no such picture\n", "text/plain");
            return;
        }
        res.set_content(*png, "image/png");
    });
    // The library calls this for error statuses. Answers that already have a text, such as those
    // of the handlers above, are left alone.
    s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 404) res.set_content("nothing at " + req.path + "\n", "text/plain");
        else if (res.status == 413) res.set_content("the request body is too large\n", "text/plain");
        else res.set_content("status " + std::to_string(res.status) + "\n", "text/plain");
    });
}

// Stops serving and joins the thread before the members used by the handlers go away.
ReportServer::~ReportServer() { stop(); }

// Takes the address without serving yet and records the port actually used. Port 0 lets the system
// choose a free one.
bool ReportServer::bind(std::string& error) {
    httplib::Server& s = impl_->server;
    if (options_.port == 0) {
        port_ = s.bind_to_any_port(options_.host);
        if (port_ <= 0) {
            error = "cannot bind " + options_.host + " on any port";
            return false;
        }
    } else {
        if (!s.bind_to_port(options_.host, options_.port)) {
            error = "cannot bind " + options_.host + ":" + std::to_string(options_.port) + " (in use?)";
            return false;
        }
        port_ = options_.port;
    }
    return true;
}

bool ReportServer::start(std::string& error) {
    // Binding happens on the caller's thread, so its error can be returned here.
    if (!bind(error)) return false;
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Serving begins on that thread; wait until it accepts.
    for (int i = 0; i < 500 && !impl_->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

// Serves on the calling thread and returns only when the server stops, for instance through stop()
// from another thread.
bool ReportServer::run(std::string& error) {
    if (!bind(error)) return false;
    return impl_->server.listen_after_bind();
}

void ReportServer::stop() {
    // Must come before the join, since it is what makes listen_after_bind() return on the other
    // thread.
    impl_->server.stop();
    // Not joinable if start() was never called or stop() has already run, so the destructor may
    // follow an explicit stop().
    if (impl_->thread.joinable()) impl_->thread.join();
}

// Correct only after binding, since port_ is set there; with port 0 this is how a caller learns
// the chosen port.
std::string ReportServer::serviceUrl() const {
    return "http://" + options_.host + ":" + std::to_string(port_) + kServicePath;
}

}  // namespace reportserver
