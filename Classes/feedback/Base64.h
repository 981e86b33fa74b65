#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks) of the report's picture.

#include <string>

std::string base64_encode(const unsigned char* bytes, unsigned int length);
