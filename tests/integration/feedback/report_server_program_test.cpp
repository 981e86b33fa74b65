// The report-server program as a studio runs it, attacked as the open network attacks it: chunked
// bodies over the limit, slow clients, bursts of connections, foreign Host names, an open host
// without a token, a file-size limit and a full disk, two receivers on one store, old report
// folders, a store it cannot make, and kill -9 in the middle of a burst.

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "feedback_servers.h"
#include "receiver_processes.h"
#include "report_fixtures.h"

namespace {

namespace fs = std::filesystem;
using receivertest::reportXml;

constexpr const char* kService = "/QuorvelService.asmx";
/// The size of a real report's picture, a screenshot of the game.
constexpr size_t kRealPicture = 140 * 1024;
constexpr size_t kSmallPicture = 20 * 1024;

class ReceiverProgramTest : public ::testing::Test {
protected:
    /// Starts the program on this test's store folder, with more arguments.
    void start(const std::vector<std::string>& more = {}, const receivertest::SpawnOptions& options = {}) {
        std::vector<std::string> args = {"--port", "0", "--store", store_};
        args.insert(args.end(), more.begin(), more.end());
        ASSERT_TRUE(server_.start(args, options)) << server_.output();
    }
    httplib::Client client(int port = 0) {
        httplib::Client c("127.0.0.1", port ? port : server_.port());
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }
    /// The descriptions on the index page, top to bottom.
    std::vector<std::string> indexDescriptions(int port = 0) {
        std::vector<std::string> out;
        auto page = client(port).Get("/");
        if (!page) return out;
        const std::string& html = page->body;
        for (size_t at = html.find("<dt>Description</dt><dd>"); at != std::string::npos;
             at = html.find("<dt>Description</dt><dd>", at + 1)) {
            const size_t text = at + 24;
            out.push_back(html.substr(text, html.find("</dd>", text) - text));
        }
        return out;
    }
    /// Every stored report, through the API page by page: description to id.
    std::map<std::string, long long> storedReports(int port = 0) {
        std::map<std::string, long long> out;
        std::string next = "/api/reports?limit=200";
        while (!next.empty()) {
            auto res = client(port).Get(next);
            if (!res || res->status != 200) {
                ADD_FAILURE() << "the API did not answer " << next;
                break;
            }
            const std::string& body = res->body;
            for (size_t at = body.find("{\"id\":"); at != std::string::npos; at = body.find("{\"id\":", at + 1)) {
                const long long id = std::stoll(body.substr(at + 6));
                const size_t text = body.find("\"text\":\"", at) + 8;
                const std::string description = body.substr(text, body.find('"', text) - text);
                EXPECT_TRUE(out.emplace(description, id).second) << description << " is stored twice";
            }
            const size_t n = body.find("\"next\":\"");
            next = n == std::string::npos ? "" : body.substr(n + 8, body.find('"', n + 8) - n - 8);
        }
        return out;
    }
    /// Small reports, then one larger than the disk or the file-size limit allows (refused with
    /// 500), then small ones again; the stored reports are the small ones, each whole.
    void expectTheLargeOneRefused() {
        std::vector<std::string> sent;
        for (int i = 0; i < 6; ++i) {
            if (i == 3) {
                auto res = client().Post(kService, reportXml("too large", receivertest::pictureOfSize(1536 * 1024, 99)), "text/xml");
                ASSERT_TRUE(res) << "no answer: " << server_.output();
                EXPECT_EQ(res->status, 500) << res->body;
                ASSERT_TRUE(server_.running()) << "it was killed";
            }
            const std::string text = "small " + std::to_string(i);
            auto res = client().Post(kService, reportXml(text, receivertest::pictureOfSize(kSmallPicture, i)), "text/xml");
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200) << text;
            sent.push_back(text);
        }
        EXPECT_EQ(client().Get("/health")->status, 200);
        const auto reports = storedReports();
        EXPECT_EQ(reports.size(), sent.size()) << "only the small ones are stored";
        for (const auto& [text, id] : reports) {
            SCOPED_TRACE(text);
            ASSERT_EQ(text.rfind("small ", 0), 0u);
            auto picture = client().Get("/reports/" + std::to_string(id) + "/picture.png");
            ASSERT_TRUE(picture);
            EXPECT_TRUE(picture->body == receivertest::pictureOfSize(kSmallPicture, std::stoi(text.substr(6))));
        }
        EXPECT_NE(server_.output().find("cannot store the report"), std::string::npos) << "the log says why";
    }
    /// Whether each stored report's picture is whole: the very one that was sent.
    void expectWholePictures(const std::map<std::string, long long>& reports, const std::function<unsigned(const std::string&)>& seed) {
        for (const auto& [text, id] : reports) {
            SCOPED_TRACE(text);
            auto picture = client().Get("/reports/" + std::to_string(id) + "/picture.png");
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->status, 200);
            EXPECT_TRUE(picture->body == receivertest::pictureOfSize(kRealPicture, seed(text))) << "a half-stored picture";
        }
    }

    receivertest::ScratchFolder scratch_;
    std::string store_ = scratch_.path() + "/store";
    receivertest::ReceiverProcess server_;
};

