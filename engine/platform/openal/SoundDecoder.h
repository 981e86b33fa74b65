#pragma once
// What the OpenAL device reads sound files with: decoders that turn a file's bytes into 16-bit
// PCM, read piece by piece (music is streamed, effects are read whole). A platform hands the
// device the decoders it has: a native build Ogg Vorbis and FFmpeg; a build without FFmpeg (the
// web) Ogg Vorbis and one of its own for the rest, such as a DecodedStream over what the browser
// decoded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SoundCheck;

/// A file's bytes, shared by the device's loader and the stream reading them.
using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

/// Interleaved signed 16-bit samples in native byte order.
struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  ///< frames * channels values

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

/// A sound being decoded, from its first frame on: one or two channels (a decoder folds more
/// into one), at any rate a sound file may have.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    virtual int sampleRate() const = 0;
    /// 1 or 2.
    virtual int channels() const = 0;
    /// Up to maxFrames frames into out (channels() values a frame); fewer only at the end of
    /// the sound, or where damage stops it.
    virtual size_t read(int16_t* out, size_t maxFrames) = 0;
    /// Back to the first frame; false when the sound cannot be read again.
    virtual bool rewind() = 0;
};

/// Turns the bytes of one kind of sound file into a stream.
class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;
    /// Whether the decoder reads a file of this kind (what its header check found).
    virtual bool reads(const SoundCheck& check) const = 0;
    /// A stream over the bytes (it keeps them); null when nothing can be played from them, with
    /// the reason in *error.
    virtual std::unique_ptr<PcmStream> open(SoundBytes bytes, std::string* error) = 0;
};

using SoundDecoders = std::vector<std::unique_ptr<SoundDecoder>>;

/// A stream over a sound decoded whole beforehand (by a decoder that cannot go piece by piece).
class DecodedStream : public PcmStream {
public:
    explicit DecodedStream(PcmSound sound) : sound_(std::move(sound)) {}
    int sampleRate() const override { return sound_.sampleRate; }
    int channels() const override { return sound_.channels; }
    size_t read(int16_t* out, size_t maxFrames) override;
    bool rewind() override {
        frame_ = 0;
        return true;
    }

private:
    PcmSound sound_;
    size_t frame_ = 0;
};

/// Folds interleaved frames of more than two channels into one (their mean), in place; the
/// samples left are frames values.
void foldToMono(int16_t* samples, size_t frames, int channels);

}  // namespace engine
