#pragma once
// Background music and sound effects: a facade that keeps the observable state and forwards to a
// back end (the audio device).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

/// The back end that makes sound. The facade only forwards what changes something, so a device
/// never has to second-guess its state (a resume always follows a pause of the same thing).
///
/// The loading calls say false when nothing can be played from the file (missing, damaged, not a
/// sound), after logging why with the file's name; nothing of it is kept then. A device that makes
/// no sound at all (none could be opened, or it only records) says true: the game goes on silent.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    virtual bool preloadMusic(const std::string& file) = 0;
    virtual bool playMusic(const std::string& file, bool loop) = 0;
    /// release: drop the track's data as well.
    virtual void stopMusic(bool release) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    /// Restart the loaded track from its beginning and play it.
    virtual void rewindMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;

    /// id is chosen by the facade and unique for the process; false: the effect did not start and
    /// the id is not tracked.
    virtual bool playEffect(unsigned id, const std::string& file, bool loop, float volume) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    /// Applies to every effect, those playing included.
    virtual void setEffectsVolume(float volume) = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;

    /// The engine is being reset: forget whatever the device recorded.
    virtual void reset() {}
};

/// One call received by a RecordingAudioDevice: its name and its arguments as text.
struct AudioCall {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const AudioCall&) const = default;
};

/// A device that makes no sound and records every call, for tests and headless runs. It keeps
/// time as it is told (elapse): a one-shot effect ends when its file's length has passed, as
/// the file's header tells it; one whose length is not told plays until it is stopped.
class RecordingAudioDevice : public AudioDevice {
public:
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

    /// Simulated time passes: the one-shot effects that reached their end in it, each once.
    /// Paused effects wait.
    std::vector<unsigned> elapse(double seconds);

    const std::vector<AudioCall>& calls() const { return calls_; }
    /// The names of the calls in order (compact for assertions).
    std::vector<std::string> callNames() const;
    void clear() { calls_.clear(); }

private:
    void record(std::string name, std::vector<std::string> args = {});
    /// Seconds the file plays, 0 when its header does not tell (kept by full path).
    double lengthOf(const std::string& file);

    struct Sounding {
        double left = 0;
        bool paused = false;
    };
    std::vector<AudioCall> calls_;
    std::map<unsigned, Sounding> sounding_;  // the one-shots of a known length, by id
    std::map<std::string, double> lengths_;
};

/// An effect the facade believes is sounding (or paused).
struct EffectState {
    unsigned id = 0;
    std::string file;
    bool loop = false;
    bool paused = false;
};

/// An effect start, as listed for diagnostics ("files started since you last looked").
struct StartedEffect {
    std::string file;
    bool loop = false;
    bool operator==(const StartedEffect&) const = default;
};

/// The background track as the game sees it.
struct MusicState {
    std::string file;  ///< the loaded track; empty when none (never loaded, or released)
    bool loop = false;
    bool playing = false;  ///< false while paused
    bool paused = false;
    float volume = 1;
};

/// The process-wide sound engine: one background track and any number of effects.
class SoundEngine {
public:
    static SoundEngine& instance();

    // Background music ---------------------------------------------------------------------------
    /// A track the device cannot load is not kept (nothing will play; the device logged why).
    void preloadBackgroundMusic(const std::string& file);
    /// False when the track cannot be played: the device logged why, and no track is loaded then.
    bool playBackgroundMusic(const std::string& file, bool loop = false);
    /// Stops the track; with release its data is dropped too (the track is then forgotten).
    void stopBackgroundMusic(bool release = false);
    /// Pauses a playing track; it stays paused until resumed.
    void pauseBackgroundMusic();
    /// Resumes a paused track; does nothing otherwise.
    void resumeBackgroundMusic();
    /// Plays the loaded track again from its beginning.
    void rewindBackgroundMusic();
    /// A track is loaded, so play, resume or rewind would make it sound.
    bool willPlayBackgroundMusic() const;
    bool isBackgroundMusicPlaying() const;
    float backgroundMusicVolume() const { return music_.volume; }
    /// 0 to 1 (clamped).
    void setBackgroundMusicVolume(float volume);

    // Effects ------------------------------------------------------------------------------------
    float effectsVolume() const { return effectsVolume_; }
    /// 0 to 1 (clamped); applies to every effect, those playing included.
    void setEffectsVolume(float volume);
    /// Always starts the effect (volume 0 makes it silent); returns its id, never 0. An empty file
    /// name, or a file the device cannot play (missing, damaged: the device logged why), starts
    /// nothing and returns 0.
    unsigned playEffect(const std::string& file, bool loop = false);
    /// Unknown or finished ids are ignored.
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& file);
    /// Drops the effect's data; effects playing that file stop.
    void unloadEffect(const std::string& file);

    // Back end notices (main thread) -----------------------------------------------------------
    /// A non-looping track reached its end.
    void musicFinished();
    /// A non-looping effect reached its end.
    void effectFinished(unsigned id);

    // Observable state -------------------------------------------------------------------------
    const MusicState& music() const { return music_; }
    /// The effects currently sounding or paused, by id.
    const std::map<unsigned, EffectState>& effects() const { return effects_; }
    const EffectState* effect(unsigned id) const;
    const std::set<std::string>& preloadedEffects() const { return preloadedEffects_; }
    /// Effect starts since the last take, oldest first; taking empties the list.
    std::vector<StartedEffect> takeStartedEffects();
    const std::vector<StartedEffect>& startedEffects() const { return started_; }

    // Back end -----------------------------------------------------------------------------------
    /// Replaces the device (null installs a new RecordingAudioDevice).
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    /// The device when it is the recording one, else null.
    RecordingAudioDevice* recordingDevice();

    /// Most effects the facade tracks at once; past it the oldest one-shot effects are dropped
    /// from the table (a real device has long finished them; the recording one never says so).
    static constexpr size_t kMaxTrackedEffects = 256;
    /// Most effect starts kept until taken.
    static constexpr size_t kMaxStartedEffects = 1024;

private:
    SoundEngine();
    void resetState();
    void trimEffects();

    std::unique_ptr<AudioDevice> device_;
    MusicState music_;
    float effectsVolume_ = 1;
    unsigned nextEffectId_ = 1;
    std::map<unsigned, EffectState> effects_;
    std::set<std::string> preloadedEffects_;
    std::vector<StartedEffect> started_;
};

}  // namespace engine
