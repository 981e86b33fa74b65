// The dress-up scene's set-up: members, init order, the boy's sprites and the category panel.

#include "Splashkin_DressUpPhase.h"

#include "DressUpCatalogue.h"
#include "FeedBackForm.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "ZebString.h"
#include "ZebTimer.h"
#include "engine/actions/Eases.h"
#include "engine/nodes/Scene.h"

namespace {

/// Where the parts of the boy are parked until Character_Setup places them.
constexpr float kParkedX = 10000;
constexpr float kParkedY = 1000000;
/// The panel and its buttons slide in from this far left, for this long.
constexpr float kSlideDistance = 200;
constexpr float kSlideSeconds = 1.0f;
// One above the cap's z of 9, so the panel and its buttons lie over every part of the boy.
constexpr int kPanelZ = 10;

/// One part of the boy: its sprite member, its picture (a pattern when `number` is given), how it
/// is scaled, its z order and its design point.
struct BodyPart {
    // A pointer to a member rather than to a sprite, so one constant table serves whichever scene
    // object Character_Create and Character_Setup run on.
    engine::Sprite* Splashkin_DressUpPhase::*sprite;
    const char* picture;
    // Held as a pointer so that Character_Create reads the pick as it stands at that moment, not
    // as it stood when this table was built.
    const int* number = nullptr;  // the global its pattern takes; null for a fixed picture
    Fit fit;
    int z;
    engine::Vec2 at;
};

/// In creation order.
const BodyPart kBodyParts[] = {
    {.sprite = &Splashkin_DressUpPhase::shadowSprite, .picture = "Character_Shadow.png", .fit = Fit::PerAxis, .z = 1,
     .at = {482, 381}},
    {.sprite = &Splashkin_DressUpPhase::bodySprite, .picture = "Boy_Body.png", .fit = Fit::PerAxis, .z = 2,
     .at = {376, 350}},
    {.sprite = &Splashkin_DressUpPhase::shoesSprite, .picture = "Boy_Shoes%d.png", .number = &Shooes_No,
     .fit = Fit::PerAxis, .z = 4, .at = {416, 163}},
    {.sprite = &Splashkin_DressUpPhase::dressSprite, .picture = "Boy_Dress%d.png", .number = &Dress_No,
     .fit = Fit::PerAxis, .z = 5, .at = {398, 371}},
    {.sprite = &Splashkin_DressUpPhase::faceSprite, .picture = "Boy_Face.png", .fit = Fit::PerAxis, .z = 6,
     .at = {397, 715}},
    {.sprite = &Splashkin_DressUpPhase::hairSprite, .picture = "Boy_Hair%d.png", .number = &Hair_No,
     .fit = Fit::PerAxis, .z = 7, .at = {395, 723}},
    {.sprite = &Splashkin_DressUpPhase::googlesSprite, .picture = "Googles%d.png", .number = &Google_No,
     .fit = Fit::Base, .z = 8, .at = {407, 672}},
    {.sprite = &Splashkin_DressUpPhase::capSprite, .picture = "Boy_Cap%d.png", .number = &Cap_No, .fit = Fit::Base,
     .z = 9, .at = {422, 859}},
};

/// One category button of the panel, top to bottom as listed in the panel's build order.
struct CategoryButton {
    // Both members are filled by Tool_create: the item carries the picture and the action, the
    // menu is what gets placed, slid and enabled.
    ZebButtonImage* Splashkin_DressUpPhase::*item;
    ZebButton* Splashkin_DressUpPhase::*menu;
    const char* picture;
    void (Splashkin_DressUpPhase::*action)();
    float y;
};

// The array order is the order of creation, not of height. By y the buttons stand, from the bottom
// up, at 273 (shoes), 403 (cap), 534 (glass), 665 (hair) and 799 (cloth). The shoes entry comes
// last, so its slide, which carries the wake-up call, is also the last one started.
const CategoryButton kCategoryButtons[] = {
    {&Splashkin_DressUpPhase::capItem, &Splashkin_DressUpPhase::capMenu, "Btn_Cap.png", &Splashkin_DressUpPhase::CapAction, 403},
    {&Splashkin_DressUpPhase::clothItem, &Splashkin_DressUpPhase::clothMenu, "Btn_Cloth.png", &Splashkin_DressUpPhase::ClothAction, 799},
    {&Splashkin_DressUpPhase::glassItem, &Splashkin_DressUpPhase::glassMenu, "Btn_Glass.png", &Splashkin_DressUpPhase::GooglesAction, 534},
    {&Splashkin_DressUpPhase::hairItem, &Splashkin_DressUpPhase::hairMenu, "Btn_Hair.png", &Splashkin_DressUpPhase::Char_HairAction, 665},
    {&Splashkin_DressUpPhase::shoesItem, &Splashkin_DressUpPhase::shoesMenu, "Btn_Shoes.png", &Splashkin_DressUpPhase::ShoesAction, 273},
};
constexpr float kCategoryButtonX = 130;

}  // namespace

