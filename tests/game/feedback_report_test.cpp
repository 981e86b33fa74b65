// Building a report: base64, the device date, the SOAP message and its escaping, the checks
// before sending, locking the form, and the flattened picture the report carries.

#include <pugixml.hpp>

#include <ctime>
#include <filesystem>

#include "Base64.h"
#include "DateStamp.h"
#include "FeedBack.h"
#include "FeedBackReport.h"
#include "GameTest.h"
#include "ReportSettings.h"
#include "engine/assets/FileUtils.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/services/HttpClient.h"
#include "engine/services/UserDefaults.h"
#include "feedback_support.h"

namespace {

using gametest::GameTest;

// Checks how a drawn-on capture becomes a posted report: the base64 text, the device date, the
// SOAP envelope, and the form's own checks before it sends. The encoder, date and XML tests call
// those functions directly without starting the game. The sending tests run the real form against
// a local socket that never answers and then read the requests the HTTP client recorded. Two
// pieces of global state are shared, the report address and the time zone offset, and tests that
// change them put them back.
std::string encode(const std::string& bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

TEST(Base64, MatchesTheStandardVectorsAndPadsShortGroups) {
    // The lengths run from 0 to 6 and so cover each remainder of three. "f" is 01100110, split
    // into 011001 and 10 filled up with zeros, which is 25 and 32, or "Zg", followed by two pad
    // signs.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(encode(plain), encoded);
    }
    // Every byte value, both ends of the alphabet, and no line break in a long text.
    EXPECT_EQ(encode(std::string("\x00", 1)), "AA==");
    EXPECT_EQ(encode(std::string("\xff\xff", 2)), "//8=");
    // These 24 bits split into four groups of 111110, each 62, which is the plus sign. The line
    // above reaches 63, the slash.
    EXPECT_EQ(encode(std::string("\xfb\xef\xbe", 3)), "++++");
    const std::string long_(3000, '\x7f');
    const std::string text = encode(long_);
    // 3000 bytes are 1000 groups of three, each giving four characters, so any line break would
    // show in the size as well.
    EXPECT_EQ(text.size(), 4000u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // A null pointer gives an empty text even with a length of 5, so the bytes are never read.
    EXPECT_EQ(base64_encode(nullptr, 5), "");
}

TEST(Base64, LongTextsAreEncodedWholeWhereverTheyEnd) {
    // Long texts go six bytes a step: every byte value, and every length of a multiple of
    // three, must come out as the start of the whole text's encoding.
    std::string all;
    // The counter is an int because a byte-sized one would wrap round before reaching 256 and the
    // loop would not end.
    for (int b = 0; b < 256; ++b) all += char(b);
    const std::string whole =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJT"
        "VFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaan"
        "qKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7"
        "/P3+/w==";
    EXPECT_EQ(encode(all), whole);
    // Without padding, the encoding of a prefix is a prefix of the whole: 6 bytes give the first 8
    // characters, "AAECAwQF". Stepping by three makes texts end both on a full six-byte step and
    // halfway through one, as with 9 bytes.
    for (size_t n = 0; n <= 255; n += 3) EXPECT_EQ(encode(all.substr(0, n)), whole.substr(0, n / 3 * 4)) << n;
    EXPECT_EQ(encode("The quick brown fox jumps over the lazy dog"),
              "VGhlIHF1aWNrIGJyb3duIGZveCBqdW1wcyBvdmVyIHRoZSBsYXp5IGRvZw==");
}

/// A local instant made from a calendar date, whatever the machine's time zone.
int32_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // The C calendar counts years from 1900 and months from 0, so January 2027 becomes 127 and 0.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value leaves it to mktime to work out whether daylight saving applies. A fixed 0
    // could shift the July case by an hour.
    t.tm_isdst = -1;
    // The narrowing to 32 bits holds for dates up to January 2038, so new cases must stay before
    // that.
    return static_cast<int32_t>(std::mktime(&t));
}

TEST(DeviceDate, WritesTheCalendarMonthAndTwoDigitFieldsWithTheFixedTail) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* text;
    } cases[] = {
        {2027, 1, 5, 3, 4, 9, "2027-01-05T03:04:09.0000000-05:00"},
        {2026, 12, 31, 23, 59, 58, "2026-12-31T23:59:58.0000000-05:00"},
        {2030, 7, 14, 12, 30, 0, "2030-07-14T12:30:00.0000000-05:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 250 microseconds must reach the object but not the text, whose fraction stays at
        // seven zeros.
        engine::RefPtr<DateStamp> date(DateStamp::createWithTimevalWithLocaltime(localSeconds(c.y, c.mo, c.d, c.h, c.mi, c.s), 250));
        ASSERT_TRUE(date);
        // The month getter counts from 0 while the text counts from 1: December gives 11 here and
        // "12" in the line below.
        EXPECT_EQ(date->getMonth(), c.mo - 1);
        // The time is the device's local one, but the tail is always -05:00, whatever zone the
        // machine is in.
        EXPECT_EQ(deviceDateTimeText(*date), c.text);
        EXPECT_EQ(date->getMicroseconds(), 250);
    }
    engine::AutoreleasePool::current().drain();
}

