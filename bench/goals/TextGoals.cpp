// The report's text: base64 of 2 MiB against OpenSSL's EVP_EncodeBlock on the same bytes, and
// the whole SOAP body against a plain copy of as many bytes.

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base64.h"
#include "FeedBackReport.h"
#include "Goals.h"
#include "Measure.h"

namespace goals {

namespace {

constexpr size_t kPictureBytes = size_t(2) << 20;
constexpr int kRounds = 15;
constexpr int kRepeats = 10;  // calls per timing, so that one timing is well above the clock's grain
constexpr double kBodyOverCopy = 1.5;

// The fixed seed gives the same bytes on every run, so figures from different runs cover the same
// input. Each byte is the low eight bits of one draw.
std::vector<unsigned char> noise(size_t n) {
    std::mt19937 random(27);
    std::vector<unsigned char> bytes(n);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

}  // namespace

// Both goals use the same noise picture: first its base64 encoding is timed alone, then a whole
// report body carrying that encoded picture.
void textGoals(const Options&) {
    const std::vector<unsigned char> picture = noise(kPictureBytes);
    // Base64 writes 4 characters per 3 bytes, with a partial group padded to 4, and
    // EVP_EncodeBlock adds a terminating zero. For 2,097,152 bytes that is 2,796,204 + 1, within
    // the 2,796,208 reserved here.
    std::vector<unsigned char> theirs(kPictureBytes / 3 * 4 + 8);
    size_t sink = 0;
    const std::vector<double> t = sideBySide(kRounds, {
        [&] {
            for (int i = 0; i < kRepeats; ++i) sink += base64_encode(picture.data(), unsigned(picture.size())).size();
        },
        [&] {
            for (int i = 0; i < kRepeats; ++i)
                sink += size_t(EVP_EncodeBlock(theirs.data(), picture.data(), int(picture.size())));
        },
    });
    // Millions of bytes handled in one timing, about 20.97, so a timing of 0.01 s reads as 2097
    // MB/s.
    const double mb = double(kPictureBytes) * kRepeats / 1e6;
    char note[160];
    std::snprintf(note, sizeof note, "ours %.0f MB/s, OpenSSL %.0f MB/s on 2 MiB", mb / t[0], mb / t[1]);
    // Reference time over ours, the inverse of the body goal below, because this is a speed: 1.0
    // means equal, and 2.0 means ours takes half the time.
    reportGoal("base64-speed-vs-openssl", t[1] / t[0], Sense::AtLeast, 1.0, "x", note);

    BugReport report;
    report.email = "parent@example.com";
    report.description = "The soap <stuck> & the sponge\nwould not move.";
    report.screenshotBase64 = Base64Text::encode(picture.data(), unsigned(picture.size()));
    report.deviceDateTime = "2024-05-06T07:08:09.0000000-05:00";
    // Built once outside the timings, so the copy it is compared with has exactly the length of a
    // real body.
    const std::string body = bugReportXml(report, "http://quorvel.com/splashkin/reports");
    const std::vector<double> b = sideBySide(kRounds, {
        [&] {
            for (int i = 0; i < kRepeats; ++i) sink += bugReportXml(report, "http://quorvel.com/splashkin/reports").size();
        },
        [&] {
            for (int i = 0; i < kRepeats; ++i) {
                std::string copy(body);
                sink += copy.size();
            }
        },
    });
    // Each median covers kRepeats calls, so it is divided down to one call for the note. The ratio
    // reported below needs no such step, as both sides repeat equally.
    std::snprintf(note, sizeof note, "body of %.2f MB built in %.2f ms, copied in %.2f ms", body.size() / 1e6,
                  b[0] / kRepeats * 1000, b[1] / kRepeats * 1000);
    reportGoal("soap-body-vs-copy", b[0] / b[1], Sense::AtMost, kBodyOverCopy, "x", note);
    if (sink == 42) std::puts("");  // keeps the work from being optimised away
}

}  // namespace goals
