/*
 * Turns UTF-8 text and a style into a picture whose pixels are all white and whose alpha channel
 * holds the text, or measures that text without drawing it. Measuring, metrics and rendering each
 * begin with layOut, which picks a font file, opens it through a cache, gives every character a
 * font, wraps, and groups characters into runs. The resulting layout borrows font pointers that
 * the cache owns, so it must be used before closeFonts runs. The cache is changed without a lock,
 * so calls on one rasterizer must not overlap.
 */
#include "engine/platform/sdl/SdlTextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureHeader.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {

namespace {

// System fonts ----------------------------------------------------------------------------------

// Where fontconfig keeps fonts on Debian, then the per-user places.
std::vector<std::filesystem::path> fontDirectories() {
    // The order is the search order: a system font is found before a per-user one of the same
    // name. With HOME unset or empty only the system places remain.
    std::vector<std::filesystem::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        dirs.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    return dirs;
}

// The first of the file names found under the font directories; the usual Debian places are
// tried before a full walk.
std::string findSystemFont(std::initializer_list<const char*> fileNames,
                           std::initializer_list<const char*> usualPaths) {
    // The error_code overloads keep a missing or unreadable path from throwing; it simply counts
    // as not found.
    std::error_code ec;
    for (const char* p : usualPaths)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    // Names are the outer loop, so an earlier name found in the last directory still beats a later
    // name in the first.
    for (const char* name : fileNames) {
        for (const auto& dir : fontDirectories()) {
            if (!std::filesystem::is_directory(dir, ec)) continue;
            std::filesystem::recursive_directory_iterator it(
                dir, std::filesystem::directory_options::skip_permission_denied, ec), end;
            // A failed start or step ends the walk of this directory only; the next directory is
            // still searched.
            for (; !ec && it != end; it.increment(ec)) {
                if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
            }
            ec.clear();
        }
    }
    return {};
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// of non-ASCII UTF-8 would be where char is signed.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Decides where a line may break without a space. The ranges take in kana, Hangul syllables,
// full-width forms and supplementary ideographs, and also U+3000, which isSpace accepts too.
bool isCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

bool isSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// A size of zero or less becomes 1 rather than failing. Both layOut and open clamp to this range.
constexpr int kMinPixelSize = 1, kMaxPixelSize = 512;
// Largest picture one label may make (pixels a side), that of any picture; text beyond is cut.
constexpr int kMaxLabelSide = int(kMaxPictureSide);

}  // namespace

// SdlTextRasterizer ------------------------------------------------------------------------------

SdlTextRasterizer& SdlTextRasterizer::instance() {
    // Lives for the process, like the engine's other singletons.
    static SdlTextRasterizer* rasterizer = new SdlTextRasterizer();
    return *rasterizer;
}

// What is installed is a pointer to an object that is never deleted, so it stays valid until the
// process ends.
void SdlTextRasterizer::installForNodes() { TextRasterizer::install(&instance()); }

SdlTextRasterizer::SdlTextRasterizer() = default;

SdlTextRasterizer::~SdlTextRasterizer() { closeFonts(); }

// Entries may be null, left by files that failed to open, hence the test. Every font pointer
// handed out earlier, including those inside a Layout, dangles after this.
void SdlTextRasterizer::closeFonts() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
}