TEST(DeviceDate, TheUtcSideDiffersByTheSharedOffset) {
    engine::RefPtr<DateStamp> now(DateStamp::createWithCurrentTime());
    ASSERT_TRUE(now);
    // 0x7FFFFFFF marks an offset that has not been worked out yet, so any other value shows that
    // creating the date filled it in.
    EXPECT_NE(timezoneOffset, 0x7FFFFFFF) << "the first query fills the offset";
    EXPECT_EQ(now->localTime.seconds - now->utcSeconds, DateStamp::sharedTimezoneOffset());
    // The two clock readings are taken at different moments, hence the tolerance of five seconds.
    EXPECT_NEAR(now->getTime(), double(std::time(nullptr)), 5);
    const int32_t back = now->localTime.seconds;
    // Recomputes the local side from the UTC side. As both already differ by the shared offset,
    // the local seconds must come out unchanged.
    now->syncFromUTCTime();
    EXPECT_EQ(now->localTime.seconds, back);
    engine::AutoreleasePool::current().drain();
    // Puts the marker back, so that a later test again finds the offset unqueried.
    timezoneOffset = 0x7FFFFFFF;
}

TEST(ReportXml, IsOneWellFormedEnvelopeWithTheValuesInOrderAndEscaped) {
    BugReport report;
    report.email = "kid@x.org";
    // Brings together what could break the envelope: markup signs, quotes, a CDATA end, multi-byte
    // letters, a line break, a closing tag for its own element and a control character.
    report.description = "a & b < c > d \"q\" 'a' ]]> \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac\n</Description><x>\x01";
    report.screenshotBase64 = "QUJD";
    report.deviceDateTime = "2027-01-05T03:04:09.0000000-05:00";
    const std::string xml = bugReportXml(report, "http://example.org/ns?a=1&b=\"2\"");

    const std::string declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
    EXPECT_EQ(declaration.size(), 38u);
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test. XML allows nothing before the declaration, not even a space.
    EXPECT_EQ(xml.rfind(declaration, 0), 0u);
    EXPECT_NE(xml.find(R"(<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
                       R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" )"
                       R"(xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"),
              std::string::npos);
    // An element without a value is written as an open and close pair, not in the short
    // self-closing form.
    EXPECT_NE(xml.find("<HardwareData></HardwareData>"), std::string::npos);
    EXPECT_NE(xml.find("a &amp; b &lt; c &gt; d"), std::string::npos);
    EXPECT_EQ(xml.find("\x01"), std::string::npos) << "a character XML cannot carry is left out";
    // The description does hold a line break, but an escaped bracket follows it. A line break with
    // a tab could therefore come only from indentation.
    EXPECT_EQ(xml.find("\n\t"), std::string::npos);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    const pugi::xml_node call = doc.child("soap:Envelope").child("soap:Body").child("InsertBugReport");
    ASSERT_TRUE(call);
    // The parser undoes the escaping, so getting the ampersand and quotes back shows that the
    // namespace was escaped as an attribute value.
    EXPECT_STREQ(call.attribute("xmlns").value(), "http://example.org/ns?a=1&b=\"2\"");
    const char* order[] = {"Email", "Description", "ScreenShotBase64", "OSData", "HardwareData", "DeviceDateTime",
                           "MoreDetails", "GameVersion"};
    // Walks the siblings in step with the expected names, so a missing, extra or swapped element
    // fails at its own place.
    pugi::xml_node element = call.first_child();
    for (const char* name : order) {
        ASSERT_TRUE(element) << "missing " << name;
        EXPECT_STREQ(element.name(), name);
        element = element.next_sibling();
    }
    EXPECT_FALSE(element) << "nothing after GameVersion";
    // The text comes back as it went in, minus the control character. The closing tag inside it is
    // still text and has not ended the element early.
    EXPECT_EQ(std::string(call.child_value("Description")),
              "a & b < c > d \"q\" 'a' ]]> \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe6\x97\xa5\xe6\x9c\xac\n</Description><x>");
    EXPECT_STREQ(call.child_value("OSData"), "Android");
    EXPECT_STREQ(call.child_value("MoreDetails"), "MoreDetails");
    EXPECT_STREQ(call.child_value("GameVersion"), "1.0");
    EXPECT_STREQ(call.child_value("ScreenShotBase64"), "QUJD");

    BugReport empty;
    EXPECT_NE(bugReportXml(empty, "n").find("<Description></Description>"), std::string::npos);
}

