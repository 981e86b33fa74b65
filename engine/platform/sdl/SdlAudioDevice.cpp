/*
 * Plays one music track and many effects through SDL_mixer, and finds out by polling which of them
 * have ended. Files are read whole and checked, then music is streamed from the kept bytes while
 * effects become chunks cached by name. playing_ maps an effect id to its channel and
 * channelOwner_ maps the channel back, so the two must change together. An effect found finished
 * while a channel is being sought waits in pendingFinished_ until update passes it on. The mixer
 * is process-wide, so a device that did not open it must never close it.
 */
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SoundHeader.h"
#include "engine/base/Log.h"
#include "engine/platform/sdl/AudioDecoder.h"

namespace engine {

namespace {

/// Only one device drives the mixer; it is process-wide in SDL_mixer.
bool g_mixerTaken = false;
// Limits the log to one line per process; later failures still fill failure_.
bool g_loggedNoDevice = false;

// Maps 0 to 1 onto the mixer's 0 to 128 with rounding: 0.5 gives 64, 0.3 gives 38 (from 38.4), and
// anything above 1 gives 128.
int mixerVolume(float volume) {
    if (!(volume > 0)) return 0;  // NaN too
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// The bit size is part of the SDL format code; signed 16-bit samples give 16 / 8 = 2.
int bytesPerSample(uint16_t format) { return SDL_AUDIO_BITSIZE(format) / 8; }

/// Reads the header of a sound before a decoder sees it: false (logged) when nothing can be
/// played from it; a cut-short WAVE is trimmed to what it holds. "what" is "effect" or "music".
bool checkSound(const char* what, const std::string& file, std::vector<uint8_t>& data, SoundCheck* out) {
    // An empty file returns before "out" is filled in, so callers may use the check only after
    // true.
    if (data.empty()) {
        log("sound: the %s \"%s\" is empty", what, file.c_str());
        return false;
    }
    *out = checkSoundFile(data.data(), data.size());
    if (!out->playable) {
        log("sound: the %s \"%s\" %s; it is not played", what, file.c_str(), out->problem.c_str());
        return false;
    }
    // Changes the caller's bytes in place, so the decoder must be given this vector afterwards and
    // not an earlier copy.
    trimWaveToItsData(data, *out);
    return true;
}

// A playable file can still carry a problem. It is reported only after loading has succeeded, so a
// file that fails is not also said to play.
void noteDamage(const char* what, const std::string& file, const SoundCheck& check) {
    if (!check.problem.empty())
        log("sound: the %s \"%s\" %s; it plays as far as it goes", what, file.c_str(), check.problem.c_str());
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() : SdlAudioDevice(Options{}) {}

SdlAudioDevice::SdlAudioDevice(const Options& options) { open(options); }

void SdlAudioDevice::open(const Options& options) {
    auto silent = [this](const std::string& why) {
        failure_ = why;
        if (!g_loggedNoDevice) log("sound: %s; the game goes on without sound", why.c_str());
        g_loggedNoDevice = true;
    };
    // The flag is set only by a successful open, so a device that failed does not block a later
    // one.
    if (g_mixerTaken) {
        failure_ = "another audio device already drives the mixer";
        log("sound: %s; this one stays silent", failure_.c_str());
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        silent(std::string("no audio (") + SDL_GetError() + ")");
        return;
    }
    // Missing Ogg support is not fatal, as other formats can still play.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        log("sound: the mixer has no Ogg Vorbis support (%s)", Mix_GetError());
    // The device may pick its own rate and channel count, but not another sample format; SDL
    // converts that itself if the hardware differs.
    const int allowed = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    if (Mix_OpenAudioDevice(options.sampleRate, MIX_DEFAULT_FORMAT, options.channels, 1024, nullptr, allowed) != 0) {
        silent(std::string("no audio device can be opened (") + Mix_GetError() + ")");
        // Undoes the two steps above in reverse, since the destructor does nothing for a device
        // that never opened.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The values asked for may have been changed, so effect decoding, size limits and durations
    // all use what the mixer reports here.
    Mix_QuerySpec(&rate, &format, &channels);
    rate_ = rate;
    outChannels_ = channels;
    format_ = format;
    // A request for 0 channels becomes 1 and one for 1000 becomes 256. The count the mixer returns
    // sizes channelOwner_, which needs one entry per channel.
    allocated_ = Mix_AllocateChannels(std::clamp(options.mixChannels, 1, kMaxMixChannels));
    channelOwner_.assign(static_cast<size_t>(allocated_), 0);
    Mix_Volume(-1, effectsVolume_);
    Mix_VolumeMusic(musicVolume_);
    open_ = true;
    g_mixerTaken = true;
    log("sound: mixer open on \"%s\" at %d Hz, %d channels", SDL_GetCurrentAudioDriver(), rate_, outChannels_);
}

SdlAudioDevice::~SdlAudioDevice() {
    // A silent device holds nothing of the mixer's, and going on would shut down the one another
    // device is using.
    if (!open_) return;
    // Chunks and music have to be freed while the mixer is still open.
    releaseSounds();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mixerTaken = false;
}

// Finishing ------------------------------------------------------------------------------------

SdlAudioDevice::Finished SdlAudioDevice::collectFinished() {
    Finished out;
    // Takes the effects freeChannel already found finished and empties the list, so each is
    // reported once.
    out.effects.swap(pendingFinished_);
    if (!open_) return out;
    for (auto it = playing_.begin(); it != playing_.end();) {
        const Playing& p = it->second;
        // A looping effect keeps its channel playing until it is halted, so it never shows up here
        // as finished.
        if (!p.paused && Mix_Playing(p.channel) == 0) {
            out.effects.push_back(it->first);
            channelOwner_[static_cast<size_t>(p.channel)] = 0;
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
    // stopMusic and freeMusic clear musicStarted_, so only a track that ran out by itself is
    // reported, and just once.
    if (musicStarted_ && !musicPaused_ && Mix_PlayingMusic() == 0) {
        musicStarted_ = false;
        out.music = true;
    }
    return out;
}

void SdlAudioDevice::update() {
    // Everything is gathered before the sound engine is told, so a call from there back into this
    // device cannot disturb the walk over playing_.
    Finished done = collectFinished();
    SoundEngine& engine = SoundEngine::instance();
    if (done.music) engine.musicFinished();
    for (unsigned id : done.effects) engine.effectFinished(id);
}

// Music ----------------------------------------------------------------------------------------

bool SdlAudioDevice::loadMusic(const std::string& file) {
    // Asking for the track already loaded costs nothing, so preloading and then playing reads the
    // file once.
    if (music_ && file == musicFile_) return true;
    // The old track goes before the new one is read, so a failed load leaves no music at all.
    freeMusic();
    auto data = FileUtils::instance().getFileData(file);  // logs a missing file
    SoundCheck check;
    if (!data || !checkSound("music", file, *data, &check)) return false;
    musicData_ = std::move(*data);
    // The reader points into musicData_ without copying, so those bytes must stay unchanged until
    // freeMusic. The 1 in the next call makes the mixer close the reader.
    SDL_RWops* rw = SDL_RWFromConstMem(musicData_.data(), static_cast<int>(musicData_.size()));
    music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music_) {
        log("sound: cannot load the music \"%s\": no sound the mixer reads (%s)", file.c_str(), Mix_GetError());
        musicData_.clear();
        return false;
    }
    musicFile_ = file;
    noteDamage("music", file, check);
    return true;
}

void SdlAudioDevice::releaseSounds() {
    // No channel may still be reading a chunk when it is freed below.
    Mix_HaltChannel(-1);
    freeMusic();
    for (auto& [file, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
}

void SdlAudioDevice::freeMusic() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);  // before its data goes
    }
    music_ = nullptr;
    musicFile_.clear();
    musicData_.clear();
    // clear alone would keep the capacity, holding a whole track's memory for nothing.
    musicData_.shrink_to_fit();
    musicStarted_ = musicPaused_ = false;
}

bool SdlAudioDevice::preloadMusic(const std::string& file) {
    return !open_ || loadMusic(file);
}

bool SdlAudioDevice::startMusic(const char* doing) {
    // -1 repeats without end and 0 plays the track once through.
    if (Mix_PlayMusic(music_, musicLoop_ ? -1 : 0) != 0) {
        log("sound: cannot %s the music \"%s\" (%s)", doing, musicFile_.c_str(), Mix_GetError());
        musicStarted_ = false;
        return false;
    }
    musicStarted_ = true;
    // Clearing the pause here means that rewinding a paused track also sets it playing.
    musicPaused_ = false;
    return true;
}

bool SdlAudioDevice::playMusic(const std::string& file, bool loop) {
    // A closed device reports success, so a silent game carries on as if the sound had started.
    if (!open_) return true;
    if (!loadMusic(file)) return false;
    musicLoop_ = loop;
    Mix_VolumeMusic(musicVolume_);
    if (startMusic("play")) return true;
    freeMusic();  // a track that cannot start is not kept
    return false;
}

void SdlAudioDevice::stopMusic(bool release) {
    if (!open_) return;
    if (release) {
        freeMusic();
        return;
    }
    // The track stays loaded, so playing the same file again skips reading it.
    Mix_HaltMusic();
    musicStarted_ = musicPaused_ = false;
}

void SdlAudioDevice::pauseMusic() {
    // Pausing counts only for a track that has started; otherwise the flag would hide the end of a
    // later one.
    if (!open_ || !musicStarted_) return;
    Mix_PauseMusic();
    musicPaused_ = true;
}

void SdlAudioDevice::resumeMusic() {
    if (!open_ || !musicStarted_) return;
    Mix_ResumeMusic();
    musicPaused_ = false;
}

void SdlAudioDevice::rewindMusic() {
    if (!open_ || !music_) return;
    // Starting over works for every format; the mixer's own rewind does not.
    Mix_HaltMusic();
    startMusic("restart");
}

void SdlAudioDevice::setMusicVolume(float volume) {
    // Kept even while the mixer is closed; playMusic sets it again before each start.
    musicVolume_ = mixerVolume(volume);
    if (open_) Mix_VolumeMusic(musicVolume_);
}

bool SdlAudioDevice::isMusicSounding() const {
    // The mixer counts a paused track as playing, hence the separate question about pausing.
    return open_ && musicStarted_ && !musicPaused_ && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

int SdlAudioDevice::musicVolume() const { return open_ ? Mix_VolumeMusic(-1) : -1; }

// Effects --------------------------------------------------------------------------------------

Mix_Chunk* SdlAudioDevice::chunkFor(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    // A file that failed is not read or logged again until unloadEffect or reset forgets it.
    if (failed_.count(file)) return nullptr;
    Mix_Chunk* chunk = loadChunk(file);
    if (!chunk) {
        failed_.insert(file);
        return nullptr;
    }
    chunks_[file] = chunk;
    return chunk;
}

/// The mixer converts a whole WAVE effect in one buffer sized in an int: the bytes it loaded times
/// their growth, counted generously here (up to 16 from the sample format, as compressed samples
/// come out 4 times their size and grow again on the way through floats, then the rate and channel
/// ratios). Past that the size would overflow; a tiny file at 1 Hz got there.
bool SdlAudioDevice::waveFitsTheMixer(const SoundCheck& check) const {
    // With the mixer at 44100 Hz stereo, a 22050 Hz mono file grows by 16 * 2 * 2 = 64, so up to
    // 33,554,431 bytes pass. At 1 Hz mono the factor is 1,411,200 and only 1,521 bytes do.
    const double growth = 16.0 * std::ceil(double(rate_) / check.sampleRate) *
                          std::max(1.0, std::ceil(double(outChannels_) / check.channels));
    return double(check.dataBytes) * growth <= double(INT32_MAX);
}

// Tries the mixer's own loader first and AudioDecoder second. The chunk returned holds its own
// samples, so the file's bytes can go when this ends.
Mix_Chunk* SdlAudioDevice::loadChunk(const std::string& file) {
    auto data = FileUtils::instance().getFileData(file);  // logs a missing file
    SoundCheck check;
    if (!data || !checkSound("effect", file, *data, &check)) return nullptr;
    if (check.container == SoundContainer::Wave && !waveFitsTheMixer(check)) {
        log("sound: the effect \"%s\" is too long for the mixer (%u bytes at %d Hz); it is not played", file.c_str(),
            check.dataBytes, check.sampleRate);
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    // The reader is closed here whatever happens: the mixer does not close it on every path
    // on which it gives up.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (chunk && chunk->alen == 0) {  // read, but no sound came out of it
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    // Not a format of the mixer's (AAC in ".m4a"): decode it ourselves (logs a failure).
    if (!chunk) chunk = decodeChunk(file, *data);
    if (chunk) noteDamage("effect", file, check);
    return chunk;
}

Mix_Chunk* SdlAudioDevice::decodeChunk(const std::string& file, const std::vector<uint8_t>& data) {
    std::string error;
    auto pcm = AudioDecoder::decodeMemory(data.data(), data.size(), rate_, outChannels_, &error);
    if (!pcm) {
        log("sound: cannot decode the effect \"%s\" (%s)", file.c_str(), error.c_str());
        return nullptr;
    }
    const size_t srcBytes = pcm->samples.size() * sizeof(int16_t);
    // Keeps the byte count within the int that SDL's converter takes and leaves room for growth.
    // The limit of 268,435,455 bytes is about 25 minutes of 16-bit stereo at 44100 Hz.
    if (srcBytes > static_cast<size_t>(INT32_MAX) / 8) {
        log("sound: the effect \"%s\" is too long", file.c_str());
        return nullptr;
    }
    SDL_AudioCVT cvt;
    // Rate and channels already match the mixer, so only the sample format can differ. 0 means no
    // conversion is needed, a positive result that one is, and a negative one that none exists.
    const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(outChannels_), rate_, format_,
                                        static_cast<Uint8>(outChannels_), rate_);
    if (built < 0) {
        log("sound: no conversion to the mixer's format for \"%s\" (%s)", file.c_str(), SDL_GetError());
        return nullptr;
    }
    // SDL converts in place, so the buffer must hold the largest stage of the conversion, len_mult
    // times the input.
    const size_t capacity = built == 0 ? srcBytes : srcBytes * static_cast<size_t>(std::max(cvt.len_mult, 1));
    auto* buffer = static_cast<Uint8*>(SDL_malloc(std::max<size_t>(capacity, 1)));
    auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
    if (!buffer || !chunk) {
        SDL_free(buffer);
        SDL_free(chunk);
        log("sound: out of memory for the effect \"%s\"", file.c_str());
        return nullptr;
    }
    std::memcpy(buffer, pcm->samples.data(), srcBytes);
    size_t bytes = srcBytes;
    if (built > 0) {
        cvt.buf = buffer;
        cvt.len = static_cast<int>(srcBytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            SDL_free(buffer);
            SDL_free(chunk);
            log("sound: cannot convert the effect \"%s\" (%s)", file.c_str(), SDL_GetError());
            return nullptr;
        }
        // The converted length can be smaller than the buffer, so it is taken from the converter.
        bytes = static_cast<size_t>(cvt.len_cvt);
    }
    // Whole frames only, as the mixer expects.
    const size_t frameBytes = size_t(bytesPerSample(format_)) * size_t(outChannels_);
    // With 16-bit stereo a frame is 4 bytes, so 4002 bytes are cut to 4000.
    bytes -= bytes % std::max<size_t>(frameBytes, 1);
    chunk->allocated = 1;  // Mix_FreeChunk frees the buffer with SDL_free
    chunk->abuf = buffer;
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

// Returns the lowest channel that is not playing, adding channels when all are busy, or -1 at the
// limit. Paused effects count as playing, so their channels are not taken.
int SdlAudioDevice::freeChannel() {
    for (;;) {
        for (int ch = 0; ch < allocated_; ++ch) {
            if (Mix_Playing(ch) != 0) continue;
            // A channel that went quiet since the last look: its effect has finished.
            forgetChannel(ch, &pendingFinished_);
            return ch;
        }
        if (allocated_ >= kMaxMixChannels) return -1;
        // Doubles the count, from 32 to 64, 128 and then 256; the loop then scans again and finds
        // the first new channel.
        const int grown = Mix_AllocateChannels(std::min(allocated_ * 2, kMaxMixChannels));
        if (grown <= allocated_) return -1;  // the mixer would not give more
        allocated_ = grown;
        channelOwner_.resize(static_cast<size_t>(allocated_), 0);
    }
}

// Clears both sides of the link between channel and effect. With a null list the effect is dropped
// without being reported as finished.
void SdlAudioDevice::forgetChannel(int channel, std::vector<unsigned>* finished) {
    unsigned& owner = channelOwner_[static_cast<size_t>(channel)];
    // 0 marks a free channel, so an effect's id must not be 0.
    if (owner == 0) return;
    auto it = playing_.find(owner);
    if (it != playing_.end()) {
        // A paused effect keeps its channel; one that is not playing any more has ended.
        playing_.erase(it);
        if (finished) finished->push_back(owner);
    }
    owner = 0;
}

bool SdlAudioDevice::playEffect(unsigned id, const std::string& file, bool loop, float volume) {
    if (!open_) return true;
    Mix_Chunk* chunk = chunkFor(file);
    if (!chunk) return false;
    const int ch = freeChannel();
    if (ch < 0) {
        log("sound: %d effects sound already; \"%s\" is not played", kMaxMixChannels, file.c_str());
        return false;
    }
    effectsVolume_ = mixerVolume(volume);
    // Set before playing, so the first samples do not sound at the volume the channel's last
    // effect left behind.
    Mix_Volume(ch, effectsVolume_);
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log("sound: cannot play the effect \"%s\" (%s)", file.c_str(), Mix_GetError());
        return false;
    }
    // Recorded only once the mixer has accepted the effect; after a failure the channel still
    // counts as free.
    playing_[id] = Playing{ch, loop, false};
    channelOwner_[static_cast<size_t>(ch)] = id;
    return true;
}

void SdlAudioDevice::pauseEffect(unsigned id) {
    auto it = playing_.find(id);
    if (!open_ || it == playing_.end()) return;
    Mix_Pause(it->second.channel);
    // The flag keeps collectFinished from taking a paused effect for a finished one.
    it->second.paused = true;
}

void SdlAudioDevice::resumeEffect(unsigned id) {
    auto it = playing_.find(id);
    if (!open_ || it == playing_.end()) return;
    Mix_Resume(it->second.channel);
    it->second.paused = false;
}

void SdlAudioDevice::stopEffect(unsigned id) {
    auto it = playing_.find(id);
    if (!open_ || it == playing_.end()) return;
    const int ch = it->second.channel;
    // Forgotten before the halt, so an effect stopped on request is never reported as having ended
    // on its own.
    playing_.erase(it);
    channelOwner_[static_cast<size_t>(ch)] = 0;
    Mix_HaltChannel(ch);
}

void SdlAudioDevice::setEffectsVolume(float volume) {
    effectsVolume_ = mixerVolume(volume);
    // -1 addresses every channel, so effects already sounding change too.
    if (open_) Mix_Volume(-1, effectsVolume_);
}

void SdlAudioDevice::preloadEffect(const std::string& file) {
    if (open_) chunkFor(file);
}

void SdlAudioDevice::unloadEffect(const std::string& file) {
    failed_.erase(file);  // a file put right since may load next time
    auto it = chunks_.find(file);
    if (!open_ || it == chunks_.end()) return;
    for (int ch = 0; ch < allocated_; ++ch) {
        // The mixer remembers the last chunk of a channel even after it ended, so only a channel
        // still playing needs halting. This must come before the chunk is freed.
        if (Mix_GetChunk(ch) == it->second && Mix_Playing(ch) != 0) {
            forgetChannel(ch, nullptr);
            Mix_HaltChannel(ch);
        }
    }
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
}

void SdlAudioDevice::reset() {
    // The tracking is emptied first, so effects cut off by a reset are not reported as finished.
    // This part also runs on a closed device.
    playing_.clear();
    pendingFinished_.clear();
    std::fill(channelOwner_.begin(), channelOwner_.end(), 0u);
    failed_.clear();
    musicVolume_ = effectsVolume_ = MIX_MAX_VOLUME;
    if (!open_) return;
    releaseSounds();
    // Volumes belong to the mixer's channels and outlast the sounds, so they have to be put back
    // explicitly.
    Mix_Volume(-1, effectsVolume_);
    Mix_VolumeMusic(musicVolume_);
}

// Diagnostics ----------------------------------------------------------------------------------

int SdlAudioDevice::channelOf(unsigned id) const {
    auto it = playing_.find(id);
    return it == playing_.end() ? -1 : it->second.channel;
}

bool SdlAudioDevice::isEffectOnMixer(unsigned id) const {
    const int ch = channelOf(id);
    return open_ && ch >= 0 && Mix_Playing(ch) != 0;
}

int SdlAudioDevice::channelVolume(unsigned id) const {
    const int ch = channelOf(id);
    // A volume of -1 asks for the current value without changing it.
    return open_ && ch >= 0 ? Mix_Volume(ch, -1) : -1;
}

double SdlAudioDevice::effectSeconds(const std::string& file) const {
    auto it = chunks_.find(file);
    if (it == chunks_.end() || rate_ <= 0) return 0;
    const double frameBytes = double(bytesPerSample(format_)) * outChannels_;
    // At 44100 Hz in 16-bit stereo, 176,400 bytes / 4 / 44100 is 1 second.
    return double(it->second->alen) / frameBytes / rate_;
}

}  // namespace engine