Splashkin_DressUpPhase* Splashkin_DressUpPhase::create() { return engine::createAutoreleased<Splashkin_DressUpPhase>(); }

// If no layer could be made, the caller still gets a scene, only an empty one.
engine::Scene* Splashkin_DressUpPhase::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Splashkin_DressUpPhase* layer = create()) scene->addChild(layer);
    return scene;
}

Splashkin_DressUpPhase::~Splashkin_DressUpPhase() = default;

// Every value is left at its default; init hands the result to buildChrome.
ChromeStyle Splashkin_DressUpPhase::chrome() {
    return ChromeStyle{};
}

// The order matters. Character_Create must fill the sprite members before Character_Setup places
// them and before setCapToStore is given the cap, and the picks are noted before Complete_Stage is
// scheduled to compare an outfit against anything.
bool Splashkin_DressUpPhase::init() {
    // A failed base set-up returns here, before the global selection is changed or any sprite is
    // made.
    if (!SceneChrome::init()) return false;
    beginPlayScene();
    intialization_Variable();
    Character_Selection = 1;
    FeedBackForm::addTo(this);
    Layout::purgeCaches();
    winSize = Layout::winSize();

    const engine::Vec2 centre = Layout::designPoint(384, 512);
    playAreaBg = ZebImage::imageAdd(this, "PlayAreaBg.jpg", centre.x, centre.y);
    if (playAreaBg) {
        playAreaBg->setScale(Layout::scaleX(), Layout::scaleY());
        Layout::fillScreen(playAreaBg);
    }

    Character_Create();
    Character_Setup();
    Tool_create();

    // Both sets start from the same globals the sprites were just built with. If Dress_No is 3,
    // the boy wears Boy_Dress3.png and shownDressNo and entryDressNo are both 3. Reading the
    // globals before Character_Create would only be equivalent while nothing in between changes
    // them.
    shownDressNo = entryDressNo = Dress_No;
    shownHairNo = entryHairNo = Hair_No;
    shownGooglesNo = entryGooglesNo = Google_No;
    shownCapNo = entryCapNo = Cap_No;
    shownShoesNo = entryShoesNo = Shooes_No;

    ZebTimer::ZebSchedule(this, &Splashkin_DressUpPhase::Complete_Stage);
    buildChrome(chrome());
    setCapToStore(capSprite);
    return true;
}

// On a newly made scene the flags are false already through their initialisers, so the assignments
// matter only if this is called again on a scene in use.
void Splashkin_DressUpPhase::intialization_Variable() {
    Layout::purgeCaches();
    capGrabbed = false;
    dressVoicePlayed = false;
    googlesVoicePlayed = false;
    hairVoicePlayed = false;
    completionPlayed = false;
}

// Walks kBodyParts once. A picture that fails to load leaves its member null and the loop goes on,
// so code that uses these members has to test them, as Character_Setup does.
void Splashkin_DressUpPhase::Character_Create() {
    for (const BodyPart& part : kBodyParts) {
        // With a number the picture is a pattern: Hair_No 2 turns "Boy_Hair%d.png" into
        // "Boy_Hair2.png". Without one the name is used as it is.
        const std::string file =
            part.number ? ZebString::stringWithFormat(part.picture, *part.number)->fetchstring() : part.picture;
        ZebImage* sprite = ZebImage::imageAdd(file);
        this->*part.sprite = sprite;
        if (!sprite) continue;
        Layout::applyFit(sprite, part.fit);
        sprite->setPosition(Layout::designPoint(kParkedX, kParkedY));
        addChild(sprite, part.z);
    }
}

