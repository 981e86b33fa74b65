#include "ReportSettings.h"

#include <cstdlib>

namespace {

std::string& urlSetting() {
    static std::string value;
    return value;
}

std::string& namespaceSetting() {
    static std::string value;
    return value;
}

std::string chosen(const std::string& setting, const char* variable, const char* fallback) {
    if (!setting.empty()) return setting;
    if (const char* env = std::getenv(variable); env && *env) return env;
    return fallback;
}

}  // namespace

std::string reportEndpointUrl() { return chosen(urlSetting(), "SPLASHKIN_REPORT_URL", kDefaultReportUrl); }

void setReportEndpointUrl(const std::string& url) { urlSetting() = url; }

std::string reportNamespaceUri() {
    return chosen(namespaceSetting(), "SPLASHKIN_REPORT_NAMESPACE", kDefaultReportNamespace);
}

void setReportNamespaceUri(const std::string& uri) { namespaceSetting() = uri; }
