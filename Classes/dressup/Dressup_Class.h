#pragma once
// The dress-up item chooser: a backdrop, ten thumbnails of one category flying in and out, and a
// close button; a pick goes into the game state and the chooser hides itself in its scene.

#include <array>
#include <set>

#include "engine/base/Geometry.h"
#include "engine/nodes/Layer.h"

class ZebButton;
class ZebButtonImage;

namespace engine {
class Sprite;
class Touch;
}  // namespace engine

class Dressup_Class : public engine::Layer {
public:
    /// Tag of the close button while nothing has been picked, and after a pick (no second click).
    static constexpr int kCloseTag = 100;
    static constexpr int kClosePickedTag = 101;
    static constexpr int kChoices = 10;

    /// Builds a chooser of the category `which_Item` names; null when that fails.
    static Dressup_Class* create();

    ~Dressup_Class() override;
    bool init() override;
    const char* kind() const override { return "Dressup_Class"; }

    /// One of the ten item buttons was tapped.
    void Btn_Action(ZebButtonImage* item);
    /// The close button was tapped, or a pick's press animation ended.
    void CloseAction();
    /// The end of closing: the scene may put the pick on; the chooser stays, hidden and inert.
    void HideView();
    /// The ten item menus, then the close menu, react again, or no longer.
    void BTN_Enable();
    void BTN_Disble();
    /// The backdrop's action: nothing.
    void mainbgAction();
    /// The home message of the Java side (both arguments ignored).
    void ChangeLabelSelector(engine::Node* node, void* data);
    void keyBackClicked() override;

    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;

    engine::Size winSize;
    engine::Vec2 touchPoint;
    ZebButtonImage* backgroundItem = nullptr;
    ZebButton* backgroundMenu = nullptr;
    ZebButtonImage* closeItem = nullptr;
    ZebButton* closeMenu = nullptr;
    /// Index k - 1 holds button k.
    std::array<ZebButtonImage*, kChoices> choiceItems{};
    std::array<ZebButton*, kChoices> choiceMenus{};
    std::array<engine::Sprite*, kChoices> choiceThumbs{};

private:
    void setButtonsEnabled(bool enabled);
    /// The design distance button k flies (up for the middle column, down for the others).
    static engine::Vec2 flight(int k);
};
