// The report receiver: a good report stored with its picture and answered in SOAP; every other
// request refused with a clear status and nothing written; the index page escaping user text.

#include <pugixml.hpp>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Base64.h"
#include "FeedBackReport.h"
#include "ReportServer.h"
#include "feedback_servers.h"
#include "game/feedback_support.h"

namespace {

namespace fs = std::filesystem;

/// A 1 x 1 PNG picture.
const std::string kPng = [] {
    const unsigned char bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                   0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                                   0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                                   0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is given because the bytes contain zeros, at which a string built from the
    // pointer alone would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}();

// The description is passed as plain text, markup included. An empty picture gives an empty
// screenshot field, which makes a report without a picture.
std::string reportXml(const std::string& description, const std::string& picture = kPng) {
    BugReport r;
    r.email = "kid@example.org";
    r.description = description;
    r.screenshotBase64 =
        base64_encode(reinterpret_cast<const unsigned char*>(picture.data()), static_cast<unsigned>(picture.size()));
    r.deviceDateTime = "2027-01-05T03:04:09.0000000-05:00";
    return bugReportXml(r, "http://example.org/reports");
}

// Each test gets its own temporary folder and talks to a real server over a local port, so what it
// finds in the store can only come from its own requests.
class ReportServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/splashkin-receiver-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        // 1 << 20 is 1,048,576 bytes, well above any report these tests send under this limit.
        start(1 << 20);
    }
    // The server goes first, so that it is not using the folder while it is deleted. With an error
    // code, remove_all reports a failure there instead of throwing.
    void TearDown() override {
        server_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // May be called again within a test to change the limit: the old server is dropped before the
    // new one opens the same store folder. The client is made anew as well, because the port can
    // differ each time.
    void start(size_t maxBody) {
        server_.reset();
        reportserver::ServerOptions options;
        // Port 0 lets the system pick a free one, so runs do not collide; port() then gives the
        // number the client needs.
        options.port = 0;
        options.storeFolder = dir_ + "/store";
        options.maxBodyBytes = maxBody;
        server_ = std::make_unique<reportserver::ReportServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }
    /// Every entry of the store folder (stored reports and anything half written).
    size_t storedEntries() const {
        size_t n = 0;
        std::error_code ec;
        // With an error code, a folder that does not exist gives an empty range, so a store that
        // was never created counts as 0.
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ + "/store", ec)) ++n;
        return n;
    }

    std::string dir_;
    std::unique_ptr<reportserver::ReportServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ReportServerTest, AReportIsStoredWholeAndAnsweredWithASoapResponse) {
    const std::string xml = reportXml("two <b>words</b>");
    auto res = client_->Post(reportserver::kServicePath, xml, "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // rfind with position 0 only tests the beginning, so a charset parameter after the type is
    // accepted.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/xml", 0), 0u);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
    // In pugixml, asking a missing node for a child gives another empty node, so the chain may
    // break at any step and the one check below catches it.
    const pugi::xml_node answer = doc.child("soap:Envelope").child("soap:Body").child("InsertBugReportResponse");
    ASSERT_TRUE(answer);
    EXPECT_STREQ(answer.attribute("xmlns").value(), "http://example.org/reports");
    EXPECT_STREQ(answer.child_value("InsertBugReportResult"), "true");

    const auto reports = server_->store().list();
    ASSERT_EQ(reports.size(), 1u);
    // The list shows finished reports while this counts every entry, so a temporary file or folder
    // left beside the report would make it 2.
    EXPECT_EQ(storedEntries(), 1u);
    EXPECT_EQ(reports[0].report.description, "two <b>words</b>");
    EXPECT_EQ(server_->store().picture(reports[0].id), kPng);
    // Read as binary and compared with the request body, so the file must hold the very bytes that
    // were sent, not a rewritten form of the XML.
    std::ifstream in(fs::path(reports[0].folder) / "report.xml", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, xml);

    // A charset parameter is fine, a report without a picture too; numbering goes on.
    res = client_->Post(reportserver::kServicePath, reportXml("second", ""), "text/xml; charset=utf-8");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const auto both = server_->store().list();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].report.description, "second") << "newest first";
    EXPECT_FALSE(both[0].hasPicture);
    EXPECT_GT(both[0].id, both[1].id);
}

