/*
 * Keeps the game's view of one music track and a table of sounding effects, and passes changes on
 * to an audio device. Most requests are checked against that state first, so a pause of something
 * already paused stops here; the state is then updated to match what the device was told or
 * answered. Effects are known by ids handed out on starting, and an entry leaves the table when it
 * is stopped, reported finished, unloaded or trimmed. The recording device at the top stands in
 * for real sound: it logs calls and counts down one-shot effects as simulated time passes.
 */
#include "engine/services/SoundEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FileUtils.h"
#include "engine/assets/SoundHeader.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

std::string boolText(bool b) { return b ? "true" : "false"; }
// %g drops trailing zeros, so a volume of 0.5 is recorded as "0.5" and a full one as "1".
std::string floatText(float f) { return format("%g", static_cast<double>(f)); }

/// Volumes are fractions; NaN counts as silence so that a bad value can never be loud.
float clampVolume(float v) {
    // Needs its own test: comparisons with NaN are false, so std::clamp would hand it back
    // unchanged.
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// RecordingAudioDevice ------------------------------------------------------------------------

void RecordingAudioDevice::record(std::string name, std::vector<std::string> args) {
    calls_.push_back({std::move(name), std::move(args)});
}

std::vector<std::string> RecordingAudioDevice::callNames() const {
    std::vector<std::string> names;
    names.reserve(calls_.size());
    for (const auto& c : calls_) names.push_back(c.name);
    return names;
}

bool RecordingAudioDevice::preloadMusic(const std::string& file) {
    record("preloadMusic", {file});
    return true;
}
bool RecordingAudioDevice::playMusic(const std::string& file, bool loop) {
    record("playMusic", {file, boolText(loop)});
    return true;
}
void RecordingAudioDevice::stopMusic(bool release) { record("stopMusic", {boolText(release)}); }
void RecordingAudioDevice::pauseMusic() { record("pauseMusic"); }
void RecordingAudioDevice::resumeMusic() { record("resumeMusic"); }
void RecordingAudioDevice::rewindMusic() { record("rewindMusic"); }
void RecordingAudioDevice::setMusicVolume(float volume) {
    record("setMusicVolume", {floatText(volume)});
}
bool RecordingAudioDevice::playEffect(unsigned id, const std::string& file, bool loop, float volume) {
    record("playEffect", {std::to_string(id), file, boolText(loop), floatText(volume)});
    // Looping effects and files of unknown length get no countdown, so elapse never reports them
    // as ended.
    if (!loop)
        if (const double seconds = lengthOf(file); seconds > 0) sounding_[id] = Sounding{seconds, false};
    return true;
}
void RecordingAudioDevice::pauseEffect(unsigned id) {
    record("pauseEffect", {std::to_string(id)});
    // An id without a countdown is still recorded as a call; there is just no clock to hold.
    if (auto it = sounding_.find(id); it != sounding_.end()) it->second.paused = true;
}
void RecordingAudioDevice::resumeEffect(unsigned id) {
    record("resumeEffect", {std::to_string(id)});
    if (auto it = sounding_.find(id); it != sounding_.end()) it->second.paused = false;
}
void RecordingAudioDevice::stopEffect(unsigned id) {
    record("stopEffect", {std::to_string(id)});
    sounding_.erase(id);
}
void RecordingAudioDevice::setEffectsVolume(float volume) {
    record("setEffectsVolume", {floatText(volume)});
}
void RecordingAudioDevice::preloadEffect(const std::string& file) { record("preloadEffect", {file}); }
void RecordingAudioDevice::unloadEffect(const std::string& file) { record("unloadEffect", {file}); }

void RecordingAudioDevice::reset() {
    calls_.clear();
    sounding_.clear();
}

// The ids come back in ascending order, not in the order the effects ran out. The device tells
// nobody else about them: the caller has to pass them to SoundEngine::effectFinished for the
// engine's table to follow.
std::vector<unsigned> RecordingAudioDevice::elapse(double seconds) {
    std::vector<unsigned> ended;
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return ended;
    for (auto it = sounding_.begin(); it != sounding_.end();) {
        Sounding& s = it->second;
        // An effect of 1.5 seconds has 0.5 left after elapse(1); a second elapse(1) brings it to
        // -0.5, so it is reported and erased, and cannot be reported again.
        if (!s.paused) s.left -= seconds;
        if (s.left <= 0) {
            ended.push_back(it->first);
            it = sounding_.erase(it);
        } else {
            ++it;
        }
    }
    return ended;
}

double RecordingAudioDevice::lengthOf(const std::string& file) {
    FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(file);
    // A length of 0 is kept as well, so a file that is absent or tells no length is not read again
    // on each play.
    if (auto known = lengths_.find(path); known != lengths_.end()) return known->second;
    double seconds = 0;
    if (files.isFileExist(file))
        if (auto bytes = files.getFileData(file)) seconds = checkSoundFile(bytes->data(), bytes->size()).seconds;
    lengths_[path] = seconds;
    return seconds;
}

// SoundEngine ---------------------------------------------------------------------------------

SoundEngine& SoundEngine::instance() {
    static SoundEngine* engine = [] {
        auto* e = new SoundEngine();  // never destroyed: no static-destruction order to get wrong
        onEngineReset([e] { e->resetState(); });
        return e;
    }();
    return *engine;
}

SoundEngine::SoundEngine() : device_(std::make_unique<RecordingAudioDevice>()) {}

// The order matters: both stops need the effect table and the music state to know what to send, so
// they come before anything is cleared. The device's own reset comes after them, which also wipes
// the stop calls a recording device has just logged.
void SoundEngine::resetState() {
    // Silence the device before forgetting, so a real back end is not left playing.
    stopAllEffects();
    stopBackgroundMusic(true);
    device_->reset();
    music_ = MusicState{};
    effectsVolume_ = 1;
    nextEffectId_ = 1;
    preloadedEffects_.clear();
    started_.clear();
}

void SoundEngine::setDevice(std::unique_ptr<AudioDevice> device) {
    device_ = device ? std::move(device) : std::make_unique<RecordingAudioDevice>();
}

RecordingAudioDevice* SoundEngine::recordingDevice() {
    return dynamic_cast<RecordingAudioDevice*>(device_.get());
}

// Music --------------------------------------------------------------------------------------

void SoundEngine::preloadBackgroundMusic(const std::string& file) {
    if (file.empty()) {
        log("SoundEngine: preload of background music without a file name ignored");
        return;
    }
    // Preloading the track that is already loaded must not interrupt it, so it ends here even
    // while that track plays.
    if (file == music_.file) return;
    // One track at a time: loading another one ends the current one.
    if (music_.playing || music_.paused) device_->stopMusic(true);
    // A failed load leaves the name empty, which the rest of the class reads as "no track": stop
    // and rewind then do nothing and willPlayBackgroundMusic is false.
    music_.file = device_->preloadMusic(file) ? file : std::string();
    music_.playing = music_.paused = false;
}

bool SoundEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (file.empty()) {
        log("SoundEngine: background music without a file name ignored");
        return false;
    }
    // Unlike preloading, this sends no stop for a track that is still running; replacing it is
    // left to the device. Playing the same file again is passed on too.
    const bool played = device_->playMusic(file, loop);
    music_.file = played ? file : std::string();
    music_.loop = played && loop;
    music_.playing = played;
    music_.paused = false;
    return played;
}

