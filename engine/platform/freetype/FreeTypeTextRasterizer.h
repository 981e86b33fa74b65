#pragma once
// Text to pictures through FreeType, for every platform: fonts by name, glyphs the font lacks
// from a fallback font, lines wrapped in a box.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/nodes/TextRasterizer.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace engine {

/// The text back end of every platform here (desktop, headless, the Java host, the browser).
///
/// A font name is looked for first as an asset ("<name>.ttf", or the name itself when it ends
/// in .ttf or .otf), then mapped to a system font found under the usual font directories:
/// VL Gothic for names containing "Gothic", DejaVu Sans Bold for names containing "Bold", and
/// DejaVu Sans for every other name, "Verdana" included; DejaVu covers Latin, Greek and
/// Cyrillic. Characters the chosen font has no glyph for (kana, kanji) are drawn with VL Gothic
/// on the same baseline. A font file that cannot be opened is reported once and replaced by
/// DejaVu Sans. Glyphs are hinted lightly (vertically only) and kerned. The web build packs the
/// system fonts at the same paths, so the same names find the same files there. Main thread only.
class FreeTypeTextRasterizer final : public TextRasterizer {
public:
    static FreeTypeTextRasterizer& instance();
    /// Makes it the one nodes use (TextRasterizer::current); platforms call it at start-up.
    static void installForNodes();
    ~FreeTypeTextRasterizer() override;
    FreeTypeTextRasterizer(const FreeTypeTextRasterizer&) = delete;
    FreeTypeTextRasterizer& operator=(const FreeTypeTextRasterizer&) = delete;

    std::string fontFileFor(const std::string& fontName) const override;
    std::optional<Image> render(const std::string& utf8, const TextStyle& style) override;
    std::optional<std::pair<int, int>> measure(const std::string& utf8, const TextStyle& style) override;
    std::optional<TextMetrics> metrics(const std::string& utf8, const TextStyle& style) override;

    /// The system fonts used when a name is not an asset (full paths; "" when not installed).
    static std::string defaultFontFile();
    static std::string boldFontFile();
    static std::string fallbackFontFile();

    /// Closes every open font (fonts are opened again on demand).
    void closeFonts();

private:
    FreeTypeTextRasterizer();
    struct Font;
    /// A glyph placed on a line: its font, its index there and where its pen starts (1/64 px).
    struct Placed {
        Font* font = nullptr;
        uint32_t index = 0;
        long penX = 0;
    };
    struct Line {
        std::vector<Placed> glyphs;
        int width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int width = 0, height = 0, lineHeight = 0, ascent = 0;
    };
    /// The font file at that pixel size, opened on first use; null (reported once) when it
    /// cannot be.
    Font* open(const std::string& path, int pixelSize);
    std::optional<Layout> layOut(const std::string& utf8, const TextStyle& style);
    /// The picture's size: the box where one is set, else the text's own; cut at the largest side.
    static std::pair<int, int> pictureSize(const Layout& layout, const TextStyle& style);

    FT_Library library_ = nullptr;
    bool libraryFailed_ = false;
    /// The bytes of each font file read, shared by its sizes.
    std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> files_;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
};

}  // namespace engine
