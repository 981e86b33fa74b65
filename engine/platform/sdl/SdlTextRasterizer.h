#pragma once
// Text to pictures through SDL2_ttf: fonts by name, glyphs the font lacks from a fallback font.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/nodes/TextRasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

/// The text back end of every platform here, through SDL2_ttf.
///
/// A font name is looked for first as an asset ("<name>.ttf", or the name itself when it ends
/// in .ttf or .otf), then mapped to a system font found under the usual font directories:
/// VL Gothic for names containing "Gothic", DejaVu Sans Bold for names containing "Bold", and
/// DejaVu Sans for every other name, "Verdana" included; DejaVu covers Latin, Greek and
/// Cyrillic. Characters the chosen font has no glyph for (kana, kanji) are drawn with VL Gothic
/// on the same baseline. A font file that cannot be opened is reported once and replaced by
/// DejaVu Sans. Main thread only.
class SdlTextRasterizer final : public TextRasterizer {
public:
    static SdlTextRasterizer& instance();
    /// Makes it the one nodes use (TextRasterizer::current); platforms call it at start-up.
    static void installForNodes();
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    /// The font file a name resolves to ("" when none can be found).
    std::string fontFileFor(const std::string& fontName) const override;
    /// The laid-out text; an empty picture for empty text without a box, nothing (logged) when
    /// no font can be opened.
    std::optional<Image> render(const std::string& utf8, const TextStyle& style) override;
    /// The size render would give, without drawing.
    std::optional<std::pair<int, int>> measure(const std::string& utf8, const TextStyle& style) override;
    std::optional<TextMetrics> metrics(const std::string& utf8, const TextStyle& style) override;

    /// The system fonts used when a name is not an asset (full paths; "" when not installed).
    static std::string defaultFontFile();
    static std::string boldFontFile();
    static std::string fallbackFontFile();

    /// Closes every open font (fonts are opened again on demand).
    void closeFonts();

private:
    SdlTextRasterizer();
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
