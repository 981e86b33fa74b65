#pragma once
// Who may reach the receiver and read from it: the Host names it answers to (its own addresses
// and the public names it is given, so that a page on another site cannot reach it through a
// DNS name of its own), the token that reading needs, and the origin that a browser's delete
// must come from.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "HttpServer.h"

namespace reportserver {

/// Whether the address or name reaches this machine only (127.0.0.0/8, ::1, "localhost", or a
/// name all of whose addresses are such).
bool isLoopbackHost(const std::string& host);

/// The Host names the server answers to. Thread-safe.
class HostCheck {
public:
    /// `bound`: the address listened on; `everywhere`: it is the unspecified one, and every
    /// address of the machine's interfaces is the server's own.
    HostCheck(std::string bound, bool everywhere, std::vector<std::string> publicHosts);
    /// Whether a Host header's value (a name or an address, with or without a port) is one of them.
    bool allows(const std::string& hostHeader) const;

private:
    bool ownAddress(const std::string& host) const;
    std::string bound_;
    bool everywhere_;
    std::vector<std::string> names_;
    mutable std::mutex mutex_;
    mutable std::vector<std::string> interfaces_;
    mutable std::chrono::steady_clock::time_point interfacesRead_{};
};

/// The host part of a Host header's value, in lower case, with no port and no brackets.
std::string hostOf(const std::string& hostHeader);
/// Whether the request carries the token: "Authorization: Bearer TOKEN", or Basic with the token
/// as the password (any user name), which a browser asks for by itself.
bool carriesToken(const HttpRequest& request, const std::string& token);
/// Whether a request that changes something comes from the receiver's own pages, or from no page
/// at all (a script): a browser names the page's origin, which must be this server's.
bool fromOwnPages(const HttpRequest& request);

}  // namespace reportserver
