// The report receiver in this process, on each of its stores (SQLite, and a real PostgreSQL
// server the tests start): a good report stored whole and answered in SOAP; every other request
// refused with a clear status and nothing written; the index paged newest first with search;
// a page, a delete and a JSON entry per report; the token, the Host check and the deadline.

#include <poll.h>
#include <pugixml.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "ReportServer.h"
#include "Times.h"
#include "feedback_servers.h"
#include "receiver_processes.h"
#include "report_fixtures.h"

namespace {

namespace fs = std::filesystem;
using receivertest::kPng;
using receivertest::reportXml;

/// The `n` newest reports.
reportserver::ReportQuery newestReports(size_t n) {
    reportserver::ReportQuery q;
    q.limit = n;
    return q;
}

/// Runs a receiver on the store the test's parameter names, on a free loopback port.
class ReceiverTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (postgres()) {
            receivertest::PostgresCluster& cluster = receivertest::PostgresCluster::shared();
            if (cluster.skip()) GTEST_SKIP() << cluster.problem();
            ASSERT_TRUE(cluster.ok()) << cluster.problem();
            database_ = cluster.newDatabase();
            ASSERT_FALSE(database_.empty());
        }
        start(options());
    }
    bool postgres() const { return GetParam() == "postgresql"; }
    /// The options of a receiver on this test's store.
    reportserver::ServerOptions options() const {
        reportserver::ServerOptions o;
        o.port = 0;
        o.storeFolder = scratch_.path() + "/store";
        o.database = database_;
        o.maxBodyBytes = 1 << 20;
        return o;
    }
    void start(const reportserver::ServerOptions& o) {
        server_.reset();
        server_ = std::make_unique<reportserver::ReportServer>(o);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }
    reportserver::ReportStore& store() { return server_->store(); }
    long long post(const std::string& xml) {
        auto res = client_->Post(reportserver::kServicePath, xml, "text/xml");
        if (!res || res->status != 200) return 0;
        return store().list(newestReports(1)).at(0).id;
    }

    receivertest::ScratchFolder scratch_;
    std::string database_;
    std::unique_ptr<reportserver::ReportServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

INSTANTIATE_TEST_SUITE_P(Stores, ReceiverTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(ReceiverTest, AReportIsStoredWholeAndAnsweredWithASoapResponse) {
    const std::string picture = receivertest::pictureOfSize(150 * 1024, 1);
    const std::string xml = reportXml("two <b>words</b>", picture);
    auto res = client_->Post(reportserver::kServicePath, xml, "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/xml", 0), 0u);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
    const pugi::xml_node answer = doc.child("soap:Envelope").child("soap:Body").child("InsertBugReportResponse");
    ASSERT_TRUE(answer);
    EXPECT_STREQ(answer.attribute("xmlns").value(), "http://example.org/reports");
    EXPECT_STREQ(answer.child_value("InsertBugReportResult"), "true");

    const auto reports = store().list();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(store().count(), 1);
    const reportserver::StoredReport& r = reports[0];
    EXPECT_EQ(r.report.email, "kid@example.org");
    EXPECT_EQ(r.report.description, "two <b>words</b>");
    EXPECT_EQ(r.report.deviceDateTime, "2027-01-05T03:04:09.0000000-05:00");
    EXPECT_EQ(r.report.osData, "Android");
    EXPECT_EQ(r.report.gameVersion, "1.0");
    EXPECT_EQ(r.report.namespaceUri, "http://example.org/reports");
    EXPECT_TRUE(r.report.screenshotBase64.empty()) << "the picture stands for it";
    EXPECT_TRUE(r.hasPicture);
    EXPECT_EQ(store().picture(r.id), picture);
    EXPECT_EQ(store().xml(r.id), xml) << "the XML is kept as it came";
    EXPECT_NEAR(double(r.receivedMs), double(reportserver::nowMs()), 60000.0);

    // A charset parameter is fine, a report without a picture too; ids go up.
    res = client_->Post(reportserver::kServicePath, reportXml("second", ""), "text/xml; charset=utf-8");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const auto both = store().list();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].report.description, "second") << "newest first";
    EXPECT_FALSE(both[0].hasPicture);
    EXPECT_FALSE(store().picture(both[0].id));
    EXPECT_GT(both[0].id, both[1].id);

    // Base64 written otherwise than the game writes it (in lines) is kept as it came as well.
    std::string lines = reportXml("in lines", picture);
    const size_t begin = lines.find("<ScreenShotBase64>") + 18, end = lines.find("</ScreenShotBase64>");
    std::string wrapped;
    for (size_t at = begin; at < end; at += 76) wrapped += lines.substr(at, std::min<size_t>(76, end - at)) + "\n";
    lines.replace(begin, end - begin, wrapped);
    ASSERT_EQ(client_->Post(reportserver::kServicePath, lines, "text/xml")->status, 200);
    const long long id = store().list(newestReports(1)).at(0).id;
    EXPECT_EQ(store().xml(id), lines);
    EXPECT_EQ(store().picture(id), picture);
}

