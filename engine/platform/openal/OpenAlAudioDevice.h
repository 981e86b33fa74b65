#pragma once
// Sound through OpenAL, on every platform: the music streamed, effects decoded whole into
// buffers, each effect on a source of its own.

#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/openal/SoundDecoder.h"
#include "engine/services/SoundEngine.h"

namespace engine {

class StreamedMusic;

/// The audio device of the desktop and of the Java host (and the web build's, on the browser's
/// OpenAL): core OpenAL 1.1, with OpenAL Soft's extensions where they are present. Files are
/// assets by bare name; their header is checked before a decoder sees them, and the first of the
/// given decoders that reads the kind of file (and can open it) decodes it.
///
/// Everything happens on the engine's thread: the music's buffers are refilled by update(),
/// which the platform calls once a frame, so no thread of ours ever touches OpenAL.
///
/// When no output can be opened (no sound card, no sound server) the reason is logged once per
/// process and every call does nothing: the game goes on silent. OpenAL has one current context
/// per process, so only one device opens at a time; a second one stays silent.
/// ALSOFT_DRIVERS=null gives an output that plays in real time into nothing (the tests use it),
/// ALSOFT_DRIVERS=wave one that writes a WAVE file (named by the configuration file that
/// ALSOFT_CONF names).
class OpenAlAudioDevice : public AudioDevice {
public:
    /// Most effects sounding at once; with the music's source OpenAL Soft's default limit of 256.
    static constexpr int kMaxEffectSources = 255;
    /// Most sound kept of one effect (about six minutes of 44.1 kHz stereo); a longer one is cut
    /// there, logged.
    static constexpr size_t kMaxEffectBytes = 64u << 20;

    /// output: the output to open by the name OpenAL gives it; empty, the system's default.
    explicit OpenAlAudioDevice(SoundDecoders decoders, const std::string& output = "");
    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    /// An output is open, so calls make sound.
    bool isOpen() const { return context_ != nullptr; }
    /// Why no output is open ("" when one is).
    const std::string& failure() const { return failure_; }
    /// The output as OpenAL names it, and its rate (0 when closed).
    const std::string& outputName() const { return outputName_; }
    int outputRate() const { return outputRate_; }

    /// Sounds that ended on their own since the last look.
    struct Finished {
        bool music = false;
        std::vector<unsigned> effects;
    };
    /// Refills the music's queue and takes what ended.
    Finished collectFinished();
    /// collectFinished, passed to the sound engine (musicFinished, effectFinished). Once a frame:
    /// it is what keeps the music streaming.
    void update();

    /// The host went to the background: whatever sounds is held where it is, and what the game
    /// starts meanwhile waits, until resumeOutput. The game's own pauses are kept apart: a
    /// sound it paused stays paused afterwards.
    void suspendOutput();
    void resumeOutput();
    bool isSuspended() const { return suspended_; }

    // AudioDevice ------------------------------------------------------------------------------
    bool preloadMusic(const std::string& file) override;
    bool playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    void setMusicVolume(float volume) override;
    bool playEffect(unsigned id, const std::string& file, bool loop, float volume) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;
    void reset() override;

    // What OpenAL holds (diagnostics and tests) --------------------------------------------------
    const std::string& loadedMusic() const { return musicFile_; }
    /// The track's source is playing (started, not paused or held, not ended).
    bool isMusicSounding() const;
    /// The track's source is paused (by the game, or held while suspended).
    bool isMusicHeld() const;
    /// The music source's gain; -1 when closed.
    float musicGain() const;
    int queuedMusicBuffers() const;
    bool isEffectLoaded(const std::string& file) const { return effects_.count(file) != 0; }
    size_t loadedEffectCount() const { return effects_.size(); }
    /// Length of a loaded effect in seconds (0 when not loaded).
    double effectSeconds(const std::string& file) const;
    /// The effect is still tracked on a source of its own.
    bool tracksEffect(unsigned id) const { return playing_.count(id) != 0; }
    /// The source of a tracked effect is playing / paused.
    bool isEffectSounding(unsigned id) const;
    bool isEffectHeld(unsigned id) const;
    /// The gain of a tracked effect's source; -1 when not tracked.
    float effectGain(unsigned id) const;
    /// The source of a tracked effect, or 0.
    ALuint sourceOf(unsigned id) const;
    int effectSources() const { return int(sources_.size()); }

private:
    struct Effect {
        ALuint buffer = 0;
        double seconds = 0;
    };
    struct Playing {
        ALuint source = 0;
        bool paused = false;  // by the game
    };

    void open(const std::string& output);
    /// The file's sound, checked and decoded; null (logged with the file's name) when none.
    /// "what" is "effect" or "music".
    std::unique_ptr<PcmStream> openSound(const char* what, const std::string& file);
    const Effect* effectFor(const std::string& file);
    bool loadEffect(const std::string& file, Effect* out);
    bool loadMusic(const std::string& file);
    void freeMusic();
    /// Plays the loaded track from its start; "doing" names the call in the log on failure.
    bool startMusic(const char* doing);
    /// A source for a new effect (one whose effect ended since the last look is taken back), or 0.
    ALuint freeSource();
    ALint stateOf(ALuint source) const;
    /// Stops and empties every source playing the buffer; their effects are forgotten.
    void detachBuffer(ALuint buffer);
    void releaseSounds();

    SoundDecoders decoders_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::string failure_, outputName_;
    int outputRate_ = 0;
    bool suspended_ = false;

    std::unique_ptr<StreamedMusic> music_;
    std::string musicFile_;
    bool musicLoop_ = false, musicPaused_ = false;
    float musicVolume_ = 1, effectsVolume_ = 1;

    std::map<std::string, Effect> effects_;
    std::set<std::string> failed_;  // files that would not load: logged once
    std::vector<ALuint> sources_;
    std::map<ALuint, unsigned> owner_;  // source -> effect id, for the sources in use
    std::map<unsigned, Playing> playing_;
    std::vector<unsigned> pendingFinished_;
    std::vector<int16_t> scratch_;
};

}  // namespace engine
