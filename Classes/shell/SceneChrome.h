#pragma once
// The chrome every play scene shares: a settings button that slides out a two-button drawer
// (sound toggle, menu back to the phase selection), the home message from the Java side and the
// back key. The scenes differ only in the data of ChromeStyle.

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/nodes/Layer.h"

class ZebButton;
class ZebButtonImage;

#include "engine/nodes/Sprite.h"

/// Bridge group and message name of the home handler.
inline constexpr const char* kHomeSelectorGroup = "HelloWorldSelectors";
inline constexpr const char* kHomeSelectorName = "ChangeLabelSelector";
/// The title's music, which every screen but the dance floor keeps, and its volume.
inline constexpr const char* kTitleMusic = "BGM.ogg";
inline constexpr float kTitleMusicVolume = 0.8f;

/// Calls a static method of the Java activity (no arguments, returns the activity, result
/// ignored); a method the Java side lacks is skipped.
void callActivityMethod(const char* method);
/// Replaces the group's home handlers with `handler` on `target`, the latest screen's.
void registerHomeHandler(engine::Node* target, engine::NodeDataSelector handler);
/// The screen now in view answers the home message: unless it (or a node of its own, such as a
/// chooser it opened) already does, its handler replaces whatever registered meanwhile.
void claimHomeHandler(engine::Node* screen, engine::NodeDataSelector handler);
/// The screen is leaving: its timed steps (the timers of every node in it) are dropped, so that
/// none of them runs while it fades out.
void dropPendingSteps(engine::Node* screen);
/// The home message: stops every effect and shows the title at once, without a transition;
/// nothing at all while a title is already on its way (asked for, or fading in).
void goHome();
/// The back key: tells the Java side ("getInstance") and stops every effect; the scene stays.
void handBackKeyToJava();
/// Sound on: music resumed, effects at full volume; off: music paused, effects silent.
void applySoundSetting();
/// Back to the title music from its start, looping, at kTitleMusicVolume, then the sound setting.
void restartTitleMusic();

/// Where a scene's chrome sits and how it behaves where the scenes differ.
struct ChromeStyle {
    /// Design point of all three buttons at creation (and of the drawer when closed).
    engine::Vec2 home{650, 920};
    /// Design x the drawer buttons move to; they come to rest kNudge units further right.
    float moveTargetX = 640;
    int settingZ = 400;
    int menuZ = 300;
    int soundZ = 300;
    /// The sound toggle's click: true plays it before switching (switching off silences it at
    /// once), false plays it only when the sound comes back on.
    bool clickBeforeToggle = true;
    /// Leaving through the menu button or pressing the back key brings back the title music
    /// (the dance scene plays its own tracks).
    bool restoreTitleMusic = false;
};

/// Base of the play scenes: a layer holding the chrome's members and operations.
class SceneChrome : public engine::Layer {
public:
    /// Design y of the drawer buttons: sound and menu when open, both when closed.
    static constexpr float kSoundOpenY = 640;
    static constexpr float kMenuOpenY = 780;
    static constexpr float kClosedY = 920;
    /// The back-in nudge each drawer button gets on top of its move, in design units.
    static constexpr float kNudge = 10;
    /// Length of a drawer animation; the buttons ignore taps for as long.
    static constexpr float kDrawerSeconds = 0.3f;

    /// The settings button was tapped: open or close the drawer.
    void setting();
    /// 0.3 s after setting(): the drawer's new state takes effect and its buttons wake up.
    void setting_Can_Be_Clicked(float dt = 0);
    /// The sound button was tapped.
    void sound();
    /// The menu button was tapped: back to the phase selection through a fade.
    void menu();
    /// The home message of the Java side (both arguments ignored).
    void ChangeLabelSelector(engine::Node* node, void* data);
    void keyBackClicked() override;
    /// At the end of the fade in (and at every entry), the home message is this scene's.
    void onEnterTransitionDidFinish() override;
    /// Hide and show the three buttons while the scene's own drag lasts.
    void hide_setting_button();
    void show_setting_button();
    /// The scene's own completion: the drawer opens and the menu button pulses forever.
    void openForCompletion();

    /// The sprite whose scale, position and rotation menu() stores in the cap globals before
    /// leaving (the dress-up scene's cap); none by default.
    void setCapToStore(engine::Sprite* cap) { capToStore_ = cap; }
    const ChromeStyle& chromeStyle() const { return style_; }

    ZebButtonImage* settingItem = nullptr;
    ZebButtonImage* menuItem = nullptr;
    ZebButtonImage* soundItem = nullptr;
    ZebButton* settingButton = nullptr;
    ZebButton* menuButton = nullptr;
    ZebButton* soundButton = nullptr;
    int isSettingOpen = 0;

protected:
    /// What every play scene's init starts with: the Java notice, the home handler, back key
    /// and touch delivery.
    void beginPlayScene();
    /// Builds the three buttons (after the scene's own content) and applies the sound setting.
    void buildChrome(const ChromeStyle& style);

private:
    void moveDrawerButton(ZebButton* button, float designY);

    ChromeStyle style_;
    engine::WeakRef<engine::Sprite> capToStore_;
};
