#pragma once
// The game's report as it arrives: the SOAP 1.1 InsertBugReport envelope read strictly, its
// picture decoded from base64, and the SOAP answer that tells the game it was stored.

#include <optional>
#include <string>

namespace reportserver {

/// The path of the service, as the game's endpoint URL names it.
inline constexpr const char* kServicePath = "/QuorvelService.asmx";

/// The values of one report, as the game sends them.
struct Report {
    std::string email;
    std::string description;
    std::string screenshotBase64;
    std::string osData;
    std::string hardwareData;
    std::string deviceDateTime;
    std::string moreDetails;
    std::string gameVersion;
    std::string namespaceUri;  ///< declared on InsertBugReport
};

/// Reads an InsertBugReport envelope as the game writes it: one root, nothing but the XML
/// declaration before it and nothing after it, one soap:Body holding one InsertBugReport whose
/// eight fields come once each in the game's order, each plain text. Anything else gives
/// nothing, with the reason in `error`.
std::optional<Report> parseReport(const std::string& xml, std::string& error);
/// Standard base64 back to bytes; nothing when the text is not base64 (white space is skipped).
std::optional<std::string> base64Decode(const std::string& text);
/// Bytes as standard base64 (with "=" padding, no line breaks), as the game writes its picture.
std::string base64Encode(const std::string& bytes);
/// Whether the bytes begin as a PNG file does.
bool isPng(const std::string& bytes);
/// The SOAP answer to a stored report, in the namespace the report was sent in.
std::string soapResponse(const std::string& namespaceUri);

}  // namespace reportserver