TEST_F(ReportServerTest, WhatIsNotAReportIsRefusedAndNothingIsWritten) {
    const std::string good = reportXml("fine");
    std::string noField = good;
    // Cuts out one whole element and leaves the XML well formed, so that the refusal is for the
    // missing field and not for the syntax. The text must match what reportXml writes: if it were
    // not found, erase would throw.
    noField.erase(noField.find("<GameVersion>"), std::string("<GameVersion>1.0</GameVersion>").size());
    // The bytes encode to correct base64, so only a look at the decoded content can refuse this
    // one.
    std::string notPng = reportXml("fine", "GIF89a not a png");
    std::string badBase64 = good;
    // 18 is the length of "<ScreenShotBase64>", so the first four characters of the data are
    // replaced. "!" is not in the base64 alphabet, and the length stays the same, so only the
    // characters are wrong.
    badBase64.replace(badBase64.find("<ScreenShotBase64>") + 18, 4, "!!!!");
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        std::string body;
        const char* type;
        int status;
    } cases[] = {
        {"GET on the service", "GET", reportserver::kServicePath, "", "", 405},
        {"PUT on the service", "PUT", reportserver::kServicePath, good, "text/xml", 405},
        {"another path", "POST", "/OtherService.asmx", good, "text/xml", 404},
        {"another content type", "POST", reportserver::kServicePath, good, "application/json", 415},
        {"no content type", "POST", reportserver::kServicePath, good, "", 415},
        {"malformed XML", "POST", reportserver::kServicePath, "<soap:Envelope><unclosed>", "text/xml", 400},
        {"not an envelope", "POST", reportserver::kServicePath, "<html><body>hi</body></html>", "text/xml", 400},
        {"a missing element", "POST", reportserver::kServicePath, noField, "text/xml", 400},
        {"a picture that is no PNG", "POST", reportserver::kServicePath, notPng, "text/xml", 400},
        {"broken base64", "POST", reportserver::kServicePath, badBase64, "text/xml", 400},
        {"an empty body", "POST", reportserver::kServicePath, "", "text/xml", 400},
    };
    // The store is counted after each case, so the trace names the request that left something
    // behind. All of them share one server, which also shows that a refusal does not stop it from
    // answering the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Any method other than GET and PUT is sent as a POST, and for GET the body and type of
        // the case are not used.
        httplib::Result res = std::string(c.method) == "GET"   ? client_->Get(c.path)
                              : std::string(c.method) == "PUT" ? client_->Put(c.path, c.body, c.type)
                                                               : client_->Post(c.path, c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_FALSE(res->body.empty()) << "the refusal says why";
        // HTTP requires a 405 answer to name the permitted methods in this header.
        if (c.status == 405) EXPECT_EQ(res->get_header_value("Allow"), "POST");
        EXPECT_EQ(storedEntries(), 0u);
    }

    // A body over the limit.
    start(4096);
    // The description alone is twice the new limit of 4096 bytes. The report is otherwise valid,
    // so its size is the only reason to refuse it.
    std::string big = reportXml(std::string(8192, 'a'));
    auto res = client_->Post(reportserver::kServicePath, big, "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(storedEntries(), 0u);
}

TEST_F(ReportServerTest, TheIndexListsReportsNewestFirstWithEveryUserTextEscaped) {
    ASSERT_EQ(client_->Post(reportserver::kServicePath, reportXml("first report"), "text/xml")->status, 200);
    // The second description contains all five characters that need escaping in HTML: both angle
    // brackets, both kinds of quote and the ampersand.
    ASSERT_EQ(client_->Post(reportserver::kServicePath,
                            reportXml("<script>alert('x')</script><img src=x onerror=\"y\"> & more"), "text/xml")
                  ->status,
              200);
    auto page = client_->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string& html = page->body;
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    // The full text is matched, so an ampersand escaped twice, as in "&amp;lt;", would fail as
    // well as one left alone.
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;img src=x onerror=&quot;y&quot;&gt; &amp; more"),
              std::string::npos);
    // Each word occurs in just one of the two descriptions, so comparing their positions in the
    // page gives the order of the reports.
    const size_t newer = html.find("onerror"), older = html.find("first report");
    ASSERT_NE(newer, std::string::npos);
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older) << "newest first";
    EXPECT_NE(html.find("kid@example.org"), std::string::npos);
    EXPECT_NE(html.find("2027-01-05T03:04:09.0000000-05:00"), std::string::npos);

    const auto reports = server_->store().list();
    auto picture = client_->Get("/reports/" + reports[0].id + "/picture.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, kPng);
    // In turn: a step up the folders, an id that is not a number, the same step percent-encoded,
    // and an id of the right form that no report has. All must give 404 and not a file from
    // elsewhere.
    for (const char* path : {"/reports/../picture.png", "/reports/report-x/picture.png", "/reports/%2e%2e/picture.png",
                             "/reports/report-999999/picture.png"}) {
        SCOPED_TRACE(path);
        auto res = client_->Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
    }
}

// The page as a browser builds it: the markup in a description is text, never an element.
TEST_F(ReportServerTest, ABrowserShowsMarkupInADescriptionAsText) {
    const char* browser = "/usr/bin/chromium";
    if (access(browser, X_OK) != 0) GTEST_SKIP() << "no chromium here (scripts/setup installs it)";
    ASSERT_EQ(client_->Post(reportserver::kServicePath, reportXml("<b id=\"injected\">bold</b>"), "text/xml")->status,
              200);
    // Inside the test's own folder, so TearDown removes it, but beside the store and not in it.
    const std::string profile = dir_ + "/browser-profile";
    // --dump-dom prints the page after the browser has parsed it, which is what this test needs.
    // Chromium will not start its sandbox as root, so that flag is added for root only. The error
    // output is discarded to keep it out of the DOM text.
    const std::string command = std::string(browser) +
                                " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                                " --disable-component-update --disable-sync --user-data-dir=" + profile +
                                (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom http://127.0.0.1:" +
                                std::to_string(server_->port()) + "/ 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string dom;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) dom.append(buffer, n);
    pclose(pipe);
    // Checked first, because an empty dump or an error page would also lack the element and pass
    // the next check.
    ASSERT_NE(dom.find("Feedback reports (1)"), std::string::npos) << dom.substr(0, 500);
    EXPECT_EQ(dom.find("<b id=\"injected\">"), std::string::npos) << "the markup became an element";
    // The quotes are plain here, unlike in the server's own HTML: a browser writing out its DOM
    // escapes angle brackets and ampersands in text but not quotes.
    EXPECT_NE(dom.find("&lt;b id=\"injected\"&gt;bold&lt;/b&gt;"), std::string::npos) << dom;
}

}  // namespace
