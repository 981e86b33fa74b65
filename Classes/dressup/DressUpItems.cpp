// The dress-up scene's play: the category buttons, putting each pick on the boy with its
// animation, sound and burst, and the praise for a whole new outfit.

#include "DressUpCatalogue.h"
#include "Dressup_Class.h"
#include "GameState.h"
#include "Layout.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebActionEffects.h"
#include "ZebActions.h"
#include "ZebArray.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebFrameAnimation.h"
#include "ZebSound.h"
#include "ZebString.h"
#include "ZebTimer.h"
#include "engine/actions/Animation.h"
#include "engine/actions/Eases.h"
#include "engine/actions/IntervalActions.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr const char* kClick = "setting button.ogg";
constexpr const char* kPraise = "thank you i am highly .ogg";
constexpr int kChooserZ = 1000;
constexpr int kBurstZ = 500;
/// Seconds the one frame of a picture swap lasts.
constexpr float kSwapSeconds = 0.1f;

using Scene = Splashkin_DressUpPhase;

/// The colour of a new cap's burst, by cap number.
struct CapColour {
    int cap;
    engine::Color4F colour;
};
const CapColour kCapColours[] = {
    {3, {0.94f, 0.88f, 0.00f, 1.0f}},  {4, {0.79f, 0.18f, 0.00f, 1.0f}},  {5, {0.79f, 0.43f, 0.33f, 1.0f}},
    {6, {0.55f, 0.76f, 0.40f, 1.0f}},  {7, {0.84f, 0.45f, 0.71f, 1.0f}},  {8, {0.81f, 0.32f, 0.44f, 1.0f}},
    {10, {0.86f, 0.63f, 0.00f, 1.0f}}, {11, {0.84f, 0.51f, 0.49f, 1.0f}}, {12, {0.78f, 0.93f, 0.26f, 1.0f}},
};

/// Shows the picture on the sprite through a one-frame animation; the new picture stays.
void swapPicture(engine::Sprite* sprite, const std::string& file) {
    ZebArray* files = ZebArray::setObjects(ZebString::stringWithFormat("%s", file.c_str()), nullptr);
    if (engine::Animate* animate = ZebFrameAnimation::applyFrame(kSwapSeconds, files)) sprite->runAction(animate);
}

}  // namespace

/// Per category: the number worn now and at entry, the sprite, the voice flag (null: no voice
/// line), the category button's face, and how a pick is put on.
struct Splashkin_DressUpPhase::CategoryParts {
    int code;
    int Scene::*shown;
    int Scene::*entry;
    engine::Sprite* Scene::*sprite;
    bool Scene::*voicePlayed;
    ZebButtonImage* Scene::*item;
    void (Scene::*putOn)(int number);
};

const Splashkin_DressUpPhase::CategoryParts Splashkin_DressUpPhase::kCategoryParts[] = {
    {kDressCategory, &Scene::shownDressNo, &Scene::entryDressNo, &Scene::dressSprite, &Scene::dressVoicePlayed,
     &Scene::clothItem, &Scene::putOnDress},
    {kHairCategory, &Scene::shownHairNo, &Scene::entryHairNo, &Scene::hairSprite, &Scene::hairVoicePlayed,
     &Scene::hairItem, &Scene::putOnHair},
    {kGogglesCategory, &Scene::shownGooglesNo, &Scene::entryGooglesNo, &Scene::googlesSprite,
     &Scene::googlesVoicePlayed, &Scene::glassItem, &Scene::putOnGoggles},
    {kCapCategory, &Scene::shownCapNo, &Scene::entryCapNo, &Scene::capSprite, nullptr, &Scene::capItem,
     &Scene::putOnCap},
    {kShoesCategory, &Scene::shownShoesNo, &Scene::entryShoesNo, &Scene::shoesSprite, nullptr, &Scene::shoesItem,
     &Scene::putOnShoes},
};

const Splashkin_DressUpPhase::CategoryParts& Splashkin_DressUpPhase::partsOf(const DressUpCategory& category) {
    for (const CategoryParts& p : kCategoryParts)
        if (p.code == category.code) return p;
    return kCategoryParts[0];
}

