// Property lists: the value mapping, rejected files, and the point / size / rect texts.

#include "assets_fixture.h"
#include "engine/assets/PropertyList.h"
#include "engine/base/Value.h"

namespace enginetest {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::PropertyList;
using engine::String;

// Puts the body in unescaped and unchecked, so callers can pass broken XML or nothing at all.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

class AssetsPlistTest : public AssetTest {};

// One document covers each element type, and the checks go through the typed getters as well as
// the objects behind them.
TEST_F(AssetsPlistTest, ValuesMapToEngineObjects) {
    std::string why;
    auto* root = dynamic_cast<Dictionary*>(PropertyList::parse(plist(R"(
      <dict>
        <key>name</key><string>Steam &amp; bubbles</string>
        <key>count</key><integer>-42</integer>
        <key>speed</key><real>3.5e1</real>
        <key>on</key><true/>
        <key>off</key><false/>
        <key>empty</key><string></string>
        <key>blob</key><data>
          H4sI
          AAAA
        </data>
        <key>list</key><array><string>a</string><dict/><array/></array>
        <key>nested</key><dict><key>x</key><integer>7</integer></dict>
      </dict>)"), &why));
    ASSERT_NE(root, nullptr) << why;
    EXPECT_EQ(root->count(), 9u);
    EXPECT_EQ(root->stringForKey("name"), "Steam & bubbles");
    EXPECT_EQ(root->intForKey("count"), -42);
    // The exponent form is accepted: 3.5e1 is 35.
    EXPECT_FLOAT_EQ(root->floatForKey("speed"), 35.0f);
    // Booleans become String objects holding "true" or "false", so the same entry can be read as
    // text or through boolValue().
    EXPECT_EQ(root->stringForKey("on"), "true");
    EXPECT_EQ(root->stringForKey("off"), "false");
    EXPECT_TRUE(dynamic_cast<String*>(root->objectForKey("on"))->boolValue());
    EXPECT_FALSE(dynamic_cast<String*>(root->objectForKey("off"))->boolValue());
    // An empty element still yields a String object. The fallback in the next line is therefore
    // not used, because the key is present.
    ASSERT_NE(dynamic_cast<String*>(root->objectForKey("empty")), nullptr);
    EXPECT_EQ(root->stringForKey("empty", "fallback"), "");
    // Line breaks and indentation inside the data element are removed, but the base64 text itself
    // is kept and not decoded.
    EXPECT_EQ(root->stringForKey("blob"), "H4sIAAAA");
    Array* list = root->arrayForKey("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(dynamic_cast<String*>(list->objectAtIndex(0))->text(), "a");
    EXPECT_NE(dynamic_cast<Dictionary*>(list->objectAtIndex(1)), nullptr);
    EXPECT_NE(dynamic_cast<Array*>(list->objectAtIndex(2)), nullptr);
    ASSERT_NE(root->dictionaryForKey("nested"), nullptr);
    EXPECT_EQ(root->dictionaryForKey("nested")->intForKey("x"), 7);
}

TEST_F(AssetsPlistTest, MalformedTextsAreRejected) {
    std::string deep;
    // Produces well-formed XML, so nothing but the depth can be the reason for refusal. A parser
    // that recursed once per level without a limit could run out of stack here.
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "this is not xml"},
        {"unclosed element", plist("<dict><key>a</key><string>x</string>")},
        {"root is not plist", "<dict><key>a</key><string>x</string></dict>"},
        {"empty plist", plist("")},
        {"key without value", plist("<dict><key>a</key></dict>")},
        {"two keys in a row", plist("<dict><key>a</key><key>b</key><string>x</string></dict>")},
        {"value without key", plist("<dict><string>x</string></dict>")},
        {"unknown element", plist("<dict><key>a</key><color>red</color></dict>")},
        {"bad integer", plist("<dict><key>a</key><integer>12abc</integer></dict>")},
        {"bad real", plist("<dict><key>a</key><real></real></dict>")},
        {"binary plist", std::string("bplist00\x01\x02", 10)},
        {"nesting too deep", plist(deep)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        // Every failure has the same shape: a null result and a reason in why. One bad value deep
        // inside rejects the whole document, with no partial result.
        EXPECT_EQ(PropertyList::parse(c.text, &why), nullptr);
        EXPECT_FALSE(why.empty());
    }
}

// The file functions report problems to the log instead of a why argument, so the log is emptied
// before each failing load to tie the line to that call.
TEST_F(AssetsPlistTest, FilesAreReadByNameAndBadOnesLogged) {
    writeText("good.plist", plist("<dict><key>a</key><integer>1</integer></dict>"));
    writeText("list.plist", plist("<array><integer>1</integer></array>"));
    writeText("broken.plist", plist("<dict><key>a</key>"));
    ASSERT_NE(PropertyList::dictionaryFromFile("good.plist"), nullptr);
    EXPECT_EQ(PropertyList::dictionaryFromFile("good.plist")->intForKey("a"), 1);
    ASSERT_NE(PropertyList::arrayFromFile("list.plist"), nullptr);

    logs_.clear();
    EXPECT_EQ(PropertyList::dictionaryFromFile("broken.plist"), nullptr);
    EXPECT_TRUE(logContains("broken.plist"));
    logs_.clear();
    // The file parses correctly, but its root is an array. The caller asked for a dictionary and
    // gets null, with a message different from that of a parse error.
    EXPECT_EQ(PropertyList::dictionaryFromFile("list.plist"), nullptr);
    EXPECT_TRUE(logContains("not a dict"));
    logs_.clear();
    EXPECT_EQ(PropertyList::dictionaryFromFile("absent.plist"), nullptr);
    EXPECT_TRUE(logContains("absent.plist"));
}

// A plain TEST, because these functions work on text alone and need no directories.
TEST(AssetsPlistGeometry, PointsSizesAndRects) {
    using engine::Rect;
    using engine::Vec2;
    // The parsers return an optional, and an empty one never equals a value, so a failed parse
    // also fails these comparisons.
    EXPECT_EQ(engine::pointFromString("{12,-3.5}"), Vec2(12, -3.5f));
    EXPECT_EQ(engine::pointFromString(" { 1 , 2 } "), Vec2(1, 2));
    EXPECT_EQ(engine::sizeFromString("{64,32}"), engine::Size(64, 32));
    EXPECT_EQ(engine::rectFromString("{{2,4},{100,50}}"), Rect(2, 4, 100, 50));
    EXPECT_EQ(engine::rectFromString("{ {2, 4}, {100, 50} }"), Rect(2, 4, 100, 50));
    // Covers too few and too many numbers, missing braces, letters, and text left over after the
    // closing brace. The whole string must match, not just its start.
    for (const char* bad : {"", "{}", "{1}", "{1,2,3}", "1,2", "{1,2", "{a,b}", "{1,2}x"})
        EXPECT_FALSE(engine::pointFromString(bad).has_value()) << bad;
    // A rect needs exactly two pairs with a comma between them, so a lone point and three pairs
    // are both refused.
    for (const char* bad : {"{1,2}", "{{1,2},{3}}", "{{1,2},{3,4}", "{{1,2}{3,4}}", "{{1,2},{3,4},{5,6}}"})
        EXPECT_FALSE(engine::rectFromString(bad).has_value()) << bad;
}

}  // namespace
}  // namespace enginetest
