#pragma once
// Where the feedback report goes: the endpoint URL of the report service and the XML namespace
// of its InsertBugReport element. Both are settings: the runners' flags set them; otherwise the
// environment (SPLASHKIN_REPORT_URL, SPLASHKIN_REPORT_NAMESPACE) or the built-in defaults apply.

#include <string>

/// The endpoint when nothing else is set: the development receiver on this machine.
inline constexpr const char* kDefaultReportUrl = "http://127.0.0.1:8642/QuorvelService.asmx";
/// The namespace of InsertBugReport when nothing else is set.
inline constexpr const char* kDefaultReportNamespace = "http://quorvel.com/splashkin/reports";

/// The setting, else $SPLASHKIN_REPORT_URL when not empty, else kDefaultReportUrl.
std::string reportEndpointUrl();
/// An empty text goes back to the environment or the default.
void setReportEndpointUrl(const std::string& url);
/// The setting, else $SPLASHKIN_REPORT_NAMESPACE when not empty, else kDefaultReportNamespace.
std::string reportNamespaceUri();
void setReportNamespaceUri(const std::string& uri);
