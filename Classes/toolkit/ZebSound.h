#pragma once
// One-call access to the background music and the sound effects.

#include <string>

/// Stateless forwarding to the engine's sound engine. Effects are always started: muting is the
/// callers' business (effects volume 0, music paused), never decided here.
class ZebSound {
public:
    // Background music (one track at a time) ----------------------------------------------------
    static void applyPreloadMusic(const std::string& file);
    static void playMusic(const std::string& file, bool loop);
    /// Plays the track once.
    static void playMusic(const std::string& file);
    /// Stops the track; with release its data is dropped as well.
    static void stopMusic(bool release);
    /// Stops the track and keeps its data (the same as stopMusic(false)).
    static void stopMusic();
    static void pauseMusic();
    static void resumeMusic();
    /// Restarts the track from its beginning.
    static void rewindMusic();
    /// Whether a track is loaded, so that playing, resuming or rewinding would sound.
    static bool checkPlayMusic();
    static bool checkMusicPlaying();
    static float fetchMusicVolume();
    /// 0.0 to 1.0.
    static void applyMusicVolume(float volume);

    // Effects --------------------------------------------------------------------------------------
    static float fetchEffectsVolume();
    /// 0.0 to 1.0; applies to the effects playing now as well.
    static void applyEffectsVolume(float volume);
    /// Starts the effect and returns the engine's id for it (0 when nothing could be started).
    static unsigned playEffect(const std::string& file, bool loop);
    /// Plays the effect once.
    static unsigned playEffect(const std::string& file);
    static void pauseEffect(unsigned id);
    static void resumeEffect(unsigned id);
    static void stopEffect(unsigned id);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void stopAllEffects();
    static void preloadEffect(const std::string& file);
    static void unloadEffect(const std::string& file);
};
