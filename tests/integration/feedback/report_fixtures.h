#pragma once
// Reports as the game writes them, for the receiver's tests: the XML of the game's own writer,
// with a picture of any size.

#include <random>
#include <string>

#include "Base64.h"
#include "FeedBackReport.h"

namespace receivertest {

/// A 1 x 1 PNG picture.
inline const std::string kPng = [] {
    const unsigned char bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                   0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                   0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                                   0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

/// A PNG signature and then noise, `bytes` long in all: as little compressible as the data of
/// a real screenshot, and different for each seed.
inline std::string pictureOfSize(size_t bytes, unsigned seed) {
    std::string picture = kPng.substr(0, 8);
    std::mt19937 noise(seed);
    while (picture.size() < bytes) picture += static_cast<char>(noise() & 0xFF);
    return picture;
}

/// The message the game sends, as its own writer makes it.
inline std::string reportXml(const std::string& description, const std::string& picture = kPng,
                             const std::string& email = "kid@example.org") {
    BugReport r;
    r.email = email;
    r.description = description;
    r.screenshotBase64 =
        base64_encode(reinterpret_cast<const unsigned char*>(picture.data()), static_cast<unsigned>(picture.size()));
    r.deviceDateTime = "2027-01-05T03:04:09.0000000-05:00";
    return bugReportXml(r, "http://example.org/reports");
}

}  // namespace receivertest
