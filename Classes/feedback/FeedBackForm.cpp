#include "FeedBackForm.h"

#include <cmath>
#include <memory>
#include <optional>

#include "FeedBack.h"
#include "GameState.h"
#include "Layout.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/ScreenCapture.h"
#include "engine/nodes/Scene.h"
#include "engine/services/JavaSide.h"
#include "engine/services/SoundEngine.h"

namespace {

constexpr const char* kActivityClass = "com/quorvel/splashkin/splashkin";
constexpr const char* kReturnsActivity = "()Lcom/quorvel/splashkin/splashkin;";

}  // namespace

void callBannerAd(const char* method) {
    const engine::JavaObject ad = engine::JavaSide::callStaticObjectMethod(kActivityClass, "getAd", kReturnsActivity);
    if (ad) engine::JavaSide::callVoidMethod(ad, method, "()V");
}

FeedBackForm* FeedBackForm::create() { return engine::createAutoreleased<FeedBackForm>(); }

void FeedBackForm::addTo(engine::Node* layer) {
    if (FeedBackForm* trigger = create(); trigger && layer) layer->addChild(trigger, kFeedbackTriggerZ);
}

bool FeedBackForm::init() {
    if (!Layer::init()) return false;
    setAccelerometerEnabled(true);
    return true;
}

bool FeedBackForm::isShake(const engine::Acceleration& a) {
    // Four times the window height over 1024: 1.875 for the game's 320 x 480 window.
    const double threshold = 4.0 * Layout::winSize().height / 1024.0;
    return a.x > threshold || a.x < -threshold || a.y > threshold || a.y < -threshold || a.z > threshold ||
           a.z < -threshold;
}

void FeedBackForm::didAccelerate(const engine::Acceleration& acceleration) {
    if (!isShake(acceleration) || Check_Open != 1 || isBugOpen != 1) return;
    Check_Open = 2;
    // Straight through the sound engine: the game's sound switch is not asked.
    engine::SoundEngine::instance().playEffect(kShutterSound, false);
    Detect_Long_Press();
    callBannerAd("adhide");
}

void FeedBackForm::Detect_Long_Press() {
    // The form's pictures decode on worker threads from now on, ready by its first frame.
    FeedBack::prefetchPictures(this);
    // The frame already drawn is the screen at the moment of the shake (the shake comes before
    // this frame draws), one pixel a window point; drawing the layer again would cost as much
    // as a frame and an upload of every picture.
    const engine::Size win = Layout::winSize();
    if (std::optional<engine::Image> capture = engine::captureWindow(int(win.width), int(win.height))) {
        // The file is encoded and written on a thread of its own (reading it waits for it); the
        // form shows these pixels, not the file decoded back.
        engine::FileUtils& files = engine::FileUtils::instance();
        auto picture = std::make_shared<const engine::Image>(*capture);
        files.writeWritableFileInBackground(kCaptureFile, [picture](std::string& error) {
            return picture->encodePNG(false, engine::PngEffort::Fast, &error);
        });
        engine::TextureCache::instance().rememberWrittenPicture(files.writablePathForFilename(kCaptureFile),
                                                                std::move(*capture));
    } else {
        engine::log("FeedBackForm: there is no screen to capture");
    }
    engine::Director::instance().pushScene(FeedBack::scene());
}
