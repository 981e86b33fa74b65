#pragma once
// The receiver's older store layout, read for the one-time import: a folder "report-N" per
// report holding "report.xml", "received.txt" and, when it had one, "picture.png".

#include <functional>
#include <string>
#include <vector>

#include "Report.h"

namespace reportserver {

struct LegacyReport {
    long long id = 0;  ///< N of the folder's name
    std::string xml;
    Report report;
    std::string picture;
    long long receivedMs = 0;
};

/// Hands each report folder in `folder` to `take`, one at a time (in no particular order), and
/// gives the names of the report folders that could not be read, each with the reason.
std::vector<std::string> forEachLegacyReport(const std::string& folder, const std::function<void(LegacyReport&&)>& take);

}  // namespace reportserver