void SoundEngine::stopBackgroundMusic(bool release) {
    // The test is on the loaded file, not on playing, so a track that was stopped earlier without
    // release can still be released by a second call.
    if (music_.file.empty()) return;
    device_->stopMusic(release);
    // Without release the file name stays, so rewindBackgroundMusic can start the track again.
    music_.playing = music_.paused = false;
    if (release) {
        music_.file.clear();
        music_.loop = false;
    }
}

// playing and paused are never both true. A stopped or finished track has neither set, so it can
// be neither paused nor resumed.
void SoundEngine::pauseBackgroundMusic() {
    if (!music_.playing) return;
    device_->pauseMusic();
    music_.playing = false;
    music_.paused = true;
}

void SoundEngine::resumeBackgroundMusic() {
    if (!music_.paused) return;
    device_->resumeMusic();
    music_.paused = false;
    music_.playing = true;
}

// Works from any state as long as a track is loaded: playing, paused, stopped without release, or
// finished.
void SoundEngine::rewindBackgroundMusic() {
    if (music_.file.empty()) return;
    device_->rewindMusic();
    music_.paused = false;
    music_.playing = true;
}

bool SoundEngine::willPlayBackgroundMusic() const { return !music_.file.empty(); }

bool SoundEngine::isBackgroundMusicPlaying() const { return music_.playing; }

void SoundEngine::setBackgroundMusicVolume(float volume) {
    music_.volume = clampVolume(volume);
    device_->setMusicVolume(music_.volume);
}

void SoundEngine::musicFinished() {
    // A looping track never finishes; a late notice for it (or for a stopped one) is stale.
    if (music_.loop || !music_.playing) return;
    // The file stays loaded after its natural end, so a rewind can still play it.
    music_.playing = false;
}

