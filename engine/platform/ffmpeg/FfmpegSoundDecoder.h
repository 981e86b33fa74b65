#pragma once
// The decoders of a native build: Ogg Vorbis read as it plays, and FFmpeg for every other kind.

#include "engine/platform/openal/SoundDecoder.h"

namespace engine {

/// Decodes whatever FFmpeg reads (AAC in ".m4a", WAVE, and any Ogg the Vorbis decoder would not
/// take), whole, at kSampleRate in stereo; OpenAL resamples it to the output.
class FfmpegSoundDecoder : public SoundDecoder {
public:
    static constexpr int kSampleRate = 44100;

    bool reads(const SoundCheck&) const override { return true; }
    std::unique_ptr<PcmStream> open(SoundBytes bytes, std::string* error) override;
};

/// Vorbis first, FFmpeg for what is left.
SoundDecoders nativeSoundDecoders();

}  // namespace engine
