#include "Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// The two characters of every 12-bit value, the first in the low byte: a picture of megabytes
/// goes through in two look-ups per three bytes.
constexpr std::array<uint16_t, 4096> kPairs = [] {
    std::array<uint16_t, 4096> pairs{};
    for (unsigned v = 0; v < 4096; ++v)
        pairs[v] = uint16_t(uint8_t(kAlphabet[v >> 6]) | uint8_t(kAlphabet[v & 63]) << 8);
    return pairs;
}();

inline uint64_t loadBigEndian64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, unsigned int length) {
    std::string out;
    if (!bytes) return out;
    out.resize((static_cast<size_t>(length) + 2) / 3 * 4);
    char* to = out.data();
    size_t i = 0;
    // Six bytes a step, read eight at a time (the last two are read again by the next step),
    // written as eight characters at once.
    for (; i + 8 <= length; i += 6, to += 8) {
        const uint64_t v = loadBigEndian64(bytes + i);
        const uint64_t chars = uint64_t(kPairs[(v >> 52) & 0xFFF]) | uint64_t(kPairs[(v >> 40) & 0xFFF]) << 16 |
                               uint64_t(kPairs[(v >> 28) & 0xFFF]) << 32 | uint64_t(kPairs[(v >> 16) & 0xFFF]) << 48;
        std::memcpy(to, &chars, 8);
    }
    for (; i + 3 <= length; i += 3, to += 4) {
        const unsigned group = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        const uint16_t high = kPairs[group >> 12], low = kPairs[group & 0xFFF];
        std::memcpy(to, &high, 2);
        std::memcpy(to + 2, &low, 2);
    }
    // A last group of one or two bytes: zero bits fill the sextets, "=" fills the four places.
    const unsigned rest = length - unsigned(i);
    if (rest > 0) {
        const unsigned group = unsigned(bytes[i]) << 16 | (rest == 2 ? unsigned(bytes[i + 1]) << 8 : 0);
        to[0] = kAlphabet[(group >> 18) & 63];
        to[1] = kAlphabet[(group >> 12) & 63];
        to[2] = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        to[3] = '=';
    }
    return out;
}