TEST(ReportXml, ThePictureGoesInWholeAndATextFromElsewhereIsEscapedWhereItMustBe) {
    // The byte 0xfb repeated encodes to "+/v7" over and over, so the picture holds both special
    // base64 signs. XML needs no escaping for either.
    const std::string bytes(3000, '\xfb');
    BugReport report;
    report.screenshotBase64 = Base64Text::encode(reinterpret_cast<const unsigned char*>(bytes.data()), 3000);
    EXPECT_TRUE(report.screenshotBase64.isPlain());
    EXPECT_NE(bugReportXml(report, "n").find("<ScreenShotBase64>" + encode(bytes) + "</ScreenShotBase64>"),
              std::string::npos);
    // A text given as the picture is looked at once: what XML cannot carry as it is, is escaped.
    report.screenshotBase64 = "QU<J>&D\x01";
    EXPECT_FALSE(report.screenshotBase64.isPlain());
    EXPECT_NE(bugReportXml(report, "n").find("<ScreenShotBase64>QU&lt;J&gt;&amp;D</ScreenShotBase64>"),
              std::string::npos);
}

// Fixture for tests that press Send: it points the report address at a socket that listens without
// replying, so a sent form stays locked for as long as the test looks at it.
class FeedbackSendTest : public feedbacktest::FeedbackGameTest {
protected:
    void SetUp() override {
        FeedbackGameTest::SetUp();
        // A server that never answers: no reply comes while the test looks at the locked form.
        setReportEndpointUrl(url());
    }
    void TearDown() override {
        FeedbackGameTest::TearDown();
        // The address is global and would otherwise still name this test's port after its socket
        // is gone.
        setReportEndpointUrl("");
    }
    FeedBack* openForm() {
        launch();
        return feedbacktest::openFormOverTitle(driver);
    }
    size_t sent() const { return engine::HttpClient::instance().sentRequests().size(); }
    std::string url() const { return feedbacktest::serviceUrl(silent.port()); }
    std::vector<engine::MessageBoxRecord> takeMessages() {
        // Copied into a value first, because the records it comes from are cleared on the next
        // line.
        auto m = driver.appBackend()->messageBoxes();
        driver.appBackend()->clearRecords();
        return m;
    }
    feedbacktest::ListeningSocket silent;
};

