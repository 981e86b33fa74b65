// Who may reach the receiver: its Host names, the reading token, the origin of a delete.
#include "Access.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>

#include "Report.h"
#include "Text.h"

namespace reportserver {

namespace {

/// How long the list of the interfaces' addresses is trusted before it is read again.
constexpr auto kInterfacesFresh = std::chrono::seconds(10);

bool loopbackAddress(const sockaddr* a) {
    if (a->sa_family == AF_INET) {
        return (ntohl(reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr) >> 24) == 127;
    }
    if (a->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

/// An address in its one canonical text form (IPv6 ones compressed, lower case); "" for a name.
std::string canonicalAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, text, sizeof text);
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return inet_ntop(AF_INET6, &v6, text, sizeof text);
    return {};
}

// The texts come from inet_ntop, as those of canonicalAddress do, so ownAddress can compare the
// two as plain strings. The list is empty when the system cannot give the interfaces.
std::vector<std::string> interfaceAddresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, which must be ruled out before its
        // family is read.
        if (!i->ifa_addr || (i->ifa_addr->sa_family != AF_INET && i->ifa_addr->sa_family != AF_INET6)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = i->ifa_addr->sa_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr);
        if (inet_ntop(i->ifa_addr->sa_family, raw, text, sizeof text)) out.push_back(text);
    }
    freeifaddrs(list);
    return out;
}

/// Equal texts in a time that does not tell how much of them matched.
bool sameSecret(const std::string& a, const std::string& b) {
    unsigned char differ = a.size() != b.size();
    // Runs over the longer text and gathers the differing bits without leaving early. For "abc"
    // and "abd" the last step ORs in 0x63 ^ 0x64 = 0x07, and nothing later can clear it.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        differ |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
    }
    return differ == 0;
}

}  // namespace

// A name is resolved here, which can block on the system's resolver. One address outside loopback
// is enough for false, and so is a failed lookup.
bool isLoopbackHost(const std::string& host) {
    const std::string h = lowerAscii(host);
    if (h == "localhost" || h == "localhost.") return true;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(h.c_str(), nullptr, &hints, &found) != 0) return false;
    bool all = found != nullptr;
    for (addrinfo* a = found; a; a = a->ai_next) all = all && loopbackAddress(a->ai_addr);
    freeaddrinfo(found);
    return all;
}

std::string hostOf(const std::string& hostHeader) {
    std::string h = lowerAscii(hostHeader);
    if (!h.empty() && h[0] == '[') {
        // An IPv6 address stands in brackets because of its colons: "[::1]:8080" gives "::1".
        // Without the closing bracket the result is empty, which allows() refuses.
        const size_t close = h.find(']');
        return close == std::string::npos ? std::string() : h.substr(1, close - 1);
    }
    const size_t colon = h.find(':');
    // Only a single colon marks a port: "box:8080" becomes "box", while a bare "::1" has more than
    // one and stays whole.
    if (colon != std::string::npos && h.find(':', colon + 1) == std::string::npos) h.erase(colon);
    // A fully qualified name may end in a dot. The port is gone by now, so "example.com.:8080"
    // also ends as "example.com".
    if (!h.empty() && h.back() == '.') h.pop_back();
    return h;
}

HostCheck::HostCheck(std::string bound, bool everywhere, std::vector<std::string> publicHosts)
    : bound_(canonicalAddress(bound)), everywhere_(everywhere) {
    for (const std::string& name : publicHosts) {
        // Public hosts go through the same reduction as a request's Host header, so allows() needs
        // no more than an exact match.
        const std::string address = canonicalAddress(hostOf(name));
        names_.push_back(address.empty() ? hostOf(name) : address);
    }
    if (everywhere_ || isLoopbackHost(bound_)) names_.push_back("localhost");
}

// Names are matched against the list alone and are never resolved here. An address may be a listed
// one or one of the machine's own.
bool HostCheck::allows(const std::string& hostHeader) const {
    const std::string host = hostOf(hostHeader);
    if (host.empty()) return false;
    const std::string address = canonicalAddress(host);
    if (address.empty()) return std::find(names_.begin(), names_.end(), host) != names_.end();
    if (std::find(names_.begin(), names_.end(), address) != names_.end()) return true;
    return ownAddress(address);
}

bool HostCheck::ownAddress(const std::string& address) const {
    if (!everywhere_) return address == bound_;
    // Guards the cached interface list, which this const method may refill while other threads are
    // asking.
    std::lock_guard<std::mutex> lock(mutex_);
    auto known = [&] { return std::find(interfaces_.begin(), interfaces_.end(), address) != interfaces_.end(); };
    if (known()) return true;
    // Addresses come and go (a new lease, a new interface): look again, but not at every miss.
    const auto now = std::chrono::steady_clock::now();
    // Within ten seconds of the last reading a miss is final, so a run of unknown addresses does
    // not list the interfaces each time. An empty list, as before the first reading or after a
    // failed one, is read again at once.
    if (now - interfacesRead_ < kInterfacesFresh && !interfaces_.empty()) return false;
    interfaces_ = interfaceAddresses();
    interfacesRead_ = now;
    return known();
}

bool carriesToken(const HttpRequest& request, const std::string& token) {
    const std::string authorization = request.header("authorization");
    const size_t space = authorization.find(' ');
    if (space == std::string::npos) return false;
    const std::string scheme = lowerAscii(authorization.substr(0, space));
    std::string credential = authorization.substr(space + 1);
    // More than one space may follow the scheme. If nothing but spaces is left, find_first_not_of
    // gives npos and the whole credential is erased.
    credential.erase(0, credential.find_first_not_of(' '));
    if (scheme == "bearer") return sameSecret(credential, token);
    if (scheme != "basic") return false;
    const auto decoded = base64Decode(credential);
    if (!decoded) return false;
    // Basic credentials decode to "user:password". The split is at the first colon, so a token may
    // contain colons itself: "me:a:b" is compared as "a:b".
    const size_t colon = decoded->find(':');
    return colon != std::string::npos && sameSecret(decoded->substr(colon + 1), token);
}

bool fromOwnPages(const HttpRequest& request) {
    const std::string site = lowerAscii(request.header("sec-fetch-site"));
    if (!site.empty() && site != "same-origin" && site != "none") return false;
    // header() gives "" both for an absent header and for an empty one, so the count tells them
    // apart: an Origin that is present but empty goes on to the comparison.
    if (request.headerCount("origin") == 0) return true;
    const std::string origin = lowerAscii(request.header("origin"));
    const std::string host = lowerAscii(request.header("host"));
    return origin == "http://" + host || origin == "https://" + host;
}

}  // namespace reportserver
