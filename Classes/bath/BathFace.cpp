// The bath kid's face: a random expression every 5 s, and the gaze that follows the finger.
#include <string>

#include "BathView.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebArray.h"
#include "ZebImage.h"
#include "engine/actions/Animation.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace {

/// One expression: its sheet, the name of its frames and how many there are ("%d" placeholders:
/// the character, then the frame).
struct Expression {
    const char* sheet;
    const char* frames;
    int count;
};

const Expression kExpressions[] = {
    {"char%d_confuse_exp.plist", "char%d_confuse_exp%d.png", 4},
    // The sheet and its frames are named differently.
    {"char%d_eye_blink_and_smile_exp.plist", "char%d_eye_blink_n_smile_exp%d.png", 4},
    {"char%d_happy_exp.plist", "char%d_happy_exp%d.png", 5},
    {"char%d_looking_around_exp.plist", "char%d_looking_around_exp%d.png", 9},
    {"char%d_sad_exp.plist", "char%d_sad_exp%d.png", 5},
    {"char%d_weard_exp.plist", "char%d_weard_exp%d.png", 4},
};
constexpr int kLookingAround = 4;

std::string sheetName(const Expression& e) {
    std::string name = e.sheet;
    name.replace(name.find("%d"), 2, std::to_string(selected_character));
    return name;
}

std::string frameName(const Expression& e, int frame) {
    std::string name = e.frames;
    name.replace(name.find("%d"), 2, std::to_string(selected_character));
    name.replace(name.find("%d"), 2, std::to_string(frame));
    return name;
}

/// The sheet's frames by name, in order, shown `delay` seconds each; null with no frame.
engine::Animate* animationOf(const Expression& e, int first, int last, float delay) {
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(sheetName(e));
    auto* frames = new ZebArray();
    frames->autorelease();
    for (int frame = first; frame <= last; ++frame) {
        engine::SpriteFrame* f = cache.spriteFrameByName(frameName(e, frame));
        if (f) frames->setObject(f);
        else engine::log("BathView: face frame %s missing", frameName(e, frame).c_str());
    }
    if (frames->fetchObjectCount() == 0) return nullptr;
    return engine::Animate::create(engine::Animation::createWithSpriteFrames(frames, delay));
}

}  // namespace

void BathView::random_Expression_Char(float) {
    expressionId = nextExpressionId;
    // Sheets are not held: what no node shows goes before the next one is loaded.
    Layout::purgeCaches();
    const Expression& e = kExpressions[expressionId - 1];
    if (engine::Animate* animation = animationOf(e, 1, e.count, 0.3f)) faceSprite->runAction(animation);
    drawNextExpression();
}

void BathView::drawNextExpression() {
    // Drawn one change ahead, so that its sheet decodes during the 5 s and the change costs no
    // frame; the purge and the load still come at the change, in that order.
    nextExpressionId = static_cast<int>(engine::random32() % 6) + 1;
    engine::SpriteFrameCache::instance().prefetchSheet(sheetName(kExpressions[nextExpressionId - 1]), this);
}

void BathView::showLookingAroundFrame(int frame) {
    if (engine::Animate* look = animationOf(kExpressions[kLookingAround - 1], frame, frame, 0.1f))
        faceSprite->runAction(look);
}

void BathView::gazeAtTouch() {
    // Left or right of the face's middle, then below, between or above its two lines; a finger
    // exactly on a line leaves the face as it is.
    const engine::Vec2 middle = at(384, 300);
    const float high = at(0, 560).y;
    const engine::Vec2 p = touchPoint;
    int frame = 0;
    if (p.x < middle.x) {
        if (p.y > middle.y && p.y < high) frame = 9;
        else if (p.y < middle.y) frame = 8;
        else if (p.y > high) frame = 2;
    } else if (p.x > middle.x) {
        if (p.y > middle.y && p.y < high) frame = 5;
        else if (p.y < middle.y) frame = 6;
        else if (p.y > high) frame = 4;
    }
    if (frame != 0) showLookingAroundFrame(frame);
}

void BathView::lookStraight() { showLookingAroundFrame(1); }
