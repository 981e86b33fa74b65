#pragma once
// The page's events, turned into the web platform's input: the canvas's touches and mouse, the
// keys, the device's motion, the page's visibility, the back button and the hidden text field.

#include <string>

namespace engine {
class WebPlatform;
}

namespace engine::web {

/// Registers every handler; they reach the platform until the page goes.
void listenToPage(WebPlatform& platform, const std::string& canvas);

}  // namespace engine::web