// The category buttons ---------------------------------------------------------------------------

void Splashkin_DressUpPhase::ClothAction() { chooseCategory(*dressUpCategory(kDressCategory)); }
void Splashkin_DressUpPhase::Char_HairAction() { chooseCategory(*dressUpCategory(kHairCategory)); }
void Splashkin_DressUpPhase::GooglesAction() { chooseCategory(*dressUpCategory(kGogglesCategory)); }
void Splashkin_DressUpPhase::CapAction() { chooseCategory(*dressUpCategory(kCapCategory)); }
void Splashkin_DressUpPhase::ShoesAction() { chooseCategory(*dressUpCategory(kShoesCategory)); }

void Splashkin_DressUpPhase::chooseCategory(const DressUpCategory& category) {
    const CategoryParts& members = partsOf(category);
    if (members.voicePlayed && category.voiceLine && !(this->*members.voicePlayed)) {
        this->*members.voicePlayed = true;
        ZebSound::playEffect(category.voiceLine);
    }
    ZebSound::playEffect(kClick);
    if (ZebButtonImage* item = this->*members.item) ZebActionEffects::ZebEntryAction(item, Shake);
    Selection_View_Tag = true;
    which_Item = category.code;
    Btn_Disble();
    DressupClass_Call();
    // Scheduling it again while it runs keeps the one schedule.
    ZebTimer::ZebSchedule(this, &Splashkin_DressUpPhase::CheackTextureChange);
}

void Splashkin_DressUpPhase::DressupClass_Call() {
    if (Dressup_Class* chooser = Dressup_Class::create()) addChild(chooser, kChooserZ);
}

// Applying a pick --------------------------------------------------------------------------------

void Splashkin_DressUpPhase::CheackTextureChange(float) {
    if (Selection_View_Tag) return;
    const DressUpCategory* category = dressUpCategory(which_Item);
    if (!category) return;
    const CategoryParts& members = partsOf(*category);
    int& shown = this->*members.shown;
    const int picked = *category->pick;
    if (picked == shown) {
        // Closed without a new pick, or the pick is what the boy wears: the buttons come back.
        Btn_Enable();
        return;
    }
    if (category->isNone(picked)) {
        shown = picked;
        if (engine::Sprite* sprite = this->*members.sprite) sprite->setVisible(false);
        return;  // the next frame finds the numbers equal and wakes the buttons
    }
    shown = picked;
    (this->*members.putOn)(picked);
    Btn_Enable();
    ZebTimer::ZebUnschedule(this, &Splashkin_DressUpPhase::CheackTextureChange);
}

engine::ParticleSystem* Splashkin_DressUpPhase::burst(const char* file, engine::Vec2 at,
                                                      engine::WeakRef<engine::ParticleSystem>& slot) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(file);
    if (!system) return nullptr;
    system->setScale(Layout::scaleX(), Layout::scaleY());
    system->setPosition(at);
    // The previous burst of the category stays in the scene and finishes there; a finished
    // burst leaves the scene, so that picks in a row do not pile them up.
    system->setAutoRemoveOnFinish(true);
    addChild(system, kBurstZ);
    slot = system;
    return system;
}

void Splashkin_DressUpPhase::putOnDress(int number) {
    if (!dressSprite) return;
    const float sx = Layout::scaleX(), sy = Layout::scaleY();
    swapPicture(dressSprite, dressUpCategory(kDressCategory)->pictureOf(number));
    dressSprite->runAction(ZebSequence::applyWithTwoActions(
        engine::EaseExponentialOut::create(ZebScaleTo::applyScale(0.2f, 1.1f * sx, 1.1f * sy)),
        engine::EaseExponentialOut::create(ZebScaleTo::applyScale(0.1f, sx, sy))));
    ZebSound::playEffect("cloth wear.ogg");
    burst("ToolFinish_phase2.plist", dressSprite->position(), dressParticle);
}

