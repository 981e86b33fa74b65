/*
 * Turns a request under the play path into a response built from one folder on disk. answer()
 * settles the method and the bare path, checks the name with plainName() and asks file() for an
 * entry, which supplies the body, type and validator. file() looks at the size and write time on
 * disk at each call, and reads and compresses again when either differs from the entry in files_.
 * The mutex covers lookups and stores in that map; stored entries are not changed afterwards, so a
 * response is built without the lock. answer() counts on a path for which owns() is true.
 */
#include "PlayFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Text.h"

namespace reportserver {

namespace fs = std::filesystem;

namespace {

// Goes by the end of the name, case-sensitively, and the name must be longer than the suffix. The
// type has to be right because answer() sends nosniff, under which browsers refuse a script with a
// wrong type.
const char* typeOf(const std::string& name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},          {".data", "application/octet-stream"},
        {".json", "application/json"},          {".png", "image/png"},
        {".css", "text/css; charset=utf-8"},    {".txt", "text/plain; charset=utf-8"},
    };
    for (const auto& [suffix, type] : kTypes) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) return type;
    }
    return "application/octet-stream";
}

/// A name of the folder itself: letters, digits, '.', '-' and '_', not starting with a dot.
bool plainName(const std::string& name) {
    // Refusing a leading dot rules out "." and ".." as well as hidden files. As the characters
    // allowed below include no slash, the name cannot lead out of the folder.
    if (name.empty() || name[0] == '.' || name.size() > 255) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
}

/// The bytes gzipped, or "" when that would not make them smaller.
std::string gzipped(const std::string& bytes) {
    z_stream z{};
    // 15 is zlib's largest window, and adding 16 asks for a gzip wrapper instead of the zlib one.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound() gives room for the worst case, so one deflate() call with Z_FINISH can
    // complete; the string is then shrunk to what was written.
    std::string out(deflateBound(&z, uLong(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    // Very small files grow from the gzip header and trailer, so they come back as "" and are
    // served plain.
    return result == Z_STREAM_END && out.size() < bytes.size() ? out : std::string();
}

bool acceptsGzip(const HttpRequest& request) {
    const std::string accepted = lowerAscii(request.header("accept-encoding"));
    size_t at = accepted.find("gzip");
    return at != std::string::npos && accepted.compare(at, 8, "gzip;q=0") != 0;
}

}  // namespace

// An entry of files_, shared as const: a request can go on using one while another thread puts a
// newer one in its place. `size` and `written` are what file() compares with the disk.
struct PlayFiles::File {
    std::string bytes;
    std::string gzip;  // "" when not worth it
    std::string etag;
    const char* type = "application/octet-stream";
    fs::file_time_type written;
    uintmax_t size = 0;
};

PlayFiles::PlayFiles(fs::path folder) : folder_(std::move(folder)) {}

// Takes "/play" itself and whatever starts with "/play/", but not "/playground".
bool PlayFiles::owns(const std::string& path) { return path == "/play" || path.rfind(kPlayPath, 0) == 0; }

std::string PlayFiles::problem() const {
    std::error_code ec;
    if (!fs::is_regular_file(folder_ / "index.html", ec)) {
        return "the page's folder " + folder_.string() + " has no index.html (build the web preset: ./run --web)";
    }
    return {};
}

std::shared_ptr<const PlayFiles::File> PlayFiles::file(const std::string& name) {
    const fs::path path = folder_ / name;
    std::error_code ec;
    // Regular files only: no links out of the folder, no devices.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status)) return nullptr;
    const uintmax_t size = fs::file_size(path, ec);
    const fs::file_time_type written = fs::last_write_time(path, ec);
    if (ec) return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto kept = files_.find(name);
        // Both must match, so a rebuilt file of the same length is still noticed by its time.
        if (kept != files_.end() && kept->second->size == size && kept->second->written == written) return kept->second;
    }
    // Reading and compressing happen outside the lock, so a large file does not hold up other
    // requests. Two threads may load the same file at once; the later store wins and each returns
    // its own entry.
    auto f = std::make_shared<File>();
    std::ifstream in(path, std::ios::binary);
    f->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return nullptr;
    f->gzip = gzipped(f->bytes);
    f->type = typeOf(name);
    f->size = f->bytes.size();
    // This time was taken before the bytes were read. If the file is written during the read, the
    // disk shows a later time at the next request and the file is loaded again.
    f->written = written;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
    f->etag = "\"" + std::to_string(f->size) + "-" + std::to_string(ns) + "\"";
    std::lock_guard<std::mutex> lock(mutex_);
    files_[name] = f;
    return f;
}

HttpResponse PlayFiles::answer(const HttpRequest& request) {
    if (request.method != "GET") {
        // HEAD is refused too. The method comes from the client, so it is made valid UTF-8 before
        // being repeated.
        HttpResponse r = HttpResponse::text(405, "the page takes GET only, not " + validUtf8(request.method) + "\n");
        r.headers.emplace_back("Allow", "GET");
        return r;
    }
    // Relative links in the page resolve against "/play/"; from "/play" a script would be looked
    // for at the root. The query is carried over.
    if (request.path == "/play") {
        HttpResponse r = HttpResponse::text(308, "the game is at /play/\n");
        r.headers.emplace_back("Location", kPlayPath + (request.query.empty() ? "" : "?" + request.query));
        return r;
    }
    std::string name = request.path.substr(std::char_traits<char>::length(kPlayPath));
    if (name.empty()) name = "index.html";
    const std::shared_ptr<const File> f = plainName(name) ? file(name) : nullptr;
    if (!f) return HttpResponse::text(404, "the page has no " + validUtf8(name) + "\n");

    const bool gzip = !f->gzip.empty() && acceptsGzip(request);
    // The gzipped bytes need a tag of their own, so the closing quote is taken off and put back
    // after the suffix: "1200-5" becomes "1200-5-gzip", quotes included.
    const std::string etag = gzip ? f->etag.substr(0, f->etag.size() - 1) + "-gzip\"" : f->etag;
    HttpResponse r;
    r.contentType = f->type;
    // Kept by the browser, asked again each time: a new build shows at the next load.
    r.headers.emplace_back("Cache-Control", "no-cache");
    r.headers.emplace_back("ETag", etag);
    r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Checked after the validators and caching headers are set, so a 304 carries them too, and
    // before the body and its encoding, which it does not have.
    if (request.header("if-none-match") == etag) {
        r.status = 304;
        return r;
    }
    if (gzip) r.headers.emplace_back("Content-Encoding", "gzip");
    r.status = 200;
    r.body = gzip ? f->gzip : f->bytes;
    return r;
}

}  // namespace reportserver
