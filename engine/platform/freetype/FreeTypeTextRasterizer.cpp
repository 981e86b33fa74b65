/*
 * Lays out UTF-8 text with FreeType and draws it as a white picture with the glyphs in the alpha
 * channel. Measuring and drawing both start from layOut(), which picks fonts, wraps lines and
 * gives each glyph a pen position in 1/64 px; render() then loads the glyphs again and blends them
 * in. Opened fonts are cached by file and pixel size, and all sizes of a file share its bytes.
 * Layouts hold plain pointers into that cache, so closeFonts() must not run while one is in use.
 */
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureHeader.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine {

namespace {

// System fonts ----------------------------------------------------------------------------------

// Where fontconfig keeps fonts on Debian, then the per-user places.
std::vector<std::filesystem::path> fontDirectories() {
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
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    for (const char* p : usualPaths)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    // Names are the outer loop, so an earlier name found in any directory beats a later one.
    for (const char* name : fileNames) {
        for (const auto& dir : fontDirectories()) {
            if (!std::filesystem::is_directory(dir, ec)) continue;
            std::filesystem::recursive_directory_iterator it(
                dir, std::filesystem::directory_options::skip_permission_denied, ec), end;
            for (; !ec && it != end; it.increment(ec)) {
                if (it->path().filename() == name && it->is_regular_file(ec)) return it->path().string();
            }
            ec.clear();
        }
    }
    return {};
}

// Works byte by byte. The unsigned char parameter matters because tolower() is undefined for most
// negative values, which UTF-8 bytes would give where char is signed.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Characters beside which a line may break without a space. The first range runs from the CJK
// radicals through kana to the unified ideographs, so U+3042 counts; the others take in Hangul
// syllables, compatibility ideographs, full-width forms and the supplementary ideographs.
bool isCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// 0x3000 is the ideographic space. Line breaks are absent because layOut() splits on them first.
bool isSpace(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

constexpr int kMinPixelSize = 1, kMaxPixelSize = 512;
// Largest picture one label may make (pixels a side), that of any picture; text beyond is cut.
constexpr int kMaxLabelSide = int(kMaxPictureSide);
// Light hinting: glyphs snap to the pixel grid vertically only, so shapes keep their widths.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

// 26.6 fixed point to whole pixels.
int ceilPixels(long v) { return static_cast<int>((v + 63) >> 6); }

}  // namespace

/// One font file at one pixel size, with what its glyphs measure.
struct FreeTypeTextRasterizer::Font {
    FT_Face face = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // FreeType reads the face from these
    int ascent = 0, descent = 0, lineSkip = 0;           // pixels; descent below the baseline, positive
    std::unordered_map<uint32_t, long> advances;         // by glyph index, 1/64 px

    // The destructor body runs before the members go, so the face is closed while bytes still
    // lives.
    ~Font() {
        if (face) FT_Done_Face(face);
    }
    uint32_t glyphIndex(char32_t cp) const { return FT_Get_Char_Index(face, cp); }
    // Cached because layout asks once per character. A glyph that fails to load counts as 0 wide,
    // and that is remembered too.
    long advance(uint32_t index) {
        if (auto it = advances.find(index); it != advances.end()) return it->second;
        const long a = FT_Load_Glyph(face, index, kLoadFlags) == 0 ? face->glyph->advance.x : 0;
        advances.emplace(index, a);
        return a;
    }
    long kerning(uint32_t left, uint32_t right) const {
        if (!FT_HAS_KERNING(face) || !left || !right) return 0;
        FT_Vector delta{0, 0};
        return FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &delta) == 0 ? delta.x : 0;
    }
};

// FreeTypeTextRasterizer -------------------------------------------------------------------------

FreeTypeTextRasterizer& FreeTypeTextRasterizer::instance() {
    // Lives for the process, like the engine's other singletons.
    static FreeTypeTextRasterizer* rasterizer = new FreeTypeTextRasterizer();
    return *rasterizer;
}

void FreeTypeTextRasterizer::installForNodes() { TextRasterizer::install(&instance()); }

FreeTypeTextRasterizer::FreeTypeTextRasterizer() = default;

FreeTypeTextRasterizer::~FreeTypeTextRasterizer() {
    closeFonts();
    if (library_) FT_Done_FreeType(library_);
}

void FreeTypeTextRasterizer::closeFonts() {
    fonts_.clear();  // the faces before the bytes they read
    files_.clear();
}

// Searched once per process; an empty result is kept as well, so a font installed later is not
// seen until a restart.
std::string FreeTypeTextRasterizer::defaultFontFile() {
    static const std::string path = findSystemFont(
        {"DejaVuSans.ttf"}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    return path;
}

std::string FreeTypeTextRasterizer::boldFontFile() {
    static const std::string path = findSystemFont(
        {"DejaVuSans-Bold.ttf"}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"});
    return path.empty() ? defaultFontFile() : path;
}

std::string FreeTypeTextRasterizer::fallbackFontFile() {
    static const std::string path = findSystemFont(
        {"VL-Gothic-Regular.ttf", "VL-PGothic-Regular.ttf", "fonts-japanese-gothic.ttf"},
        {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf",
         "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"});
    return path;
}

// The lookup in the assets keeps the name's own case, and the lowered copy serves only the tests:
// "Title" tries Title.ttf, then Title.otf, while "Title.TTF" is tried as it is.
std::string FreeTypeTextRasterizer::fontFileFor(const std::string& fontName) const {
    const std::string lower = lowerCase(fontName);
    if (!fontName.empty()) {
        // A font that ships with the game's assets wins over the system's.
        std::vector<std::string> candidates;
        if (endsWith(lower, ".ttf") || endsWith(lower, ".otf")) candidates.push_back(fontName);
        else { candidates.push_back(fontName + ".ttf"); candidates.push_back(fontName + ".otf"); }
        const FileUtils& files = FileUtils::instance();
        for (const auto& c : candidates)
            if (files.isFileExist(c)) return files.fullPathForFilename(c);
    }
    // Names of Japanese gothic faces go to the Japanese font, bold names to the bold face, and
    // every other name (the form's "Verdana", "Arial", ...) to DejaVu Sans.
    if (lower.find("gothic") != std::string::npos && !fallbackFontFile().empty()) return fallbackFontFile();
    // Comes after the gothic test, so a name with both words gets the Japanese font if one is
    // installed.
    if (lower.find("bold") != std::string::npos) return boldFontFile();
    return defaultFontFile();
}

FreeTypeTextRasterizer::Font* FreeTypeTextRasterizer::open(const std::string& path, int pixelSize) {
    if (path.empty()) return nullptr;
    if (!library_) {
        if (libraryFailed_) return nullptr;
        if (FT_Init_FreeType(&library_) != 0) {
            log("TextRasterizer: cannot start the font library");
            library_ = nullptr;
            libraryFailed_ = true;
            return nullptr;
        }
    }
    // Clamped before the key is built, so a request for 600 px shares the entry for 512.
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    const auto key = std::make_pair(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    // Remembered as null on failure, so a broken font file is reported once rather than on
    // every label.
    std::unique_ptr<Font>& slot = fonts_[key];
    auto& bytes = files_[path];
    if (!bytes) {
        std::string why;
        auto data = FileUtils::readFile(path, &why);
        if (!data) {
            log("TextRasterizer: cannot open font '%s': %s", path.c_str(), why.c_str());
            files_.erase(path);
            return nullptr;
        }
        bytes = std::make_shared<const std::vector<uint8_t>>(std::move(*data));
    }
    auto font = std::make_unique<Font>();
    font->bytes = bytes;
    if (FT_New_Memory_Face(library_, font->bytes->data(), static_cast<FT_Long>(font->bytes->size()), 0,
                           &font->face) != 0) {
        // Keeps ~Font() from closing a face that was never opened.
        font->face = nullptr;
        log("TextRasterizer: cannot open font '%s': not a font FreeType can read", path.c_str());
        return nullptr;
    }
    // Bitmap-only fonts are refused; ~Font() closes the face on this return and the slot stays
    // null.
    if (!FT_IS_SCALABLE(font->face) || FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        log("TextRasterizer: cannot open font '%s': it has no outlines to scale", path.c_str());
        return nullptr;
    }
    FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
    // The face's own line metrics at this size, rounded up to whole pixels.
    const FT_Fixed scale = font->face->size->metrics.y_scale;
    // The ascender is in font units and the scale turns it into 1/64 px; a result of 912, or 14.25
    // px, gives (912 + 63) >> 6 = 15.
    font->ascent = ceilPixels(FT_MulFix(font->face->ascender, scale));
    font->descent = -ceilPixels(FT_MulFix(font->face->descender, scale));
    font->lineSkip = ceilPixels(FT_MulFix(font->face->height, scale));
    slot = std::move(font);
    return slot.get();
}

// Returns nothing only when neither the font chosen for the name nor the default opens. Text with
// no characters gives a layout with no lines and zero width and height.
std::optional<FreeTypeTextRasterizer::Layout> FreeTypeTextRasterizer::layOut(const std::string& utf8,
                                                                               const TextStyle& style) {
    const int px = std::clamp(style.pixelSize, kMinPixelSize, kMaxPixelSize);
    const std::string fontFile = fontFileFor(style.fontName);
    Font* primary = open(fontFile, px);
    if (!primary) primary = open(defaultFontFile(), px);
    if (!primary) {
        log("TextRasterizer: no font for '%s' (DejaVu Sans is not installed)", style.fontName.c_str());
        return std::nullopt;
    }
    Font* fallback = nullptr;
    const std::string fallbackPath = fallbackFontFile();
    if (!fallbackPath.empty() && fallbackPath != fontFile) fallback = open(fallbackPath, px);

    // Each character goes to the first font that has a glyph for it.
    struct Glyph {
        char32_t cp;
        Font* font;
        uint32_t index;
        long advance;
    };
    std::u32string cps = decodeUtf8(utf8);
    std::vector<std::vector<Glyph>> lines(1);
    std::vector<Font*> used;
    if (cps.empty()) lines.clear();
    for (char32_t cp : cps) {
        if (cp == '\r') continue;
        // A break at the end leaves an empty last line, so "a" followed by a break gives two
        // lines.
        if (cp == '\n') { lines.emplace_back(); continue; }
        if (cp == '\t') cp = ' ';
        Font* f = primary;
        uint32_t index = primary->glyphIndex(cp);
        // When neither font has the character, index 0 stays with the primary font, so its
        // missing-glyph shape is used.
        if (!index && fallback) {
            if (const uint32_t other = fallback->glyphIndex(cp)) {
                f = fallback;
                index = other;
            }
        }
        lines.back().push_back({cp, f, index, f->advance(index)});
        if (std::find(used.begin(), used.end(), f) == used.end()) used.push_back(f);
    }

    // Greedy wrapping: break after the last space, or next to a CJK character, that fits.
    if (style.wrap && style.boxWidth > 0) {
        // Advances are in 1/64 px, so the box is too: 100 px become 6400.
        const long box = long(style.boxWidth) * 64;
        std::vector<std::vector<Glyph>> wrapped;
        for (auto& line : lines) {
            std::vector<Glyph> current;
            long width = 0;
            bool wrappedHere = false;
            for (const Glyph& g : line) {
                // A space never triggers a wrap; it may hang past the box and is trimmed when the
                // line breaks. With 10 px glyphs in an 80 px box, "hello wo" fills all 5120 units
                // and an "r" would pass them; the scan stops after the space, "hello" is stored
                // and "wo" starts the next line.
                if (!current.empty() && width + g.advance > box && !isSpace(g.cp)) {
                    // Find the last break opportunity in the current line.
                    size_t cut = 0;
                    for (size_t k = current.size(); k > 0; --k) {
                        const char32_t before = current[k - 1].cp;
                        const char32_t after = k < current.size() ? current[k].cp : g.cp;
                        if (isSpace(before) || isCjk(before) || isCjk(after)) {
                            cut = k;
                            break;
                        }
                    }
                    // No place to break, so the word is split before g. As current is not empty
                    // here, cut is at least 1 and each wrap takes something off the line.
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
            // Also runs for a line with no glyphs, so blank lines survive wrapping.
            wrapped.push_back(std::move(current));
        }
        lines = std::move(wrapped);
    }

    Layout layout;
    int descent = 0;
    // Text made only of line breaks still gets the primary font's line height, so its blank lines
    // take up room.
    if (used.empty()) used.push_back(primary);
    for (Font* f : used) {
        layout.ascent = std::max(layout.ascent, f->ascent);
        descent = std::max(descent, f->descent);
        layout.lineHeight = std::max(layout.lineHeight, f->lineSkip);
    }
    // Mixed fonts can need more than any one line skip: ascent 19 from one and descent 6 from
    // another raise a skip of 23 to 25.
    layout.lineHeight = std::max(layout.lineHeight, layout.ascent + descent);
    for (const auto& glyphs : lines) {
        Line line;
        long pen = 0;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            // Pairs kern within one font only.
            if (i > 0 && glyphs[i - 1].font == g.font) pen += g.font->kerning(glyphs[i - 1].index, g.index);
            line.glyphs.push_back({g.font, g.index, pen});
            pen += g.advance;
        }
        // Rounded up so that a part of a pixel still counts: a pen at 650 gives 11. Negative
        // kerning could pull the pen below zero, hence the floor.
        line.width = std::max(0, ceilPixels(pen));
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(std::move(line));
    }
    layout.height = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    return layout;
}

// Each side is chosen on its own: a box width of 200 with no box height and text of 120 x 40 gives
// 200 x 40. measure() and render() share this, so their sizes agree.
std::pair<int, int> FreeTypeTextRasterizer::pictureSize(const Layout& layout, const TextStyle& style) {
    return {std::min(style.boxWidth > 0 ? style.boxWidth : layout.width, kMaxLabelSide),
            std::min(style.boxHeight > 0 ? style.boxHeight : layout.height, kMaxLabelSide)};
}

std::optional<std::pair<int, int>> FreeTypeTextRasterizer::measure(const std::string& utf8, const TextStyle& style) {
    auto layout = layOut(utf8, style);
    if (!layout) return std::nullopt;
    return pictureSize(*layout, style);
}

// Reports the text's own extent, neither padded to the box nor capped; the box counts only through
// wrapping.
std::optional<TextMetrics> FreeTypeTextRasterizer::metrics(const std::string& utf8, const TextStyle& style) {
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

std::optional<Image> FreeTypeTextRasterizer::render(const std::string& utf8, const TextStyle& style) {
    auto layout = layOut(utf8, style);
    if (!layout) return std::nullopt;
    const auto [w, h] = pictureSize(*layout, style);
    // Empty text without a box ends here as an empty image, unlike the nothing returned when no
    // font opens.
    if (w <= 0 || h <= 0) return Image();

    // White everywhere; the text is in the alpha channel.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;

    int top = 0;
    // Goes negative when the text is taller than the picture: heights of 40 and 60 give -10, and
    // the bounds checks below clip both ends.
    if (style.vAlign == TextVAlignment::Center) top = (h - layout->height) / 2;
    else if (style.vAlign == TextVAlignment::Bottom) top = h - layout->height;

    for (size_t li = 0; li < layout->lines.size(); ++li) {
        const Line& line = layout->lines[li];
        int x = 0;
        if (style.hAlign == TextHAlignment::Center) x = (w - line.width) / 2;
        else if (style.hAlign == TextHAlignment::Right) x = w - line.width;
        const int lineTop = top + static_cast<int>(li) * layout->lineHeight;
        if (lineTop >= h || lineTop + layout->lineHeight <= 0) continue;
        // Glyphs of every font share the line's baseline.
        const int baseline = lineTop + layout->ascent;
        for (const Placed& p : line.glyphs) {
            // Rounds to the nearest pixel: 95 gives 1 and 96 gives 2.
            const int penX = x + static_cast<int>((p.penX + 32) >> 6);
            if (penX >= w) break;
            FT_Face face = p.font->face;
            // The face has a single glyph slot that each load overwrites, so the bitmap is used up
            // before the next load. The flags match those in advance(), so shapes fit the measured
            // widths.
            if (FT_Load_Glyph(face, p.index, kLoadFlags) != 0) continue;
            if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
                continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // The loop below reads one byte per pixel as coverage, so other pixel modes are left
            // out.
            if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            const int left = penX + face->glyph->bitmap_left;
            // bitmap_top counts up from the baseline while picture rows count down: baseline 15
            // and top 11 start at row 4.
            const int glyphTop = baseline - face->glyph->bitmap_top;
            for (unsigned gy = 0; gy < bitmap.rows; ++gy) {
                const int ty = glyphTop + static_cast<int>(gy);
                if (ty < 0 || ty >= h) continue;
                // pitch is the signed step between rows and can differ from width; the cast keeps
                // the product signed.
                const uint8_t* row = bitmap.buffer + static_cast<long>(gy) * bitmap.pitch;
                for (unsigned gx = 0; gx < bitmap.width; ++gx) {
                    const int tx = left + static_cast<int>(gx);
                    if (tx < 0 || tx >= w) continue;
                    const unsigned a = row[gx];
                    if (a == 0) continue;
                    // Overlapping glyphs (kerned pairs) add up as ink over ink.
                    uint8_t& dst = pixels[(static_cast<size_t>(ty) * w + tx) * 4 + 3];
                    // 128 over 128 gives 128 + 63 = 191. The sum cannot pass 255, as the old value
                    // adds at most 255 - a.
                    dst = static_cast<uint8_t>(a + dst * (255 - a) / 255);
                }
            }
        }
    }
    return Image(w, h, std::move(pixels));
}

}  // namespace engine