// A body sent in chunks counts against --max-body as one with its length announced does.
TEST_F(ReceiverProgramTest, ChunkedBodiesCountAgainstTheLimit) {
    start({"--max-body", "65536"});
    const std::string big = reportXml(std::string(2 << 20, 'a'));
    const std::string head = "POST /QuorvelService.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n";
    const int fd = receivertest::connectTo(server_.port());
    ASSERT_GE(fd, 0);
    std::string sent = head + "Transfer-Encoding: chunked\r\n\r\n";
    send(fd, sent.data(), sent.size(), MSG_NOSIGNAL);
    // Chunks go until the receiver answers (or stops reading).
    std::string reply;
    for (size_t at = 0; at < big.size(); at += 16384) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 1) break;
        const std::string piece = big.substr(at, 16384);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        const std::string chunk = size + piece + "\r\n";
        if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    }
    send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 5000) == 1) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    EXPECT_EQ(receivertest::statusOf(reply), 413) << reply.substr(0, 300);
    // The same announced with its length; and a report within the limit is still taken.
    EXPECT_EQ(client().Post(kService, big, "text/xml")->status, 413);
    EXPECT_EQ(client().Post(kService, reportXml("small"), "text/xml")->status, 200);
    EXPECT_EQ(indexDescriptions(), std::vector<std::string>{"small"});
}

// Many connections that send their requests a byte at a time hold no worker: the game's upload
// and a page view are answered meanwhile.
TEST_F(ReceiverProgramTest, SlowClientsDoNotStopTheService) {
    start();
    std::vector<int> slow;
    for (int i = 0; i < 64; ++i) {
        const int fd = receivertest::connectTo(server_.port());
        ASSERT_GE(fd, 0);
        slow.push_back(fd);
    }
    std::atomic<bool> dribbling{true};
    std::thread dribbler([&] {
        const std::string request = "POST /QuorvelService.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (size_t at = 0; dribbling && at < request.size(); ++at) {
            for (int fd : slow) send(fd, request.data() + at, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto posted = client().Post(kService, reportXml("through the crowd", receivertest::pictureOfSize(kRealPicture, 1)), "text/xml");
    auto page = client().Get("/");
    dribbling = false;
    dribbler.join();
    for (int fd : slow) close(fd);
    ASSERT_TRUE(posted) << "the upload got no answer";
    EXPECT_EQ(posted->status, 200);
    ASSERT_TRUE(page) << "the page got no answer";
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(indexDescriptions(), std::vector<std::string>{"through the crowd"});
}

// While the program does not accept (stopped here), the system queues a burst of connections
// for it, rather than the few a small listen queue holds; each is served once it goes on. A
// connection in the queue is whole: what the client sends is acknowledged (the system drops what
// comes on one it could not queue, and the bytes stay unacknowledged).
TEST_F(ReceiverProgramTest, TheListenQueueHoldsABurst) {
    start();
    constexpr int kBurst = 100;
    ASSERT_EQ(kill(server_.pid(), SIGSTOP), 0);
    const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::vector<int> sockets;
    for (int i = 0; i < kBurst; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(server_.port()));
        connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        sockets.push_back(fd);
    }
    for (int fd : sockets) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 2000) == 1) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    }
    auto queued = [&] {
        int n = 0;
        for (int fd : sockets) {
            int unacknowledged = -1;
            n += ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
        }
        return n;
    };
    for (int i = 0; i < 100 && queued() < kBurst; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int held = queued();
    kill(server_.pid(), SIGCONT);
    EXPECT_EQ(held, kBurst) << "the listen queue held only " << held;
    int answered = 0;
    for (int fd : sockets) {
        fcntl(fd, F_SETFL, 0);
        std::string reply;
        char buffer[1024];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 5000) == 1) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, static_cast<size_t>(n));
        }
        answered += receivertest::statusOf(reply) == 200;
        close(fd);
    }
    EXPECT_EQ(answered, kBurst);
}

