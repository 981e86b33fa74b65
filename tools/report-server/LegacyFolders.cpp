// Reading the older folder-per-report layout for its one-time import into the SQLite store.
#include "LegacyFolders.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "Text.h"
#include "Times.h"

namespace reportserver {

namespace fs = std::filesystem;

namespace {

// Its length is cut off each folder name to leave the number, so the filter and the parsing of ids
// follow this one value.
constexpr const char* kFolderPrefix = "report-";

// An empty file gives an empty string, while nullopt means that it could not be read; callers rely
// on the difference.
std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

/// When the folder's report arrived: its received.txt, else when its XML was written.
long long receivedMs(const fs::path& folder) {
    if (auto text = readFile(folder / "received.txt")) {
        while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) text->pop_back();
        // A text that does not parse as a time is passed over, and the file time below is used
        // instead.
        if (auto ms = parseUtcIso(*text)) return *ms;
    }
    std::error_code ec;
    const auto written = fs::last_write_time(folder / "report.xml", ec);
    if (ec) return nowMs();
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it is taken as milliseconds since 1970.
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

}  // namespace

// Calls take for one report at a time, in whatever order the directory lists them, and returns the
// folders it had to leave out, each with its reason. A folder that cannot be opened yields no
// entries and an empty result.
std::vector<std::string> forEachLegacyReport(const std::string& folder, const std::function<void(LegacyReport&&)>& take) {
    std::vector<std::string> unread;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0 || !entry.is_directory(ec)) continue;
        LegacyReport r;
        const std::string digits = name.substr(std::char_traits<char>::length(kFolderPrefix));
        // Leading zeros are dropped before parsing: "report-000042" gives "42". With zeros alone,
        // or no digits, the id is 0 and the folder is skipped without being listed as unread.
        const size_t first = digits.find_first_not_of('0');
        r.id = first == std::string::npos ? 0 : parseId(digits.substr(first));
        if (r.id == 0) continue;
        const auto xml = readFile(entry.path() / "report.xml");
        // This text stands when the file is missing or unreadable; otherwise parseReport is given
        // the string to fill in.
        std::string error = "no readable report.xml";
        std::optional<Report> report = xml ? parseReport(*xml, error) : std::nullopt;
        if (!report) {
            unread.push_back(name + " (" + error + ")");
            continue;
        }
        // A report without a picture is normal. One whose picture exists but cannot be read is
        // left out whole and listed, rather than imported without it.
        if (fs::exists(entry.path() / "picture.png", ec)) {
            const auto picture = readFile(entry.path() / "picture.png");
            if (!picture) {
                unread.push_back(name + " (its picture.png cannot be read)");
                continue;
            }
            r.picture = *picture;
        }
        r.xml = *xml;
        r.report = std::move(*report);
        r.receivedMs = receivedMs(entry.path());
        take(std::move(r));
    }
    return unread;
}

}  // namespace reportserver
