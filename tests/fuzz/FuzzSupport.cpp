// The fuzz targets' shared log silencer.

#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

namespace fuzzsupport {

void quietLog() {
    static const bool once = [] {
        const char* show = std::getenv("SPLASHKIN_FUZZ_LOG");
        if (!show || std::strcmp(show, "1") != 0) engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)once;
}

}  // namespace fuzzsupport
