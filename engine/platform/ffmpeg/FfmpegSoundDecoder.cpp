// FFmpeg behind the OpenAL device's decoder interface.
#include "engine/platform/ffmpeg/FfmpegSoundDecoder.h"

#include "engine/platform/ffmpeg/AudioDecoder.h"
#include "engine/platform/openal/VorbisDecoder.h"

namespace engine {

// The whole sound is decoded here and its samples move into the stream; on failure decodeMemory()
// has already set the reason.
std::unique_ptr<PcmStream> FfmpegSoundDecoder::open(SoundBytes bytes, std::string* error) {
    auto pcm = AudioDecoder::decodeMemory(bytes->data(), bytes->size(), kSampleRate, 2, error);
    if (!pcm) return nullptr;
    return std::make_unique<DecodedStream>(std::move(*pcm));
}

// FfmpegSoundDecoder says yes to every sound, so it has to stay last.
SoundDecoders nativeSoundDecoders() {
    SoundDecoders decoders;
    decoders.push_back(std::make_unique<VorbisDecoder>());
    decoders.push_back(std::make_unique<FfmpegSoundDecoder>());
    return decoders;
}

}  // namespace engine