TEST_P(ReceiverTest, WhatIsNotAReportIsRefusedAndNothingIsWritten) {
    const std::string good = reportXml("fine");
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string xml = good;
        xml.replace(xml.find(from), from.size(), to);
        return xml;
    };
    const std::string email = "<Email>kid@example.org</Email>";
    const std::string version = "<GameVersion>1.0</GameVersion>";
    const std::string envelopeEnd = "</soap:Envelope>";
    const std::string declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";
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
        {"a missing element", "POST", reportserver::kServicePath, edited(version, ""), "text/xml", 400},
        {"a picture that is no PNG", "POST", reportserver::kServicePath, reportXml("fine", "GIF89a not a png"), "text/xml", 400},
        {"broken base64", "POST", reportserver::kServicePath, edited("<ScreenShotBase64>iVBO", "<ScreenShotBase64>!!!!"), "text/xml", 400},
        {"an empty body", "POST", reportserver::kServicePath, "", "text/xml", 400},
        // The envelope exactly as the game writes it, nothing more.
        {"text before the root", "POST", reportserver::kServicePath, edited(declaration, declaration + "junk"), "text/xml", 400},
        {"a comment before the root", "POST", reportserver::kServicePath, edited(declaration, declaration + "<!-- x -->"), "text/xml", 400},
        {"a DOCTYPE", "POST", reportserver::kServicePath, edited(declaration, declaration + "<!DOCTYPE x>"), "text/xml", 400},
        {"text after the root", "POST", reportserver::kServicePath, good + "tail", "text/xml", 400},
        {"a second root", "POST", reportserver::kServicePath, good + "<second/>", "text/xml", 400},
        {"fields out of order", "POST", reportserver::kServicePath, edited(email, "").insert(good.find(version) - email.size(), email), "text/xml", 400},
        {"a field twice", "POST", reportserver::kServicePath, edited(email, email + email), "text/xml", 400},
        {"an unknown field", "POST", reportserver::kServicePath, edited(version, version + "<Extra/>"), "text/xml", 400},
        {"markup inside a field", "POST", reportserver::kServicePath, edited(email, "<Email>a<b/>c</Email>"), "text/xml", 400},
        {"text between the fields", "POST", reportserver::kServicePath, edited(email, email + "loose"), "text/xml", 400},
        {"a second body", "POST", reportserver::kServicePath, edited(envelopeEnd, "<soap:Body/>" + envelopeEnd), "text/xml", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Result res = std::string(c.method) == "GET"   ? client_->Get(c.path)
                              : std::string(c.method) == "PUT" ? client_->Put(c.path, c.body, c.type)
                                                               : client_->Post(c.path, c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_FALSE(res->body.empty()) << "the refusal says why";
        if (c.status == 405) {
            EXPECT_EQ(res->get_header_value("Allow"), "POST");
        }
        EXPECT_EQ(store().count(), 0);
    }

    // A body over the limit, announced or chunked.
    reportserver::ServerOptions o = options();
    o.maxBodyBytes = 4096;
    start(o);
    const std::string big = reportXml(std::string(8192, 'a'));
    auto res = client_->Post(reportserver::kServicePath, big, "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    res = client_->Post(
        reportserver::kServicePath,
        [&](size_t offset, httplib::DataSink& sink) {
            if (offset < big.size()) sink.write(big.data() + offset, std::min<size_t>(1000, big.size() - offset));
            else sink.done();
            return true;
        },
        "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(store().count(), 0);
    // A chunked report within the limit is taken.
    const std::string small = reportXml("chunked");
    res = client_->Post(
        reportserver::kServicePath,
        [&](size_t offset, httplib::DataSink& sink) {
            if (offset < small.size()) sink.write(small.data() + offset, std::min<size_t>(100, small.size() - offset));
            else sink.done();
            return true;
        },
        "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(store().count(), 1);
}

TEST_P(ReceiverTest, TheIndexPagesReportsNewestFirstFiftyAPageWithEveryUserTextEscaped) {
    for (int i = 1; i <= 120; ++i) ASSERT_GT(post(reportXml("report " + std::to_string(i))), 0);
    ASSERT_GT(post(reportXml("<script>alert('x')</script><img src=x onerror=\"y\"> & more", "")), 0);
    const long long newest = store().list(newestReports(1)).at(0).id;

    // The cards of a page, as the report numbers they show.
    auto cards = [](const std::string& html) {
        std::vector<std::string> shown;
        for (size_t at = html.find("<div class=\"report\""); at != std::string::npos; at = html.find("<div class=\"report\"", at + 1)) {
            const size_t text = html.find("<dt>Description</dt><dd>", at) + 24;
            shown.push_back(html.substr(text, html.find("</dd>", text) - text));
        }
        return shown;
    };
    auto page = client_->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    const std::string& html = page->body;
    EXPECT_NE(html.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
    EXPECT_NE(html.find("Feedback reports (121)"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    auto shown = cards(html);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown[0], "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&lt;img src=x onerror=&quot;y&quot;&gt; &amp; more");
    EXPECT_EQ(shown[1], "report 120");
    EXPECT_EQ(shown[49], "report 72");
    // Pictures load as they come into view; the one without a picture says so.
    size_t lazy = 0;
    for (size_t at = html.find("<img loading=\"lazy\""); at != std::string::npos; at = html.find("<img loading=\"lazy\"", at + 1)) ++lazy;
    EXPECT_EQ(lazy, 49u);
    EXPECT_NE(html.find("no picture"), std::string::npos);
    EXPECT_NE(html.find("kid@example.org"), std::string::npos);
    // Times in one zone; the device's clock labelled as its own.
    EXPECT_NE(html.find(" UTC</dd>"), std::string::npos);
    EXPECT_NE(html.find("2027-01-05 03:04:09, device&#39;s clock"), std::string::npos);
    EXPECT_EQ(html.find("-05:00</dd>"), std::string::npos) << "the game's fixed offset is not shown as the device's";

    // Older pages follow the link; the last has no further one; newer goes back.
    const std::string older = "<a href=\"/?before=";
    ASSERT_NE(html.find(older), std::string::npos);
    EXPECT_EQ(html.find("Newer"), std::string::npos);
    const long long before = std::stoll(html.substr(html.find(older) + older.size()));
    EXPECT_EQ(before, newest - 49);
    page = client_->Get("/?before=" + std::to_string(before));
    ASSERT_TRUE(page);
    shown = cards(page->body);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown.front(), "report 71");
    EXPECT_EQ(shown.back(), "report 22");
    const std::string last = "/?before=" + std::to_string(newest - 99);
    ASSERT_NE(page->body.find("<a href=\"" + last + "\">Older"), std::string::npos);
    page = client_->Get(last);
    shown = cards(page->body);
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_EQ(shown.back(), "report 1");
    EXPECT_EQ(page->body.find("Older"), std::string::npos);
    const std::string newer = "<a href=\"/?after=" + std::to_string(newest - 100) + "\">← Newer</a>";
    ASSERT_NE(page->body.find(newer), std::string::npos) << page->body.substr(page->body.find("<nav"));
    page = client_->Get("/?after=" + std::to_string(newest - 100));
    shown = cards(page->body);
    ASSERT_EQ(shown.size(), 50u);
    EXPECT_EQ(shown.front(), "report 71");

    for (const char* bad : {"/?before=x", "/?after=-1", "/?before=1e3"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(client_->Get(bad)->status, 400);
    }
    auto picture = client_->Get(reportserver::picturePath(newest - 1));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, kPng);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    for (const char* path : {"/reports/../picture.png", "/reports/report-x/picture.png", "/reports/%2e%2e/picture.png",
                             "/reports/999999/picture.png", "/reports/0/picture.png", "/reports/01/picture.png"}) {
        SCOPED_TRACE(path);
        auto res = client_->Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
    }
    EXPECT_EQ(client_->Get(reportserver::picturePath(newest))->status, 404) << "that one came without a picture";
}

TEST_P(ReceiverTest, SearchFindsReportsByEmailOrTextInAnyCase) {
    const struct {
        const char* email;
        const char* description;
    } reports[] = {
        {"anna@example.org", "The duck sinks in the tub"},
        {"ben@school.example", "100% of the bubbles are gone"},
        {"carl@example.org", "a_b and \"quotes\" OR NOT"},
        {"dora@home.example", "Привет, утка"},
    };
    for (const auto& r : reports) ASSERT_GT(post(reportXml(r.description, kPng, r.email)), 0);
    const struct {
        std::string query;
        std::vector<std::string> found;  // e-mails, newest first
    } cases[] = {
        {"example.org", {"carl@example.org", "anna@example.org"}},
        {"DUCK", {"anna@example.org"}},
        {"tub", {"anna@example.org"}},
        {"ben@", {"ben@school.example"}},
        {"100%", {"ben@school.example"}},
        {"%", {"ben@school.example"}},
        {"a_b", {"carl@example.org"}},
        {"_", {"carl@example.org"}},
        {"\"quotes\" OR", {"carl@example.org"}},
        {"утка", {"dora@home.example"}},
        {"nobody", {}},
        {"e", {"dora@home.example", "carl@example.org", "ben@school.example", "anna@example.org"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::string> found;
        for (const auto& r : store().list({50, 0, 0, c.query})) found.push_back(r.report.email);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(store().count(c.query), static_cast<long long>(c.found.size()));
    }
    // The page searches through its form, and its paging keeps the search.
    auto page = client_->Get("/?q=EXAMPLE.ORG");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("2 reports hold “EXAMPLE.ORG”"), std::string::npos);
    EXPECT_NE(page->body.find("value=\"EXAMPLE.ORG\""), std::string::npos);
    EXPECT_EQ(page->body.find("ben@school.example"), std::string::npos);
    EXPECT_EQ(client_->Get("/?q=" + std::string(201, 'x'))->status, 400);
}

TEST_P(ReceiverTest, AReportHasAPageWithItsPictureAndXmlAndIsDeletedFromItsOwnPagesOnly) {
    const std::string picture = receivertest::pictureOfSize(2048, 7);
    const std::string xml = reportXml("look <here>", picture);
    const long long id = post(xml);
    ASSERT_GT(id, 0);
    const std::string path = reportserver::reportPath(id);

    auto page = client_->Get(path);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<img alt=\"screenshot of report " + std::to_string(id) + "\" src=\"" + path + "/picture.png\">"),
              std::string::npos);
    EXPECT_NE(page->body.find("look &lt;here&gt;"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;Email&gt;kid@example.org&lt;/Email&gt;"), std::string::npos) << "the XML is shown";
    EXPECT_NE(page->body.find("characters of base64: the picture above"), std::string::npos);
    EXPECT_EQ(page->body.find("iVBORw0KGgo"), std::string::npos) << "not the picture's base64";
    auto whole = client_->Get(path + "/report.xml");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->body, xml);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(whole->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(client_->Get(path + "/picture.png")->body, picture);
    EXPECT_EQ(client_->Get("/reports/999999")->status, 404);

    auto ask = client_->Get(path + "/delete");
    ASSERT_TRUE(ask);
    EXPECT_NE(ask->body.find("<form method=\"post\" action=\"" + path + "/delete\">"), std::string::npos);
    // A page of another site cannot delete (a browser names its origin).
    const std::string own = "http://127.0.0.1:" + std::to_string(server_->port());
    for (const auto& headers : {httplib::Headers{{"Origin", "http://elsewhere.example"}},
                                httplib::Headers{{"Sec-Fetch-Site", "cross-site"}}}) {
        auto refused = client_->Post(path + "/delete", headers, "", "application/x-www-form-urlencoded");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403);
    }
    EXPECT_TRUE(store().find(id));
    auto deleted = client_->Post(path + "/delete", httplib::Headers{{"Origin", own}, {"Sec-Fetch-Site", "same-origin"}}, "",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->status, 303);
    EXPECT_EQ(deleted->get_header_value("Location"), "/?deleted=" + std::to_string(id));
    EXPECT_FALSE(store().find(id));
    EXPECT_FALSE(store().picture(id));
    for (const std::string& gone : {path, path + "/picture.png", path + "/report.xml", path + "/delete"}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(client_->Get(gone)->status, 404);
    }
    EXPECT_NE(client_->Get("/?deleted=" + std::to_string(id))->body.find("Report " + std::to_string(id) + " was deleted."),
              std::string::npos);
    EXPECT_EQ(client_->Post(path + "/delete", "", "application/x-www-form-urlencoded")->status, 404);
    EXPECT_EQ(post(reportXml("after")), id + 1) << "ids are not given again";
}

TEST_P(ReceiverTest, TheApiListsReportsAsJsonNewestFirstPageByPage) {
    for (int i = 1; i <= 5; ++i) ASSERT_GT(post(reportXml("api " + std::to_string(i), i == 3 ? "" : kPng)), 0);
    const auto all = store().list();
    auto res = client_->Get("/api/reports?limit=2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const std::string first = "{\"reports\":[{\"id\":" + std::to_string(all[0].id) + ",\"received\":\"" +
                              reportserver::utcIso(all[0].receivedMs) +
                              "\",\"email\":\"kid@example.org\",\"text\":\"api 5\",\"deviceTime\":"
                              "\"2027-01-05T03:04:09.0000000-05:00\",\"system\":\"Android\",\"version\":\"1.0\","
                              "\"picture\":\"/reports/" + std::to_string(all[0].id) + "/picture.png\",\"page\":\"/reports/" +
                              std::to_string(all[0].id) + "\"},";
    EXPECT_EQ(res->body.substr(0, first.size()), first);
    const std::string next = "\"next\":\"/api/reports?limit=2&before=" + std::to_string(all[1].id) + "\"}";
    EXPECT_NE(res->body.find(next), std::string::npos) << res->body;
    res = client_->Get("/api/reports?limit=2&before=" + std::to_string(all[1].id));
    EXPECT_NE(res->body.find("\"text\":\"api 3\",\"deviceTime\""), std::string::npos);
    EXPECT_NE(res->body.find("\"picture\":null"), std::string::npos) << "api 3 came without a picture";
    res = client_->Get("/api/reports?limit=2&before=" + std::to_string(all[3].id));
    EXPECT_NE(res->body.find("\"text\":\"api 1\""), std::string::npos);
    EXPECT_NE(res->body.find("\"next\":null"), std::string::npos);
    res = client_->Get("/api/reports?q=API%204");
    EXPECT_NE(res->body.find("\"text\":\"api 4\""), std::string::npos);
    EXPECT_EQ(res->body.find("\"text\":\"api 5\""), std::string::npos);
    for (const char* bad : {"/api/reports?limit=0", "/api/reports?limit=201", "/api/reports?limit=x", "/api/reports?before=-2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(client_->Get(bad)->status, 400);
    }

    const std::string one = "/api/reports/" + std::to_string(all[0].id);
    res = client_->Get(one);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body.rfind("{\"id\":" + std::to_string(all[0].id) + ",", 0), 0u) << res->body;
    EXPECT_EQ(client_->Delete(one)->status, 204);
    EXPECT_EQ(client_->Get(one)->status, 404);
    EXPECT_EQ(client_->Delete(one)->status, 404);
    EXPECT_EQ(store().count(), 4);
    auto health = client_->Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "{\"status\":\"ok\"}\n");
}

TEST_P(ReceiverTest, ReadingNeedsTheTokenWhenOneIsSetPostingNeverDoes) {
    reportserver::ServerOptions o = options();
    o.token = "s3cret-token";
    start(o);
    const long long id = post(reportXml("needs no token"));
    ASSERT_GT(id, 0) << "the game holds no secret";
    const std::string paths[] = {"/", reportserver::reportPath(id), reportserver::picturePath(id),
                                 reportserver::reportPath(id) + "/report.xml", "/api/reports",
                                 "/api/reports/" + std::to_string(id)};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto refused = client_->Get(path);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 401);
        EXPECT_EQ(refused->get_header_value("WWW-Authenticate"), "Basic realm=\"Feedback reports\", charset=\"UTF-8\"");
        EXPECT_EQ(refused->body.find("needs no token"), std::string::npos);
        EXPECT_EQ(client_->Get(path, {{"Authorization", "Bearer wrong-token"}})->status, 401);
        EXPECT_EQ(client_->Get(path, {{"Authorization", "Bearer s3cret-token-and-more"}})->status, 401);
        EXPECT_EQ(client_->Get(path, {{"Authorization", "Bearer s3cret-token"}})->status, 200);
        // As a browser sends it once asked: any user name, the token as the password.
        const std::string credentials = "studio:s3cret-token";
        const std::string basic = base64_encode(reinterpret_cast<const unsigned char*>(credentials.data()),
                                                static_cast<unsigned>(credentials.size()));
        EXPECT_EQ(client_->Get(path, {{"Authorization", "Basic " + basic}})->status, 200);
    }
    EXPECT_EQ(client_->Delete("/api/reports/" + std::to_string(id))->status, 401);
    EXPECT_EQ(client_->Post(reportserver::reportPath(id) + "/delete", "", "text/plain")->status, 401);
    EXPECT_TRUE(store().find(id));
    EXPECT_EQ(client_->Get("/health")->status, 200) << "a monitor needs no token";
}

TEST_P(ReceiverTest, OnlyItsOwnHostNamesAreAnswered) {
    ASSERT_GT(post(reportXml("private")), 0);
    const std::string port = std::to_string(server_->port());
    // A site that points a name of its own at this machine gets nothing.
    for (const std::string& host : std::vector<std::string>{"rebinding.example", "rebinding.example:" + port, "127.0.0.2:" + port, "localhost.example"}) {
        SCOPED_TRACE(host);
        auto res = client_->Get("/", {{"Host", host}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 421);
        EXPECT_EQ(res->body.find("kid@example.org"), std::string::npos);
        EXPECT_EQ(client_->Get("/api/reports", {{"Host", host}})->status, 421);
    }
    for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(client_->Get("/", {{"Host", host}})->status, 200);
    }
    // Two Host headers, or none, are no name at all.
    const std::string twice = receivertest::exchange(
        server_->port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: rebinding.example\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(receivertest::statusOf(twice), 421) << twice;
    const std::string none = receivertest::exchange(server_->port(), "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(receivertest::statusOf(none), 421) << none;

    // A public name is answered once given.
    reportserver::ServerOptions o = options();
    o.publicHosts = {"Reports.Studio.Example"};
    start(o);
    EXPECT_EQ(client_->Get("/", {{"Host", "reports.studio.example:443"}})->status, 200);
    EXPECT_EQ(client_->Get("/", {{"Host", "rebinding.example"}})->status, 421);
    EXPECT_EQ(server_->serviceUrl(), "http://Reports.Studio.Example:" + std::to_string(server_->port()) + "/QuorvelService.asmx");
}

TEST_P(ReceiverTest, AHostBeyondThisMachineNeedsATokenToStart) {
    reportserver::ServerOptions o = options();
    o.host = "0.0.0.0";
    reportserver::ReportServer open(o);
    std::string error;
    EXPECT_FALSE(open.start(error));
    EXPECT_NE(error.find("set a token (--token or SPLASHKIN_REPORT_TOKEN)"), std::string::npos) << error;

    o.token = "t0ken";
    start(o);
    // Listening everywhere, its own addresses are every interface's.
    EXPECT_EQ(client_->Get("/health", {{"Host", "127.0.0.1"}})->status, 200);
    EXPECT_EQ(client_->Get("/health", {{"Host", "rebinding.example"}})->status, 421);
}

TEST_P(ReceiverTest, AStoreThatCannotBeMadeIsRefusedAtStart) {
    reportserver::ServerOptions o = options();
    if (postgres()) {
        o.database = "postgresql:///no_such_database?host=" + scratch_.path() + "&connect_timeout=2";
    } else {
        std::ofstream(scratch_.path() + "/a-file") << "not a folder";
        o.storeFolder = scratch_.path() + "/a-file/store";
    }
    reportserver::ReportServer refused(o);
    std::string error;
    EXPECT_FALSE(refused.start(error));
    EXPECT_NE(error.find(postgres() ? "cannot reach the PostgreSQL database" : "cannot make the store folder"), std::string::npos)
        << error;
}

// Slow clients hold no worker: while many dribble their requests a byte at a time, uploads and
// page views go on; and each of them is cut at the deadline of a whole request.
TEST_P(ReceiverTest, SlowClientsAreCutAtTheDeadlineAndStarveNoOne) {
    reportserver::ServerOptions o = options();
    o.requestTime = std::chrono::milliseconds(1500);
    start(o);
    const std::string request = "POST /QuorvelService.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n";
    std::vector<int> slow;
    for (int i = 0; i < 64; ++i) {
        const int fd = receivertest::connectTo(server_->port());
        ASSERT_GE(fd, 0);
        slow.push_back(fd);
    }
    std::atomic<bool> dribbling{true};
    std::thread dribbler([&] {
        for (size_t at = 0; dribbling && at < request.size(); ++at) {
            for (int fd : slow) send(fd, request.data() + at, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_GT(post(reportXml("through the crowd")), 0);
    EXPECT_EQ(client_->Get("/")->status, 200);
    // Every slow one is closed once its deadline is past.
    for (int fd : slow) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 10000), 1) << "a slow request was never cut";
        char c;
        EXPECT_LE(recv(fd, &c, 1, 0), 0);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1400));
    dribbling = false;
    dribbler.join();
    for (int fd : slow) close(fd);
    EXPECT_EQ(store().count(), 1) << "nothing of the slow requests was stored";
}

// Receivers on several machines, or two on one folder, share the store: neither gets in the
// other's way, and no report is lost or stored twice.
TEST_P(ReceiverTest, TwoReceiversOnOneStoreBothStoreEveryReport) {
    reportserver::ReportServer second(options());
    std::string error;
    ASSERT_TRUE(second.start(error)) << error;
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", t % 2 ? second.port() : server_->port());
            for (int i = 0; i < 10; ++i) {
                auto res = c.Post(reportserver::kServicePath, reportXml("sender " + std::to_string(t) + " #" + std::to_string(i)), "text/xml");
                if (!res || res->status != 200) ++refused;
            }
        });
    }
    for (std::thread& s : senders) s.join();
    EXPECT_EQ(refused, 0);
    const auto all = store().list(newestReports(100));
    ASSERT_EQ(all.size(), 40u);
    std::set<std::string> texts;
    std::set<long long> ids;
    for (const auto& r : all) texts.insert(r.report.description), ids.insert(r.id);
    EXPECT_EQ(texts.size(), 40u) << "none stored twice";
    EXPECT_EQ(ids.size(), 40u);
    EXPECT_EQ(second.store().count(), 40);
}

// What cannot be stored as text is stored as text that can be read back.
TEST_P(ReceiverTest, TextThatIsNoUtf8IsStoredWithReplacementCharacters) {
    ASSERT_GT(post(reportXml(std::string("caf\xE9 \xF0\x9F\x90\xA4 ok", 13))), 0);
    const auto r = store().list(newestReports(1)).at(0);
    EXPECT_EQ(r.report.description, "caf\xEF\xBF\xBD \xF0\x9F\x90\xA4 ok");
    EXPECT_NE(client_->Get("/api/reports")->body.find("\"text\":\"caf\xEF\xBF\xBD \xF0\x9F\x90\xA4 ok\""), std::string::npos);
}

// The device's clock in the pages' one zone: the offset it had, judged by the receive time to
// the quarter hour, in place of the game's fixed "-05:00".
TEST(ReceiverTimes, TheDeviceClockIsLabelledWithItsOwnOffset) {
    const long long received = reportserver::parseUtcIso("2027-01-05T08:04:11Z").value();
    EXPECT_EQ(reportserver::utcText(received), "2027-01-05 08:04:11 UTC");
    EXPECT_EQ(reportserver::utcIso(received), "2027-01-05T08:04:11Z");
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        {"2027-01-05T03:04:09.0000000-05:00", "2027-01-05 03:04:09, device's clock at UTC\u221205:00"},
        {"2027-01-05T13:34:40.0000000-05:00", "2027-01-05 13:34:40, device's clock at UTC+05:30"},
        {"2027-01-05T08:01:00.0000000-05:00", "2027-01-05 08:01:00, device's clock at UTC+00:00"},
        {"2027-01-05T22:04:11.0000000-05:00", "2027-01-05 22:04:11, device's clock at UTC+14:00"},
        {"2027-01-07T08:04:11.0000000-05:00", "2027-01-07 08:04:11, device's clock"},  // no zone is two days off
        {"yesterday", "yesterday"},
        {"2027-13-05T03:04:09.0000000-05:00", "2027-13-05T03:04:09.0000000-05:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        EXPECT_EQ(reportserver::deviceTimeText(c.sent, received), c.shown);
    }
}

// Reports of the older layout (a folder each) come into a new SQLite store once, keeping their
// numbers, which order as numbers.
class FolderImportTest : public ::testing::Test {
protected:
    void addFolder(const std::string& name, const std::string& xml, const std::string& picture, const char* received) {
        const fs::path folder = fs::path(store_) / name;
        fs::create_directories(folder);
        std::ofstream(folder / "report.xml", std::ios::binary) << xml;
        if (!picture.empty()) std::ofstream(folder / "picture.png", std::ios::binary) << picture;
        if (received) std::ofstream(folder / "received.txt") << received << "\n";
    }
    receivertest::ScratchFolder scratch_;
    std::string store_ = scratch_.path() + "/store";
};

TEST_F(FolderImportTest, TheOlderLayoutIsImportedOnceKeepingItsNumbers) {
    const std::string picture = receivertest::pictureOfSize(4096, 3);
    addFolder("report-000007", reportXml("seven", picture), picture, "2026-11-02T10:20:30Z");
    addFolder("report-999999", reportXml("999999"), kPng, "2026-12-01T00:00:00Z");
    addFolder("report-1000000", reportXml("a million", ""), "", nullptr);
    addFolder("report-000008", "<html>not a report</html>", "", nullptr);
    fs::create_directories(fs::path(store_) / ".incoming-report-000009");

    std::string note;
    auto store = reportserver::openSqliteStore(store_, note);
    EXPECT_NE(note.find("imported 3 reports from the report folders in " + store_), std::string::npos) << note;
    EXPECT_NE(note.find("not imported: report-000008 (the body is not a SOAP 1.1 envelope)"), std::string::npos) << note;
    const auto all = store->list();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, 1000000);
    EXPECT_EQ(all[1].id, 999999);
    EXPECT_EQ(all[2].id, 7);
    EXPECT_EQ(all[2].report.description, "seven");
    EXPECT_EQ(all[2].receivedMs, reportserver::parseUtcIso("2026-11-02T10:20:30Z").value());
    EXPECT_EQ(store->picture(7), picture);
    EXPECT_EQ(store->xml(7), reportXml("seven", picture));
    EXPECT_FALSE(all[0].hasPicture);
    EXPECT_EQ(store->add(reportXml("new"), {}, "", 1), 1000001) << "new ids follow the imported ones";

    // Once only: a second opening imports nothing, and a folder copied in later is left alone.
    store.reset();
    addFolder("report-2000000", reportXml("copied in later"), "", nullptr);
    note.clear();
    store = reportserver::openSqliteStore(store_, note);
    EXPECT_EQ(note, "");
    EXPECT_EQ(store->count(), 4);
    EXPECT_EQ(store->add(reportXml("newer"), {}, "", 1), 1000002);
}

