// report-server: receives the game's feedback reports, stores them, and serves them to read.

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReportServer.h"

namespace {

// Printed to stdout by --help. An option added here also needs an entry in kFlags and a branch in
// main().
constexpr const char* kUsage =
    "usage: report-server [--host ADDR] [--port N] [--store DIR | --database URI] [--max-body BYTES]\n"
    "                     [--token TOKEN] [--public-host NAME]... [--play DIR]\n"
    "Receives the feedback reports the game posts (SOAP 1.1 InsertBugReport at\n"
    "/QuorvelService.asmx), stores each whole, and serves them: the index at /, newest first with\n"
    "search; a page per report at /reports/ID; the JSON list at /api/reports; GET /health.\n"
    "  --host ADDR        address to listen on (default 127.0.0.1, this machine only); any other\n"
    "                     needs a token\n"
    "  --port N           port (default 8642; 0 picks a free one)\n"
    "  --store DIR        the SQLite store's folder (default ./reports); report folders of the\n"
    "                     older layout in it are imported once\n"
    "  --database URI     a postgresql:// database as the store instead, for receivers on several\n"
    "                     machines (a password is better in PGPASSWORD or ~/.pgpass than in URI)\n"
    "  --max-body BYTES   largest request body taken (default 16 MiB)\n"
    "  --token TOKEN      what reading the pages, pictures and API needs (else\n"
    "                     SPLASHKIN_REPORT_TOKEN); posting reports needs nothing\n"
    "  --public-host NAME a name the server is reached by besides its own addresses (again for more)\n"
    "  --play DIR         serves the game's web page from DIR (the web build's build/web/play) at\n"
    "                     /play/, to anyone, and links to it from the index\n"
    "It prints the service's address once it listens, and the id of each report stored.\n";

// Only reports; the caller must return the 2 as the exit status, which sets a bad command line
// apart from the 1 of a failed start.
int usageError(const std::string& message) {
    std::fprintf(stderr, "report-server: %s (see --help)\n", message.c_str());
    return 2;
}

// Takes plain digits only, so signs, spaces and suffixes such as "16M" are refused. The 18-digit
// cap keeps strtoull from overflowing before the comparison with `max`, which is itself allowed.
// `out` is also written when the number is too large, so it counts only when the result is true.
bool toNumber(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    reportserver::ServerOptions options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Remembers that the flag was given, which the folder alone could not tell from its default.
    bool storeGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "-h" || flag == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Checked before the value is looked at, so an unknown option is named as such even when
        // it comes last. The final else below relies on this list: a flag added here without its
        // own branch would be read as --max-body.
        static const std::vector<std::string> kFlags = {"--host",     "--port",  "--store",      "--database",
                                                        "--max-body", "--token", "--public-host", "--play"};
        if (std::find(kFlags.begin(), kFlags.end(), flag) == kFlags.end()) {
            return usageError("unknown option \"" + flag + "\"");
        }
        // Empty values are refused for every flag, so an empty option after the loop means that it
        // was not given.
        if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(flag + " wants a value");
        // Steps past the value, so whatever follows a flag is taken as its value, even text
        // starting with "--". A repeated flag overrides the earlier one, except --public-host,
        // which collects.
        const std::string value = args[++i];
        unsigned long long n = 0;
        if (flag == "--host") {
            options.host = value;
        } else if (flag == "--store") {
            options.storeFolder = value;
            storeGiven = true;
        } else if (flag == "--database") {
            if (!reportserver::isPostgresUri(value)) return usageError("--database wants a postgresql:// URI");
            options.database = value;
        } else if (flag == "--token") {
            options.token = value;
        } else if (flag == "--play") {
            options.playFolder = value;
        } else if (flag == "--public-host") {
            options.publicHosts.push_back(value);
        } else if (flag == "--port") {
            if (!toNumber(value, 65535, n)) return usageError("--port wants 0 to 65535, not \"" + value + "\"");
            options.port = static_cast<int>(n);
        } else {
            // The limit is 4294967296 bytes, itself included. Zero is refused here, whereas --port
            // takes it to mean any free port.
            if (!toNumber(value, 1ull << 32, n) || n == 0) return usageError("--max-body wants a size in bytes, not \"" + value + "\"");
            options.maxBodyBytes = static_cast<size_t>(n);
        }
    }
    // Waits until all arguments are read, so the two flags clash in either order.
    if (storeGiven && !options.database.empty()) return usageError("--store and --database name two stores; give one");
    // The command line wins over the environment.
    if (options.token.empty()) {
        if (const char* token = std::getenv("SPLASHKIN_REPORT_TOKEN")) options.token = token;
    }

    // Interrupts are taken by the main thread alone, which then ends the server in order. A
    // file-size limit makes a write fail (and the report is answered 500) instead of killing
    // the process.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the server starts its threads, as a new thread inherits the mask of the one
    // that creates it. A thread with these signals unblocked could take one, and the default
    // action would end the process without stop().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGXFSZ, SIG_IGN);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // The callback has to be in the options before the server is built from them, yet it needs the
    // server for the report's URL. It therefore captures this pointer by reference, and the
    // pointer is filled in before start(). Being declared ahead of the server, the pointer also
    // outlives it.
    const reportserver::ReportServer* running = nullptr;
    options.onStored = [&running](long long id) {
        std::printf("report-server: stored report %lld, at %s\n", id, running->pageUrl(id).c_str());
        // Output to a pipe or file is buffered in blocks, so without the flush the line could show
        // up much later.
        std::fflush(stdout);
    };
    reportserver::ReportServer server(options);
    running = &server;
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "report-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("report-server: listening on %s, storing in %s, page at %s\n", server.serviceUrl().c_str(),
                server.store().describe().c_str(), server.pageUrl().c_str());
    // The format is "%s" followed by "play/", which counts on pageUrl() ending in a slash.
    if (!options.playFolder.empty()) std::printf("report-server: the game's page at %splay/\n", server.pageUrl().c_str());
    if (!server.storeNote().empty()) std::printf("report-server: %s\n", server.storeNote().c_str());
    std::fflush(stdout);
    int received = 0;
    // Sleeps until one of the two blocked signals arrives and takes it without a handler, so
    // stop() runs as ordinary code on this thread. Either signal leads to exit status 0.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
