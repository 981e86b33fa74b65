#include "FeedBackReport.h"

#include <cstdio>

#include "DateStamp.h"

namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

/// An attribute value in double quotes: the quote itself is escaped as well.
std::string attributeValue(const std::string& text) {
    std::string out;
    for (char c : xmlCharacterData(text)) {
        if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

void element(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += '>';
    out += xmlCharacterData(value);
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

std::string xmlCharacterData(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default:
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += ch;
        }
    }
    return out;
}

std::string deviceDateTimeText(const DateStamp& date) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.0000000-05:00", date.getYear(),
                  date.getMonth() + 1, date.getDay(), date.getHours(), date.getMinutes(), date.getSeconds());
    return text;
}

std::string bugReportXml(const BugReport& report, const std::string& namespaceUri) {
    std::string out;
    out.reserve(report.screenshotBase64.size() + report.description.size() + 1024);
    out += R"(<?xml version="1.0" encoding="utf-8"?>)";
    out += R"(<soap:Envelope xmlns:xsi=")";
    out += kXsiNamespace;
    out += R"(" xmlns:xsd=")";
    out += kXsdNamespace;
    out += R"(" xmlns:soap=")";
    out += kSoapNamespace;
    out += R"(">)";
    out += "<soap:Body>";
    out += R"(<InsertBugReport xmlns=")";
    out += attributeValue(namespaceUri);
    out += R"(">)";
    element(out, "Email", report.email);
    element(out, "Description", report.description);
    element(out, "ScreenShotBase64", report.screenshotBase64);
    element(out, "OSData", kReportOSData);
    element(out, "HardwareData", "");
    element(out, "DeviceDateTime", report.deviceDateTime);
    element(out, "MoreDetails", kReportMoreDetails);
    element(out, "GameVersion", kReportGameVersion);
    out += "</InsertBugReport>";
    out += "</soap:Body>";
    out += "</soap:Envelope>";
    return out;
}
