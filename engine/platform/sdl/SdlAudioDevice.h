#pragma once
// Sound through SDL2_mixer: one music track and effects on mixer channels.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services/SoundEngine.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct SoundCheck;

/// The audio device of the desktop: music streamed by the mixer (Ogg Vorbis and whatever else it
/// reads), effects decoded whole into mixer chunks; formats the mixer cannot read (the AAC in
/// ".m4a" files) are decoded with FFmpeg. Files are assets by bare name.
///
/// When no audio device can be opened (no sound card, no sound server) the reason is logged once
/// per process and every call does nothing: the game goes on silent. Only one device opens the
/// mixer at a time; a second one stays silent. Main thread only.
class SdlAudioDevice : public AudioDevice {
public:
    struct Options {
        int sampleRate = 44100;
        int channels = 2;
        /// Mixer channels to start with; more are added when every one is busy.
        int mixChannels = 32;
    };
    /// Most mixer channels ever allocated (effects sounding at once).
    static constexpr int kMaxMixChannels = 256;

    SdlAudioDevice();
    explicit SdlAudioDevice(const Options& options);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// The mixer is open, so calls make sound.
    bool isOpen() const { return open_; }
    /// Why the mixer is not open ("" when it is).
    const std::string& failure() const { return failure_; }
    /// What the mixer runs at (0 when closed).
    int sampleRate() const { return rate_; }
    int outputChannels() const { return outChannels_; }

    /// Sounds that ended on their own since the last look.
    struct Finished {
        bool music = false;
        std::vector<unsigned> effects;
    };
    Finished collectFinished();
    /// Passes what ended to the sound engine (musicFinished, effectFinished). Once a frame.
    void update();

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

    // What the mixer holds (diagnostics and tests) -----------------------------------------------
    const std::string& loadedMusic() const { return musicFile_; }
    /// The loaded track is sounding on the mixer (started, not paused, not ended).
    bool isMusicSounding() const;
    bool isEffectLoaded(const std::string& file) const { return chunks_.count(file) != 0; }
    size_t loadedEffectCount() const { return chunks_.size(); }
    /// The mixer channel of an effect still tracked, or -1.
    int channelOf(unsigned id) const;
    /// The effect is on a channel that is playing (paused counts) on the mixer.
    bool isEffectOnMixer(unsigned id) const;
    /// Length of a loaded effect in seconds (0 when not loaded).
    double effectSeconds(const std::string& file) const;
    /// The mixer's volume (0 to 128) of an effect's channel and of the music; -1 when closed/unknown.
    int channelVolume(unsigned id) const;
    int musicVolume() const;
    int allocatedChannels() const { return allocated_; }

private:
    struct Playing {
        int channel = -1;
        bool loop = false;
        bool paused = false;
    };
    void open(const Options& options);
    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Chunk* loadChunk(const std::string& file);
    Mix_Chunk* decodeChunk(const std::string& file, const std::vector<uint8_t>& data);
    bool waveFitsTheMixer(const SoundCheck& check) const;
    bool loadMusic(const std::string& file);
    /// Plays the loaded track from the start; "doing" names the call in the log on failure.
    bool startMusic(const char* doing);
    void freeMusic();
    /// Halts every channel and frees the music and every effect.
    void releaseSounds();
    int freeChannel();
    void forgetChannel(int channel, std::vector<unsigned>* finished);

    bool open_ = false;
    std::string failure_;
    int rate_ = 0, outChannels_ = 0;
    uint16_t format_ = 0;
    int allocated_ = 0;

    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    std::vector<uint8_t> musicData_;  // the mixer streams from it while the track is loaded
    bool musicStarted_ = false, musicPaused_ = false, musicLoop_ = false;
    int musicVolume_ = 128;
    int effectsVolume_ = 128;

    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> failed_;  // files that would not load: logged once
    std::map<unsigned, Playing> playing_;
    std::vector<unsigned> channelOwner_;  // id per channel, 0 = free
    std::vector<unsigned> pendingFinished_;
};

}  // namespace engine
