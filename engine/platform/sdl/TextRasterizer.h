#pragma once
// Text to pictures through SDL2_ttf: fonts by name, glyphs the font lacks from a fallback font.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Image.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// UTF-8 to code points; malformed bytes become U+FFFD, one per byte.
std::u32string decodeUtf8(std::string_view utf8);
/// Code points to UTF-8 (invalid ones as U+FFFD).
std::string encodeUtf8(std::u32string_view codePoints);

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

/// How to lay text out, in pixels.
struct TextStyle {
    std::string fontName;
    int pixelSize = 12;
    /// Box width (0: as wide as the text) and height (0: as tall as the text). Text wider or
    /// taller than a box is cut at its edges, as alignment places it.
    int boxWidth = 0, boxHeight = 0;
    /// With a box width, long lines wrap at spaces (or between CJK characters); without
    /// wrapping, lines only break at '\n'.
    bool wrap = true;
    TextHAlignment hAlign = TextHAlignment::Center;
    TextVAlignment vAlign = TextVAlignment::Top;
};

/// Renders UTF-8 text as white coverage (RGBA, alpha = ink) for a label to tint.
///
/// A font name is looked for first as an asset ("<name>.ttf", or the name itself when it ends
/// in .ttf or .otf), then mapped to a system font found under the usual font directories:
/// VL Gothic for names containing "Gothic", DejaVu Sans Bold for names containing "Bold", and
/// DejaVu Sans for every other name, "Verdana" included; DejaVu covers Latin, Greek and
/// Cyrillic. Characters the chosen font has no glyph for (kana, kanji) are drawn with VL Gothic
/// on the same baseline. A font file that cannot be opened is reported once and replaced by
/// DejaVu Sans. Main thread only.
class TextRasterizer {
public:
    static TextRasterizer& instance();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// The font file a name resolves to ("" when none can be found).
    std::string fontFileFor(const std::string& fontName) const;
    /// The laid-out text; an empty picture for empty text without a box, nothing (logged) when
    /// no font can be opened.
    std::optional<Image> render(const std::string& utf8, const TextStyle& style);
    /// The size render would give, without drawing.
    std::optional<std::pair<int, int>> measure(const std::string& utf8, const TextStyle& style);
    /// How text lays out (pixels), before any box cuts it.
    struct Metrics {
        int width = 0, height = 0;  ///< the text's own size
        int lineHeight = 0;
        int lines = 0;
        int lastLineWidth = 0;      ///< where typing would go on
    };
    std::optional<Metrics> metrics(const std::string& utf8, const TextStyle& style);

    /// The system fonts used when a name is not an asset (full paths; "" when not installed).
    static std::string defaultFontFile();
    static std::string boldFontFile();
    static std::string fallbackFontFile();

    /// Closes every open font (fonts are opened again on demand).
    void closeFonts();

private:
    TextRasterizer();
    struct Run {
        TTF_Font* font = nullptr;
        std::string text;
        int width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int width = 0, height = 0, lineHeight = 0, ascent = 0;
    };
    TTF_Font* open(const std::string& path, int pixelSize);
    std::optional<Layout> layOut(const std::string& utf8, const TextStyle& style);
    /// The picture's size: the box where one is set, else the text's own; cut at the largest side.
    static std::pair<int, int> pictureSize(const Layout& layout, const TextStyle& style);

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    bool ttfReady_ = false;
};

}  // namespace engine
