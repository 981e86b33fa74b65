#pragma once
// The background track on one OpenAL source, streamed: the decoder's sound cut into a few
// buffers queued at a time and refilled as they play, so a track costs its file and those
// buffers, whatever its length.

#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/openal/SoundDecoder.h"

namespace engine {

/// Needs the device's context current. The refill happens in pump(), called by the device once a
/// frame on the engine's thread: there is no thread of its own, so the same code runs where
/// there are none (the web). The queue holds enough for a slow frame or two; a longer stall
/// starves the source, and the next pump starts it again where the sound had got to.
class StreamedMusic {
public:
    static constexpr int kBuffers = 4;
    static constexpr double kBufferSeconds = 0.5;
    /// Most restarts of a looping track within one buffer (a very short track fills a buffer
    /// with several rounds; past this the buffer goes out part full).
    static constexpr int kMaxLoopsPerBuffer = 8;

    StreamedMusic();
    ~StreamedMusic();
    StreamedMusic(const StreamedMusic&) = delete;
    StreamedMusic& operator=(const StreamedMusic&) = delete;

    /// The source and buffers exist.
    bool usable() const { return source_ != 0; }

    /// Takes the track (stopping any other).
    void load(std::unique_ptr<PcmStream> stream);
    void unload();
    bool loaded() const { return stream_ != nullptr; }

    /// Plays from the first frame. hold: queue it but leave the source paused (the device is
    /// suspended); resume() sounds it. False when no sound comes out of the track.
    bool start(bool loop, bool hold);
    /// Stops; the track stays loaded and starts from its beginning next time.
    void stop();
    void pause();
    /// Sounds a started track again (after pause, or a start on hold).
    void resume();
    void setGain(float gain);

    /// Refills the played buffers (starting a starved source again unless held); true once when
    /// a track played without looping has reached its end.
    bool pump(bool hold);

    /// Started and not at its end: sounding, paused or held.
    bool started() const { return started_; }
    ALint sourceState() const;
    float gain() const;
    int queuedBuffers() const;

private:
    /// Takes back what the source has played; the buffers go to free_.
    void unqueuePlayed();
    /// Decodes into every free buffer and queues it, until the sound ends.
    void fill();
    /// One buffer's frames (0: the sound has ended), rewinding a looping track at its end.
    size_t readBuffer();
    void clearQueue();

    ALuint source_ = 0;
    ALuint buffers_[kBuffers] = {};
    std::vector<ALuint> free_;
    std::unique_ptr<PcmStream> stream_;
    std::vector<int16_t> frames_, stereo_;
    size_t bufferFrames_ = 0;
    bool started_ = false, loop_ = false, ended_ = false, read_ = false;
};

}  // namespace engine
