#pragma once
// What a sound file says about itself, read before any decoder sees it: the format and the data
// chunk of a RIFF WAVE file, the pages of an Ogg stream. A header that cannot be true is refused
// before any sound memory is taken, and a file cut short is told apart from a sound one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Sample rates and channel counts a sound may have, in a file and at a decoder's output.
inline constexpr int64_t kMinSoundRate = 1000;
inline constexpr int64_t kMaxSoundRate = 384000;
inline constexpr int64_t kMaxSoundChannels = 8;

enum class SoundContainer { Other, Wave, Ogg };

/// What the bytes of a sound file come to.
struct SoundCheck {
    SoundContainer container = SoundContainer::Other;
    /// False: nothing can be played from the file.
    bool playable = true;
    /// Why the file is refused, or what is wrong with one that still plays as far as it goes;
    /// a phrase to follow the file's name ("is cut short ..."). Empty for a sound file, and for
    /// files of other kinds, which are left to the decoders.
    std::string problem;
    /// How long the sound plays, when the header tells it (a WAVE's data, an Ogg Vorbis or Opus
    /// stream's last granule position); 0 when it does not.
    double seconds = 0;

    // WAVE only.
    int channels = 0;
    int sampleRate = 0;
    size_t dataSizeField = 0;  ///< offset of the data chunk's size
    uint32_t dataBytes = 0;    ///< sound bytes really in the file, in whole blocks
};

SoundCheck checkSoundFile(const uint8_t* data, size_t size);

/// Makes the data size of a WAVE file that is cut short (or whose header promises more than it
/// holds) say what is really there, so that a loader trusting it takes no memory for the rest.
/// Other files are left as they are.
void trimWaveToItsData(std::vector<uint8_t>& data, const SoundCheck& check);

}  // namespace engine
