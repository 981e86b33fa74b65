// Ogg Vorbis streams over a file held in memory.
#include "engine/platform/openal/VorbisDecoder.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/assets/SoundHeader.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

/// Most damaged stretches skipped one after the other before the sound counts as ended: noise
/// in place of pages makes the library report a hole for each page it cannot read.
constexpr int kMaxHolesInARow = 64;

/// The file's bytes, read front to back. The library is given no seek, so it never scans ahead
/// for the last page (which a file cut short lacks); going back means opening again.
struct MemoryReader {
    SoundBytes bytes;
    size_t pos = 0;

    static size_t read(void* out, size_t size, size_t count, void* self) {
        auto* r = static_cast<MemoryReader*>(self);
        if (size == 0) return 0;
        const size_t n = std::min(count, (r->bytes->size() - r->pos) / size);
        std::memcpy(out, r->bytes->data() + r->pos, n * size);
        r->pos += n * size;
        return n;
    }
};

const char* vorbisError(int code) {
    switch (code) {
    case OV_EREAD: return "a read failed";
    case OV_ENOTVORBIS: return "it is no Vorbis stream";
    case OV_EVERSION: return "its Vorbis version is not known";
    case OV_EBADHEADER: return "its Vorbis headers are damaged";
    case OV_EFAULT: return "the decoder failed";
    default: return "it cannot be decoded";
    }
}

class VorbisStream : public PcmStream {
public:
    explicit VorbisStream(SoundBytes bytes) { reader_.bytes = std::move(bytes); }
    ~VorbisStream() override { close(); }

    /// The reason when the stream cannot be played, else "".
    std::string start() {
        reader_.pos = 0;
        const ov_callbacks callbacks{&MemoryReader::read, nullptr, nullptr, nullptr};
        const int rc = ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks);
        if (rc != 0) return vorbisError(rc);
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        if (!info) return "it has no Vorbis stream information";
        if (info->channels < 1 || info->channels > kMaxSoundChannels)
            return format("it has %d channels (1 to %d are played)", info->channels, int(kMaxSoundChannels));
        if (info->rate < kMinSoundRate || info->rate > kMaxSoundRate)
            return format("it has a sample rate of %ld Hz (%d to %d are played)", info->rate, int(kMinSoundRate),
                          int(kMaxSoundRate));
        fileChannels_ = info->channels;
        rate_ = int(info->rate);
        ended_ = false;
        return "";
    }

    int sampleRate() const override { return rate_; }
    int channels() const override { return fileChannels_ > 2 ? 1 : fileChannels_; }

    size_t read(int16_t* out, size_t maxFrames) override {
        if (!open_) return 0;
        const size_t channelsIn = size_t(fileChannels_);
        size_t frames = 0;
        int holes = 0;
        scratch_.resize(std::min(maxFrames, kScratchFrames) * channelsIn);
        while (frames < maxFrames && !ended_) {
            const size_t want = std::min(maxFrames - frames, kScratchFrames);
            int link = 0;
            const long got = ov_read(&file_, reinterpret_cast<char*>(scratch_.data()),
                                     int(want * channelsIn * sizeof(int16_t)), 0, 2, 1, &link);
            if (got == OV_HOLE && ++holes <= kMaxHolesInARow) continue;
            if (got <= 0) {
                ended_ = true;  // the end, a bad link or damage past repair
                break;
            }
            holes = 0;
            const vorbis_info* info = ov_info(&file_, link);
            if (!info || info->channels != fileChannels_ || info->rate != rate_) {
                ended_ = true;  // a chained stream of another format: it plays up to there
                break;
            }
            const size_t n = size_t(got) / (channelsIn * sizeof(int16_t));
            if (fileChannels_ > 2) {
                foldToMono(scratch_.data(), n, fileChannels_);
                std::memcpy(out + frames, scratch_.data(), n * sizeof(int16_t));
            } else {
                std::memcpy(out + frames * channelsIn, scratch_.data(), n * channelsIn * sizeof(int16_t));
            }
            frames += n;
        }
        return frames;
    }

    bool rewind() override {
        close();
        return start().empty();
    }

private:
    static constexpr size_t kScratchFrames = 4096;

    void close() {
        if (open_) ov_clear(&file_);
        open_ = false;
    }

    MemoryReader reader_;
    OggVorbis_File file_{};
    bool open_ = false, ended_ = false;
    int fileChannels_ = 1, rate_ = 0;
    std::vector<int16_t> scratch_;
};

}  // namespace

bool VorbisDecoder::reads(const SoundCheck& check) const { return check.container == SoundContainer::Ogg; }

std::unique_ptr<PcmStream> VorbisDecoder::open(SoundBytes bytes, std::string* error) {
    auto stream = std::make_unique<VorbisStream>(std::move(bytes));
    const std::string why = stream->start();
    if (!why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    return stream;
}

}  // namespace engine
