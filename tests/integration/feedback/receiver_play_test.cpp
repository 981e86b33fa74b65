// The receiver serving the game's web page at /play/: the folder's files to anyone (a token set
// or not) with their types, gzipped for browsers that take it, validated so that a reload fetches
// nothing unchanged, read again when they change; nothing outside the folder's plain names; a
// link from the index; no page without a folder that has one.

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "PlayFiles.h"
#include "ReportServer.h"
#include "feedback_servers.h"
#include "receiver_processes.h"

namespace {

namespace fs = std::filesystem;

// Truncating lets the same call replace a file that is already there, which the rebuild step
// relies on. The stream closes on return, so the bytes are in the file before the next request.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string gunzip(const std::string& bytes) {
    z_stream z{};
    // 15 is the largest window (32 KiB) and the added 16 makes zlib accept a gzip wrapper only, so
    // a bare zlib or deflate body is reported as an error.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    // One call to inflate has to fit its whole output in this 1 MiB; the wasm it is used on
    // unpacks to 20008 bytes.
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    // With Z_FINISH, Z_STREAM_END comes only after the trailer's checksum and length have matched.
    // A cut or damaged body therefore gives the marker text, which fails the caller's comparison.
    return result == Z_STREAM_END ? out : std::string("(not gzip)");
}