// Effects ------------------------------------------------------------------------------------

void SoundEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    device_->setEffectsVolume(effectsVolume_);
}

unsigned SoundEngine::playEffect(const std::string& file, bool loop) {
    if (file.empty()) {
        log("SoundEngine: effect without a file name ignored");
        return 0;
    }
    // The id is used up even when the device refuses the effect, so a failed start leaves a gap in
    // the numbering.
    unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;  // 0 means "no effect"
    if (!device_->playEffect(id, file, loop, effectsVolume_)) return 0;
    effects_[id] = EffectState{id, file, loop, false};
    started_.push_back({file, loop});
    // Drops the oldest starts beyond the limit: with 1025 in the list, one is erased from the
    // front. This bounds the list when nobody calls takeStartedEffects.
    if (started_.size() > kMaxStartedEffects)
        started_.erase(started_.begin(), started_.begin() + (started_.size() - kMaxStartedEffects));
    trimEffects();
    return id;
}

// Only the table forgets these effects; the device is sent no stop. Looping effects are kept
// whatever their number, so the table can stay above the limit when they alone exceed it.
void SoundEngine::trimEffects() {
    // Ids grow, so the map's order is the order of starting: drop the oldest one-shots first.
    for (auto it = effects_.begin(); effects_.size() > kMaxTrackedEffects && it != effects_.end();) {
        if (!it->second.loop) it = effects_.erase(it);
        else ++it;
    }
}

// The pointer leads into the table and holds only until that effect is stopped, finished, unloaded
// or trimmed. Starting other effects does not move it, since map entries stay in place.
const EffectState* SoundEngine::effect(unsigned id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? nullptr : &it->second;
}

void SoundEngine::pauseEffect(unsigned id) {
    auto it = effects_.find(id);
    // Passing on a pause only when the state changes keeps the promise made to devices that a
    // resume follows a pause of the same thing.
    if (it == effects_.end() || it->second.paused) return;
    device_->pauseEffect(id);
    it->second.paused = true;
}

void SoundEngine::resumeEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end() || !it->second.paused) return;
    device_->resumeEffect(id);
    it->second.paused = false;
}

void SoundEngine::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    if (it == effects_.end()) return;
    device_->stopEffect(id);
    effects_.erase(it);
}

// Affects just the effects in the table now; one started afterwards plays at once.
void SoundEngine::pauseAllEffects() {
    for (auto& [id, e] : effects_) {
        if (e.paused) continue;
        device_->pauseEffect(id);
        e.paused = true;
    }
}

// Does not remember who paused what: an effect paused on its own through pauseEffect before
// pauseAllEffects is resumed here as well.
void SoundEngine::resumeAllEffects() {
    for (auto& [id, e] : effects_) {
        if (!e.paused) continue;
        device_->resumeEffect(id);
        e.paused = false;
    }
}

void SoundEngine::stopAllEffects() {
    // Calls the device directly, because stopEffect of this class would erase from the map while
    // the loop walks it.
    for (const auto& [id, e] : effects_) device_->stopEffect(id);
    effects_.clear();
}

void SoundEngine::preloadEffect(const std::string& file) {
    if (file.empty()) {
        log("SoundEngine: preload of an effect without a file name ignored");
        return;
    }
    // insert reports false for a name already in the set, so the device is asked to preload a file
    // once until unloadEffect takes it out again.
    if (!preloadedEffects_.insert(file).second) return;
    device_->preloadEffect(file);
}

void SoundEngine::unloadEffect(const std::string& file) {
    // The data goes, so nothing may keep playing from it.
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (it->second.file == file) {
            // The stops go out before the device is told to unload below, and before the erase,
            // which would invalidate the iterator the id is read from.
            device_->stopEffect(it->first);
            it = effects_.erase(it);
        } else {
            ++it;
        }
    }
    preloadedEffects_.erase(file);
    // Sent even for a file that was never preloaded.
    device_->unloadEffect(file);
}

void SoundEngine::effectFinished(unsigned id) {
    auto it = effects_.find(id);
    // A notice may arrive after the effect was stopped or trimmed; an id no longer in the table is
    // ignored.
    if (it == effects_.end() || it->second.loop) return;
    effects_.erase(it);
}

std::vector<StartedEffect> SoundEngine::takeStartedEffects() {
    std::vector<StartedEffect> out;
    // The swap hands over the whole list without copying and leaves started_ empty for the next
    // round.
    out.swap(started_);
    return out;
}

}  // namespace engine
