#pragma once
// A sound file opened for the device: read by bare name, its header checked before a decoder
// sees it, then decoded by the first decoder that reads its kind and can open it.

#include <memory>
#include <string>

#include "engine/platform/openal/SoundDecoder.h"

namespace engine {

/// The file's sound from its first frame; null when nothing can be played from it. Either way
/// one log line names the file when something is wrong with it (missing, empty, refused by its
/// header, undecodable; or damaged, which plays as far as it goes), none when it is sound.
/// "what" is "effect" or "music".
std::unique_ptr<PcmStream> openSoundFile(const char* what, const std::string& file, const SoundDecoders& decoders);

/// Reads the stream to its end into memory, up to maxBytes of samples (a longer sound is cut
/// there, logged with the file's name).
PcmSound readWholeSound(PcmStream& stream, size_t maxBytes, const std::string& file);

}  // namespace engine
