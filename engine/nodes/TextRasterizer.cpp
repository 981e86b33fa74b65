/*
 * Holds the one rasterizer shared by the whole process, and a flag that keeps the message about a
 * missing one from repeating on every request.
 */
#include "engine/nodes/TextRasterizer.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
TextRasterizer* g_current = nullptr;
bool g_toldMissing = false;
}  // namespace

TextRasterizer* TextRasterizer::current() { return g_current; }

TextRasterizer* TextRasterizer::currentFor(const char* user) {
    if (!g_current && !g_toldMissing) {
        g_toldMissing = true;
        log("%s: no text rasterizer is installed; text shows nothing", user);
    }
    return g_current;
}

void TextRasterizer::install(TextRasterizer* rasterizer) {
    g_current = rasterizer;
    // Lets the message appear once more if null was installed.
    g_toldMissing = false;
}

}  // namespace engine
