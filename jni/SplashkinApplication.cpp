/*
 * Returns a new AppDelegate on each call, owned by the caller.
 */
#include "SplashkinApplication.h"

#include "AppDelegate.h"

std::unique_ptr<engine::Application> splashkinCreateApplication() { return std::make_unique<AppDelegate>(); }
