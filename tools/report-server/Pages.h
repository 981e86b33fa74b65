#pragma once
// The receiver's pages for working through reports, every user text escaped: the index (a page
// of reports newest first, with search and paging), a page per report with its picture and XML,
// the question before a delete; and the JSON of the API.

#include <string>
#include <vector>

#include "Store.h"

namespace reportserver {

/// Reports on one page of the index.
inline constexpr size_t kPageSize = 50;

/// What one page of the index shows.
struct IndexView {
    std::vector<StoredReport> reports;  ///< newest first
    long long total = 0;                ///< every report, or every one the search finds
    std::string search;
    long long newer = 0;    ///< when newer reports are left: the newest shown (their page starts after it)
    long long older = 0;    ///< when older reports are left: the oldest shown
    long long deleted = 0;  ///< a report just deleted, to say so
    bool playable = false;  ///< the receiver serves the game's web page (a link to it then)
};

std::string indexPage(const IndexView& view);
/// One report: every value, the picture at full size, the XML as it came (the picture's base64
/// left out) with a link to all of it.
std::string reportPage(const StoredReport& report, const std::string& xml);
/// The question before deleting a report, with the button that does it.
std::string deletePage(const StoredReport& report);

/// The JSON of a report as the API gives it.
std::string reportJson(const StoredReport& report);
/// The JSON of a list: {"reports": [...], "next": the URL of the next (older) page or null}.
std::string reportsJson(const std::vector<StoredReport>& reports, const std::string& next);

/// Where a report's page and picture are.
std::string reportPath(long long id);
std::string picturePath(long long id);

}  // namespace reportserver
