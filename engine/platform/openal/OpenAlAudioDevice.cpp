// The OpenAL device: its output, the music, what ended, and the host's suspension.
#include "engine/platform/openal/OpenAlAudioDevice.h"

#include "engine/base/Log.h"
#include "engine/platform/openal/AlBuffer.h"
#include "engine/platform/openal/SoundFiles.h"
#include "engine/platform/openal/StreamedMusic.h"

namespace engine {

namespace {

/// OpenAL's current context is one per process: one device owns it at a time.
bool g_contextTaken = false;
// Shared by all devices of the process, so that devices made one after another on a machine
// without sound log the reason once.
bool g_loggedNoOutput = false;

}  // namespace

OpenAlAudioDevice::OpenAlAudioDevice(SoundDecoders decoders, const std::string& output)
    : decoders_(std::move(decoders)) {
    open(output);
}

// A failure leaves context_ null and the reason in failure_. A null context_ is what marks the
// device as silent for the other methods. g_contextTaken is set only after the context became
// current, so a failed attempt does not block a later device.
void OpenAlAudioDevice::open(const std::string& output) {
    if (g_contextTaken) {
        failure_ = "another audio device already holds OpenAL";
        log("sound: %s; this one stays silent", failure_.c_str());
        return;
    }
    auto silent = [this](const std::string& why) {
        failure_ = why;
        if (!g_loggedNoOutput) log("sound: %s; the game goes on without sound", why.c_str());
        g_loggedNoOutput = true;
    };
    // A null name asks OpenAL for its default output.
    device_ = alcOpenDevice(output.empty() ? nullptr : output.c_str());
    if (!device_) {
        silent(output.empty() ? std::string("no sound output can be opened")
                              : "the sound output \"" + output + "\" cannot be opened");
        return;
    }
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        silent("OpenAL gives no context on its output");
        // Undone in reverse order: the context has to go before its device can be closed.
        if (context_) alcDestroyContext(context_);
        context_ = nullptr;
        alcCloseDevice(device_);
        device_ = nullptr;
        return;
    }
    g_contextTaken = true;
    // The full name (the backend's device) where the implementation tells it.
    const bool allNames = alcIsExtensionPresent(device_, "ALC_ENUMERATE_ALL_EXT");
    if (const ALCchar* name = alcGetString(device_, allNames ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER))
        outputName_ = name;
    ALCint rate = 0;
    alcGetIntegerv(device_, ALC_FREQUENCY, 1, &rate);
    outputRate_ = rate;
    music_ = std::make_unique<StreamedMusic>();
    if (!music_->usable()) log("sound: OpenAL gives no source for the music; music stays silent");
    log("sound: OpenAL output \"%s\" at %d Hz", outputName_.c_str(), outputRate_);
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    // A device that never opened must leave g_contextTaken alone, since another device may hold
    // it.
    if (!context_) return;
    // The order matters: releaseSounds still uses music_ and the sources, and OpenAL objects can
    // only be deleted while their context is current. The context and the device therefore go
    // last.
    releaseSounds();
    music_.reset();
    if (!sources_.empty()) alDeleteSources(ALsizei(sources_.size()), sources_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
    g_contextTaken = false;
}

// Finishing ------------------------------------------------------------------------------------

OpenAlAudioDevice::Finished OpenAlAudioDevice::collectFinished() {
    Finished out;
    // The swap empties the pending list, so an id is handed over once. It comes before the context
    // check, so a silent device passes its pending ids on too.
    out.effects.swap(pendingFinished_);
    if (!context_) return out;
    for (auto it = playing_.begin(); it != playing_.end();) {
        // A paused effect or one held for the host is not stopped; a stopped one has ended.
        if (!it->second.paused && stateOf(it->second.source) == AL_STOPPED) {
            out.effects.push_back(it->first);
            // owner_ is keyed by the source, which is read from the entry, so this has to precede
            // the erase from playing_.
            owner_.erase(it->second.source);
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
    if (music_->pump(suspended_ || musicPaused_)) out.music = true;
    return out;
}

void OpenAlAudioDevice::update() {
    // The walk over playing_ is complete before the engine hears of anything, so a callback that
    // starts or stops sounds cannot upset the iteration.
    Finished done = collectFinished();
    SoundEngine& engine = SoundEngine::instance();
    if (done.music) engine.musicFinished();
    for (unsigned id : done.effects) engine.effectFinished(id);
}

// Suspension -----------------------------------------------------------------------------------

void OpenAlAudioDevice::suspendOutput() {
    if (suspended_ || !context_) return;
    // musicPaused_ and each effect's paused flag stay as they are. They let resumeOutput tell the
    // game's own pauses from the host's.
    suspended_ = true;
    // Only the sources are paused, not the output: OpenAL goes on mixing silence, and the game's
    // sounds come back exactly where they were.
    music_->pause();
    for (const auto& [id, p] : playing_) alSourcePause(p.source);
}

void OpenAlAudioDevice::resumeOutput() {
    if (!suspended_) return;
    suspended_ = false;
    if (!musicPaused_) music_->resume();
    for (const auto& [id, p] : playing_) {
        const ALint state = stateOf(p.source);
        // A source that stopped has ended; playing it would start it over.
        if (!p.paused && (state == AL_PAUSED || state == AL_INITIAL)) alSourcePlay(p.source);
    }
}

// Music ----------------------------------------------------------------------------------------

bool OpenAlAudioDevice::loadMusic(const std::string& file) {
    // Asking for the loaded track again keeps its stream, so a preload followed by a play opens
    // the file once. For another file the old track is freed first, so a failed open leaves no
    // music loaded.
    if (music_->loaded() && file == musicFile_) return true;
    freeMusic();
    auto stream = openSoundFile("music", file, decoders_);
    if (!stream) return false;
    music_->load(std::move(stream));
    musicFile_ = file;
    return true;
}

void OpenAlAudioDevice::freeMusic() {
    music_->unload();
    musicFile_.clear();
    musicPaused_ = false;
}

// Without a context this reports success, as playMusic does: missing output is not the track's
// failure.
bool OpenAlAudioDevice::preloadMusic(const std::string& file) { return !context_ || loadMusic(file); }

bool OpenAlAudioDevice::startMusic(const char* doing) {
    // A fresh start overrides an earlier pause. With the flag cleared, resumeOutput also resumes
    // music that was started while the host held the output.
    musicPaused_ = false;
    if (music_->start(musicLoop_, suspended_)) return true;
    log("sound: cannot %s the music \"%s\": no sound comes out of it", doing, musicFile_.c_str());
    return false;
}

bool OpenAlAudioDevice::playMusic(const std::string& file, bool loop) {
    if (!context_) return true;
    if (!loadMusic(file)) return false;
    musicLoop_ = loop;
    // Set before the start, so the track does not begin at another volume. The value may date from
    // before this track was loaded.
    music_->setGain(musicVolume_);
    if (startMusic("play")) return true;
    freeMusic();  // a track that cannot start is not kept
    return false;
}

void OpenAlAudioDevice::stopMusic(bool release) {
    if (!context_) return;
    if (release) {
        freeMusic();
        return;
    }
    // Without release the stream and musicFile_ stay, so playing the same file again skips the
    // opening.
    music_->stop();
    musicPaused_ = false;
}

void OpenAlAudioDevice::pauseMusic() {
    // Music that has not started cannot be paused, and musicPaused_ stays false for it.
    if (!context_ || !music_->started()) return;
    music_->pause();
    musicPaused_ = true;
}

void OpenAlAudioDevice::resumeMusic() {
    if (!context_ || !music_->started()) return;
    musicPaused_ = false;
    // While the host holds the output only the flag changes; resumeOutput then starts the music.
    if (!suspended_) music_->resume();
}

void OpenAlAudioDevice::rewindMusic() {
    if (!context_ || !music_->loaded()) return;
    // Repeats with the loop setting of the last playMusic and lifts a pause. Unlike in playMusic,
    // a track that fails to start here stays loaded.
    startMusic("restart");
}

void OpenAlAudioDevice::setMusicVolume(float volume) {
    // Kept even without a context. 1.5 is stored as 1, a negative value as 0.
    musicVolume_ = gainOf(volume);
    if (context_) music_->setGain(musicVolume_);
}

bool OpenAlAudioDevice::isMusicSounding() const {
    return context_ && music_->started() && music_->sourceState() == AL_PLAYING;
}

// True for a hold by the game or by the host, since only the source's state is looked at.
bool OpenAlAudioDevice::isMusicHeld() const {
    if (!context_ || !music_->started()) return false;
    const ALint state = music_->sourceState();
    return state == AL_PAUSED || state == AL_INITIAL;
}

// -1 lies outside the 0 to 1 that gainOf yields, so no output can be told from a muted track.
float OpenAlAudioDevice::musicGain() const { return context_ ? music_->gain() : -1; }

int OpenAlAudioDevice::queuedMusicBuffers() const { return context_ ? music_->queuedBuffers() : 0; }

// Everything at once ---------------------------------------------------------------------------

void OpenAlAudioDevice::releaseSounds() {
    freeMusic();
    // OpenAL refuses to change the buffer of a playing source and to delete a buffer still
    // attached to one. So each source is stopped, then detached, and the effect buffers are
    // deleted last. The sources themselves are kept for reuse.
    for (ALuint source : sources_) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    owner_.clear();
    playing_.clear();
    for (auto& [file, effect] : effects_) alDeleteBuffers(1, &effect.buffer);
    effects_.clear();
}

void OpenAlAudioDevice::reset() {
    // This bookkeeping is cleared before the context check, so a silent device is reset too.
    // Dropping pendingFinished_ means endings from before the reset are not reported after it.
    playing_.clear();
    owner_.clear();
    pendingFinished_.clear();
    failed_.clear();
    musicVolume_ = effectsVolume_ = 1;
    suspended_ = false;
    if (!context_) return;
    releaseSounds();
    music_->setGain(musicVolume_);
    // The sources outlive releaseSounds with their old gain, so each is set back to full volume.
    for (ALuint source : sources_) alSourcef(source, AL_GAIN, effectsVolume_);
}

}  // namespace engine
