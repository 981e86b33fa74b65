#pragma once
// Text to pictures through SDL2_ttf: fonts by name, glyphs the font lacks from a fallback font.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Image.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

/// How to lay text out, in pixels.
struct TextStyle {
    std::string fontName;
    int pixelSize = 12;
    /// Wrap width (0: lines only break at '\n') and box height (0: as tall as the text).
    int boxWidth = 0, boxHeight = 0;
    TextHAlignment hAlign = TextHAlignment::Center;
    TextVAlignment vAlign = TextVAlignment::Top;
};

/// Renders UTF-8 text as white coverage (RGBA, alpha = ink) for a label to tint.
///
/// A font name is looked for first as "<name>.ttf" (or the name itself when it ends in .ttf or
/// .otf) among the assets, then mapped to a system font: DejaVu Sans (bold for names with
/// "Bold") for every other name, "Verdana" included, which covers Latin, Greek and Cyrillic.
/// Characters the chosen font has no glyph for (kana, kanji, hangul) are drawn with VL Gothic,
/// on the same baseline. Main thread only.
class TextRasterizer {
public:
    static TextRasterizer& instance();

    /// The font file a name resolves to ("" when none can be found).
    std::string fontFileFor(const std::string& fontName) const;
    /// The laid-out text; an empty picture for empty text without a box, nothing (logged) when
    /// no font can be opened.
    std::optional<Image> render(const std::string& utf8, const TextStyle& style);
    /// The size render would give, without drawing.
    std::optional<std::pair<int, int>> measure(const std::string& utf8, const TextStyle& style);

    static const char* defaultFontFile();
    static const char* boldFontFile();
    static const char* fallbackFontFile();

private:
    TextRasterizer();
    struct Run {
        TTF_Font* font;
        std::string text;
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

    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace engine
