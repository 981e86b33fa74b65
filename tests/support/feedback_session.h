#pragma once
// The steps of a feedback report as a child takes them, shared by the feedback tests and the
// report reply's fuzz target (no test framework in here): a writable folder of one's own, the
// form shaken open over the title, and the form filled in and sent.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "FeedBack.h"
#include "engine/assets/FileUtils.h"
#include "engine/director/Transition.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/headless/HeadlessDriver.h"

namespace feedbacktest {

/// The report service's address on a loopback port.
inline std::string serviceUrl(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/QuorvelService.asmx";
}

/// A fresh writable directory, the previous one put back afterwards.
class WritableFolder {
public:
    /// False when no folder could be made.
    bool use() {
        char templ[] = "/tmp/splashkin-feedback-XXXXXX";
        if (!mkdtemp(templ)) return false;
        dir_ = templ;
        previous_ = engine::FileUtils::instance().writableDirectory();
        engine::FileUtils::instance().setWritablePath(dir_);
        return true;
    }
    void restore() {
        if (dir_.empty()) return;
        engine::FileUtils::instance().setWritablePath(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
    const std::string& path() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
};

/// The form when it is the running scene's layer and no transition runs, else null.
inline FeedBack* runningForm(const engine::HeadlessDriver& driver) {
    engine::Scene* scene = driver.runningScene();
    if (!scene || dynamic_cast<engine::TransitionScene*>(scene) || scene->children().empty()) return nullptr;
    return dynamic_cast<FeedBack*>(scene->children().front());
}

/// A shake over the running screen and the form's flash over: the form it opened, or null.
inline FeedBack* shakeFormOpen(engine::HeadlessDriver& driver) {
    driver.accelerate(2, 0, 0);
    driver.advance(0.2);
    return runningForm(driver);
}

/// On the title just launched: its intro over, then the form shaken open over it.
inline FeedBack* openFormOverTitle(engine::HeadlessDriver& driver) {
    driver.advance(1.5);
    return shakeFormOpen(driver);
}

/// Types the address and the description into the form and taps Send.
inline void fillInAndSend(engine::HeadlessDriver& driver, FeedBack* form, const std::string& email,
                          const std::string& description) {
    form->emailBox->setText(email);
    form->descriptionBox->setText(description);
    const engine::Size s = form->sendItem->contentSize();
    driver.tap(form->sendItem->convertToWorldSpace(engine::Vec2{s.width / 2, s.height / 2}));
}

}  // namespace feedbacktest