// The page as a browser builds it, at the width of a small phone.
class ReceiverInBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(kBrowser, X_OK) != 0) GTEST_SKIP() << "no chromium here (scripts/setup installs it)";
        reportserver::ServerOptions o;
        o.port = 0;
        o.storeFolder = scratch_.path() + "/store";
        server_ = std::make_unique<reportserver::ReportServer>(o);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }
    /// The DOM of a page as headless Chromium leaves it.
    std::string dom(const std::string& url) {
        const std::string command = std::string(kBrowser) +
                                    " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                                    " --disable-component-update --disable-sync --hide-scrollbars --allow-file-access-from-files"
                                    " --user-data-dir=" + scratch_.path() + "/browser-profile" +
                                    (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom '" + url + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        std::string out;
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        pclose(pipe);
        return out;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(server_->port()) + path; }

    static constexpr const char* kBrowser = "/usr/bin/chromium";
    receivertest::ScratchFolder scratch_;
    std::unique_ptr<reportserver::ReportServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ReceiverInBrowserTest, ABrowserShowsMarkupInADescriptionAsText) {
    ASSERT_EQ(client_->Post(reportserver::kServicePath, reportXml("<b id=\"injected\">bold</b>"), "text/xml")->status, 200);
    for (const std::string path : {"/", "/reports/1", "/reports/1/delete"}) {
        SCOPED_TRACE(path);
        const std::string page = dom(url(path));
        ASSERT_NE(page.find("eedback report"), std::string::npos) << page.substr(0, 500);
        EXPECT_EQ(page.find("<b id=\"injected\">"), std::string::npos) << "the markup became an element";
        EXPECT_NE(page.find("&lt;b id=\"injected\"&gt;bold&lt;/b&gt;"), std::string::npos) << page;
    }
}

