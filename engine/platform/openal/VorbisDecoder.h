#pragma once
// Ogg Vorbis through libvorbisfile, read from memory as it plays.

#include "engine/platform/openal/SoundDecoder.h"

namespace engine {

/// Reads Ogg files. A stream decodes a page at a time, so music costs its file and a few
/// buffers, not its whole sound; a damaged page in the middle is skipped, as players do.
class VorbisDecoder : public SoundDecoder {
public:
    bool reads(const SoundCheck& check) const override;
    std::unique_ptr<PcmStream> open(SoundBytes bytes, std::string* error) override;
};

}  // namespace engine
