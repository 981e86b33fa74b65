// report-load: the receiver under load on this machine, bounded in count and time. It starts the
// report-server program on a fresh store (or a given PostgreSQL database), has many clients post
// reports of a real size, first alone and then with a few clients paging the index beside them,
// and gives reports per second with the median and 99th percentile of the time to an answer;
// then checks that nothing was lost or stored twice, and kills the program with SIGKILL in the
// middle of a burst to check that no half report is left.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Base64.h"
#include "FeedBackReport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: report-load [--server PROGRAM] [--database URI] [--clients N] [--readers N] [--reports N]\n"
    "                   [--seconds S] [--picture-kib K] [--rounds R]\n"
    "Starts PROGRAM (default: report-server beside this program) on a fresh SQLite store, or on the\n"
    "PostgreSQL database URI, and measures it from 127.0.0.1:\n"
    "  1. N clients (default 50) post reports with a K KiB picture (default 140) until N reports\n"
    "     (default 3000) are answered or S seconds (default 30) have passed;\n"
    "  2. the same with readers (default 4) paging the index (five pages deep) beside them;\n"
    "     1 and 2 take turns R times (default 3), so that the machine's other work weighs on both;\n"
    "  3. a burst cut by SIGKILL, then the program started again on the same store.\n"
    "After each, every report answered 200 must be stored once and whole.\n";

// Filled once by main and then only read, so the client threads share it without a lock. The
// defaults are repeated in kUsage; change both together.
struct Options {
    std::string server;
    std::string database;
    int clients = 50;
    int readers = 4;
    int reports = 3000;
    double seconds = 30;
    // Size before Base64, which turns 3 bytes into 4 characters: the default 143360 bytes travel
    // as about 191 thousand characters in the XML.
    size_t pictureBytes = 140 * 1024;
    int rounds = 3;
};

/// Pictures of the given size: a PNG signature, then noise (as a screenshot's data, it does not
/// compress). A few, chosen by a report's number, so that what arrives can be checked.
class Pictures {
public:
    static constexpr int kCount = 16;
    explicit Pictures(size_t bytes) {
        for (int i = 0; i < kCount; ++i) {
            std::string p("\x89PNG\r\n\x1a\n", 8);
            // Seeded by the picture's index, so the 16 pictures differ from one another yet come
            // out the same on each run.
            std::mt19937 noise(static_cast<unsigned>(i + 1));
            while (p.size() < bytes) p += static_cast<char>(noise() & 0xFF);
            base64_.push_back(base64_encode(reinterpret_cast<const unsigned char*>(p.data()), static_cast<unsigned>(p.size())));
            bytes_.push_back(std::move(p));
        }
    }
    // Takes the same index as base64(), so verify() can compare a downloaded picture with the one
    // sent: report 17 carries picture 1. n must not be negative.
    const std::string& bytes(long n) const { return bytes_[static_cast<size_t>(n % kCount)]; }
    const std::string& base64(long n) const { return base64_[static_cast<size_t>(n % kCount)]; }

private:
    std::vector<std::string> bytes_, base64_;
};

/// The message the game sends for report number n of a run.
std::string reportXml(const Pictures& pictures, const std::string& run, long n) {
    BugReport r;
    r.email = "load" + std::to_string(n % 97) + "@example.org";
    // storedReports() finds a report by this exact form, the run, one space and the number
    // ("run123 45"), so the two must change together.
    r.description = run + " " + std::to_string(n);
    r.screenshotBase64 = pictures.base64(n);
    r.deviceDateTime = "2027-01-05T03:04:09.0000000-05:00";
    return bugReportXml(r, "http://quorvel.com/splashkin/reports");
}