// A page of another site that reaches this machine through a DNS name of its own (rebinding)
// gets nothing: not the parents' e-mails, texts or pictures.
TEST_F(ReceiverProgramTest, AForeignHostNameGetsNothing) {
    start();
    ASSERT_EQ(client().Post(kService, reportXml("a private text", receivertest::kPng, "parent@example.org"), "text/xml")->status, 200);
    for (const char* path : {"/", "/reports/1", "/reports/1/picture.png", "/api/reports"}) {
        SCOPED_TRACE(path);
        const std::string reply = receivertest::exchange(
            server_.port(), std::string("GET ") + path + " HTTP/1.1\r\nHost: rebinding.example:8642\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(receivertest::statusOf(reply), 421) << reply.substr(0, 200);
        EXPECT_EQ(reply.find("parent@example.org"), std::string::npos);
        EXPECT_EQ(reply.find("a private text"), std::string::npos);
    }
}

// An address other machines reach is taken only with a token, which reading then needs.
TEST_F(ReceiverProgramTest, AHostBeyondThisMachineNeedsAToken) {
    EXPECT_FALSE(server_.start({"--host", "0.0.0.0", "--port", "0", "--store", store_}));
    const int status = server_.awaitExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(server_.output().find("set a token (--token or SPLASHKIN_REPORT_TOKEN)"), std::string::npos) << server_.output();
    EXPECT_FALSE(fs::exists(store_)) << "nothing is made before the options are sound";

    receivertest::SpawnOptions withToken;
    withToken.environment = {"SPLASHKIN_REPORT_TOKEN=studio-secret"};
    start({"--host", "0.0.0.0"}, withToken);
    EXPECT_EQ(server_.output().find("studio-secret"), std::string::npos) << "the token is never printed";
    EXPECT_EQ(client().Post(kService, reportXml("open"), "text/xml")->status, 200);
    EXPECT_EQ(client().Get("/")->status, 401);
    EXPECT_EQ(client().Get("/", {{"Authorization", "Bearer studio-secret"}})->status, 200);
}

// Under a limit on the size of its files the program answers 500 and goes on, rather than being
// killed by SIGXFSZ with a cut file left behind.
TEST_F(ReceiverProgramTest, AFileSizeLimitIsAnswered500WithNothingHalfStored) {
    receivertest::SpawnOptions limited;
    limited.fileSizeLimit = 1 << 20;
    start({}, limited);
    expectTheLargeOneRefused();
}

// A store on a disk that fills up: 500, and nothing half stored. The disk is a small tmpfs in a
// mount namespace of the program's own.
TEST_F(ReceiverProgramTest, AFullDiskIsAnswered500WithNothingHalfStored) {
    fs::create_directories(store_);
    const std::vector<std::string> prefix = {
        "unshare", geteuid() == 0 ? "-m" : "-rm", "sh", "-c", "mount -t tmpfs -o size=1m tmpfs \"$0\" && exec \"$@\"", store_};
    if (!server_.start({"--port", "0", "--store", store_}, {}, prefix)) {
        GTEST_SKIP() << "no small disk can be mounted here: " << server_.output();
    }
    expectTheLargeOneRefused();
}

// Two receivers on one store folder, and a report folder of the older layout copied in while
// they run: every report is still stored, none twice.
TEST_F(ReceiverProgramTest, TwoReceiversOnOneStoreAndAFolderCopiedInKeepStoring) {
    start();
    receivertest::ReceiverProcess second;
    ASSERT_TRUE(second.start({"--port", "0", "--store", store_})) << second.output();
    int refused = 0;
    auto postBoth = [&](int round) {
        for (int i = 0; i < 10; ++i) {
            for (int port : {server_.port(), second.port()}) {
                auto res = client(port).Post(kService, reportXml("r" + std::to_string(round) + " " + std::to_string(port) + " " + std::to_string(i)), "text/xml");
                refused += !res || res->status != 200;
            }
        }
    };
    postBoth(1);
    const fs::path copied = fs::path(store_) / "report-000021";
    fs::create_directories(copied);
    std::ofstream(copied / "report.xml") << reportXml("copied in");
    postBoth(2);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(storedReports().size(), 40u);
    EXPECT_EQ(storedReports(second.port()).size(), 40u);
}

// Report numbers order as numbers: report 1000000 is newer than report 999999.
TEST_F(ReceiverProgramTest, ReportNumbersOrderAsNumbers) {
    for (const auto& [name, text] : {std::pair{"report-999999", "older"}, std::pair{"report-1000000", "newer"}}) {
        const fs::path folder = fs::path(store_) / name;
        fs::create_directories(folder);
        std::ofstream(folder / "report.xml") << reportXml(text);
        std::ofstream(folder / "received.txt") << "2026-12-01T00:00:00Z\n";
    }
    start();
    EXPECT_EQ(indexDescriptions(), (std::vector<std::string>{"newer", "older"}));
    ASSERT_EQ(client().Post(kService, reportXml("newest"), "text/xml")->status, 200);
    EXPECT_EQ(indexDescriptions(), (std::vector<std::string>{"newest", "newer", "older"}));
}

// A store it cannot make is a reason not to start, not to refuse every report later.
TEST_F(ReceiverProgramTest, AStoreItCannotMakeStopsTheStart) {
    std::ofstream(scratch_.path() + "/a-file") << "not a folder";
    EXPECT_FALSE(server_.start({"--port", "0", "--store", scratch_.path() + "/a-file/store"}));
    const int status = server_.awaitExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(server_.output().find("cannot make the store folder"), std::string::npos) << server_.output();
}

// The pages a studio works through reports with, and the API: paged, searchable, one per
// report, with the health check.
TEST_F(ReceiverProgramTest, ThePagesAndTheApiAreServed) {
    start();
    for (int i = 1; i <= 55; ++i) {
        ASSERT_EQ(client().Post(kService, reportXml("page " + std::to_string(i), receivertest::pictureOfSize(20000, i)), "text/xml")->status, 200);
    }
    auto index = client().Get("/");
    ASSERT_TRUE(index);
    EXPECT_NE(index->body.find("<meta name=\"viewport\""), std::string::npos);
    EXPECT_EQ(indexDescriptions().size(), 50u);
    EXPECT_LT(index->body.size(), 100u * 1024) << "the page carries no pictures of its own";
    EXPECT_EQ(client().Get("/?q=page%2055")->status, 200);
    EXPECT_EQ(client().Get("/reports/55")->status, 200);
    auto api = client().Get("/api/reports?limit=5");
    ASSERT_TRUE(api);
    EXPECT_EQ(api->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(client().Get("/health")->status, 200);
}

// Killed with SIGKILL in the middle of a burst of uploads: after a restart every report that was
// answered 200 is there, whole, once; those cut off are there whole or not at all.
TEST_F(ReceiverProgramTest, KillNineMidBurstLeavesNoHalfReport) {
    start();
    constexpr int kSenders = 8;
    std::mutex mutex;
    std::set<std::string> answered;
    std::atomic<bool> go{true};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t) {
        senders.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", server_.port());
            for (int i = 0; go; ++i) {
                const unsigned seed = static_cast<unsigned>(t * 100000 + i);
                const std::string text = "burst " + std::to_string(seed);
                auto res = c.Post(kService, reportXml(text, receivertest::pictureOfSize(kRealPicture, seed)), "text/xml");
                if (!res) return;
                if (res->status == 200) {
                    std::lock_guard<std::mutex> lock(mutex);
                    answered.insert(text);
                }
            }
        });
    }
    for (int waited = 0; waited < 1000; ++waited) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (answered.size() >= 40) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server_.stop(SIGKILL);
    go = false;
    for (std::thread& s : senders) s.join();
    ASSERT_GE(answered.size(), 40u);

    start();
    const auto reports = storedReports();
    for (const std::string& text : answered) EXPECT_TRUE(reports.count(text)) << text << " was answered 200 but is lost";
    EXPECT_LE(reports.size(), answered.size() + kSenders) << "more stored than was sent";
    expectWholePictures(reports, [](const std::string& text) { return static_cast<unsigned>(std::stoul(text.substr(6))); });
}

