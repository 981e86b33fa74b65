/*
 * Plays an unattended show of the toolkit's widgets, grid effects and scene transitions.
 * ToolkitDemo fills its progress timers beside a pager, then runs the grid effects in turn on one
 * picture and presents the first TransitionCard. Each card waits for its time and presents the
 * next; the last one presents ToolkitDemo again, so the show loops. Both layers read their time
 * from one shared DemoClock, which ToolkitDemo's init sets back to zero.
 */
#include "ToolkitDemo.h"

#include <string>

#include "Layout.h"
#include "ZebButtonImage.h"
#include "ZebGridActions.h"
#include "ZebNavigation.h"
#include "ZebProgressTimerMulti.h"
#include "ZebScrollview.h"
#include "engine/actions/GridActions.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"
#include "engine/director/Transitions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace headless {

namespace {

constexpr const char* kFont = "DejaVuSans-Bold.ttf";
/// Full-canvas pictures the effects and the cards show, in turn.
constexpr const char* kPictures[] = {"MainScreen_Bg.png", "Bathview_bg.jpg", "PlayAreaBg.jpg"};

/// Every grid effect's factory with settings that show well on the whole window.
engine::GridEffect* effectNumber(int i, float d) {
    // The point where fullPicture places its picture, so the ripple, twirl and lens are centred on
    // it.
    const float cx = 160, cy = 240;
    switch (i) {
        case 0: return ZebShaky3D::applyShaky3D(d, 16, 24, 5, true);
        case 1: return ZebWaves3D::applyWaves3D(d, 16, 24, 2, 30);
        case 2: return ZebFlipX3D::applyFlipX3D(d);
        case 3: return ZebFlipY3D::applyFlipY3D(d);
        case 4: return ZebRipple3D::applyRipple3D(d, 24, 36, cx, cy, 200, 3, 40);
        case 5: return ZebLiquid::applyLiquid(d, 16, 24, 2, 12);
        case 6: return ZebWaves::applyWaves(d, 16, 24, 2, 12, true, true);
        case 7: return ZebTwirl::applyTwirl(d, 16, 24, cx, cy, 1, 25);
        case 8: return ZebShakyTiles3D::applyShakyTiles3D(d, 12, 16, 5, false);
        case 9: return ZebShatteredTiles3D::applyShatteredTiles3D(d, 12, 16, 8, false);
        case 10: return ZebShuffleTiles::applyShuffleTiles(d, 8, 12, 3);
        case 11: return ZebFadeOutTRTiles::applyFadeOutTRTiles(d, 12, 16);
        case 12: return ZebFadeOutBLTiles::applyFadeOutBLTiles(d, 12, 16);
        case 13: return ZebFadeOutUpTiles::applyFadeOutUpTiles(d, 12, 16);
        case 14: return ZebFadeOutDownTiles::applyFadeOutDownTiles(d, 12, 16);
        case 15: return ZebTurnOffTiles::applyTurnOffTiles(d, 12, 16);
        case 16: return ZebWavesTiles3D::applyWavesTiles3D(d, 12, 16, 2, 30);
        case 17: return ZebJumpTiles3D::applyJumpTiles3D(d, 12, 16, 2, 30);
        case 18: return ZebSplitRows::applySplitRows(d, 6);
        case 19: return ZebSplitCols::applySplitCols(d, 6);
        case 20: return ZebLens3D::applyLens3D(d, 24, 36, cx, cy, 120);
        default: return nullptr;
    }
}
// Must match the cases of effectNumber, which run from 0 to 20 without a gap: startEffect uses the
// result for any number below this. The start times of the cards shift with it too.
constexpr int kEffects = 21;

engine::Label* caption(engine::Node* parent, const std::string& text) {
    engine::Label* label = engine::Label::create(text, kFont, 18);
    if (!label) return nullptr;
    label->setPosition({160, 455});
    // Order 10 keeps the caption above the pager and the timers, which are added at 5.
    parent->addChild(label, 10);
    return label;
}

engine::Sprite* fullPicture(engine::Node* parent, int n) {
    // Wraps round the three pictures, so n = 3 shows the first again; n must not be negative.
    engine::Sprite* s = engine::Sprite::create(kPictures[n % 3]);
    if (!s) return nullptr;
    s->setPosition({160, 240});
    s->setScaleX(Layout::scaleX());
    s->setScaleY(Layout::scaleY());
    parent->addChild(s);
    return s;
}

/// The demo's own clock, ticked by the scheduler apart from any screen, so that the timeline
/// holds however many frames each scene change takes.
class DemoClock : public engine::Ref {
public:
    void tick(float dt) { seconds += dt; }
    float seconds = 0;
};

DemoClock& clock() {
    static engine::RefPtr<DemoClock> c;
    if (!c) {
        c = engine::RefPtr<DemoClock>(new DemoClock);
        c->release();  // the RefPtr holds the only reference
    }
    auto& scheduler = engine::Director::instance().scheduler();
    // Checked at each call, so the clock is scheduled again if the scheduler has dropped it, and
    // not twice while it is still there.
    if (!scheduler.isScheduled(engine::tickSelector(&DemoClock::tick), c.get()))
        scheduler.schedule(engine::tickSelector(&DemoClock::tick), c.get(), 0, engine::kRepeatForever, 0, false);
    return *c;
}

}  // namespace

