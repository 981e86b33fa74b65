// Text helpers of the receiver: HTML escaping, valid UTF-8, percent-coding and query parameters.
#include "Text.h"

#include <cctype>
#include <cstdlib>

namespace reportserver {

// One pass over the input, so the "&" of an entity just written is not escaped again. Both quote
// characters are covered, which lets the result stand in an attribute quoted either way.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Decodes one sequence at a time and copies it only when its bytes and its code point both hold
// up. A bad sequence costs one byte, and reading resumes at the next, so valid text right after a
// stray lead byte survives.
std::string validUtf8(const std::string& text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        // Length 0 marks a byte that cannot start a sequence: NUL, a continuation byte, C0, C1 or
        // anything above F4.
        size_t length = 0;
        unsigned min = 0;
        if (c >= 0x01 && c < 0x80) length = 1;
        else if (c >= 0xC2 && c <= 0xDF) length = 2, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF) length = 3, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4) length = 4, min = 0x10000;
        bool ok = length > 0 && i + length <= n;
        // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
        // 4. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        unsigned code = length == 1 ? c : c & (0x3F >> (length - 1));
        for (size_t k = 1; ok && k < length; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond Unicode are not UTF-8 either.
        if (ok && length > 1) ok = code >= min && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (ok) {
            out.append(text, i, length);
            i += length;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

// A "%" without two hex digits after it is kept as it stands: "100%" comes back unchanged, while
// "%41" becomes "A".
std::string percentDecoded(const std::string& text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// A space becomes "%20" rather than "+", so percentDecoded() restores it whatever its plusIsSpace
// says. The unsigned loop variable keeps c >> 4 within the 16 digits for bytes above 0x7F.
std::string percentEncoded(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::map<std::string, std::string> queryParameters(const std::string& query) {
    std::map<std::string, std::string> out;
    size_t at = 0;
    // The last pair ends at query.size(), which puts `at` one past it and ends the loop.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(at, end - at);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            // Decoding follows the split, so an encoded "%26" or "%3D" stays part of its name or
            // value. Without "=", eq is npos and the whole pair is the name, with an empty value.
            const std::string name = percentDecoded(pair.substr(0, eq), true);
            const std::string value = eq == std::string::npos ? "" : percentDecoded(pair.substr(eq + 1), true);
            // emplace() leaves an existing entry alone, which is what makes the first of a
            // repeated name count.
            out.emplace(name, value);
        }
        at = end + 1;
    }
    return out;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

long long parseId(const std::string& text) {
    // Eighteen digits always fit a long long, so strtoll cannot overflow. Refusing a leading zero
    // rejects "0" and gives each id a single spelling: "7" is taken, "007" is not.
    if (text.empty() || text.size() > 18 || text[0] == '0' ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace reportserver