void Splashkin_DressUpPhase::putOnHair(int number) {
    if (!hairSprite) return;
    swapPicture(hairSprite, dressUpCategory(kHairCategory)->pictureOf(number));
    ZebSound::playEffect("hair button.ogg");
    // Hair 8 is drawn wider and hair 4 sits a little apart.
    hairSprite->setScaleX(number == 8 ? 0.9f * Layout::scaleX() : Layout::scaleX());
    hairSprite->setScaleY(Layout::scaleY());
    hairSprite->setPosition(number == 4 ? Layout::designPoint(402, 717) : Layout::designPoint(395, 723));
    burst("ToolFinish_phase2.plist", hairSprite->position() + Layout::designOffset(0, 80), hairParticle);
}

void Splashkin_DressUpPhase::putOnGoggles(int number) {
    if (!googlesSprite) return;
    googlesSprite->setVisible(true);
    swapPicture(googlesSprite, dressUpCategory(kGogglesCategory)->pictureOf(number));
    ZebSound::playEffect("glares select.ogg");
    const float sx = Layout::scaleX(), sy = Layout::scaleY();
    googlesSprite->runAction(ZebSequence::applySequence(
        ZebScaleTo::applyScale(0.2f, 0.9f * sx, sy), ZebScaleTo::applyScale(0.2f, sx, 0.9f * sy),
        ZebScaleTo::applyScale(0.2f, 0.9f * sx, sy), ZebScaleTo::applyScale(0.2f, sx, 0.9f * sy),
        ZebScaleTo::applyScale(0.2f, Layout::baseScale()), nullptr));
    burst("fower_part.plist", googlesSprite->position(), googlesParticle);
}

void Splashkin_DressUpPhase::putOnShoes(int number) {
    if (!shoesSprite) return;
    shoesSprite->setVisible(true);
    swapPicture(shoesSprite, dressUpCategory(kShoesCategory)->pictureOf(number));
    ZebSound::playEffect("shoes select.ogg");
    burst("Shoes_Parti.plist", shoesSprite->position(), shoesParticle);
}

void Splashkin_DressUpPhase::putOnCap(int number) {
    if (!capSprite) return;
    capSprite->setVisible(true);
    swapPicture(capSprite, dressUpCategory(kCapCategory)->pictureOf(number));
    engine::ParticleSystem* system = burst("Colorful_Parti.plist", capSprite->position(), capParticle);

    // The bounce: down and bigger, a tilt to -10 degrees and back upright, then back up to the
    // size it had. It comes back where the old cap stood, upright.
    const float sx = capSprite->scaleX(), sy = capSprite->scaleY();
    const engine::Vec2 dip = Layout::designOffset(0, 15);
    capSprite->runAction(ZebSequence::applySequence(
        ZebSpawn::applyWithTwoActions(ZebScaleTo::applyScale(0.3f, sx + 0.1f, sy + 0.1f),
                                      ZebMoveBy::applyMove(0.3f, -dip.x, -dip.y)),
        engine::RotateTo::create(0.2f, -10), engine::RotateTo::create(0.2f, 0),
        ZebSpawn::applyWithTwoActions(ZebScaleTo::applyScale(0.3f, sx, sy), ZebMoveBy::applyMove(0.3f, dip.x, dip.y)),
        nullptr));
    ZebSound::playEffect("hats _ cap select.ogg");

    if (!system) return;
    for (const CapColour& c : kCapColours) {
        if (c.cap != number) continue;
        system->setStartColor(c.colour);
        system->setEndColor(c.colour);
    }
}

// Finishing --------------------------------------------------------------------------------------

void Splashkin_DressUpPhase::Complete_Stage(float) {
    if (completionPlayed) return;
    for (const CategoryParts& m : kCategoryParts)
        if (this->*m.shown == this->*m.entry) return;
    for (const DressUpCategory& c : dressUpCategories())
        if (c.isNone(*c.pick)) return;
    completionPlayed = true;
    ZebSound::playEffect(kPraise);
    ZebTimer::ZebUnschedule(this, &Splashkin_DressUpPhase::Complete_Stage);
}