// SetUp lays out the page folder and decoys; a test then adjusts options() and calls start().
// Members are destroyed in reverse order, so the client goes first, then the server, and the
// scratch folder last, when nothing serves from it any more.
class ReceiverPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = fs::path(scratch_.path()) / "play";
        fs::create_directories(page_ / "sub");
        writeFile(page_ / "index.html", "<!doctype html><title>Splashkin</title>" + std::string(4000, ' '));
        // The length 8 is needed because the literal starts with a NUL, at which a plain
        // conversion would stop. The 20000 equal bytes after it compress to a small fraction,
        // which the gzip test measures.
        wasm_ = std::string("\0asm\1\0\0\0", 8) + std::string(20000, '\x2a');
        writeFile(page_ / "index.wasm", wasm_);
        // From here on come the files that must not be served, each with its own marker text so
        // that a leak can be told from the reply's body.
        writeFile(page_ / ".hidden", "HIDDEN-BYTES");
        writeFile(page_ / "sub" / "inner.js", "INNER-BYTES");
        writeFile(fs::path(scratch_.path()) / "outside.txt", "OUTSIDE-BYTES");
        // The link's own name is a plain one inside the folder, but its target lies outside.
        fs::create_symlink(fs::path(scratch_.path()) / "outside.txt", page_ / "link.txt");
    }
    /// A receiver on a free port serving the test's page folder.
    reportserver::ServerOptions options() const {
        reportserver::ServerOptions o;
        // With port 0 the system picks a free port; start() asks the server for the real one
        // afterwards.
        o.port = 0;
        o.storeFolder = scratch_.path() + "/store";
        o.playFolder = page_.string();
        return o;
    }
    void start(const reportserver::ServerOptions& o) {
        server_ = std::make_unique<reportserver::ReportServer>(o);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        // The port is known only once the server has started, so the client is made last.
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    }

    receivertest::ScratchFolder scratch_;
    fs::path page_;
    std::string wasm_;
    std::unique_ptr<reportserver::ReportServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(ReceiverPlayTest, ThePageIsServedToAnyoneWithItsTypesAndTheIndexLinksToIt) {
    reportserver::ServerOptions o = options();
    o.token = "t0ken";
    start(o);
    // The client does not follow redirects unless told to, so the 308 itself can be checked.
    auto moved = client_->Get("/play?lang=ja");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 308);
    EXPECT_EQ(moved->get_header_value("Location"), "/play/?lang=ja") << "the page's query goes along";
    auto index = client_->Get("/play/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200) << "the game's files need no token";
    EXPECT_EQ(index->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // rfind with position 0 looks at the start only, so this is a prefix test; the padding after
    // the title is not compared.
    EXPECT_EQ(index->body.rfind("<!doctype html><title>Splashkin</title>", 0), 0u);
    EXPECT_EQ(index->get_header_value("Cache-Control"), "no-cache");
    auto wasm = client_->Get("/play/index.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm") << "browsers compile wasm as it streams only so";
    EXPECT_EQ(wasm->body, wasm_);
    // The reports stay behind the token, and their index links to the game.
    EXPECT_EQ(client_->Get("/")->status, 401);
    auto reports = client_->Get("/", {{"Authorization", "Bearer t0ken"}});
    ASSERT_TRUE(reports);
    EXPECT_NE(reports->body.find("<a href=\"/play/\">"), std::string::npos);
    // Only GET.
    auto posted = client_->Post("/play/index.html", "x", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    EXPECT_EQ(posted->get_header_value("Allow"), "GET");
}

TEST_F(ReceiverPlayTest, BrowsersThatTakeGzipGetItAndAReloadFetchesNothingUnchanged) {
    start(options());
    // The bytes as they travel (the test's client would unpack them itself).
    const std::string raw = receivertest::exchange(server_->port(),
        "GET /play/index.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, deflate, br\r\nConnection: close\r\n\r\n");
    const size_t end = raw.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << raw;
    // The 4 skips the blank line's two CRLF pairs, leaving the compressed bytes alone for
    // gunzip().
    const std::string head = raw.substr(0, end), body = raw.substr(end + 4);
    EXPECT_NE(head.find("Content-Encoding: gzip"), std::string::npos) << head;
    EXPECT_NE(head.find("Vary: Accept-Encoding"), std::string::npos) << head;
    // 20008 / 10 is 2000, so the body has to be under 2000 bytes.
    EXPECT_LT(body.size(), wasm_.size() / 10);
    EXPECT_EQ(gunzip(body), wasm_);
    auto zipped = client_->Get("/play/index.wasm", {{"Accept-Encoding", "gzip, deflate, br"}});
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->body, wasm_);
    const std::string zippedTag = zipped->get_header_value("ETag");
    auto plain = client_->Get("/play/index.wasm");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    const std::string plainTag = plain->get_header_value("ETag");
    EXPECT_NE(zippedTag, plainTag) << "each form has its own validator";
    // A quality of 0 refuses gzip although the header names it, so the plain form and its tag are
    // expected.
    EXPECT_EQ(client_->Get("/play/index.wasm", {{"Accept-Encoding", "gzip;q=0"}})->get_header_value("ETag"), plainTag);

    auto again = client_->Get("/play/index.wasm", {{"If-None-Match", plainTag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    // This request does not ask for gzip, so the plain form is chosen. The gzip form's tag does
    // not match it, and the whole file is sent instead of a 304.
    EXPECT_EQ(client_->Get("/play/index.wasm", {{"If-None-Match", zippedTag}})->status, 200);

    // A new build is served at once, under a new validator.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // After the pause the file has a later modification time, and its size drops from 20008 bytes
    // to 7.
    writeFile(page_ / "index.wasm", "rebuilt");
    auto rebuilt = client_->Get("/play/index.wasm", {{"If-None-Match", plainTag}});
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->status, 200);
    EXPECT_EQ(rebuilt->body, "rebuilt");
}

TEST_F(ReceiverPlayTest, NothingButThePlainNamesOfTheFolderIsServed) {
    start(options());
    // The cases are a dot file, a file in a subfolder and the subfolder itself, a symlink, a
    // missing name, steps to the parent both plain and percent-encoded, a trailing slash after a
    // real file, and a path that merely begins with "/play".
    for (const char* path : {"/play/.hidden", "/play/sub/inner.js", "/play/sub", "/play/link.txt",
                                    "/play/missing.js", "/play/..", "/play/%2e%2e/outside.txt", "/play/../outside.txt",
                                    "/play/index.html/", "/playground"}) {
        SCOPED_TRACE(path);
        auto res = client_->Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        // The status alone would not show a leak, so the body of the 404 is searched for the
        // markers too.
        for (const char* bytes : {"HIDDEN-BYTES", "INNER-BYTES", "OUTSIDE-BYTES"}) EXPECT_EQ(res->body.find(bytes), std::string::npos);
    }
}

TEST_F(ReceiverPlayTest, WithoutAPageFolderThereIsNoPageAndAFolderWithoutOneIsRefused) {
    reportserver::ServerOptions o = options();
    o.playFolder.clear();
    start(o);
    EXPECT_EQ(client_->Get("/play/")->status, 404);
    EXPECT_EQ(client_->Get("/")->body.find("/play/"), std::string::npos);

    // The folder exists and holds inner.js but no index.html, so start() has to fail with a reason
    // rather than serve a folder without a page.
    o.playFolder = (page_ / "sub").string();
    reportserver::ReportServer refused(o);
    std::string error;
    EXPECT_FALSE(refused.start(error));
    EXPECT_NE(error.find("has no index.html"), std::string::npos) << error;
}

}  // namespace
