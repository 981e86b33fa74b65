/*
 * Builds the report message as one string, appending its pieces in a fixed order. Typed values
 * pass through the XML escaping on their way in, while the picture is copied whole if its text is
 * known to need none. That is settled when the Base64Text is made, by a scan of given text or by
 * the encoding itself, so building the message does not scan a plain picture again. Nothing is
 * kept between calls.
 */
#include "FeedBackReport.h"

#include <cstdio>

#include "Base64.h"
#include "DateStamp.h"

namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

/// An attribute value in double quotes: the quote itself is escaped as well.
std::string attributeValue(const std::string& text) {
    std::string out;
    // The quotes are escaped last; done first, the ampersand of their entity would itself be
    // escaped by xmlCharacterData.
    for (char c : xmlCharacterData(text)) {
        if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

/// True for a character that XML character data cannot carry as it is.
bool needsEscaping(unsigned char c) { return c < 0x20 || c == '&' || c == '<' || c == '>'; }

void element(std::string& out, const char* name, const std::string& value) {
    out += '<';
    out += name;
    out += '>';
    out += xmlCharacterData(value);
    out += "</";
    out += name;
    out += '>';
}

void base64Element(std::string& out, const char* name, const Base64Text& value) {
    out += '<';
    out += name;
    out += '>';
    if (value.isPlain()) out += value.text();
    else out += xmlCharacterData(value.text());
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

Base64Text::Base64Text(std::string text) : text_(std::move(text)) {
    // A tab or line break also makes the text not plain, although xmlCharacterData keeps it; that
    // costs only the slower path, not a different result.
    for (char c : text_) plain_ = plain_ && !needsEscaping(static_cast<unsigned char>(c));
}

Base64Text Base64Text::encode(const unsigned char* bytes, unsigned int length) {
    Base64Text encoded;
    encoded.text_ = base64_encode(bytes, length);
    return encoded;
}

std::string xmlCharacterData(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would be dropped below
        // as control characters.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default:
                // This break leaves the switch, not the loop: the character is skipped and the
                // rest of the text still follows.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
                out += ch;
        }
    }
    return out;
}

std::string deviceDateTimeText(const DateStamp& date) {
    char text[64];
    // The month counts from 0, so month 0 and day 5 give "-01-05". A four-digit year makes 33
    // characters, well within the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.0000000-05:00", date.getYear(),
                  date.getMonth() + 1, date.getDay(), date.getHours(), date.getMinutes(), date.getSeconds());
    return text;
}

std::string bugReportXml(const BugReport& report, const std::string& namespaceUri) {
    std::string out;
    // The extra 1024 is room for the fixed pieces; if escaping needs more, the string simply
    // grows.
    out.reserve(report.screenshotBase64.text().size() + report.description.size() + 1024);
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
    base64Element(out, "ScreenShotBase64", report.screenshotBase64);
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
