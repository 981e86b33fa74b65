// The OpenAL device's effects: one buffer a file, decoded whole, and a source for each effect
// sounding.
#include "engine/platform/openal/OpenAlAudioDevice.h"

#include "engine/base/Log.h"
#include "engine/platform/openal/AlBuffer.h"
#include "engine/platform/openal/SoundFiles.h"

namespace engine {

// Plays each effect as a shared, per-file buffer attached to a source of its own. A play call
// finds or loads the file's buffer, takes a source, attaches the buffer and records the pair in
// two maps, id to source and source to id, which are written and erased together here. A source
// with no entry in the second map is free for the next effect. An effect that ends by itself keeps
// its entries until someone looks, and sources stay in their list for reuse instead of being
// deleted after a sound.
ALint OpenAlAudioDevice::stateOf(ALuint source) const {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// A file that failed is remembered, so asking again neither reads nor logs it until unloadEffect
// forgets the failure. The pointer aims into a map node: loading other files leaves it valid,
// unloading this one ends it.
const OpenAlAudioDevice::Effect* OpenAlAudioDevice::effectFor(const std::string& file) {
    auto it = effects_.find(file);
    if (it != effects_.end()) return &it->second;
    if (failed_.count(file)) return nullptr;
    Effect effect;
    if (!loadEffect(file, &effect)) {
        failed_.insert(file);
        return nullptr;
    }
    return &effects_.emplace(file, effect).first->second;
}

bool OpenAlAudioDevice::loadEffect(const std::string& file, Effect* out) {
    auto stream = openSoundFile("effect", file, decoders_);
    if (!stream) return false;
    const PcmSound pcm = readWholeSound(*stream, kMaxEffectBytes, file);
    if (pcm.frames() == 0) {
        log("sound: the effect \"%s\" gives no sound when decoded; it is not played", file.c_str());
        return false;
    }
    // OpenAL keeps an error until it is read, so one left by an earlier call would otherwise be
    // blamed on alGenBuffers.
    alGetError();
    alGenBuffers(1, &out->buffer);
    if (alGetError() != AL_NO_ERROR) {
        log("sound: OpenAL has no buffer for the effect \"%s\"", file.c_str());
        return false;
    }
    if (!fillStereoBuffer(out->buffer, pcm.samples.data(), pcm.frames(), pcm.channels, pcm.sampleRate, scratch_)) {
        alDeleteBuffers(1, &out->buffer);
        log("sound: OpenAL cannot hold the effect \"%s\" (%.1f s)", file.c_str(), pcm.seconds());
        return false;
    }
    scratch_ = {};
    out->seconds = pcm.seconds();
    return true;
}

// Tries sources already made before generating one, so the list grows only while every source in
// it is taken, up to the limit.
ALuint OpenAlAudioDevice::freeSource() {
    for (ALuint source : sources_) {
        auto owner = owner_.find(source);
        if (owner == owner_.end()) return source;
        auto it = playing_.find(owner->second);
        // Pausing a source that has already stopped leaves it stopped, so the state alone would
        // let an effect the game paused be taken; the flag prevents that.
        if (it != playing_.end() && !it->second.paused && stateOf(source) == AL_STOPPED) {
            // Its effect ended since the last look.
            pendingFinished_.push_back(owner->second);
            playing_.erase(it);
            owner_.erase(owner);
            return source;
        }
    }
    if (int(sources_.size()) >= kMaxEffectSources) return 0;
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;  // the implementation gives no more
    setUpFlatSource(source);
    sources_.push_back(source);
    return source;
}

// With no output open it reports success, so the game carries on. The volume given also becomes
// the shared effects volume, but sources already sounding keep their gain until setEffectsVolume.
bool OpenAlAudioDevice::playEffect(unsigned id, const std::string& file, bool loop, float volume) {
    if (!context_) return true;
    const Effect* effect = effectFor(file);
    if (!effect) return false;
    const ALuint source = freeSource();
    if (!source) {
        log("sound: %zu effects sound already; \"%s\" is not played", sources_.size(), file.c_str());
        return false;
    }
    effectsVolume_ = gainOf(volume);
    alGetError();
    alSourceRewind(source);  // initial, not stopped: a held start must not look ended
    alSourcei(source, AL_BUFFER, ALint(effect->buffer));
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, effectsVolume_);
    if (!suspended_) alSourcePlay(source);  // else it waits for the host to come back
    // One check covers all the calls since the error was cleared.
    if (const ALenum error = alGetError(); error != AL_NO_ERROR) {
        log("sound: cannot play the effect \"%s\" (OpenAL error 0x%x)", file.c_str(), unsigned(error));
        // The source has no owner yet, so it is simply free again; the buffer is taken off so that
        // it can be deleted.
        alSourcei(source, AL_BUFFER, 0);
        return false;
    }
    playing_[id] = Playing{source, false};
    owner_[source] = id;
    return true;
}

void OpenAlAudioDevice::pauseEffect(unsigned id) {
    auto it = playing_.find(id);
    if (!context_ || it == playing_.end()) return;
    alSourcePause(it->second.source);
    it->second.paused = true;
}

void OpenAlAudioDevice::resumeEffect(unsigned id) {
    auto it = playing_.find(id);
    if (!context_ || it == playing_.end()) return;
    it->second.paused = false;
    // Only a paused source is played: playing one that has stopped or is sounding would start it
    // from the beginning.
    if (!suspended_ && stateOf(it->second.source) == AL_PAUSED) alSourcePlay(it->second.source);
}

void OpenAlAudioDevice::stopEffect(unsigned id) {
    auto it = playing_.find(id);
    if (!context_ || it == playing_.end()) return;
    alSourceStop(it->second.source);
    // The source is read through the iterator, so this entry goes before the one the iterator
    // points to. The id is not added to pendingFinished_, as the effect did not end on its own.
    owner_.erase(it->second.source);
    playing_.erase(it);
}

void OpenAlAudioDevice::setEffectsVolume(float volume) {
    effectsVolume_ = gainOf(volume);
    if (!context_) return;
    for (ALuint source : sources_) alSourcef(source, AL_GAIN, effectsVolume_);
}

void OpenAlAudioDevice::preloadEffect(const std::string& file) {
    if (context_) effectFor(file);
}

// Looks at free sources too, since one that has stopped still holds its last buffer.
void OpenAlAudioDevice::detachBuffer(ALuint buffer) {
    for (ALuint source : sources_) {
        ALint attached = 0;
        alGetSourcei(source, AL_BUFFER, &attached);
        if (ALuint(attached) != buffer) continue;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);  // OpenAL deletes no buffer a source still holds
        auto owner = owner_.find(source);
        if (owner == owner_.end()) continue;
        playing_.erase(owner->second);
        owner_.erase(owner);
    }
}

