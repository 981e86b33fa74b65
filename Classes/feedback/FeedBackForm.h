#pragma once
// The feedback trigger every screen carries: a layer with no picture that hears the
// accelerometer and, on a shake, captures the screen and opens the feedback form over it.

#include "engine/nodes/Layer.h"

/// z order at which each screen adds its feedback trigger, above everything else.
inline constexpr int kFeedbackTriggerZ = 2000;

class FeedBackForm : public engine::Layer {
public:
    /// A sample beyond this many g on any one axis is a shake (4 * 480 / 1024 for the window).
    static constexpr double kShakeThreshold = 1.875;
    /// The raw capture the form shows, written to the writable directory without alpha.
    static constexpr const char* kCaptureFile = "FeddBackImage.png";
    static constexpr const char* kShutterSound = "Instabug-ShutterSound.ogg";

    static FeedBackForm* create();
    /// Adds a new trigger to the screen's main layer at kFeedbackTriggerZ.
    static void addTo(engine::Node* layer);

    bool init() override;
    const char* kind() const override { return "FeedBackForm"; }
    void didAccelerate(const engine::Acceleration& acceleration) override;

    /// Captures the parent layer into kCaptureFile and pushes the form's scene.
    void Detect_Long_Press();

    /// True for a sample beyond the threshold on x, y or z (strictly).
    static bool isShake(const engine::Acceleration& acceleration);
};

/// Calls an instance method ("adhide", "adshow") on the object the activity's static getAd
/// returns; nothing happens when the lookup fails.
void callBannerAd(const char* method);
