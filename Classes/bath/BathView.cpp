// The bath scene's object: creation, init, the completion check, touch routing and the helpers
// every bath unit shares.
#include "BathView.h"

#include <algorithm>

#include "FeedBackForm.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebImage.h"
#include "ZebParticle.h"
#include "ZebSound.h"
#include "ZebTimer.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"

namespace {

constexpr float kExpressionSeconds = 5.0f;
constexpr const char* kDirtyVoice = "Hey while returning back i have got Dirty.ogg";

}  // namespace

BathView* BathView::create() { return engine::createAutoreleased<BathView>(); }

engine::Scene* BathView::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (BathView* layer = create()) scene->addChild(layer);
    return scene;
}

ChromeStyle BathView::chrome() {
    ChromeStyle style;
    // Top left (the tool panel comes in on the right), drawn among the bath's own nodes.
    style.home = {130, 920};
    style.moveTargetX = 120;
    style.settingZ = style.menuZ = style.soundZ = 8;
    style.clickBeforeToggle = false;
    return style;
}

bool BathView::init() {
    if (!SceneChrome::init()) return false;
    beginPlayScene();

    // The bath always shows the first character, whatever was chosen before.
    selected_character = 1;
    ZebTimer::ZebSchedule(this, &BathView::Level_Complete);
    ZebTimer::ZebSchedule(this, &BathView::random_Expression_Char, kExpressionSeconds);
    drawNextExpression();
    bool dirty = false;
    for (int entry = kTaskHair; entry <= kTaskCream; ++entry) dirty = dirty || fully_finished_tool[entry] != 1;
    if (dirty) ZebSound::playEffect(kDirtyVoice);

    facePosition = {340, 700};
    dressPosition = {322, 415};
    clothPosition = {318, 370};
    tallOffset = checkwinsize == 1 ? 44 : 0;
    // The nodes in their order, the chrome last (it applies the sound setting), then what an
    // earlier visit already finished.
    buildNodes();
    applyResumeRules();
    if (checkwinsize == 1) setPositionY(positionY() + 44);
    FeedBackForm::addTo(this);
    return true;
}

void BathView::cleanup() {
    for (unsigned id : loopIds_) ZebSound::stopEffect(id);
    loopIds_.clear();
    SceneChrome::cleanup();
}

void BathView::Level_Complete(float) {
    if (levelCompleteShown != 0) return;
    for (int entry = 1; entry <= kToolTaskCount; ++entry)
        if (fully_finished_tool[entry] != 1) return;
    openForCompletion();
    levelCompleteShown = 1;
}

// Touch routing ----------------------------------------------------------------------------------

void BathView::touchesBegan(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    if (tallOffset != 0) touchPoint.y -= tallOffset;
    beganInStage();
}

void BathView::touchesMoved(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    if (tallOffset != 0) touchPoint.y -= tallOffset;
    gazeAtTouch();
    if (dragStarted == 10) {
        switch (bathStage) {
            case kStageClothesOn: dragClothesToMachine(); break;
            case kStageClothesWashed: dragClothesToTub(); break;
            case kStageEarZoom: cleanEar(); break;
            case kStageNailZoom: cutNail(); break;
            case kStageTeethZoom: brushTeeth(); break;
            default: break;
        }
    }
    if (bathStage == kStagePanel) moveTool();
}

void BathView::touchesEnded(const std::set<engine::Touch*>& touches) {
    touchPoint = Layout::touchPoint(touches, touchPoint);
    if (tallOffset != 0) touchPoint.y -= tallOffset;
    lookStraight();
    if (dragStarted == 10) {
        switch (bathStage) {
            case kStageClothesOn:
            case kStageClothesWashed: letGoOfClothes(); break;
            // The ear-cleaning and brushing loops last as long as the finger.
            case kStageEarZoom:
            case kStageTeethZoom: stopAllEffects(); break;
            default: break;
        }
    }
    dragSoundStarted = 0;
    dragStarted = 0;
    if (bathStage == kStagePanel && pickedTool != 0) putToolBack();
}

void BathView::touchesCancelled(const std::set<engine::Touch*>& touches) {
    // The system took the touch: the feedback form covers the bath, or the bath is going. The
    // touch ends as a lift, but of the sounds only the bath's own loops stop: the effects just
    // started by whatever took the touch (the form's shutter, the title's jingle) play on.
    ownLoopsOnly_ = true;
    touchesEnded(touches);
    ownLoopsOnly_ = false;
}

// Shared helpers -----------------------------------------------------------------------------------

engine::Vec2 BathView::at(float x, float y) { return Layout::designPoint(x, y); }

float BathView::atX(float x) { return Layout::designPoint(x, 0).x; }

void BathView::park(engine::Node* node, bool below) {
    if (!node) return;
    const float away = below ? -bathpark::kAway : bathpark::kAway;
    node->setPosition(at(away, away));
}

bool BathView::isParked(const engine::Node* node) { return node && node->positionX() >= atX(bathpark::kAway); }

bool BathView::isParkedExactly(const engine::Node* node) {
    return node && node->positionX() == atX(bathpark::kAway);
}

void BathView::finishBurst() {
    ZebSound::playEffect("Partical.ogg");
    const engine::Vec2 where = at(310, 512);
    if (engine::ParticleSystem* burst = ZebParticle::particleAdd(this, "ToolFinish_phase1.plist", where.x, where.y)) {
        burst->setScale(Layout::baseScale());
        reorderChild(burst, 25);
        // Each task end makes one: a finished burst leaves the bath rather than pile up there.
        burst->setAutoRemoveOnFinish(true);
        finishParticle = burst;
    }
}

void BathView::playLoop(const char* file) {
    if (unsigned id = ZebSound::playEffect(file, true)) loopIds_.push_back(id);
}

void BathView::stopAllEffects() {
    if (ownLoopsOnly_) {
        for (unsigned id : loopIds_) ZebSound::stopEffect(id);
    } else {
        ZebSound::stopAllEffects();
    }
    loopIds_.clear();
}