TEST_F(FeedbackSendTest, TheChecksBeforeSendingTakeOneOfFourPaths) {
    const std::string warning = "Please enter a valid email to allow us to get back to you.";
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    // Throws away the hint shown on opening, so the counts below include only what Send causes.
    takeMessages();

    // Nothing typed, nothing stored, panel closed: the panel opens, no message, nothing sent.
    tapNode(form->sendItem);
    driver.frame();
    EXPECT_TRUE(form->isTextPanelOpen());
    EXPECT_TRUE(form->closeTextMenu->isVisible());
    EXPECT_TRUE(takeMessages().empty());
    EXPECT_EQ(sent(), 0u);

    // Again with the panel open: the warning and the red box.
    form->emailBox->setColor(engine::Color3B{1, 2, 3});
    tapNode(form->sendItem);
    auto messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, warning);
    EXPECT_EQ(messages[0].title, "Alert");
    EXPECT_EQ(form->emailBox->color(), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(form->emailBox->fontColor(), (engine::Color3B{0, 0, 0}));
    EXPECT_EQ(form->emailBox->placeholderFontColor(), (engine::Color3B{255, 255, 255}));
    EXPECT_EQ(sent(), 0u);

    // An invalid address with something stored and the panel closed: the warning, not the panel.
    engine::UserDefaults::instance().setStringForKey(FeedBack::kEmailKey, "old@x.org");
    // Fails the rule by its leading digit alone. A valid stored address does not stand in for a
    // bad one in the box.
    form->emailBox->setText("9kid@x.org");
    tapNode(form->closeTextItem);
    tapNode(form->sendItem);
    driver.frame();
    EXPECT_FALSE(form->isTextPanelOpen());
    messages = takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, warning);
    EXPECT_EQ(sent(), 0u);
    // A refused address must leave the form usable, so that it can be corrected and sent again.
    EXPECT_FALSE(form->isLocked());

    // A valid address: stored, the form locked with the spinner showing, one report posted.
    form->emailBox->setText("kid@x.org");
    tapNode(form->sendItem);
    EXPECT_TRUE(form->isLocked());
    EXPECT_EQ(engine::UserDefaults::instance().stringForKey(FeedBack::kEmailKey), "kid@x.org");
    EXPECT_TRUE(form->loadingSpinner->isVisible());
    EXPECT_FALSE(form->emailBox->isTouchEnabled());
    EXPECT_FALSE(form->descriptionBox->isTouchEnabled());
    EXPECT_FALSE(form->sendMenu->isTouchEnabled());
    EXPECT_FALSE(form->cancelMenu->isTouchEnabled());
    EXPECT_FALSE(form->closeTextMenu->isEnabled());
    // Must stop the test on failure, as the next line reads the first recorded request.
    ASSERT_EQ(sent(), 1u);
    const engine::SentHttpRequest request = engine::HttpClient::instance().sentRequests()[0];
    EXPECT_EQ(request.url, url());
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers, std::vector<std::string>{"Content-Type: text/xml"});
    // A description left empty does not hold the report back; only the address is checked.
    EXPECT_NE(request.body.find("<Email>kid@x.org</Email><Description></Description>"), std::string::npos);

    // A second Send while locked sends nothing more; Cancel does not answer either.
    tapNode(form->sendItem);
    tapNode(form->cancelItem);
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(screen<FeedBack>(), form);
}

