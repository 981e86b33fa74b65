// report-server: receives the game's feedback reports on this machine and lists them on a page.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReportServer.h"

namespace {

constexpr const char* kUsage =
    "usage: report-server [--host ADDR] [--port N] [--store DIR] [--max-body BYTES]\n"
    "Receives the feedback reports the game posts (SOAP 1.1 InsertBugReport at\n"
    "/QuorvelService.asmx), stores each in a folder of its own under --store, and lists them,\n"
    "newest first, on the page at /.\n"
    "  --host ADDR       address to listen on (default 127.0.0.1, this machine only)\n"
    "  --port N          port (default 8642; 0 picks a free one)\n"
    "  --store DIR       where the reports go (default ./reports)\n"
    "  --max-body BYTES  largest request taken (default 16 MiB)\n"
    "It prints the service's address once it listens, and the folder of each report stored.\n";

// The status 2 is passed on by main, which keeps bad arguments apart from a failed start (1).
int usageError(const std::string& message) {
    std::fprintf(stderr, "report-server: %s (see --help)\n", message.c_str());
    return 2;
}

// Only digits pass, since strtoull alone would also take leading blanks, a sign or trailing text.
// At most 18 digits are allowed, so the value always fits in 64 bits and cannot overflow. With a
// max of 65535, "65536" returns false but has already been written to out, so use out only on
// true.
bool toNumber(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    reportserver::ServerOptions options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "-h" || flag == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (flag != "--host" && flag != "--port" && flag != "--store" && flag != "--max-body") {
            return usageError("unknown option \"" + flag + "\"");
        }
        if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(flag + " wants a value");
        // The extra step of i moves past the value, so the loop does not read it as the next
        // option.
        const std::string value = args[++i];
        unsigned long long n = 0;
        if (flag == "--host") {
            options.host = value;
        } else if (flag == "--store") {
            options.storeFolder = value;
        } else if (flag == "--port") {
            if (!toNumber(value, 65535, n)) return usageError("--port wants 0 to 65535, not \"" + value + "\"");
            options.port = static_cast<int>(n);
        } else {
            // The limit is inclusive: 4294967296 passes and 4294967297 does not. Zero is refused
            // here, though --port accepts it.
            if (!toNumber(value, 1ull << 32, n) || n == 0) return usageError("--max-body wants a size in bytes, not \"" + value + "\"");
            options.maxBodyBytes = static_cast<size_t>(n);
        }
    }
    // Runs on the server's threads, not on main's. The flush makes each line appear at once even
    // when stdout is a pipe or a file.
    options.onStored = [](const std::string& folder) {
        std::printf("report-server: stored a report in %s\n", folder.c_str());
        std::fflush(stdout);
    };

    // Interrupts are taken by the main thread alone, which then ends the server in order.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must come before start(): new threads inherit the mask, and a thread without it could
    // take the signal and end the process by default action. sigwait also needs these signals
    // blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    reportserver::ReportServer server(options);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "report-server: %s\n", error.c_str());
        return 1;
    }
    // The port is asked of the server, because with --port 0 the options still hold 0.
    std::printf("report-server: listening on %s, storing in %s, page at http://%s:%d/\n", server.serviceUrl().c_str(),
                server.store().folder().c_str(), options.host.c_str(), server.port());
    std::fflush(stdout);
    int received = 0;
    // A signal that came during startup is still pending, so this returns at once.
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
