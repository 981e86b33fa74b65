// The headless runner's scripts: any bytes parsed whole, and line by line as standard input is.

#include <string_view>

#include "FuzzSupport.h"
#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    headless::ParsedScript script = headless::parseScript(text);
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        headless::parseLine(text.substr(start, end - start), ++number);
        start = end + 1;
    }
    (void)script;
    return 0;
}
