// Labels: fonts by name, Latin / Cyrillic / Japanese text measured and drawn, wrapping, label
// menu items.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"
#include "media/render_support.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::Label;
using engine::Size;
using engine::FreeTypeTextRasterizer;
using engine::TextStyle;

std::string fileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

/// Pixels with any ink.
int inkCount(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelAt(x, y).a > 0) ++n;
    return n;
}

Image rasterize(const std::string& text, int px = 32, const std::string& font = "Verdana") {
    TextStyle style;
    style.fontName = font;
    style.pixelSize = px;
    auto img = FreeTypeTextRasterizer::instance().render(text, style);
    EXPECT_TRUE(img.has_value()) << text;
    return img ? *img : Image();
}

class LabelTest : public rendertest::RenderTest {};

TEST_F(LabelTest, FontNamesMapToInstalledFreeFonts) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"Verdana", "DejaVuSans.ttf"},
        {"Arial", "DejaVuSans.ttf"},
        {"", "DejaVuSans.ttf"},
        {"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
        {"Marker Felt.ttf", "DejaVuSans.ttf"},  // a named file that is not among the assets
    };
    for (const auto& c : cases) {
        const std::string path = FreeTypeTextRasterizer::instance().fontFileFor(c.name);
        EXPECT_EQ(fileNameOf(path), c.file) << c.name;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
    const std::string fallback = FreeTypeTextRasterizer::fallbackFontFile();
    EXPECT_NE(fileNameOf(fallback).find("VL-"), std::string::npos) << fallback;
}

// A font that ships as a file wins over the system mapping.
TEST_F(LabelTest, FontFileAmongTheGamesFilesIsUsedByName) {
    const std::string mono = std::filesystem::path(FreeTypeTextRasterizer::defaultFontFile()).parent_path() / "DejaVuSansMono.ttf";
    ASSERT_TRUE(std::filesystem::is_regular_file(mono));
    const std::string own = writable_ + "/Typewriter.ttf";
    std::filesystem::copy_file(mono, own);
    EXPECT_EQ(FreeTypeTextRasterizer::instance().fontFileFor(own), engine::FileUtils::instance().fullPathForFilename(own));
    // Monospaced: narrow and wide letters take the same room, unlike in the default font.
    EXPECT_NEAR(Label::create("iiii", own, 20)->contentSize().width,
                Label::create("WWWW", own, 20)->contentSize().width, 1.5);
    EXPECT_LT(Label::create("iiii", "Verdana", 20)->contentSize().width * 2,
              Label::create("WWWW", "Verdana", 20)->contentSize().width);
    // A name that would leave the game's directories is not opened.
    // A file that is no font: the text still shows, in the default font, reported once.
    const std::string broken = writable_ + "/Broken.ttf";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(broken, "not a font", 10));
    logs_.clear();
    EXPECT_EQ(Label::create("Send", broken, 20)->contentSize(), Label::create("Send", "Verdana", 20)->contentSize());
    Label::create("Send", broken, 20);
    int reports = 0;
    for (const auto& line : logs_)
        if (line.find("Broken.ttf") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
    std::string escape;
    for (int i = 0; i < 16; ++i) escape += "../";
    escape += mono.substr(1);
    EXPECT_EQ(fileNameOf(FreeTypeTextRasterizer::instance().fontFileFor(escape)), "DejaVuSans.ttf");
}

TEST_F(LabelTest, Utf8DecodingReplacesMalformedBytes) {
    struct Case {
        const char* bytes;
        std::u32string cps;
    } cases[] = {
        {"a\xD0\xB6\xE3\x82\xAD\xF0\x9F\x98\x80", U"a\u0436\u30AD\U0001F600"},
        {"\xFF", U"\uFFFD"},
        {"\xC3", U"\uFFFD"},                  // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},         // overlong '/'
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xE3\x82x", U"\uFFFD\uFFFDx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::decodeUtf8(c.bytes), c.cps) << c.bytes;
        EXPECT_EQ(engine::decodeUtf8(engine::encodeUtf8(c.cps)), c.cps);
    }
}

// Each script draws real, distinct glyphs: a font that lacked them would draw the same
// "missing glyph" box for every character, the box a private-use character gets.
TEST_F(LabelTest, LatinCyrillicAndJapaneseDrawRealGlyphs) {
    const Image missing = rasterize("\xEE\x80\x80");  // U+E000, in neither font
    struct Case {
        const char* script;
        const char* first;
        const char* second;
    } cases[] = {
        {"Latin", "S", "e"},
        {"Cyrillic", "\xD0\xB6", "\xD0\xB4"},            // ж д
        {"Japanese kana", "\xE3\x82\xAD", "\xE3\x83\xB3"},  // キ ン
        {"Japanese kanji", "\xE9\x80\x81", "\xE4\xBF\xA1"},  // 送 信
    };
    for (const auto& c : cases) {
        const Image a = rasterize(c.first), b = rasterize(c.second);
        EXPECT_GT(inkCount(a), 20) << c.script;
        EXPECT_GT(inkCount(b), 20) << c.script;
        EXPECT_NE(a.pixels(), b.pixels()) << c.script << ": two characters drew the same picture";
        EXPECT_NE(a.pixels(), missing.pixels()) << c.script << ": drew the missing-glyph box";
    }
}

