// Checking and opening sound files, and reading one whole.
#include "engine/platform/openal/SoundFiles.h"

#include <algorithm>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SoundHeader.h"
#include "engine/base/Log.h"

namespace engine {

// Turns a file name into a stream of samples, and a stream into one block of memory. The bytes
// pass the header check first, then go to the decoders in list order until one opens them; an
// effect's stream is afterwards drained by readWholeSound. Failures end in a null stream, with the
// decoders' reasons gathered into one log line.
std::unique_ptr<PcmStream> openSoundFile(const char* what, const std::string& file, const SoundDecoders& decoders) {
    auto data = FileUtils::instance().getFileData(file);  // logs a missing file
    if (!data) return nullptr;
    if (data->empty()) {
        log("sound: the %s \"%s\" is empty", what, file.c_str());
        return nullptr;
    }
    const SoundCheck check = checkSoundFile(data->data(), data->size());
    if (!check.playable) {
        log("sound: the %s \"%s\" %s; it is not played", what, file.c_str(), check.problem.c_str());
        return nullptr;
    }
    // Trimming changes the bytes, so it comes before they are moved into the constant, shared copy
    // that each decoder in turn is offered.
    trimWaveToItsData(*data, check);
    const SoundBytes bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*data));
    std::string reasons;
    for (const auto& decoder : decoders) {
        if (!decoder->reads(check)) continue;
        std::string why;
        if (auto stream = decoder->open(bytes, &why)) {
            if (!check.problem.empty())
                log("sound: the %s \"%s\" %s; it plays as far as it goes", what, file.c_str(), check.problem.c_str());
            return stream;
        }
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    log("sound: cannot decode the %s \"%s\" (%s)", what, file.c_str(),
        reasons.empty() ? "no decoder reads it" : reasons.c_str());
    return nullptr;
}

// The rate and channel count must be above zero. With a 64 MB limit, stereo takes 4 bytes a frame,
// so 16,777,216 frames fit: about 380 seconds at 44,100 Hz.
PcmSound readWholeSound(PcmStream& stream, size_t maxBytes, const std::string& file) {
    PcmSound pcm;
    pcm.sampleRate = stream.sampleRate();
    pcm.channels = stream.channels();
    const size_t frameBytes = size_t(pcm.channels) * sizeof(int16_t);
    const size_t maxFrames = maxBytes / frameBytes;
    const size_t step = size_t(pcm.sampleRate);  // a second at a time
    size_t frames = 0;
    for (;;) {
        const size_t want = std::min(step, maxFrames - frames);
        if (want == 0) {
            log("sound: \"%s\" holds more than %zu MB of sound; only that much is kept", file.c_str(), maxBytes >> 20);
            break;
        }
        pcm.samples.resize((frames + want) * size_t(pcm.channels));
        const size_t got = stream.read(pcm.samples.data() + frames * size_t(pcm.channels), want);
        frames += got;
        // A short read marks the end; a sound of exactly three seconds takes a fourth round that
        // gets nothing.
        if (got < want) break;
    }
    // Drops the unfilled part of the last step, so the frame count matches what was read.
    pcm.samples.resize(frames * size_t(pcm.channels));
    pcm.samples.shrink_to_fit();
    return pcm;
}

}  // namespace engine