// Gives each sprite its design point first, then lets the cap's stored state override it, and last
// hides the items whose pick means "none". Sprites that were not created are passed over.
void Splashkin_DressUpPhase::Character_Setup() {
    for (const BodyPart& part : kBodyParts)
        if (engine::Sprite* sprite = this->*part.sprite) sprite->setPosition(Layout::designPoint(part.at.x, part.at.y));
    // These replace what the table gave the cap: its point (422, 859) and the scale from applyFit.
    // Cap_Pos is set without Layout::designPoint, so it has to hold scene coordinates already, not
    // design units.
    if (capSprite) {
        capSprite->setScale(CapScaleXY);
        capSprite->setPosition(Cap_Pos);
        capSprite->setRotation(CapRotation);
    }
    struct Hideable {
        engine::Sprite* sprite;
        int category;
    };
    // Only goggles, shoes and cap are hidden here; the dress and the hair are shown whatever their
    // number.
    for (const Hideable& h : {Hideable{googlesSprite, kGogglesCategory}, Hideable{shoesSprite, kShoesCategory},
                              Hideable{capSprite, kCapCategory}}) {
        const DressUpCategory* category = dressUpCategory(h.category);
        // The sprite is hidden, not removed, so its member stays usable for a later pick. Nothing
        // in this method makes it visible again.
        if (h.sprite && category->isNone(*category->pick)) h.sprite->setVisible(false);
    }
}

// Builds the panel and buttons at their final places, shifts them all left, then runs a relative
// move back. The shift and the move must stay equal and opposite, or the parts would land beside
// their design points: a button at x 130 starts at -70 and moves 200 to end at 130 again.
void Splashkin_DressUpPhase::Tool_create() {
    const float m = Layout::baseScale();
    const engine::Vec2 left = Layout::designOffset(-kSlideDistance, 0);
    const engine::Vec2 slide = Layout::designOffset(kSlideDistance, 0);
    // Builds a new action on each call, since the panel and every button need one of their own.
    auto slideIn = [&] { return ZebEaseBackInOut::applyAction(ZebMoveBy::applyMove(kSlideSeconds, slide.x, slide.y)); };

    const engine::Vec2 panelAt = Layout::designPoint(125, 506);
    panelSprite = ZebImage::imageAdd(this, "Panel.png", panelAt.x, panelAt.y, kPanelZ);
    if (panelSprite) panelSprite->setScale(Layout::scaleX(), Layout::scaleY());

    for (const CategoryButton& b : kCategoryButtons) {
        ZebButtonImage* item = ZebButtonImage::imageAdd(b.picture, b.picture, this, b.action);
        this->*b.item = item;
        // Skipping here leaves the menu member null as well, which the second loop and
        // setCategoryButtonsEnabled check for.
        if (!item) continue;
        item->applyScale(m);
        const engine::Vec2 at = Layout::designPoint(kCategoryButtonX, b.y);
        ZebButton* menu = ZebButton::btnAdd(item, this, at.x, at.y);
        this->*b.menu = menu;
        // btnAdd is given no z, so the button gets the panel's here; with a lower one it would lie
        // beneath the panel.
        reorderChild(menu, kPanelZ);
        // Keeps taps from opening a chooser while the buttons are still moving; Btn_Enable lifts
        // this.
        menu->applyEnabled(false);
    }

    // All six start 200 units to the left and slide in together; the shoes button's landing
    // wakes the five.
    if (panelSprite) {
        panelSprite->setPosition(panelSprite->position() + left);
        panelSprite->runAction(slideIn());
    }
    for (const CategoryButton& b : kCategoryButtons) {
        ZebButton* menu = this->*b.menu;
        if (!menu) continue;
        menu->setPosition(menu->position() + left);
        engine::FiniteTimeAction* move = slideIn();
        // One button carries the call for all five, as their slides take equally long. If the
        // shoes entry leaves the table, another one has to take this over.
        if (b.menu == &Splashkin_DressUpPhase::shoesMenu) {
            move = ZebSequence::applyWithTwoActions(
                move, ZebCallFunc::create(this, engine::callSelector(&Splashkin_DressUpPhase::Btn_Enable)));
        }
        menu->runAction(move);
    }
}

void Splashkin_DressUpPhase::setCategoryButtonsEnabled(bool enabled) {
    for (ZebButton* menu : {capMenu, clothMenu, glassMenu, hairMenu, shoesMenu})
        if (menu) menu->applyEnabled(enabled);
}

// Run by the sequence in Tool_create once the shoes button's slide is over.
void Splashkin_DressUpPhase::Btn_Enable() { setCategoryButtonsEnabled(true); }

void Splashkin_DressUpPhase::Btn_Disble() { setCategoryButtonsEnabled(false); }
