#pragma once
// Text helpers of the receiver: escaping for HTML, UTF-8 made valid, and the parts of a request
// target (path, query parameters) decoded.

#include <map>
#include <string>

namespace reportserver {

/// Text safe inside HTML elements and quoted attributes.
std::string htmlEscaped(const std::string& text);
/// The text with every byte sequence that is not UTF-8 (and every NUL) replaced by U+FFFD, so
/// that what is stored, shown and listed as JSON is always valid text.
std::string validUtf8(const std::string& text);
/// Percent-decoding; with `plusIsSpace` (form fields) "+" is a space as well.
std::string percentDecoded(const std::string& text, bool plusIsSpace);
/// Text safe as a query parameter value.
std::string percentEncoded(const std::string& text);
/// The parameters of a query string ("a=1&b=two"), decoded; the first of a repeated name counts.
std::map<std::string, std::string> queryParameters(const std::string& query);
/// ASCII lower case.
std::string lowerAscii(std::string text);
/// A decimal id of a report (1 and up), or 0 when the text is anything else.
long long parseId(const std::string& text);

}  // namespace reportserver