// The search runs once per process and its result is kept, even an empty one, so a font installed
// while the program runs is not noticed.
std::string SdlTextRasterizer::defaultFontFile() {
    static const std::string path = findSystemFont(
        {"DejaVuSans.ttf"}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    return path;
}

std::string SdlTextRasterizer::boldFontFile() {
    static const std::string path = findSystemFont(
        {"DejaVuSans-Bold.ttf"}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    return path.empty() ? defaultFontFile() : path;
}

// Empty when no Japanese font is installed; callers test for that before using it.
std::string SdlTextRasterizer::fallbackFontFile() {
    static const std::string path = findSystemFont(
        {"VL-Gothic-Regular.ttf", "VL-PGothic-Regular.ttf", "fonts-japanese-gothic.ttf"},
        {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
         "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"});
    return path;
}

// Resolves a style's font name in order: asset file, Japanese face, bold face, default. "Arial
// Bold" tries "Arial Bold.ttf", then "Arial Bold.otf", then gives the bold file. "MS Gothic Bold"
// gives the Japanese font, since gothic is tested before bold. The result is empty if no system
// font was found either.
std::string SdlTextRasterizer::fontFileFor(const std::string& fontName) const {
    const std::string lower = lowerCase(fontName);
    if (!fontName.empty()) {
        // A font that ships with the game's assets wins over the system's.
        std::vector<std::string> candidates;
        // Only the extension test ignores case; the candidate keeps the caller's spelling for the
        // file lookup.
        if (endsWith(lower, ".ttf") || endsWith(lower, ".otf")) candidates.push_back(fontName);
        else { candidates.push_back(fontName + ".ttf"); candidates.push_back(fontName + ".otf"); }
        const FileUtils& files = FileUtils::instance();
        for (const auto& c : candidates)
            if (files.isFileExist(c)) return files.fullPathForFilename(c);
    }
    // Names of Japanese gothic faces go to the Japanese font, bold names to the bold face, and
    // every other name (the form's "Verdana", "Arial", ...) to DejaVu Sans.
    if (lower.find("gothic") != std::string::npos && !fallbackFontFile().empty()) return fallbackFontFile();
    if (lower.find("bold") != std::string::npos) return boldFontFile();
    return defaultFontFile();
}

// Returns a font owned by fonts_, which callers must not close, or null when the path is empty,
// the library will not start or the file cannot be opened.
TTF_Font* SdlTextRasterizer::open(const std::string& path, int pixelSize) {
    if (path.empty()) return nullptr;
    if (!ttfReady_) {
        // Other code may have started the library already. A failed start leaves ttfReady_ false,
        // so the next call tries again.
        if (!TTF_WasInit() && TTF_Init() != 0) {
            log("TextRasterizer: cannot start the font library: %s", TTF_GetError());
            return nullptr;
        }
        ttfReady_ = true;
    }
    // Clamped before the key is made, so sizes 0 and 1 share one cached font.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    const auto key = std::make_pair(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        // Remembered, so a broken font file is reported once rather than on every label.
        log("TextRasterizer: cannot open font '%s': %s", path.c_str(), TTF_GetError());
        fonts_[key] = nullptr;
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_[key] = font;
    return font;
}

// Works in passes: choose fonts, assign one to each character, wrap by summed advances, take line
// metrics from the fonts used, then build runs and measure them. Gives nullopt only when neither
// the named font nor the default opens.
std::optional<SdlTextRasterizer::Layout> SdlTextRasterizer::layOut(const std::string& utf8, const TextStyle& style) {
    const int px = std::clamp(style.pixelSize, kMinPixelSize, kMaxPixelSize);
    const std::string fontFile = fontFileFor(style.fontName);
    TTF_Font* primary = open(fontFile, px);
    if (!primary) primary = open(defaultFontFile(), px);
    if (!primary) {
        log("TextRasterizer: no font for '%s' (DejaVu Sans is not installed)", style.fontName.c_str());
        return std::nullopt;
    }
    TTF_Font* fallback = nullptr;
    const std::string fallbackPath = fallbackFontFile();
    // Skipped when the main font already is the fallback file, as a second lookup there would find
    // nothing new.
    if (!fallbackPath.empty() && fallbackPath != fontFile) fallback = open(fallbackPath, px);

    // Each character goes to the first font that has a glyph for it.
    struct Glyph {
        char32_t cp;
        TTF_Font* font;
        int advance;
    };
    std::u32string cps = decodeUtf8(utf8);
    std::vector<std::vector<Glyph>> lines(1);
    std::vector<TTF_Font*> used;
    auto fontFor = [&](char32_t cp) {
        if (TTF_GlyphIsProvided32(primary, cp)) return primary;
        if (fallback && TTF_GlyphIsProvided32(fallback, cp)) return fallback;
        // With no glyph in either font the character stays with the main font, which draws its
        // missing-glyph shape.
        return primary;
    };
    // Empty text has no lines and so no height, while a lone newline makes two empty lines.
    if (cps.empty()) lines.clear();
    for (char32_t cp : cps) {
        // Dropping the carriage return makes CRLF count as one line break.
        if (cp == '\r') continue;
        if (cp == '\n') { lines.emplace_back(); continue; }
        if (cp == '\t') cp = ' ';
        TTF_Font* f = fontFor(cp);
        int minx, maxx, miny, maxy, advance = 0;
        if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) advance = 0;
        lines.back().push_back({cp, f, advance});
        if (std::find(used.begin(), used.end(), f) == used.end()) used.push_back(f);
    }

    // Greedy wrapping: break after the last space, or next to a CJK character, that fits.
    if (style.wrap && style.boxWidth > 0) {
        std::vector<std::vector<Glyph>> wrapped;
        for (auto& line : lines) {
            std::vector<Glyph> current;
            int width = 0;
            bool wrappedHere = false;
            for (const Glyph& g : line) {
                // A space never triggers a wrap, and a line holding nothing yet always takes the
                // glyph, so one wider than the box still gets placed. With a box of 50 and
                // advances of 10, "aaa bbb" fills up at "aaa b"; the next b would reach 60, the
                // cut falls after the space, "aaa" is stored and "b" starts the new line.
                if (!current.empty() && width + g.advance > style.boxWidth && !isSpace(g.cp)) {
                    // Find the last break opportunity in the current line.
                    size_t cut = 0;
                    for (size_t k = current.size(); k > 0; --k) {
                        const char32_t before = current[k - 1].cp;
                        // At the end of the line the character after the cut is the incoming one,
                        // so a break right before it is considered too.
                        const char32_t after = k < current.size() ? current[k].cp : g.cp;
                        if (isSpace(before) || isCjk(before) || isCjk(after)) {
                            cut = k;
                            break;
                        }
                    }
                    // No break opportunity: the word is split just before the incoming glyph.
                    if (cut == 0) cut = current.size();
                    std::vector<Glyph> rest(current.begin() + cut, current.end());
                    current.resize(cut);
                    while (!current.empty() && isSpace(current.back().cp)) current.pop_back();
                    wrapped.push_back(std::move(current));
                    current = std::move(rest);
                    width = 0;
                    for (const Glyph& r : current) width += r.advance;
                    wrappedHere = true;
                }
                if (current.empty() && isSpace(g.cp) && wrappedHere) continue;  // no leading space after a wrap
                current.push_back(g);
                width += g.advance;
            }
            // Stored even when empty, so blank lines in the text survive wrapping.
            wrapped.push_back(std::move(current));
        }
        lines = std::move(wrapped);
    }

    Layout layout;
    int descent = 0;
    // Text with no drawable characters still gets the main font's line height.
    if (used.empty()) used.push_back(primary);
    for (TTF_Font* f : used) {
        layout.ascent = std::max(layout.ascent, TTF_FontAscent(f));
        // SDL_ttf gives the descent as a negative number, below the baseline.
        descent = std::max(descent, -TTF_FontDescent(f));
        layout.lineHeight = std::max(layout.lineHeight, TTF_FontLineSkip(f));
    }
    // Fonts may differ in ascent and descent, so their largest values together can exceed any one
    // line skip: 20 and 6 need 26 even if both skips are 24.
    layout.lineHeight = std::max(layout.lineHeight, layout.ascent + descent);
    for (const auto& glyphs : lines) {
        Line line;
        // The inner loop advances i. It takes at least one glyph, because the run's font is that
        // of glyph i.
        for (size_t i = 0; i < glyphs.size();) {
            Run run;
            run.font = glyphs[i].font;
            std::u32string text;
            while (i < glyphs.size() && glyphs[i].font == run.font) text.push_back(glyphs[i++].cp);
            run.text = encodeUtf8(text);
            int w = 0, h = 0;
            // Measured as a whole string, so the width can differ from the advances summed for
            // wrapping.
            if (TTF_SizeUTF8(run.font, run.text.c_str(), &w, &h) != 0) w = 0;
            run.width = w;
            line.width += w;
            line.runs.push_back(std::move(run));
        }
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(std::move(line));
    }
    layout.height = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    return layout;
}

// Each axis is settled by itself: a positive box side wins over the text's own. Text of 120 by 38
// with a box of 200 by 0 gives 200 by 38.
std::pair<int, int> SdlTextRasterizer::pictureSize(const Layout& layout, const TextStyle& style) {
    return {std::min(style.boxWidth > 0 ? style.boxWidth : layout.width, kMaxLabelSide),
            std::min(style.boxHeight > 0 ? style.boxHeight : layout.height, kMaxLabelSide)};
}

// Shares layOut and pictureSize with render, so the size agrees with the picture render makes.
std::optional<std::pair<int, int>> SdlTextRasterizer::measure(const std::string& utf8, const TextStyle& style) {
    auto layout = layOut(utf8, style);
    if (!layout) return std::nullopt;
    return pictureSize(*layout, style);
}

// Reports the text's own extent, ignoring the box's height and the picture limit; the box width
// counts only through wrapping.
std::optional<TextMetrics> SdlTextRasterizer::metrics(const std::string& utf8, const TextStyle& style) {
    auto layout = layOut(utf8, style);
    if (!layout) return std::nullopt;
    TextMetrics m;
    m.width = layout->width;
    m.height = layout->height;
    m.lineHeight = layout->lineHeight;
    m.lines = static_cast<int>(layout->lines.size());
    m.lastLineWidth = layout->lines.empty() ? 0 : layout->lines.back().width;
    return m;
}

std::optional<Image> SdlTextRasterizer::render(const std::string& utf8, const TextStyle& style) {
    auto layout = layOut(utf8, style);
    if (!layout) return std::nullopt;
    const auto [w, h] = pictureSize(*layout, style);
    // An empty picture means there is nothing to draw, whereas nullopt means no font could be
    // opened.
    if (w <= 0 || h <= 0) return Image();

    // White everywhere; the text is in the alpha channel.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;

    int top = 0;
    // May be negative when the text is taller than the picture: height 40 and text 57 give -8, and
    // the rows above the edge are cut.
    if (style.vAlign == TextVAlignment::Center) top = (h - layout->height) / 2;
    else if (style.vAlign == TextVAlignment::Bottom) top = h - layout->height;

    const SDL_Color white{255, 255, 255, 255};
    for (size_t li = 0; li < layout->lines.size(); ++li) {
        const Line& line = layout->lines[li];
        int x = 0;
        if (style.hAlign == TextHAlignment::Center) x = (w - line.width) / 2;
        else if (style.hAlign == TextHAlignment::Right) x = w - line.width;
        const int lineTop = top + static_cast<int>(li) * layout->lineHeight;
        if (lineTop >= h || lineTop + layout->lineHeight <= 0) continue;
        for (const Run& run : line.runs) {
            // x moves on by the run's width even when nothing is drawn, here and on the failures
            // below, so later runs keep their places.
            if (run.text.empty() || x >= w) { x += run.width; continue; }
            SDL_Surface* raw = TTF_RenderUTF8_Blended(run.font, run.text.c_str(), white);
            if (!raw) {
                log("TextRasterizer: cannot draw text: %s", TTF_GetError());
                x += run.width;
                continue;
            }
            // RGBA32 means bytes in the order R, G, B, A on any byte order, which is why alpha is
            // read at offset 3 below.
            SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            if (!s) { x += run.width; continue; }
            // Runs of different fonts share the line's baseline.
            const int y0 = lineTop + layout->ascent - TTF_FontAscent(run.font);
            SDL_LockSurface(s);
            for (int sy = 0; sy < s->h; ++sy) {
                const int ty = y0 + sy;
                if (ty < 0 || ty >= h) continue;
                // Rows are stepped by pitch, since a surface may pad them beyond four bytes a
                // pixel.
                const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(sy) * s->pitch;
                for (int sx = 0; sx < s->w; ++sx) {
                    const int tx = x + sx;
                    if (tx < 0 || tx >= w) continue;
                    const unsigned a = row[sx * 4 + 3];
                    if (a == 0) continue;
                    uint8_t& dst = pixels[(static_cast<size_t>(ty) * w + tx) * 4 + 3];
                    // Composites over what is there, so overlapping runs do not erase each other:
                    // 128 over 128 gives 128 + 63 = 191. The sum cannot pass 255.
                    dst = static_cast<uint8_t>(a + dst * (255 - a) / 255);
                }
            }
            SDL_UnlockSurface(s);
            SDL_FreeSurface(s);
            x += run.width;
        }
    }
    return Image(w, h, std::move(pixels));
}

}  // namespace engine
