// Reading the game's InsertBugReport envelope strictly, decoding its picture, and the SOAP answer.
#include "Report.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

#include "Text.h"

namespace reportserver {

namespace {

// Both the check of incoming envelopes and the answer use this, so what is accepted and what is
// sent back stay in the same SOAP version.
constexpr const char* kSoapNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
// The hex escape ends before the P, which is not a hex digit.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

/// The elements of InsertBugReport in the order the game writes them.
struct Field {
    // Ties an element's name to the member of Report that takes its text, so parseReport() needs
    // no branch per field.
    const char* name;
    std::string Report::*member;
};
// The order is part of the check: parseReport() compares each element's position here with the one
// it expects. A new field needs its entry at the place where the game writes it.
const Field kFields[] = {
    {"Email", &Report::email},
    {"Description", &Report::description},
    {"ScreenShotBase64", &Report::screenshotBase64},
    {"OSData", &Report::osData},
    {"HardwareData", &Report::hardwareData},
    {"DeviceDateTime", &Report::deviceDateTime},
    {"MoreDetails", &Report::moreDetails},
    {"GameVersion", &Report::gameVersion},
};

// Drops a namespace prefix, so "soap:Body" and "Body" both give "Body". Which namespace the prefix
// means is checked apart, by namespaceOf().
std::string localName(const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

/// The namespace URI of an element's name, through the xmlns declarations in scope.
std::string namespaceOf(const pugi::xml_node& element) {
    const std::string name = element.name();
    const size_t colon = name.find(':');
    // An element without a prefix looks for "xmlns", and one named "soap:Body" for "xmlns:soap".
    const std::string attribute = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // Starts at the element itself and goes outward, so the nearest declaration wins, as XML
    // scoping has it. Without one the result is "".
    for (pugi::xml_node n = element; n; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

bool isText(const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

/// The only element child of `parent`, or an empty node with the reason in `error` when there is
/// none, more than one, or text or other markup beside it.
pugi::xml_node onlyElement(const pugi::xml_node& parent, const char* what, std::string& error) {
    // Indentation between elements does no harm: the parse options leave white-space-only text out
    // of the tree. Comments are kept in it and are therefore refused here.
    pugi::xml_node found;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            error = std::string(what) + " holds text or markup beside its element";
            return {};
        }
        if (found) {
            error = std::string(what) + " holds more than one element";
            return {};
        }
        found = c;
    }
    if (!found) error = std::string(what) + " is empty";
    return found;
}

}  // namespace

// Works from the outside in, from envelope to body to call to fields, and stops at the first thing
// out of place with `error` set. The picture stays base64 text here; decoding it is left to
// base64Decode().
std::optional<Report> parseReport(const std::string& xml, std::string& error) {
    pugi::xml_document doc;
    // As a fragment, so that text around the root is kept and can be refused; declarations,
    // comments, processing instructions and a DOCTYPE are kept for the same reason.
    const unsigned options = pugi::parse_default | pugi::parse_fragment | pugi::parse_declaration |
                             pugi::parse_doctype | pugi::parse_comments | pugi::parse_pi;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("the body is not well-formed XML: ") + parsed.description() + " at byte " +
                std::to_string(parsed.offset);
        return std::nullopt;
    }
    pugi::xml_node envelope;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        // A declaration passes only as the very first node; a later one falls through to the
        // refusal below.
        if (n.type() == pugi::node_declaration && n == doc.first_child()) continue;
        if (n.type() != pugi::node_element) {
            error = envelope ? "the body holds something after the envelope" : "the body holds something before the envelope";
            return std::nullopt;
        }
        if (envelope) {
            error = "the body holds a second root element";
            return std::nullopt;
        }
        envelope = n;
    }
    // An empty body parses without error as a fragment and ends up here, with no envelope found.
    // The prefix is free, but the namespace must match exactly.
    if (!envelope || localName(envelope.name()) != "Envelope" || namespaceOf(envelope) != kSoapNamespace) {
        error = "the body is not a SOAP 1.1 envelope";
        return std::nullopt;
    }
    const pugi::xml_node body = onlyElement(envelope, "the envelope", error);
    // onlyElement() has already written the reason.
    if (!body) return std::nullopt;
    if (localName(body.name()) != "Body" || namespaceOf(body) != kSoapNamespace) {
        error = "the envelope holds " + std::string(body.name()) + ", not one soap:Body";
        return std::nullopt;
    }
    const pugi::xml_node call = onlyElement(body, "the soap:Body", error);
    if (!call) return std::nullopt;
    if (localName(call.name()) != "InsertBugReport") {
        error = "the envelope's body holds " + std::string(call.name()) + ", not InsertBugReport";
        return std::nullopt;
    }
    Report report;
    // The call's namespace is not checked, only kept, so that soapResponse() can answer in the
    // same one.
    report.namespaceUri = namespaceOf(call);
    // Index of the field expected now, which is also the number already read. After Email and
    // Description it is 2: another Description (1) came twice, another Email (0) is out of order,
    // and OSData (3) means ScreenShotBase64 is missing before it.
    size_t next = 0;
    for (pugi::xml_node c = call.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) {
            error = "InsertBugReport holds text or markup between its fields";
            return std::nullopt;
        }
        const std::string name = localName(c.name());
        size_t index = 0;
        while (index < std::size(kFields) && name != kFields[index].name) ++index;
        if (index == std::size(kFields)) {
            error = "InsertBugReport holds an unknown element " + name;
            return std::nullopt;
        }
        if (index < next) {
            error = "InsertBugReport holds " + name + (index + 1 == next ? " twice" : " out of the game's order");
            return std::nullopt;
        }
        if (index > next) {
            error = std::string("InsertBugReport has no ") + kFields[next].name + " before " + name;
            return std::nullopt;
        }
        // The text may come in several nodes, for example when a CDATA section stands in it, so
        // the parts are joined. An element without content gives "", which counts as present.
        std::string value;
        for (pugi::xml_node part = c.first_child(); part; part = part.next_sibling()) {
            if (!isText(part)) {
                error = name + " holds markup, not text";
                return std::nullopt;
            }
            value += part.value();
        }
        report.*(kFields[index].member) = std::move(value);
        ++next;
    }
    // Catches fields missing at the end, which the loop cannot see because no later element
    // follows them.
    if (next < std::size(kFields)) {
        error = std::string("InsertBugReport has no ") + kFields[next].name;
        return std::nullopt;
    }
    return report;
}

