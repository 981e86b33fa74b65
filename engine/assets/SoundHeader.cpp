#include "engine/assets/SoundHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

namespace {

// Bytes are joined by shifts, so the result depends neither on the host's byte order nor on
// alignment: 0x44 0xAC gives 0xAC44, which is 44100.
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
int64_t le64(const uint8_t* p) { return int64_t(uint64_t(le32(p + 4)) << 32 | le32(p)); }

// The test at <= size comes first because size - at is unsigned and would wrap to a huge number
// past the end.
bool startsWith(const uint8_t* data, size_t size, size_t at, const char* magic) {
    const size_t n = std::strlen(magic);
    return at <= size && size - at >= n && std::memcmp(data + at, magic, n) == 0;
}

SoundCheck refuse(SoundCheck check, std::string why) {
    check.playable = false;
    check.problem = std::move(why);
    return check;
}

// RIFF WAVE: chunks of a four-letter name, a 32-bit size and a body padded to an even size.
// The format chunk comes before the data chunk.
SoundCheck wave(const uint8_t* d, size_t size) {
    SoundCheck check;
    check.container = SoundContainer::Wave;
    uint32_t blockAlign = 0;
    size_t at = 12;
    while (size - at >= 8) {
        const uint32_t length = le32(d + at + 4);
        const size_t body = at + 8;
        const size_t left = size - body;
        if (startsWith(d, size, at, "fmt ")) {
            if (length < 16 || left < 16) return refuse(check, "is cut short in its format chunk");
            const uint32_t channels = le16(d + body + 2);
            const uint32_t rate = le32(d + body + 4);
            blockAlign = le16(d + body + 12);
            if (channels < 1 || channels > kMaxSoundChannels)
                return refuse(check, format("has %u channels (1 to %d are played)", channels, int(kMaxSoundChannels)));
            if (rate < kMinSoundRate || rate > kMaxSoundRate)
                return refuse(check, format("has a sample rate of %u Hz (%d to %d are played)", rate,
                                            int(kMinSoundRate), int(kMaxSoundRate)));
            if (blockAlign == 0) return refuse(check, "has sample blocks of no bytes");
            check.channels = int(channels);
            check.sampleRate = int(rate);
        } else if (startsWith(d, size, at, "data")) {
            if (check.channels == 0) return refuse(check, "has its sound before its format chunk");
            const size_t there = std::min<size_t>(length, left);
            check.dataSizeField = at + 4;
            check.dataBytes = uint32_t(there - there % blockAlign);
            if (check.dataBytes == 0) return refuse(check, "holds no sound after its header");
            if (length > left)
                check.problem = format("is cut short: its header promises %u bytes of sound and it holds %zu",
                                       length, left);
            check.seconds = double(check.dataBytes) / (double(blockAlign) * check.sampleRate);
            return check;
        }
        if (length > left) break;
        at = body + length + (length & 1);
        if (at > size) break;
    }
    return refuse(check, check.channels ? "has no sound data chunk" : "has no format chunk");
}

/// The check sum of Ogg pages: CRC-32 of polynomial 0x04c11db7, not reflected, starting at 0.
uint32_t oggCrc(const uint8_t* d, size_t n, size_t crcAt) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t byte = (i >= crcAt && i < crcAt + 4) ? 0 : d[i];  // the field itself counts as zeros
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

/// The rate an Ogg stream's granule positions count in, and the samples to skip at its start,
/// read from the first packet of the first page (Vorbis or Opus); a rate of 0 for another codec.
struct OggClock {
    int64_t rate = 0;
    int64_t skip = 0;
};

OggClock oggClock(const uint8_t* page, size_t pageSize) {
    const size_t segments = page[26];
    const uint8_t* packet = page + 27 + segments;
    const size_t left = pageSize - 27 - segments;
    if (left >= 16 && std::memcmp(packet, "\x01vorbis", 7) == 0) return {int64_t(le32(packet + 12)), 0};
    if (left >= 12 && std::memcmp(packet, "OpusHead", 8) == 0) return {48000, int64_t(le16(packet + 10))};
    return {};
}

// Ogg: pages of a 27-byte header, a table of segment sizes and the segments. The codec's headers
// sit on pages of granule position 0; sound comes on pages of a positive one; the last page is
// marked. As decoders do, bytes that are no page are skipped up to the next page.
SoundCheck ogg(const uint8_t* d, size_t size) {
    SoundCheck check;
    check.container = SoundContainer::Ogg;
    bool sound = false, ended = false;
    OggClock clock;
    bool first = true;
    int64_t lastGranule = 0;
    size_t at = 0;
    auto damaged = [&](std::string why) {
        if (check.problem.empty()) check.problem = std::move(why);
    };
    while (at < size) {
        if (!startsWith(d, size, at, "OggS")) {
            damaged(format("is damaged at byte %zu (no Ogg page there)", at));
            const uint8_t* next = static_cast<const uint8_t*>(memmem(d + at, size - at, "OggS", 4));
            if (!next) break;
            at = size_t(next - d);
            continue;
        }
        const size_t left = size - at;
        const size_t segments = left >= 27 ? d[at + 26] : 0;
        size_t pageSize = 27 + segments;
        if (left >= pageSize)
            for (size_t i = 0; i < segments; ++i) pageSize += d[at + 27 + i];
        if (left < 27 || left < pageSize) {
            damaged("is cut short in the middle of a page");
            break;
        }
        if (oggCrc(d + at, pageSize, 22) != le32(d + at + 22)) {
            damaged(format("is damaged: the page at byte %zu fails its check sum", at));
            at += 4;  // look for the next page
            continue;
        }
        if (first) clock = oggClock(d + at, pageSize);
        first = false;
        const int64_t granule = le64(d + at + 6);
        if (granule > 0) {
            sound = true;
            lastGranule = std::max(lastGranule, granule);
        }
        if (d[at + 5] & 4) ended = true;
        at += pageSize;
    }
    if (!sound) return refuse(check, "holds no sound after its headers");
    if (!ended) damaged("is cut short: it ends before its last page");
    if (clock.rate >= kMinSoundRate && clock.rate <= kMaxSoundRate && lastGranule > clock.skip)
        check.seconds = double(lastGranule - clock.skip) / double(clock.rate);
    return check;
}

}  // namespace

SoundCheck checkSoundFile(const uint8_t* data, size_t size) {
    // Null data and unknown kinds give the default result: Other, playable, no problem.
    if (!data) return SoundCheck{};
    if (startsWith(data, size, 0, "RIFF") && startsWith(data, size, 8, "WAVE")) return wave(data, size);
    if (startsWith(data, size, 0, "OggS")) return ogg(data, size);
    return SoundCheck{};
}

void trimWaveToItsData(std::vector<uint8_t>& data, const SoundCheck& check) {
    if (check.container != SoundContainer::Wave || !check.playable || check.dataSizeField + 4 > data.size()) return;
    if (le32(data.data() + check.dataSizeField) == check.dataBytes) return;
    // Low byte first, so 1000 is written as E8 03 00 00. The buffer keeps its length; only these
    // four bytes change.
    for (int i = 0; i < 4; ++i) data[check.dataSizeField + size_t(i)] = uint8_t(check.dataBytes >> (8 * i));
}

}  // namespace engine
