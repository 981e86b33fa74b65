// The stream over a sound decoded whole, and the fold of surround sound into one channel.
#include "engine/platform/openal/SoundDecoder.h"

#include <algorithm>
#include <cstring>

namespace engine {

size_t DecodedStream::read(int16_t* out, size_t maxFrames) {
    const size_t n = std::min(maxFrames, sound_.frames() - frame_);
    if (n == 0) return 0;
    const size_t channels = size_t(sound_.channels);
    std::memcpy(out, sound_.samples.data() + frame_ * channels, n * channels * sizeof(int16_t));
    frame_ += n;
    return n;
}

void foldToMono(int16_t* samples, size_t frames, int channels) {
    for (size_t f = 0; f < frames; ++f) {
        long sum = 0;
        for (int c = 0; c < channels; ++c) sum += samples[f * size_t(channels) + size_t(c)];
        samples[f] = int16_t(sum / channels);  // the mean of samples fits a sample
    }
}

}  // namespace engine