TEST_F(LabelTest, LabelsMeasureTheirTextInEveryScript) {
    struct Case {
        const char* text;
    } cases[] = {{"Cancel"}, {"\xD0\xBE\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C"},  // отменить
                 {"\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3\xE3\x82\xBB\xE3\x83\xAB"},                      // キャンセル
                 {"Send \xE9\x80\x81\xE4\xBF\xA1"}};                                                    // mixed
    for (const auto& c : cases) {
        Label* label = Label::create(c.text, "Verdana", 35);
        ASSERT_NE(label, nullptr);
        const Size s = label->contentSize();
        // One line of 35-point text: about 35 to 50 points tall, several characters wide.
        EXPECT_GE(s.height, 35) << c.text;
        EXPECT_LE(s.height, 50) << c.text;
        EXPECT_GT(s.width, 60) << c.text;
        EXPECT_LT(s.width, 250) << c.text;
        ASSERT_NE(label->texture(), nullptr);
        EXPECT_GT(inkCount(label->texture()->image()), 100) << c.text;
    }
    // Longer text is wider; the same text in a bigger font is bigger on both axes.
    EXPECT_GT(Label::create("Cancel Cancel", "Verdana", 35)->contentSize().width,
              Label::create("Cancel", "Verdana", 35)->contentSize().width * 1.8f);
    const Size big = Label::create("Send", "Verdana", 70)->contentSize();
    const Size small = Label::create("Send", "Verdana", 35)->contentSize();
    EXPECT_NEAR(big.width / small.width, 2.0f, 0.15f);
    EXPECT_NEAR(big.height / small.height, 2.0f, 0.15f);
}

TEST_F(LabelTest, LinesBreakAtNewlinesAndWrapInABox) {
    const float one = Label::create("Alert", "Verdana", 20)->contentSize().height;
    EXPECT_NEAR(Label::create("Alert\nAlert", "Verdana", 20)->contentSize().height, 2 * one, 1);

    // A box keeps its size; its text wraps at spaces, or anywhere in Japanese text.
    const std::string hint = "Draw on the screenshot to highlight it or add text.";
    TextStyle style;
    style.fontName = "Verdana";
    style.pixelSize = 20;
    style.boxWidth = 120;
    auto wrapped = FreeTypeTextRasterizer::instance().measure(hint, style);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->first, 120);
    EXPECT_GE(wrapped->second, 4 * one);
    const std::string japanese =
        "\xE3\x81\x9D\xE3\x82\x8C\xE3\x82\x92\xE5\xBC\xB7\xE8\xAA\xBF\xE3\x81\x97\xE3\x81\x9F\xE3\x82\x8A"
        "\xE3\x80\x81\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88";  // それを強調したり、テキスト
    auto cjk = FreeTypeTextRasterizer::instance().measure(japanese, style);
    ASSERT_TRUE(cjk);
    EXPECT_GE(cjk->second, 2 * one);

    // Without wrapping the line stays whole and is cut at the box.
    style.wrap = false;
    auto cut = FreeTypeTextRasterizer::instance().measure(hint, style);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->first, 120);
    EXPECT_NEAR(cut->second, one, 1);

    Label* boxed = Label::create(hint, "Verdana", 20, Size(120, 200));
    EXPECT_EQ(boxed->contentSize(), Size(120, 200));
}

TEST_F(LabelTest, EmptyAndOddTextIsHarmless) {
    Label* empty = Label::create("", "Verdana", 20);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    EXPECT_EQ(empty->texture(), nullptr);
    // Malformed UTF-8, a zero size and a negative size draw nothing bad.
    Label* broken = Label::create("ab\xFF\xC3", "Verdana", 20);
    EXPECT_GT(broken->contentSize().width, 0);
    EXPECT_EQ(Label::create("x", "Verdana", 0)->contentSize(), Size(0, 0));
    EXPECT_EQ(Label::create("x", "Verdana", -5)->contentSize(), Size(0, 0));
    useRenderer(rendertest::Backend::Software);
    auto* scene = engine::Scene::create();
    scene->addChild(empty);
    scene->addChild(broken);
    draw(scene);
}