// Transition 0 is due when the last effect's step ends, and each later one a kTransitionStep after
// the one before. Card n leaves at transitionStart(n + 1).
float DemoTimeline::transitionStart(int n) { return kOpening + kEffectStep * kEffects + kTransitionStep * float(n); }

// The first screen ------------------------------------------------------------------------------

engine::Scene* ToolkitDemo::scene() {
    engine::Scene* s = engine::Scene::create();
    if (ToolkitDemo* layer = create()) s->addChild(layer);
    return s;
}

ToolkitDemo* ToolkitDemo::create() { return engine::createAutoreleased<ToolkitDemo>(); }

bool ToolkitDemo::init() {
    if (!engine::Layer::init()) return false;
    picture_ = fullPicture(this, 0);
    caption_ = caption(this, "Scroll pager and progress timers");

    auto* buttons = engine::Array::create();
    for (const char* face : {"menu.png", "setting.png", "sound-on.png", "sound-off.png", "menu.png", "setting.png",
                             "sound-on.png", "sound-off.png", "menu.png", "setting.png"}) {
        // A face whose button cannot be made is left out, so the pager may get fewer than ten.
        if (ZebButtonImage* b = ZebButtonImage::imageAdd(face, face)) {
            b->setScale(Layout::baseScale());
            buttons->addObject(b);
        }
    }
    pager_ = ZebScroll::create(buttons, 10, {0, 80}, SlideHorizontal);
    if (pager_) {
        pager_->addLock(2, 4);
        addChild(pager_, 5);
    }

    engine::RefPtr<ZebProgressTimerMulti> bar = ZebProgressBar::addProgressBar("menu.png", 0, 100, 0, {60, 260});
    if (bar) {
        bar_ = bar.get();
        bar_->setScale(Layout::baseScale() * 2);
        addChild(bar_, 5);
    }
    dial_ = ZebProgressTimerMulti::create();
    dial_->addState(0, 50, "setting.png");
    dial_->addState(50, 100, "menu.png");
    dial_->setType(engine::ProgressTimerType::Radial);
    dial_->setPosition({240, 260});
    dial_->setScale(Layout::baseScale() * 2);
    addChild(dial_, 5);

    // The timeline counts from here. When the last card builds this scene again, the reset happens
    // while that card still ticks; its asked_ flag is already set, so it does not act twice.
    clock().seconds = 0;
    schedule(engine::tickSelector(&ToolkitDemo::tick));
    return true;
}

