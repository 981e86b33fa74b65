// Stereo buffers and flat sources.
#include "engine/platform/openal/AlBuffer.h"

#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <climits>

// Not in every implementation's headers (the browser's has no alext.h); OpenAL Soft's values.
#ifndef AL_DIRECT_CHANNELS_SOFT
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#endif
#ifndef AL_SOURCE_SPATIALIZE_SOFT
#define AL_SOURCE_SPATIALIZE_SOFT 0x1214
#endif

namespace engine {

bool fillStereoBuffer(ALuint buffer, const int16_t* samples, size_t frames, int channels, int rate,
                      std::vector<int16_t>& scratch) {
    if (frames > size_t(INT_MAX) / 4) return false;
    const int16_t* stereo = samples;
    if (channels == 1) {
        scratch.resize(frames * 2);
        for (size_t i = 0; i < frames; ++i) scratch[2 * i] = scratch[2 * i + 1] = samples[i];
        stereo = scratch.data();
    }
    alGetError();
    alBufferData(buffer, AL_FORMAT_STEREO16, stereo, ALsizei(frames * 4), rate);
    return alGetError() == AL_NO_ERROR;
}

void setUpFlatSource(ALuint source) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    // Extensions of OpenAL Soft that the browser's OpenAL has in part; without them a stereo
    // source in front of the listener plays its channels as they are all the same.
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    if (alIsExtensionPresent("AL_SOFT_source_spatialize")) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
}

}  // namespace engine
