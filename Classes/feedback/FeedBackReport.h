#pragma once
// The problem report as the service reads it: the SOAP 1.1 InsertBugReport message, its values
// written as XML character data, and the device date in the service's fixed format.

#include <string>

class DateStamp;

/// The report's picture as base64 text. Encoded here it holds only the base64 alphabet, which
/// XML carries as it stands, so the message copies it whole (it is most of the message); a text
/// given from elsewhere is checked once, when it is given.
class Base64Text {
public:
    Base64Text() = default;
    /// A text from elsewhere (tests, a stored report): whether XML must escape some of it is
    /// found out here.
    Base64Text(std::string text);  // NOLINT: implicit, as every text can be one
    Base64Text(const char* text) : Base64Text(std::string(text)) {}  // NOLINT
    /// The bytes encoded with base64_encode: nothing to check.
    static Base64Text encode(const unsigned char* bytes, unsigned int length);

    const std::string& text() const { return text_; }
    /// True when nothing in the text needs escaping in XML (always so when encoded here).
    bool isPlain() const { return plain_; }

private:
    std::string text_;
    bool plain_ = true;
};

/// What varies from one report to the next; the other values are fixed.
struct BugReport {
    std::string email;
    std::string description;
    Base64Text screenshotBase64;
    std::string deviceDateTime;
};

/// The fixed values of every report.
inline constexpr const char* kReportOSData = "Android";
inline constexpr const char* kReportMoreDetails = "MoreDetails";
inline constexpr const char* kReportGameVersion = "1.0";

/// Text as XML character data: "&", "<" and ">" become entity references, and the characters
/// XML cannot carry at all (control characters other than tab, line feed and carriage return)
/// are left out, so that typed text can never change the message's structure.
std::string xmlCharacterData(const std::string& text);

/// "YYYY-MM-DDThh:mm:ss.0000000-05:00" from the local breakdown, the month 1 to 12. The fraction
/// and the offset are fixed text.
std::string deviceDateTimeText(const DateStamp& date);

/// The whole message, with no white space between its pieces.
std::string bugReportXml(const BugReport& report, const std::string& namespaceUri);
