// The report receiver's reading of a posted report. The first byte picks how the rest is used:
// even, as the posted body itself; odd, as the values of a report that the game writes as its
// message, which the receiver must then read back whole, value for value.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FeedBackReport.h"
#include "FuzzSupport.h"
#include "ReportServer.h"

namespace {

/// The text as the receiver should give it back: without the characters the game leaves out,
/// with line ends as XML reads them, and nothing at all for white space alone.
std::string expected(const std::string& text) {
    std::string kept;
    for (unsigned char c : text) {
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') kept += char(c);
    }
    std::string out;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] != '\r') {
            out += kept[i];
        } else if (i + 1 == kept.size() || kept[i + 1] != '\n') {
            out += '\n';
        }
    }
    if (out.find_first_not_of(" \t\n") == std::string::npos) return {};
    return out;
}

void check(bool ok, const char* what, const std::string& got, const std::string& want) {
    if (ok) return;
    std::fprintf(stderr, "report round trip: %s read back as [%s], written as [%s]\n", what, got.c_str(),
                 want.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest = fuzzsupport::text(data + 1, size - 1);
    std::string error;
    if (data[0] % 2 == 0) {
        if (auto report = reportserver::parseReport(rest, error)) {
            reportserver::base64Decode(report->screenshotBase64);
            reportserver::StoredReport stored;
            stored.report = *report;
            reportserver::IndexView view;
            view.reports = {stored};
            reportserver::indexPage(view);
        }
        return 0;
    }
    std::vector<std::string> parts(4);
    size_t at = 0;
    for (size_t i = 0; i < parts.size() && at <= rest.size(); ++i) {
        size_t end = rest.find('\0', at);
        if (end == std::string::npos) end = rest.size();
        parts[i] = rest.substr(at, end - at);
        at = end + 1;
    }
    BugReport sent{parts[0], parts[1], parts[2], parts[3]};
    const std::string xml = bugReportXml(sent, "http://quorvel.com/splashkin/reports");
    auto got = reportserver::parseReport(xml, error);
    if (!got) {
        std::fprintf(stderr, "report round trip: the game's message was refused: %s\n", error.c_str());
        std::abort();
    }
    check(got->email == expected(sent.email), "the address", got->email, sent.email);
    check(got->description == expected(sent.description), "the description", got->description, sent.description);
    check(got->screenshotBase64 == expected(sent.screenshotBase64.text()), "the picture", got->screenshotBase64,
          sent.screenshotBase64.text());
    check(got->deviceDateTime == expected(sent.deviceDateTime), "the date", got->deviceDateTime,
          sent.deviceDateTime);
    return 0;
}