// Receivers on two machines share one PostgreSQL database (two programs here).
TEST_F(ReceiverProgramTest, TwoReceiversShareAPostgresDatabase) {
    receivertest::PostgresCluster& cluster = receivertest::PostgresCluster::shared();
    if (cluster.skip()) GTEST_SKIP() << cluster.problem();
    ASSERT_TRUE(cluster.ok()) << cluster.problem();
    const std::string database = cluster.newDatabase();
    ASSERT_TRUE(server_.start({"--port", "0", "--database", database})) << server_.output();
    receivertest::ReceiverProcess second;
    ASSERT_TRUE(second.start({"--port", "0", "--database", database})) << second.output();
    EXPECT_NE(server_.output().find("storing in PostgreSQL database reports_"), std::string::npos) << server_.output();
    for (int i = 0; i < 10; ++i) {
        for (int port : {server_.port(), second.port()}) {
            ASSERT_EQ(client(port).Post(kService, reportXml("shared " + std::to_string(port) + " " + std::to_string(i)), "text/xml")->status, 200);
        }
    }
    EXPECT_EQ(storedReports().size(), 20u);
    EXPECT_EQ(storedReports(second.port()), storedReports());
    const std::string said = server_.output() + second.output();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 22) << "a line per report stored, besides the first: " << said;
}

}  // namespace
