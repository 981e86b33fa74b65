/*
 * Passes music and effects calls straight to the one engine::SoundEngine instance and returns its
 * answers as they come. Nothing is stored or checked here, so calls depend on one another only
 * through the engine. For effects the link is the id that playEffect returns, which pauseEffect,
 * resumeEffect and stopEffect take.
 */
#include "ZebSound.h"

#include "engine/services/SoundEngine.h"

namespace {
// Fetched again at each call, not kept in a static reference, so this code does not touch the
// engine before the first call.
engine::SoundEngine& sound() { return engine::SoundEngine::instance(); }
}  // namespace

void ZebSound::applyPreloadMusic(const std::string& file) { sound().preloadBackgroundMusic(file); }
void ZebSound::playMusic(const std::string& file, bool loop) { sound().playBackgroundMusic(file, loop); }
void ZebSound::playMusic(const std::string& file) { sound().playBackgroundMusic(file, false); }
void ZebSound::stopMusic(bool release) { sound().stopBackgroundMusic(release); }
void ZebSound::stopMusic() { sound().stopBackgroundMusic(false); }
void ZebSound::pauseMusic() { sound().pauseBackgroundMusic(); }
void ZebSound::resumeMusic() { sound().resumeBackgroundMusic(); }
void ZebSound::rewindMusic() { sound().rewindBackgroundMusic(); }
bool ZebSound::checkPlayMusic() { return sound().willPlayBackgroundMusic(); }
bool ZebSound::checkMusicPlaying() { return sound().isBackgroundMusicPlaying(); }
float ZebSound::fetchMusicVolume() { return sound().backgroundMusicVolume(); }
// The volume is handed on as given; values outside the range are not clamped at this level.
void ZebSound::applyMusicVolume(float volume) { sound().setBackgroundMusicVolume(volume); }

float ZebSound::fetchEffectsVolume() { return sound().effectsVolume(); }
void ZebSound::applyEffectsVolume(float volume) { sound().setEffectsVolume(volume); }
unsigned ZebSound::playEffect(const std::string& file, bool loop) { return sound().playEffect(file, loop); }
unsigned ZebSound::playEffect(const std::string& file) { return sound().playEffect(file, false); }
// An id of 0, from a playEffect that started nothing, is passed on like the others.
void ZebSound::pauseEffect(unsigned id) { sound().pauseEffect(id); }
void ZebSound::resumeEffect(unsigned id) { sound().resumeEffect(id); }
void ZebSound::stopEffect(unsigned id) { sound().stopEffect(id); }
void ZebSound::pauseAllEffects() { sound().pauseAllEffects(); }
void ZebSound::resumeAllEffects() { sound().resumeAllEffects(); }
void ZebSound::stopAllEffects() { sound().stopAllEffects(); }
void ZebSound::preloadEffect(const std::string& file) { sound().preloadEffect(file); }
void ZebSound::unloadEffect(const std::string& file) { sound().unloadEffect(file); }
