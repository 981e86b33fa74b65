// The form's text panel (the e-mail and feedback boxes), the e-mail rule, what the boxes report,
// and Cancel.

#include "FeedBack.h"
#include "FeedBackForm.h"
#include "FeedBackTexts.h"
#include "GameState.h"
#include "Layout.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scene.h"
#include "engine/services/Application.h"
#include "engine/services/UserDefaults.h"

namespace {

constexpr engine::Color3B kRed{255, 0, 0};
constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kBlack{0, 0, 0};

}  // namespace

// Plain ASCII letters only, whatever the locale: a digit or any byte of an accented letter is
// refused.
bool FeedBack::isCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool FeedBack::isValidEmailAddress(const std::string& text) {
    if (text.empty() || !isCharacter(text.front())) return false;
    const size_t lastAt = text.rfind('@');
    const size_t lastDot = text.rfind('.');
    if (lastAt == std::string::npos || lastDot == std::string::npos) return false;
    return lastAt < lastDot && lastDot + 1 < text.size();
}

engine::Vec2 FeedBack::parkedPoint(float designY) {
    return Layout::offScreen(Layout::designPoint(384, designY));
}

// Reached from Call_Text and also from Send, when no address has been typed or stored.
void FeedBack::openTextPanel() {
    if (emailBox) emailBox->runAction(engine::MoveTo::create(0, Layout::designPoint(384, kEmailOpenY)));
    if (descriptionBox)
        descriptionBox->runAction(engine::MoveTo::create(0, Layout::designPoint(384, kDescriptionOpenY)));
    if (closeTextMenu) {
        closeTextMenu->setVisible(true);
        closeTextMenu->setEnabled(true);
    }
}

void FeedBack::Call_Text(engine::Ref*) {
    if (!toolsMayAct()) return;
    // Call_Color does nothing while the panel is open, so the pen button could not close a palette
    // left showing.
    closePalette();
    openTextPanel();
}

void FeedBack::CloseTextMethod(engine::Ref*) {
    if (closeTextMenu) {
        closeTextMenu->setVisible(false);
        closeTextMenu->setEnabled(false);
    }
    // The boxes are placed directly, not by an action as on opening. isTextPanelOpen relies on the
    // feedback box's parked y being negative.
    if (emailBox) emailBox->setPosition(parkedPoint(kEmailParkedY));
    if (descriptionBox) descriptionBox->setPosition(parkedPoint(kDescriptionParkedY));
}

// Valid or not, the text is stored, at each change, at the end of editing and when Send locks the
// form. Send reads the key back to choose between opening the panel and showing the alert. A
// failed flush is only logged.
void FeedBack::storeEmail(const std::string& text) {
    engine::UserDefaults& defaults = engine::UserDefaults::instance();
    defaults.setStringForKey(kEmailKey, text);
    if (!defaults.flush()) engine::log("FeedBack: the e-mail address could not be stored");
}

void FeedBack::tintEmailBox(bool valid, bool setPlaceholderColour) {
    if (!emailBox) return;
    emailBox->setColor(valid ? kWhite : kRed);
    emailBox->setFontColor(kBlack);
    if (setPlaceholderColour) emailBox->setPlaceholderFontColor(kWhite);
}

void FeedBack::showInvalidEmail() {
    const FeedBackTexts& texts = feedBackTexts();
    engine::Application::messageBox(texts.invalidEmail, texts.alertTitle);
}

void FeedBack::editBoxTextChanged(engine::EditBox* box, const std::string& text) {
    // Only the box tagged kEmailBoxTag gets past here, so feedback text is not stored as an
    // address.
    if (!box || box->tag() != kEmailBoxTag) return;
    storeEmail(text);
    if (isValidEmailAddress(text)) {
        tintEmailBox(true, false);
    } else if (emailBox) {
        // Typing only colours the box; the alert waits for the end of editing, or it would appear
        // at nearly every key.
        emailBox->setColor(kRed);
    }
}

void FeedBack::editBoxEditingDidEnd(engine::EditBox* box) {
    if (!box || box->tag() != kEmailBoxTag) return;
    const bool valid = isValidEmailAddress(box->text());
    if (!valid) showInvalidEmail();
    storeEmail(box->text());
    tintEmailBox(valid, true);
}

void FeedBack::Call_FeedBack_Cancle(engine::Ref*) {
    // While a report is in flight its reply closes the form.
    if (locked_ || closed_) return;
    // didAccelerate ignores shakes until this is 1 again, and the banner call undoes the hiding it
    // did at the shake.
    Check_Open = 1;
    callBannerAd("adshow");
    closeForm();
}

void FeedBack::closeForm() {
    if (closed_) return;
    // Set before the pop and kept even if there is nothing to pop, so Cancel, Send and later
    // closes are refused from here on.
    closed_ = true;
    engine::Director& director = engine::Director::instance();
    // Only the form's own scene is popped: a reply arriving after it went pops nothing else.
    if (parent() && parent() == director.runningScene() && director.sceneStackDepth() > 1) {
        // The depth test above keeps the last scene on the stack.
        director.popScene();
    } else {
        engine::log("FeedBack: the form is no longer the running scene; nothing to pop");
    }
}