namespace {

constexpr const char* kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isBase64Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Turns each group of four characters into three bytes, less the padding. Empty text gives an
// empty string, not a failure.
std::optional<std::string> base64Decode(const std::string& text) {
    // Built once, at the first call: 0 to 63 for the alphabet and -1 for the rest, so one lookup
    // both translates and checks a character.
    static const std::array<signed char, 256> kValues = [] {
        std::array<signed char, 256> v{};
        v.fill(-1);
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<signed char>(i);
        return v;
    }();
    // White space is rare (the game writes none): copied without it only when there is some.
    std::string spaceless;
    const std::string* clean = &text;
    if (std::any_of(text.begin(), text.end(), isBase64Space)) {
        std::copy_if(text.begin(), text.end(), std::back_inserter(spaceless), [](char c) { return !isBase64Space(c); });
        clean = &spaceless;
    }
    const std::string& in = *clean;
    if (in.size() % 4 != 0) return std::nullopt;
    // Padding shortens the output: "TQ==" has two pads and gives 3 - 2 = 1 byte.
    const size_t pads = in.empty() ? 0 : (in.back() == '=') + (in.size() > 1 && in[in.size() - 2] == '=');
    std::string out(in.size() / 4 * 3 - pads, '\0');
    size_t o = 0;
    for (size_t i = 0; i < in.size(); i += 4) {
        const bool last = i + 4 == in.size();
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const unsigned char c = static_cast<unsigned char>(in[i + k]);
            // "=" counts as zero bits only in the last group and only in the places counted as
            // padding. Elsewhere it is looked up, found to be -1 and refused, as in "A===" or
            // "AB=C".
            const bool pad = c == '=' && last && k >= 4 - static_cast<int>(pads);
            v[k] = pad ? 0 : kValues[c];
            if (v[k] < 0) return std::nullopt;
        }
        // Four 6-bit values make 24 bits. For "TQ==", T is 19 and Q is 16, so the group is
        // 0x4D0000 and its top byte 0x4D is "M".
        const unsigned group = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out[o++] = static_cast<char>((group >> 16) & 0xFF);
        // These two tests fail only in a padded last group, where the output is already full;
        // without them the write would run past its end.
        if (o < out.size()) out[o++] = static_cast<char>((group >> 8) & 0xFF);
        if (o < out.size()) out[o++] = static_cast<char>(group & 0xFF);
    }
    return out;
}

std::string base64Encode(const std::string& bytes) {
    // Rounded up to whole groups and filled with "=", so padding is whatever the loop leaves
    // unwritten: 1 byte gives 4 characters, the last two of them "=".
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t o = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        // Missing bytes of the last group count as zero, which fills up the bits of its last real
        // character.
        const unsigned group = (in[i] << 16) | (n > 1 ? in[i + 1] << 8 : 0) | (n > 2 ? in[i + 2] : 0);
        out[o] = kBase64Alphabet[(group >> 18) & 63];
        out[o + 1] = kBase64Alphabet[(group >> 12) & 63];
        if (n > 1) out[o + 2] = kBase64Alphabet[(group >> 6) & 63];
        if (n > 2) out[o + 3] = kBase64Alphabet[group & 63];
        o += 4;
    }
    return out;
}

// Bytes shorter than the signature, including none, compare as unequal, so no length check is
// needed.
bool isPng(const std::string& bytes) { return bytes.compare(0, kPngSignature.size(), kPngSignature) == 0; }

// The namespace came with the request and goes into an attribute, so it is escaped. The result is
// a fixed "true"; nothing here tells of a failure, so it fits only once the report is stored.
std::string soapResponse(const std::string& namespaceUri) {
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>)") +
           R"(<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )" +
           R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap=")" + kSoapNamespace + R"(">)" +
           "<soap:Body><InsertBugReportResponse xmlns=\"" + htmlEscaped(namespaceUri) + "\">" +
           "<InsertBugReportResult>true</InsertBugReportResult></InsertBugReportResponse></soap:Body></soap:Envelope>";
}

}  // namespace reportserver
