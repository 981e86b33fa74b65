#pragma once
// The dress-up phase: the kid is dressed from an overlay of thumbnails and the cap can be dragged, pinched and twisted.

#include <set>

#include "SceneChrome.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class ZebButtonImage;
class ZebButton;
struct DressUpCategory;

namespace engine {
class ParticleSystem;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class Splashkin_DressUpPhase : public SceneChrome {
public:
    static Splashkin_DressUpPhase* create();
    /// A new scene holding a new Splashkin_DressUpPhase layer.
    static engine::Scene* scene();

    ~Splashkin_DressUpPhase() override;
    bool init() override;
    const char* kind() const override { return "Splashkin_DressUpPhase"; }

    /// Where this scene's chrome differs from the others'.
    static ChromeStyle chrome();

    /// The pinch keeps the cap between these multiples of the base scale.
    static constexpr float kMinCapScale = 0.7f;
    static constexpr float kMaxCapScale = 1.7f;

    // Set-up (Splashkin_DressUpPhase.cpp) ------------------------------------------------------
    /// Drops the cached pictures nothing uses and clears the scene's flags.
    void intialization_Variable();
    /// The boy's eight sprites, parked off screen.
    void Character_Create();
    /// Places them and gives the cap its stored scale, position and rotation.
    void Character_Setup();
    /// The category panel, sliding in from the left; its buttons wake when it lands.
    void Tool_create();
    /// All five category buttons react again, or no longer.
    void Btn_Enable();
    void Btn_Disble();

    // Categories and items (DressUpItems.cpp) ----------------------------------------------------
    void ClothAction();
    void Char_HairAction();
    void GooglesAction();
    void CapAction();
    void ShoesAction();
    /// Opens a new item chooser over the scene.
    void DressupClass_Call();
    /// Every frame after a category tap: puts the pick on once the chooser has closed.
    void CheackTextureChange(float dt = 0);
    /// Every frame until the whole outfit is new: the praise, once.
    void Complete_Stage(float dt = 0);

    // The cap under the fingers (DressUpCapGestures.cpp) --------------------------------------------
    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;
    void touchesCancelled(const std::set<engine::Touch*>& touches) override;

    engine::Size winSize;
    engine::Sprite* playAreaBg = nullptr;
    engine::Sprite* shadowSprite = nullptr;
    engine::Sprite* bodySprite = nullptr;
    engine::Sprite* faceSprite = nullptr;
    engine::Sprite* dressSprite = nullptr;
    engine::Sprite* hairSprite = nullptr;
    engine::Sprite* googlesSprite = nullptr;
    engine::Sprite* shoesSprite = nullptr;
    engine::Sprite* capSprite = nullptr;
    engine::Sprite* panelSprite = nullptr;

    ZebButtonImage* capItem = nullptr;
    ZebButtonImage* clothItem = nullptr;
    ZebButtonImage* glassItem = nullptr;
    ZebButtonImage* hairItem = nullptr;
    ZebButtonImage* shoesItem = nullptr;
    ZebButton* capMenu = nullptr;
    ZebButton* clothMenu = nullptr;
    ZebButton* glassMenu = nullptr;
    ZebButton* hairMenu = nullptr;
    ZebButton* shoesMenu = nullptr;

    int shownDressNo = 0, shownHairNo = 0, shownGooglesNo = 0, shownCapNo = 0, shownShoesNo = 0;
    int entryDressNo = 0, entryHairNo = 0, entryGooglesNo = 0, entryCapNo = 0, entryShoesNo = 0;

    /// The latest burst of each category, while it lasts.
    engine::WeakRef<engine::ParticleSystem> dressParticle;
    engine::WeakRef<engine::ParticleSystem> hairParticle;
    engine::WeakRef<engine::ParticleSystem> googlesParticle;
    engine::WeakRef<engine::ParticleSystem> shoesParticle;
    engine::WeakRef<engine::ParticleSystem> capParticle;

    bool dressVoicePlayed = false, hairVoicePlayed = false, googlesVoicePlayed = false;
    bool completionPlayed = false;

    engine::Vec2 touchPoint;
    /// Fingers down that reached the scene (the size of fingersDown_).
    int touchCount = 0;
    bool singleDragAllowed = false;
    bool capGrabbed = false;
    engine::Vec2 grabOffset;
    engine::Vec2 capDragPos;
    engine::Touch* twistTouchA = nullptr;  // not owned; valid during the move that set it
    engine::Touch* twistTouchB = nullptr;
    float twistAngle = 0;

private:
    /// What the scene keeps and does per category (a table in the items' unit).
    struct CategoryParts;
    static const CategoryParts kCategoryParts[];
    static const CategoryParts& partsOf(const DressUpCategory& category);

    /// A category button was tapped: its voice line once, the click and shake, the chooser.
    void chooseCategory(const DressUpCategory& category);
    /// Put the category's pick on the boy (picture, animation, sound, burst).
    void putOnDress(int number);
    void putOnHair(int number);
    void putOnGoggles(int number);
    void putOnShoes(int number);
    void putOnCap(int number);
    /// A finished-item burst at a window point, kept in `slot` (the last one of its category).
    engine::ParticleSystem* burst(const char* file, engine::Vec2 at, engine::WeakRef<engine::ParticleSystem>& slot);
    void setCategoryButtonsEnabled(bool enabled);
    bool capTouchable() const;

    /// Ids of the fingers down whose touch began in this scene: a lift or cancel of a finger the
    /// scene never saw go down (one held through the fade in) is not counted.
    std::set<int> fingersDown_;
};
