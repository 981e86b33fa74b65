#pragma once
// The phase selection: three picture buttons (bath, dress-up, dance) fly in and keep drifting;
// a back button returns to the title.

#include <set>

#include "engine/base/Geometry.h"
#include "engine/nodes/Layer.h"

class ZebButton;
class ZebButtonImage;

namespace engine {
class MenuItemSprite;
class ParticleSystem;
class Scene;
class Sprite;
class SpriteFrameCache;
class Touch;
}

class Level_Selection_Screen : public engine::Layer {
public:
    static Level_Selection_Screen* create();
    /// A new scene holding a new phase selection layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "Level_Selection_Screen"; }

    /// Choose the bath, the dress-up or the dance phase.
    void Phase1Action();
    void Phase2Action();
    void Phase3Action();
    /// Back to the title.
    void BackAction();
    /// 1.5 s after a choice: opens the chosen phase.
    void GoToNextPhase();
    /// The four buttons react to touches again, or no longer.
    void Button_Enable();
    void Button_Disble();
    /// The home message of the Java side (both arguments ignored).
    void ChangeLabelSelector(engine::Node* node, void* data);
    /// At the end of the fade in (and at every entry), the home message is this screen's.
    void onEnterTransitionDidFinish() override;
    void keyBackClicked() override;

    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;

    /// Appended to "admob" in the advertising request handed to the Java side.
    static constexpr const char* kAdUnitId = "0000000000000000/0000000000";

    engine::Vec2 touchPoint;
    engine::Size winSize;
    engine::SpriteFrameCache* frameCache = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* bubbleBackground = nullptr;
    engine::MenuItemSprite* bathItem = nullptr;
    ZebButton* bathMenu = nullptr;
    engine::MenuItemSprite* dressUpItem = nullptr;
    ZebButton* dressUpMenu = nullptr;
    engine::MenuItemSprite* danceItem = nullptr;
    ZebButton* danceMenu = nullptr;
    ZebButtonImage* backItem = nullptr;
    ZebButton* backMenu = nullptr;
    engine::Sprite* blast = nullptr;
    int selectedPhase = 0;
    engine::ParticleSystem* smallBubbles = nullptr;
    engine::ParticleSystem* sparkles = nullptr;

private:
    struct PhaseButton;
    void buildPhaseButton(const PhaseButton& button, engine::MenuItemSprite*& item, ZebButton*& menu);
    void choosePhase(int phase, engine::MenuItemSprite* item, ZebButton* menu);
    void setButtonsEnabled(bool enabled);
};