void OpenAlAudioDevice::unloadEffect(const std::string& file) {
    failed_.erase(file);  // a file put right since may load next time
    auto it = effects_.find(file);
    if (!context_ || it == effects_.end()) return;
    detachBuffer(it->second.buffer);
    alDeleteBuffers(1, &it->second.buffer);
    effects_.erase(it);
}

double OpenAlAudioDevice::effectSeconds(const std::string& file) const {
    auto it = effects_.find(file);
    return it == effects_.end() ? 0 : it->second.seconds;
}

ALuint OpenAlAudioDevice::sourceOf(unsigned id) const {
    auto it = playing_.find(id);
    return it == playing_.end() ? 0 : it->second.source;
}

bool OpenAlAudioDevice::isEffectSounding(unsigned id) const {
    const ALuint source = sourceOf(id);
    return context_ && source && stateOf(source) == AL_PLAYING;
}

bool OpenAlAudioDevice::isEffectHeld(unsigned id) const {
    const ALuint source = sourceOf(id);
    if (!context_ || !source) return false;
    const ALint state = stateOf(source);
    // A start made while output is suspended leaves the source in its initial state, which counts
    // as held.
    return state == AL_PAUSED || state == AL_INITIAL;
}

float OpenAlAudioDevice::effectGain(unsigned id) const {
    const ALuint source = sourceOf(id);
    ALfloat gain = -1;
    if (context_ && source) alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

}  // namespace engine