// At 400 pixels the page keeps to the window's width (nothing scrolls sideways) and a value has
// room for more than a few characters a line, however long its words.
TEST_F(ReceiverInBrowserTest, ThePagesAreReadableFourHundredPixelsWide) {
    const std::string longWord(300, 'w');
    ASSERT_EQ(client_->Post(reportserver::kServicePath,
                            reportXml("A long text: " + longWord + " and https://example.org/" + longWord,
                                      receivertest::pictureOfSize(1000, 2), longWord + "@example.org"),
                            "text/xml")
                  ->status,
              200);
    ASSERT_EQ(client_->Post(reportserver::kServicePath, reportXml("short", ""), "text/xml")->status, 200);
    // The server's own page in a frame 400 pixels wide (a window is no narrower than 500), and a
    // script beside it that measures the page's width against the frame's, and the narrowest value.
    const std::string frame = scratch_.path() + "/page.html", outside = scratch_.path() + "/measure.html";
    std::ofstream(outside) << "<!DOCTYPE html><html><head><title>waiting</title></head><body style=\"margin:0\">"
                              "<iframe id=\"f\" src=\"page.html\" style=\"width:400px;height:900px;border:0\"></iframe><script>"
                              "f.addEventListener('load',()=>{const d=f.contentDocument.documentElement;"
                              "const w=[...d.querySelectorAll('dd')].map(e=>e.getBoundingClientRect().width);"
                              "document.title='measured '+d.scrollWidth+' '+d.clientWidth+' '+Math.round(Math.min(...w));});"
                              "</script></body></html>";
    for (const std::string path : {"/", "/reports/1", "/reports/1/delete"}) {
        SCOPED_TRACE(path);
        std::string html = client_->Get(path)->body;
        html.insert(html.find("<head>") + 6, "<base href=\"" + url("/") + "\">");
        std::ofstream(frame) << html;
        const std::string page = dom("file://" + outside);
        const size_t at = page.find("<title>measured ");
        ASSERT_NE(at, std::string::npos) << page.substr(0, 800);
        int scrollWidth = 0, clientWidth = 0, narrowest = 0;
        ASSERT_EQ(std::sscanf(page.c_str() + at, "<title>measured %d %d %d", &scrollWidth, &clientWidth, &narrowest), 3);
        EXPECT_EQ(clientWidth, 400);
        EXPECT_LE(scrollWidth, clientWidth) << "the page scrolls sideways";
        EXPECT_GE(narrowest, 200) << "a value is squeezed into a narrow column";
    }
}

}  // namespace
