#include "FeedBackForm.h"

#include <cmath>

#include "FeedBack.h"
#include "GameState.h"
#include "Layout.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/RenderTexture.h"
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
    const engine::Size win = Layout::winSize();
    if (engine::RenderTexture* capture = engine::RenderTexture::create(int(win.width), int(win.height))) {
        capture->setPosition(win.width / 2, win.height / 2);
        if (engine::Node* layer = parent()) {
            capture->begin();
            capture->visitNode(layer);
            capture->end();
        }
        if (!capture->saveToFile(kCaptureFile, false)) engine::log("FeedBackForm: the capture was not saved");
    }
    engine::Director::instance().pushScene(FeedBack::scene());
}
