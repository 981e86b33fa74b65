// What the two stores share: the XML kept without a second copy of the picture, a page put
// together, the search pattern, a PostgreSQL URI known.
#include "Store.h"

namespace reportserver {

// The flags come from two probes of at most one row each, under the same text filter. For a page
// of ids 9, 8, 7 they ask for anything after 9, then anything before 7. An empty page has no ids
// to probe from, so both flags stay false.
ReportPage readPage(const ReportQuery& query, const std::function<std::vector<StoredReport>(const ReportQuery&)>& list,
                    const std::function<long long(const std::string&)>& count) {
    ReportPage page;
    page.reports = list(query);
    page.total = count(query.text);
    if (!page.reports.empty()) {
        ReportQuery beyond;
        beyond.limit = 1;
        beyond.text = query.text;
        beyond.after = page.reports.front().id;
        page.newer = !list(beyond).empty();
        // Cleared so that the second probe has one bound; after 9 and before 7 together would
        // match nothing.
        beyond.after = 0;
        beyond.before = page.reports.back().id;
        page.older = !list(beyond).empty();
    }
    return page;
}

std::string xmlToKeep(const std::string& xml, const Report& report, const std::string& picture, long long& at) {
    at = -1;
    const std::string& base64 = report.screenshotBase64;
    const size_t found = base64.empty() ? std::string::npos : xml.find(base64);
    // Only an exact re-encoding may be cut out, since base64 with line breaks, say, could not be
    // rebuilt byte for byte.
    if (found == std::string::npos || base64Encode(picture) != base64) return xml;
    at = static_cast<long long>(found);
    return xml.substr(0, found) + xml.substr(found + base64.size());
}

std::string xmlAsItCame(const std::string& kept, long long at, const std::string& picture) {
    if (at < 0 || static_cast<size_t>(at) > kept.size()) return kept;
    return kept.substr(0, static_cast<size_t>(at)) + base64Encode(picture) + kept.substr(static_cast<size_t>(at));
}

std::string likePattern(const std::string& text) {
    std::string out = "%";
    for (char c : text) {
        // "50%" becomes "%50\%%"; empty text gives "%%".
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out + "%";
}

bool isPostgresUri(const std::string& text) {
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

}  // namespace reportserver
