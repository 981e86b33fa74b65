#pragma once
// The feedback form: the captured screen to draw on with a five-colour brush, a text panel with
// an e-mail box and a feedback box, and Cancel and Send. Its scene is pushed over the game by
// the trigger and popped by Cancel or by the reply to a sent report.
//
// The form is split by concern: FeedBack.cpp builds it, FeedBackDrawing.cpp draws and runs the
// pen, palette and erase tools, FeedBackTextPanel.cpp the text panel, the e-mail rule, the edit
// boxes and Cancel, FeedBackSend.cpp the checks, locking, picture and posting of a report, and
// FeedBackReply.cpp what the reply does.

#include <array>
#include <set>
#include <string>
#include <vector>

#include "FeedBackReport.h"
#include "engine/base/Geometry.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Layer.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Menu;
class MenuItem;
class MenuItemImage;
class MenuItemLabel;
class RenderTexture;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class FeedBack : public engine::Layer, public engine::EditBoxDelegate {
public:
    /// The flattened, annotated picture that the report carries (written with alpha).
    static constexpr const char* kReportPictureFile = "Save_FeedBack_Image.png";
    /// The user-defaults key of the last e-mail text typed.
    static constexpr const char* kEmailKey = "EmailAddress";
    static constexpr int kEmailBoxTag = 555;
    static constexpr int kFirstColourTag = 101;
    static constexpr int kColourCount = 5;
    /// Design y of the boxes with the text panel open and parked (below the window).
    static constexpr float kEmailOpenY = 800, kEmailParkedY = -224;
    static constexpr float kDescriptionOpenY = 542, kDescriptionParkedY = -512;

    static engine::Scene* scene();
    static FeedBack* create();
    /// Starts decoding the form's pictures (the trigger does at the shake, before it captures
    /// the screen), so that they are ready by the form's first frame; they are the owner's
    /// until the form takes them.
    static void prefetchPictures(const engine::Ref* owner);

    bool init() override;
    const char* kind() const override { return "FeedBack"; }

    // Drawing (FeedBackDrawing.cpp) ----------------------------------------------------------------
    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;
    /// The back key is ignored while the form shows.
    void keyBackClicked() override {}

    void Call_Color(engine::Ref* sender);
    void Color_Touch_Method(engine::Ref* sender);
    void Call_Erase(engine::Ref* sender);

    // Text panel, e-mail and Cancel (FeedBackTextPanel.cpp) --------------------------------------
    void Call_Text(engine::Ref* sender);
    void CloseTextMethod(engine::Ref* sender);
    void Call_FeedBack_Cancle(engine::Ref* sender);
    static bool isValidEmailAddress(const std::string& text);
    static bool isCharacter(char c);

    void editBoxEditingDidBegin(engine::EditBox* editBox) override {}
    void editBoxEditingDidEnd(engine::EditBox* editBox) override;
    void editBoxTextChanged(engine::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(engine::EditBox* editBox) override {}

    // Sending and the reply (FeedBackSend.cpp, FeedBackReply.cpp) --------------------------------
    void Call_FeedBack_Send(engine::Ref* sender = nullptr);
    void onHttpRequestCompleted(engine::HttpClient* client, engine::HttpResponse* response);

    /// The text panel is open while the feedback box is on screen (not parked below it).
    bool isTextPanelOpen() const;
    /// The tools act only with the panel closed and the feedback box at rest.
    bool toolsMayAct() const;
    /// Stamps of the brush drawn into the canvas so far, and where the last move put them.
    unsigned long stampsDrawn() const { return stampsDrawn_; }
    const std::vector<engine::Vec2>& lastMoveStamps() const { return lastMoveStamps_; }
    /// True from Send's locking until the reply.
    bool isLocked() const { return locked_; }

    engine::Size winSize;
    float layoutScaleX = 0, layoutScaleY = 0;
    engine::Sprite* screenshotSprite = nullptr;
    engine::RenderTexture* drawingCanvas = nullptr;
    engine::Sprite* brushSprite = nullptr;
    engine::MenuItemImage* toolPenItem = nullptr;
    engine::MenuItemImage* toolTextItem = nullptr;
    engine::MenuItemImage* toolEraseItem = nullptr;
    engine::Menu* toolMenu = nullptr;
    engine::Sprite* colourIndicator = nullptr;
    std::array<engine::MenuItemImage*, kColourCount> colourItems{};
    engine::Menu* paletteMenu = nullptr;
    engine::Sprite* paletteBackground = nullptr;
    bool paletteHidden = true;
    engine::MenuItemLabel* cancelItem = nullptr;
    engine::MenuItemLabel* sendItem = nullptr;
    engine::Menu* cancelMenu = nullptr;
    engine::Menu* sendMenu = nullptr;
    engine::MenuItemImage* closeTextItem = nullptr;
    engine::Menu* closeTextMenu = nullptr;
    engine::EditBox* emailBox = nullptr;
    engine::EditBox* descriptionBox = nullptr;
    engine::Sprite* loadingSpinner = nullptr;
    engine::Sprite* bottomBar = nullptr;
    engine::Sprite* topBar = nullptr;
    engine::Vec2 touchPoint;

private:
    // Building (FeedBack.cpp)
    void buildPicture();
    void buildButtons();
    void buildPalette();
    void buildTextPanel();
    void buildDecorations();
    void prefillEmail();

    // Shared steps
    /// Where a text box waits while the panel is closed: below the window and off every screen.
    static engine::Vec2 parkedPoint(float designY);
    void closePalette();
    void openTextPanel();
    void setBarsAndButtonsVisible(bool visible);
    void stamp(engine::Vec2 at);
    void storeEmail(const std::string& text);
    void tintEmailBox(bool valid, bool setPlaceholderColour);
    void showInvalidEmail();
    void setFormTouchable(bool touchable);
    /// Pops the form's scene when it is the one running; every close goes through here.
    void closeForm();

    // Sending (FeedBackSend.cpp)
    void lockForm();
    Base64Text flattenedPictureBase64();
    void postReport(const std::string& xml);

    unsigned long stampsDrawn_ = 0;
    std::vector<engine::Vec2> lastMoveStamps_;
    bool locked_ = false;
    bool closed_ = false;  // the pop was asked for; the form takes no further close
};
