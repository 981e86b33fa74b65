#pragma once
// Whole-file audio decoding through FFmpeg, for the sounds of a native build that no decoder of
// its own reads (AAC in an MPEG-4 container, WAVE).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/openal/SoundDecoder.h"

namespace engine {

/// Decodes the first audio stream of a file or an in-memory file into PCM at the asked rate and
/// channel count (resampled and remixed as needed).
class AudioDecoder {
public:
    /// Longest sound decoded; a longer stream is cut there (logged), so a bad or huge file cannot
    /// eat the memory.
    static constexpr double kMaxSeconds = 10 * 60;

    /// Nothing on failure, with the reason in *error when given.
    static std::optional<PcmSound> decodeFile(const std::string& path, int sampleRate, int channels,
                                              std::string* error = nullptr);
    static std::optional<PcmSound> decodeMemory(const uint8_t* data, size_t size, int sampleRate,
                                                int channels, std::string* error = nullptr);
};

}  // namespace engine