void ToolkitDemo::tick(float) {
    // The fill time is half a second shorter than the opening, so both timers stand at 100 for
    // that long before the first effect.
    const float now = clock().seconds;
    // The timers fill over the opening, then stay full.
    const float p = std::min(100.0f, now / (DemoTimeline::kOpening - 0.5f) * 100);
    if (bar_) bar_->setPercentage(p);
    if (dial_) dial_->setPercentage(p);
    // Once effect_ has reached kEffects the first card has been asked for, and ticks that still
    // arrive during the transition change nothing.
    if (now < DemoTimeline::kOpening || effect_ >= kEffects) return;
    // The fraction is cut off: 2.7 steps after the opening gives effect 2. After a long frame the
    // number can jump by more than one; the effects in between are skipped, which keeps the show
    // on its timeline.
    const int due = int((now - DemoTimeline::kOpening) / DemoTimeline::kEffectStep);
    if (due > effect_) startEffect(due);
}

void ToolkitDemo::startEffect(int number) {
    // -1 means no effect has started yet, so the widgets are hidden once.
    if (effect_ == -1) {
        // The effects take the whole screen: the pager and the timers step aside.
        for (engine::Node* n : {static_cast<engine::Node*>(pager_), static_cast<engine::Node*>(bar_),
                                static_cast<engine::Node*>(dial_)})
            if (n) n->setVisible(false);
    }
    effect_ = number;
    if (picture_) {
        // Clears the previous effect and its grid first, so the next one starts on a flat picture
        // and the last leaves none behind.
        picture_->stopAllActions();
        picture_->setGrid(nullptr);
    }
    // Number 21, one past the last effect, is the signal to move on to the cards.
    if (effect_ >= kEffects) {
        ZebNavigation::presentView(TransitionCard::scene(0), 0, DemoTimeline::kTransitionSeconds);
        return;
    }
    engine::GridEffect* e = effectNumber(effect_, DemoTimeline::kEffectSeconds);
    if (caption_) caption_->setString(std::string("Grid effect: Zeb") + engine::GridEffect::name(e->kind()));
    if (picture_) picture_->runAction(e);
}

// The transition cards ----------------------------------------------------------------------------

engine::Scene* TransitionCard::scene(int number) {
    engine::Scene* s = engine::Scene::create();
    if (TransitionCard* layer = create(number)) s->addChild(layer);
    return s;
}

TransitionCard* TransitionCard::create(int number) { return engine::createAutoreleased<TransitionCard>(number); }

bool TransitionCard::init(int number) {
    if (!engine::Layer::init()) return false;
    number_ = number;
    // One ahead of the card's number, so neighbouring cards, and the first card after the demo's
    // picture 0, show different pictures and the transition between them can be seen.
    fullPicture(this, number + 1);
    // Built around an empty scene just to learn its name for the caption; the transition that
    // plays comes from presentView. One that is no TransitionEffect is captioned as the fade.
    engine::TransitionScene* made = ZebNavigation::transitionFor(engine::Scene::create(), static_cast<ZebTransition>(number), 1);
    const auto* effect = dynamic_cast<engine::TransitionEffect*>(made);
    const std::string name = effect ? engine::TransitionEffect::name(effect->effect()) : "TransitionFade";
    caption(this, std::to_string(number) + ": " + name);
    schedule(engine::tickSelector(&TransitionCard::tick));
    return true;
}

void TransitionCard::tick(float) {
    // The clock stays past the due time while the next scene comes in, so without asked_ each
    // further tick would present another scene.
    if (asked_ || clock().seconds < DemoTimeline::transitionStart(number_ + 1)) return;
    asked_ = true;
    if (number_ >= ZebNavigation::kLastTransition) {
        ZebNavigation::presentView(ToolkitDemo::scene(), 1, DemoTimeline::kTransitionSeconds);
        return;
    }
    // The next card's number is also the number of the transition that brings it in, so its
    // caption names the change just seen.
    ZebNavigation::presentView(TransitionCard::scene(number_ + 1), number_ + 1, DemoTimeline::kTransitionSeconds);
}

}  // namespace headless