/// The program, started and stopped.
class Receiver {
public:
    // Keeps a reference to the options, which must outlive the Receiver, but its own copy of the
    // store path.
    Receiver(const Options& o, std::string store) : options_(o), store_(std::move(store)) {}
    // Does nothing after an earlier stop(), so a receiver already killed with SIGKILL is not
    // signalled again.
    ~Receiver() { stop(SIGTERM); }
    bool start() {
        // Counted over all Receivers, so each start has a log of its own. The log is searched for
        // the port below, and a restart on the same store would otherwise find the line of the
        // process before it.
        static int started = 0;
        log_ = store_ + "." + std::to_string(++started) + ".log";
        // Port 0 lets the system choose a free one; the program's log then tells which.
        std::vector<std::string> args = {options_.server, "--port", "0"};
        if (options_.database.empty()) args.insert(args.end(), {"--store", store_});
        else args.insert(args.end(), {"--database", options_.database});
        std::fflush(stdout);  // else the child's copy of the buffer is written twice
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            // These pointers lead into the strings of args, which must stay unchanged until execv.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // Both streams go to the log the parent reads. The child leaves with _exit on failure,
            // 126 here and 127 when the program cannot be run, so none of the parent's exit
            // handlers or buffers run in it.
            if (!freopen(log_.c_str(), "a", stdout) || !freopen(log_.c_str(), "a", stderr)) _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // At most 3000 looks 10 ms apart, so about 30 seconds for the program to say it is
        // listening.
        for (int i = 0; i < 3000; ++i) {
            std::ifstream in(log_);
            std::stringstream text;
            text << in.rdbuf();
            const std::string out = text.str();
            const size_t at = out.find("listening on http://127.0.0.1:");
            if (at != std::string::npos) {
                // 30 is the length of the text searched for, so the number read begins right after
                // the colon.
                port_ = std::atoi(out.c_str() + at + 30);
                return true;
            }
            // WNOHANG gives 0 while the child runs and its pid once it has ended; a program that
            // fails at once is thus noticed without waiting out the 30 seconds.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::fprintf(stderr, "report-load: the receiver did not start (see %s)\n", log_.c_str());
        pid_ = -1;
        return false;
    }
    void stop(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        // Waits until the process is really gone, so the next Receiver does not open the store
        // beside it.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int port() const { return port_; }

private:
    const Options& options_;
    std::string store_;
    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Takes its own copy to sort, so the caller's order stays. The index is p times the size, cut to
// the last element: 0.5 of 4 values gives v[2], the third. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

struct Burst {
    std::vector<double> uploadMs;
    std::vector<double> pageMs;
    // Holds only numbers really posted. A number missing here was not sent, while 0 means it was
    // sent and no answer came; verify() needs the difference.
    std::map<long, int> statuses;  ///< report number to its answer (0: none)
    double seconds = 0;
    int failures = 0;
};

/// Clients post numbered reports (from `first` on) until `count` are answered, the time is up or
/// `cut` says so; readers page the index meanwhile.
Burst burst(const Options& o, const Pictures& pictures, const std::string& run, int port, long first, int count,
            int readers, const std::function<bool(int answered)>& cut = nullptr) {
    Burst b;
    // Guards b, which clients and readers all write to. It is not held during a request, so the
    // clients do post in parallel.
    std::mutex mutex;
    std::atomic<long> next{first};
    std::atomic<int> answered{0};
    std::atomic<bool> going{true};
    const auto began = Clock::now();
    const auto deadline = began + std::chrono::duration<double>(o.seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < o.clients; ++c) {
        threads.emplace_back([&] {
            for (;;) {
                const long n = next++;
                // A number taken here but not posted leaves no status. The time is checked only
                // before a post, so requests under way at the deadline still finish and count.
                if (n >= first + count || !going || Clock::now() > deadline) return;
                const std::string xml = reportXml(pictures, run, n);
                httplib::Client client("127.0.0.1", port);  // a new connection, as each device makes
                client.set_connection_timeout(10);
                client.set_read_timeout(30);
                // Starts after the XML is built and before the connection is opened, so the time
                // includes connecting but not preparing the message.
                const auto sent = Clock::now();
                auto res = client.Post("/QuorvelService.asmx", xml, "text/xml");
                // Read before the lock is taken, so waiting for other threads does not count as
                // answer time.
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                std::lock_guard<std::mutex> lock(mutex);
                b.statuses[n] = res ? res->status : 0;
                if (res && res->status == 200) {
                    b.uploadMs.push_back(ms);
                    // Called under the mutex, so cut sees the answers one by one, 1, 2, 3, with no
                    // number skipped or repeated. It must not take this mutex itself. Without a
                    // cut, answered is not counted.
                    if (cut && cut(++answered)) going = false;
                } else {
                    ++b.failures;
                }
            }
        });
    }
    // Separate from going: readers carry on until the last upload has been answered, so the whole
    // burst is measured with them beside it.
    std::atomic<bool> posting{true};
    std::vector<std::thread> pagers;
    for (int r = 0; r < readers; ++r) {
        pagers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            // Each turn starts again at the front page and follows the link to older reports, at
            // most five pages in all. A failed page is not timed and ends the turn.
            while (posting) {
                std::string path = "/";
                for (int depth = 0; depth < 5 && posting && !path.empty(); ++depth) {
                    const auto sent = Clock::now();
                    auto res = client.Get(path);
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
                    if (!res || res->status != 200) break;
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        b.pageMs.push_back(ms);
                    }
                    const size_t at = res->body.find("<a href=\"/?before=");
                    // Skips the 9 characters up to the opening quote and takes what precedes the
                    // closing one: a link to /?before=120 gives that path. Without such a link the
                    // path is empty and the turn ends.
                    path = at == std::string::npos ? "" : res->body.substr(at + 9, res->body.find('"', at + 9) - at - 9);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Taken when the uploads are done and before the readers are joined, so a last slow page does
    // not lower the upload rate.
    b.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    posting = false;
    for (std::thread& t : pagers) t.join();
    return b;
}

/// Every report of the run in the store, through the API: its number to its id, with every
/// number seen twice counted in `twice`.
std::map<long, long long> storedReports(int port, const std::string& run, int& twice, bool& read) {
    std::map<long, long long> out;
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    // Asks for 200 reports at a time and follows "next" until it is absent or empty.
    std::string next = "/api/reports?limit=200&q=" + run;
    while (!next.empty()) {
        auto res = client.Get(next);
        if (!res || res->status != 200) {
            std::fprintf(stderr, "report-load: the API did not answer %s\n", next.c_str());
            // Only ever set to false, so the caller starts with true. The list is then incomplete,
            // and verify() fails whatever it counts.
            read = false;
            break;
        }
        const std::string& body = res->body;
        // The space after the run keeps a run whose name merely begins the same, such as run12 and
        // run123, from matching.
        const std::string marker = "\"text\":\"" + run + " ";
        for (size_t at = body.find("{\"id\":"); at != std::string::npos; at = body.find("{\"id\":", at + 1)) {
            const long long id = std::stoll(body.substr(at + 6));
            const size_t text = body.find(marker, at);
            if (text == std::string::npos) continue;
            // The number is read up to its first non-digit. emplace refuses a number already
            // there, so the first id is kept and the second sighting counted.
            if (!out.emplace(std::stol(body.substr(text + marker.size())), id).second) ++twice;
        }
        const size_t n = body.find("\"next\":\"");
        next = n == std::string::npos ? "" : body.substr(n + 8, body.find('"', n + 8) - n - 8);
    }
    return out;
}

/// Checks a burst against the store: every report answered 200 there once, and every one there
/// whole (its picture the one sent). Says what it found; false when anything is wrong.
bool verify(const Burst& b, const Pictures& pictures, const std::string& run, int port, long first, long last) {
    int twice = 0;
    bool read = true;
    const auto stored = storedReports(port, run, twice, read);
    int lost = 0, extra = 0, inFlight = 0, broken = 0;
    for (const auto& [n, status] : b.statuses) {
        const bool there = stored.count(n) > 0;
        if (status == 200 && !there) ++lost;
        // Stored though the client got no 200, as when the kill falls between storing and
        // answering. It is printed but is no failure, since the client was promised nothing.
        if (status != 200 && there) ++inFlight;
    }
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    for (const auto& [n, id] : stored) {
        // The store holds the whole run, and reports of other bursts are left to their own check;
        // last itself is outside the range.
        if (n < first || n >= last) continue;
        if (!b.statuses.count(n)) ++extra;
        auto picture = client.Get("/reports/" + std::to_string(id) + "/picture.png");
        if (!picture || picture->body != pictures.bytes(n)) ++broken;
    }
    // The first figure covers the run so far, not just this burst, so it grows from check to
    // check.
    std::printf("  checked: %zu stored, %d answered 200 but lost, %d stored twice, %d stored never sent, "
                "%d not half stored but cut before the answer, %d with a broken picture\n",
                stored.size(), lost, twice, extra, inFlight, broken);
    return read && lost == 0 && twice == 0 && extra == 0 && broken == 0;
}

// The rate counts only reports answered 200; failures are given apart.
void report(const char* name, const Burst& b) {
    std::printf("%s: %zu reports in %.1f s = %.0f reports/s; answer p50 %.1f ms, p99 %.1f ms; %d failed",
                name, b.uploadMs.size(), b.seconds, double(b.uploadMs.size()) / b.seconds,
                percentile(b.uploadMs, 0.5), percentile(b.uploadMs, 0.99), b.failures);
    if (!b.pageMs.empty()) {
        std::printf("; %zu page views, %.0f/s, p50 %.1f ms, p99 %.1f ms", b.pageMs.size(), double(b.pageMs.size()) / b.seconds,
                    percentile(b.pageMs, 0.5), percentile(b.pageMs, 0.99));
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // The path of the running executable, so the default works from any working directory.
    o.server = (fs::canonical("/proc/self/exe").parent_path() / "report-server").string();
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Each option takes a value, so a last argument standing alone prints the usage as an
        // error and gives 2.
        if (flag == "--help" || flag == "-h" || i + 1 >= argc) {
            std::fputs(kUsage, flag == "--help" || flag == "-h" ? stdout : stderr);
            return flag == "--help" || flag == "-h" ? 0 : 2;
        }
        const std::string value = argv[++i];
        if (flag == "--server") o.server = value;
        else if (flag == "--database") o.database = value;
        else if (flag == "--clients") o.clients = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--readers") o.readers = std::max(0, std::atoi(value.c_str()));
        else if (flag == "--reports") o.reports = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--seconds") o.seconds = std::max(1.0, std::atof(value.c_str()));
        else if (flag == "--rounds") o.rounds = std::max(1, std::atoi(value.c_str()));
        else if (flag == "--picture-kib") o.pictureBytes = static_cast<size_t>(std::max(1, std::atoi(value.c_str()))) * 1024;
        else {
            std::fprintf(stderr, "report-load: unknown option %s\n%s", flag.c_str(), kUsage);
            return 2;
        }
    }
    // Writing to a connection the killed receiver has closed would otherwise end this program;
    // ignored, it becomes a failed request.
    signal(SIGPIPE, SIG_IGN);
    // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X's.
    char templ[] = "/tmp/report-load-XXXXXX";
    if (!mkdtemp(templ)) return 1;
    const std::string scratch = templ;
    const std::string store = scratch + "/store";
    // This run's reports, told apart from any already in a shared database.
    const std::string run = "run" + std::to_string(std::random_device{}() % 1000000);
    const Pictures pictures(o.pictureBytes);
    std::printf("report-load: %s, %d clients, reports of %zu KiB pictures (%zu bytes of XML), %d readers\n",
                o.database.empty() ? "SQLite" : "PostgreSQL", o.clients, o.pictureBytes / 1024,
                reportXml(pictures, run, 0).size(), o.readers);
    bool ok = true;
    long cutFirst = 0;
    {
        // The block's end stops this receiver and waits for it before the next one starts on the
        // same store.
        Receiver receiver(o, store);
        if (!receiver.start()) return 1;
        Burst alone, paged;
        long first = 0;
        for (int round = 0; round < o.rounds; ++round) {
            for (Burst* kind : {&alone, &paged}) {
                const Burst b = burst(o, pictures, run, receiver.port(), first, o.reports, kind == &paged ? o.readers : 0);
                report(kind == &paged ? "  with readers paging" : "  uploads alone", b);
                ok &= verify(b, pictures, run, receiver.port(), first, first + o.reports);
                // Moves on by the full count even when time ran out, so no number is used twice:
                // with the defaults the bursts start at 0, 3000, 6000 and so on, and the cut one
                // at 18000.
                first += o.reports;
                kind->uploadMs.insert(kind->uploadMs.end(), b.uploadMs.begin(), b.uploadMs.end());
                kind->pageMs.insert(kind->pageMs.end(), b.pageMs.begin(), b.pageMs.end());
                // Summed along with the times, so the totals below give the rate over all rounds
                // of a kind.
                kind->seconds += b.seconds;
                kind->failures += b.failures;
            }
        }
        report("uploads alone", alone);
        report("uploads with readers paging", paged);
        const double alonePerSecond = double(alone.uploadMs.size()) / alone.seconds;
        const double pagedPerSecond = double(paged.uploadMs.size()) / paged.seconds;
        // With 200 reports/s alone and 150 with readers this prints 25%; it is negative when the
        // paged rounds were faster.
        std::printf("the page views cost the uploads %.0f%% of their rate\n", 100 * (1 - pagedPerSecond / alonePerSecond));
        cutFirst = first;
    }
    {
        // Cut in the middle: after a quarter of the burst has been answered.
        Receiver receiver(o, store);
        if (!receiver.start()) return 1;
        const long first = cutFirst;
        // 750 for 3000 reports, and at least 1 so that fewer than 4 still give a cut.
        const int cutAt = std::max(1, o.reports / 4);
        Burst cut = burst(o, pictures, run, receiver.port(), first, o.reports, 0, [&](int answered) {
            // The count rises by one under the burst's lock, so it equals cutAt once, and later
            // answers do not kill again.
            if (answered != cutAt) return false;
            receiver.stop(SIGKILL);
            return true;
        });
        std::printf("kill -9 after %d answered: %zu answered 200 before the kill\n", cutAt, cut.uploadMs.size());
        // More than cutAt is normal, as answers already received may be recorded after the kill.
        // Fewer means the burst ended before the cut, and the run fails.
        ok &= static_cast<int>(cut.uploadMs.size()) >= cutAt;
        Receiver again(o, store);
        if (!again.start()) return 1;
        // Through the new process and its new port, so what is checked is what survived the kill
        // in the store.
        ok &= verify(cut, pictures, run, again.port(), first, first + o.reports);
    }
    std::error_code ec;
    // Takes the store and the logs with it. The error code overload does not throw on a failed
    // removal, and the result stands; reports in a given PostgreSQL database stay there.
    fs::remove_all(scratch, ec);
    std::printf("report-load: %s\n", ok ? "nothing lost, nothing stored twice, nothing half stored" : "FAILED");
    return ok ? 0 : 1;
}