/// A text back end of fixed answers, counting what it is asked.
class FixedRasterizer : public engine::TextRasterizer {
public:
    std::string fontFileFor(const std::string&) const override { return "fixed.ttf"; }
    std::optional<Image> render(const std::string& text, const TextStyle& style) override {
        ++renders;
        lastText = text;
        lastPixelSize = style.pixelSize;
        return Image(30, 10, std::vector<uint8_t>(30 * 10 * 4, 255));
    }
    std::optional<std::pair<int, int>> measure(const std::string&, const TextStyle&) override {
        return std::pair{30, 10};
    }
    std::optional<engine::TextMetrics> metrics(const std::string&, const TextStyle&) override {
        ++measures;
        return engine::TextMetrics{30, 10, 10, 1, 30};
    }
    int renders = 0, measures = 0, lastPixelSize = 0;
    std::string lastText;
};

// Nodes reach text only through the back end the platform installed; without one, text
// shows nothing and the log says why, once.
TEST_F(LabelTest, LabelsDrawThroughTheInstalledRasterizer) {
    FixedRasterizer fixed;
    engine::TextRasterizer::install(&fixed);
    Label* label = Label::create("hello", "Verdana", 14);
    EXPECT_EQ(fixed.renders, 1);
    EXPECT_EQ(fixed.lastText, "hello");
    EXPECT_EQ(fixed.lastPixelSize, 14);
    EXPECT_EQ(label->contentSize(), Size(30, 10));
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(label->texture()->pixelsWide(), 30);

    engine::TextRasterizer::install(nullptr);
    Label* none = Label::create("hello", "Verdana", 14);
    EXPECT_EQ(none->contentSize(), Size(0, 0));
    EXPECT_EQ(none->texture(), nullptr);
    Label::create("again", "Verdana", 14);
    EXPECT_EQ(std::count_if(logs_.begin(), logs_.end(),
                            [](const std::string& l) { return l.find("no text rasterizer") != std::string::npos; }),
              1);
    FreeTypeTextRasterizer::installForNodes();
    EXPECT_GT(Label::create("hello", "Verdana", 14)->contentSize().width, 0);
    EXPECT_EQ(fixed.renders, 1) << "the fixed back end is no longer asked";
}

TEST_F(LabelTest, TextIsRasterisedAtTheFrameResolution) {
    useView(640, 960);  // two pixels a point
    Label* label = Label::create("Send", "Verdana", 35);
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_FLOAT_EQ(label->renderScale(), 2);
    EXPECT_NEAR(label->texture()->pixelsWide(), 2 * label->contentSize().width, 1);
    EXPECT_NEAR(label->texture()->pixelsHigh(), 2 * label->contentSize().height, 1);
}

TEST_F(LabelTest, SetStringRemeasuresAtOnce) {
    Label* label = Label::create("Send", "Verdana", 35);
    const float w = label->contentSize().width;
    label->setString("Send Send Send");
    EXPECT_GT(label->contentSize().width, 2.5f * w);
    EXPECT_EQ(label->string(), "Send Send Send");
    EXPECT_EQ(label->pictureName(), "Send Send Send");
}

// The label's picture lands inside its box on screen, tinted by its colour.
TEST_F(LabelTest, DrawsTintedTextInsideItsBox) {
    useView(320, 480);
    useRenderer(rendertest::Backend::Software);
    auto* scene = engine::Scene::create();
    Label* label = Label::create("\xE9\x80\x81\xE4\xBF\xA1 Send \xD0\xB6", "Verdana", 40);  // 送信 Send ж
    label->setColor(Color3B{255, 0, 0});
    label->setPosition(160, 240);
    scene->addChild(label);
    const Image frame = draw(scene);
    ASSERT_FALSE(frame.empty());
    const engine::Rect box = label->boundingBox();
    int redInside = 0, litOutside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Color4B c = rendertest::atBottomLeft(frame, x, y);
            const bool inside = box.containsPoint(engine::Vec2(x + 0.5f, y + 0.5f));
            if (inside && c.r > 128 && c.g < 40 && c.b < 40) ++redInside;
            if (!inside && (c.r > 0 || c.g > 0 || c.b > 0)) ++litOutside;
        }
    EXPECT_GT(redInside, 300);
    EXPECT_EQ(litOutside, 0);
}

TEST_F(LabelTest, LabelMenuItemsTakeTheLabelSizeAndFollowItsText) {
    Label* label = Label::create("Cancel", "Verdana", 35);
    auto* item = engine::MenuItemLabel::create(label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->contentSize(), label->contentSize());
    EXPECT_EQ(item->pictureName(), "Cancel");
    item->setString("\xD0\xBE\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C");  // отменить
    EXPECT_EQ(item->contentSize(), label->contentSize());
    EXPECT_GT(item->contentSize().width, 100);
    // Disabled items grey their label.
    item->setEnabled(false);
    EXPECT_EQ(label->color(), (Color3B{126, 126, 126}));
    item->setEnabled(true);
    EXPECT_EQ(label->color(), (Color3B{255, 255, 255}));
}

}  // namespace