TEST_F(FeedbackSendTest, TheReportCarriesTheCaptureAndTheDrawingFlattenedWithAlpha) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    // Draws along the middle line from x 40 to 280, so the stroke is sure to cross column 160,
    // which is sampled below.
    driver.down(1, {40, 240});
    driver.frame();
    driver.move(1, {280, 240});
    driver.frame();
    driver.up(1, {280, 240});
    driver.frame();
    form->emailBox->setText("kid@x.org");
    tapNode(form->sendItem);
    ASSERT_EQ(sent(), 1u);

    const auto file = engine::FileUtils::instance().readWritableFile(FeedBack::kReportPictureFile);
    ASSERT_TRUE(file);
    // Colour type 6 in a PNG header is true colour with an alpha channel.
    EXPECT_EQ(feedbacktest::pngColourType(*file), 6) << "RGBA";
    const auto picture = engine::Image::decode(file->data(), file->size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->height(), 480);
    // The stroke across the middle of the picture in the brush's colour (200, 63, 44), opaque:
    // some row of the middle column near the finger's line shows it (the rows at the stroke's
    // rim blend with the picture under it).
    bool stroke = false;
    // Looks 15 rows to either side of row 240, the middle of 480, so it does not matter whether
    // rows count from the top or the bottom.
    for (int y = 225; y <= 255 && !stroke; ++y) {
        // Four bytes a pixel and 320 pixels a row: row 240, column 160 starts at (240 * 320 + 160)
        // * 4 = 307840.
        const uint8_t* p = &picture->pixels()[(size_t(y) * 320 + 160) * 4];
        stroke = std::abs(p[0] - 200) <= 3 && std::abs(p[1] - 63) <= 3 && std::abs(p[2] - 44) <= 3 && p[3] == 255;
    }
    EXPECT_TRUE(stroke) << "no row of the middle column shows the brush's colour";

    const std::string body = engine::HttpClient::instance().sentRequests()[0].body;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(body.c_str()));
    const std::string base64 =
        doc.child("soap:Envelope").child("soap:Body").child("InsertBugReport").child_value("ScreenShotBase64");
    // The report must carry exactly the bytes of the file written to the device, so the pixels
    // checked above are also the ones sent.
    EXPECT_EQ(base64, base64_encode(file->data(), static_cast<unsigned>(file->size())));
}

// A child's two fingers land on Cancel and Send together: one of them wins, never both.
TEST_F(FeedbackSendTest, TwoFingersOnCancelAndSendTakeOnlyOne) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    form->emailBox->setText("kid@x.org");
    const engine::Vec2 cancel = centreOf(form->cancelItem), send = centreOf(form->sendItem);
    // Both fingers go into a single event, so neither press is handled a frame ahead of the other.
    driver.touch(engine::TouchPhase::Began, {{1, cancel}, {2, send}});
    driver.frame();
    driver.touch(engine::TouchPhase::Ended, {{1, cancel}, {2, send}});
    driver.frame();
    driver.frame();
    // Either winner is accepted. What must hold is that the request count, Check_Open and the
    // scene depth all agree with the same one.
    const bool cancelled = screen<FeedBack>() == nullptr;
    if (cancelled) {
        EXPECT_EQ(sent(), 0u) << "a cancelled form sends nothing";
        EXPECT_EQ(Check_Open, 1);
    } else {
        EXPECT_EQ(sent(), 1u);
        EXPECT_TRUE(screen<FeedBack>()->isLocked());
        EXPECT_EQ(Check_Open, 2) << "the reply, not Cancel, closes a sent form";
    }
    EXPECT_EQ(engine::Director::instance().sceneStackDepth(), cancelled ? 1u : 2u);
}

// When the picture cannot be written the report still goes, with an empty picture.
TEST_F(FeedbackSendTest, WithoutAPictureFileTheReportGoesWithAnEmptyPicture) {
    FeedBack* form = openForm();
    ASSERT_NE(form, nullptr);
    // A folder takes the picture's name, and the folder inside keeps it from being empty, so it
    // cannot simply be removed or replaced by a file.
    std::filesystem::create_directories(writable.path() + "/" + FeedBack::kReportPictureFile + "/in-the-way");
    form->emailBox->setText("kid@x.org");
    form->descriptionBox->setText("the rest is intact");
    tapNode(form->sendItem);
    ASSERT_EQ(sent(), 1u);
    const std::string body = engine::HttpClient::instance().sentRequests()[0].body;
    // The element stays in its place with no text, so the envelope keeps its order of elements
    // even without a picture.
    EXPECT_NE(body.find("<ScreenShotBase64></ScreenShotBase64>"), std::string::npos);
    EXPECT_NE(body.find("<Description>the rest is intact</Description>"), std::string::npos);
    EXPECT_NE(body.find("<OSData>Android</OSData>"), std::string::npos);
    EXPECT_TRUE(logContains("the report goes without it"));
}

}  // namespace
