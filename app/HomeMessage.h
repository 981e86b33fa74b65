#pragma once
// The message the Java side sends to bring the game back to its title; the programs send it from
// a key of their own (the headless runner's `home`, the desktop's Home key, the page's Home key).

namespace app {

inline constexpr const char* kHomeMessage =
    R"({"calling_method_name":"ChangeLabelSelector","calling_method_params":{}})";

}  // namespace app
