// The three dances and the five tracks as data, and the radio that steps through both.
#include <iterator>
#include <string>
#include <vector>

#include "GameState.h"
#include "Splashkin_DancingPhase.h"
#include "ZebActions.h"
#include "ZebFrameAnimation.h"
#include "ZebSound.h"
#include "ZebString.h"
#include "engine/actions/Animation.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/nodes/Sprite.h"

namespace {

/// One dance: its pictures (character, then frame number), the frame numbers from `first` to
/// `last` in steps of `stride`, and when `thereAndBack` down again without repeating either end.
struct Dance {
    const char* pattern;
    int first;
    int last;
    int stride;
    bool thereAndBack;
    float secondsPerFrame;
};

const Dance kDances[] = {
    {"Char%d_Step1_Move_%d.png", 1, 8, 1, false, 0.1f},
    {"Char%d_Step2_Move_%d.png", 2, 30, 2, true, 0.22f},
    {"Char%d_Step3_Move_%d.png", 2, 18, 2, false, 0.18f},
};
constexpr int kDanceCount = static_cast<int>(std::size(kDances));

/// The tracks by number; the third and fourth play the pieces numbered 4 and 3.
const char* const kTracks[] = {"music 1.ogg", "music 2.ogg", "music 4.ogg", "music 3.ogg", "music 5.ogg"};
constexpr int kTrackCount = static_cast<int>(std::size(kTracks));

constexpr const char* kRadioClick = "setting button.ogg";
/// Spoken the first time a visit reaches this track.
constexpr const char* kEnjoying = "i am enjoying it.ogg";
constexpr int kEnjoyingTrack = 3;

std::vector<int> frameNumbers(const Dance& dance) {
    std::vector<int> numbers;
    for (int n = dance.first; n <= dance.last; n += dance.stride) numbers.push_back(n);
    if (dance.thereAndBack) {
        for (int n = numbers.back() - dance.stride; n >= dance.first; n -= dance.stride) numbers.push_back(n);
    }
    return numbers;
}

/// The number after `n` in 1 .. count, back to 1 after the last; 0 for a number outside.
int nextOf(int n, int count) { return n >= 1 && n <= count ? n % count + 1 : 0; }

}  // namespace

void Splashkin_DancingPhase::Character_Step_1() { startDance(1); }
void Splashkin_DancingPhase::Character_Step_2() { startDance(2); }
void Splashkin_DancingPhase::Character_Step_3() { startDance(3); }

void Splashkin_DancingPhase::startDance(int step) {
    if (step < 1 || step > kDanceCount || !dancer) return;
    const Dance& dance = kDances[step - 1];
    engine::Array* files = engine::Array::create();
    for (int n : frameNumbers(dance)) files->addObject(ZebString::stringWithFormat(dance.pattern, Character_Selection, n));
    dancer->stopAllActions();
    if (engine::Animate* steps = ZebFrameAnimation::applyFrame(dance.secondsPerFrame, files))
        dancer->runAction(ZebRepeatForever::applyRepeatForever(steps));
}

void Splashkin_DancingPhase::Character_Step_Change() {
    const int next = nextOf(Step_No, kDanceCount);
    if (next == 0) return;
    Step_No = next;
    startDance(Step_No);
}

void Splashkin_DancingPhase::playTrack(int track) {
    if (track < 1 || track > kTrackCount) {
        engine::log("Splashkin_DancingPhase: no track %d; the music stays as it is", track);
        return;
    }
    ZebSound::stopMusic();
    ZebSound::playMusic(kTracks[track - 1], true);
}

void Splashkin_DancingPhase::Sound_Play() {
    ZebSound::playEffect(kRadioClick);
    const int next = nextOf(Music_No, kTrackCount);
    if (next != 0) {
        Music_No = next;
        playTrack(Music_No);
    }
    if (Music_No == kEnjoyingTrack && !enjoyingPlayed) {
        enjoyingPlayed = true;
        ZebSound::playEffect(kEnjoying);
    }
    applySoundSetting();
}
