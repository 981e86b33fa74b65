#pragma once
// Sound into OpenAL buffers: always as 16-bit stereo, so that a mono sound is heard at its own
// level on both sides (OpenAL would pan it to the centre, quieter on each) and every source
// plays the same way.

#include <AL/al.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// A volume of 0 to 1 as a source's gain; NaN is silence, so a bad value is never loud.
inline float gainOf(float volume) { return volume > 0 ? std::min(volume, 1.0f) : 0.0f; }

/// Fills the buffer with frames of one or two channels at the rate; scratch holds the stereo
/// copy of a mono sound. False when OpenAL refuses (out of memory).
bool fillStereoBuffer(ALuint buffer, const int16_t* samples, size_t frames, int channels, int rate,
                      std::vector<int16_t>& scratch);

/// Sets a source up for sound that is not placed in space: no distance, no panning, the two
/// channels straight to the output where the implementation can.
void setUpFlatSource(ALuint source);

}  // namespace engine
