// The music's source, its queue of buffers and their refill.
#include "engine/platform/openal/StreamedMusic.h"

#include "engine/platform/openal/AlBuffer.h"

namespace engine {

StreamedMusic::StreamedMusic() {
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        return;
    }
    alGenBuffers(kBuffers, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source_);
        source_ = 0;
        return;
    }
    setUpFlatSource(source_);
    free_.assign(buffers_, buffers_ + kBuffers);
}

StreamedMusic::~StreamedMusic() {
    if (!source_) return;
    clearQueue();
    alDeleteSources(1, &source_);
    alDeleteBuffers(kBuffers, buffers_);
}

void StreamedMusic::load(std::unique_ptr<PcmStream> stream) {
    unload();
    stream_ = std::move(stream);
    bufferFrames_ = size_t(stream_->sampleRate() * kBufferSeconds);
    frames_.resize(bufferFrames_ * size_t(stream_->channels()));
    read_ = false;
}

void StreamedMusic::unload() {
    stop();
    stream_.reset();
    frames_ = {};
    stereo_ = {};
}

void StreamedMusic::clearQueue() {
    alSourceRewind(source_);           // stopped, and back to the initial state
    alSourcei(source_, AL_BUFFER, 0);  // unqueues every buffer
    free_.assign(buffers_, buffers_ + kBuffers);
}

bool StreamedMusic::start(bool loop, bool hold) {
    if (!source_ || !stream_) return false;
    clearQueue();
    started_ = false;
    if (read_ && !stream_->rewind()) return false;
    loop_ = loop;
    ended_ = false;
    fill();
    if (queuedBuffers() == 0) return false;
    started_ = true;
    if (!hold) alSourcePlay(source_);
    return true;
}

void StreamedMusic::stop() {
    if (!source_) return;
    clearQueue();
    started_ = false;
}

void StreamedMusic::pause() {
    if (started_) alSourcePause(source_);
}

void StreamedMusic::resume() {
    if (!started_) return;
    // What played before the pause (or starved during it) goes first, or playing would start
    // the queue over.
    unqueuePlayed();
    fill();
    if (sourceState() != AL_PLAYING && queuedBuffers() > 0) alSourcePlay(source_);
}

void StreamedMusic::setGain(float gain) {
    if (source_) alSourcef(source_, AL_GAIN, gain);
}

void StreamedMusic::unqueuePlayed() {
    ALint played = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0; --played) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        free_.push_back(buffer);
    }
}

size_t StreamedMusic::readBuffer() {
    size_t got = 0;
    bool rewound = false;  // the last read came straight after a rewind
    for (int rounds = 0; got < bufferFrames_;) {
        const size_t n = stream_->read(frames_.data() + got * size_t(stream_->channels()), bufferFrames_ - got);
        read_ = true;
        got += n;
        if (got == bufferFrames_) break;
        // At the end of the sound: a looping track starts over, unless its first read gave
        // nothing (nothing would ever come).
        if (!loop_ || (rewound && n == 0) || !stream_->rewind()) {
            ended_ = true;
            break;
        }
        rewound = true;
        if (++rounds >= kMaxLoopsPerBuffer) break;  // a very short track: the buffer goes part full
    }
    return got;
}

void StreamedMusic::fill() {
    while (!free_.empty() && !ended_) {
        const size_t got = readBuffer();
        if (got == 0) break;
        const ALuint buffer = free_.back();
        if (!fillStereoBuffer(buffer, frames_.data(), got, stream_->channels(), stream_->sampleRate(), stereo_)) {
            ended_ = true;  // out of memory for sound: the track ends here
            break;
        }
        alSourceQueueBuffers(source_, 1, &buffer);
        free_.pop_back();
    }
}

bool StreamedMusic::pump(bool hold) {
    if (!source_ || !started_) return false;
    unqueuePlayed();
    fill();
    if (sourceState() != AL_STOPPED) return false;
    if (queuedBuffers() > 0) {
        // Starved (frames came too slowly for the queue): on from where the sound had got to.
        if (!hold) alSourcePlay(source_);
        return false;
    }
    started_ = false;  // every buffer played and nothing more comes: the track has ended
    return true;
}

ALint StreamedMusic::sourceState() const {
    ALint state = AL_INITIAL;
    if (source_) alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
}

float StreamedMusic::gain() const {
    ALfloat g = -1;
    if (source_) alGetSourcef(source_, AL_GAIN, &g);
    return g;
}

int StreamedMusic::queuedBuffers() const {
    ALint queued = 0;
    if (source_) alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

}  // namespace engine
