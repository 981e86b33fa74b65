#include "engine/assets/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultAssetDirectory() {
    const char* env = std::getenv("SPLASHKIN_ASSETS");
    return (env && *env) ? std::string(env) : std::string("assets");
}

std::string defaultWritableDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return withSlash(xdg) + "splashkin/";
    const char* home = std::getenv("HOME");
    if (home && *home) return withSlash(home) + ".local/share/splashkin/";
    return "splashkin/";
}

// The absolute, lexically normal form of a directory (no file-system access).
fs::path normalDir(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(dir.empty() ? "." : dir), ec);
    if (ec) p = fs::path(dir);
    return p.lexically_normal();
}

bool isInside(const fs::path& candidate, const fs::path& dir) {
    fs::path rel = candidate.lexically_normal().lexically_relative(dir);
    if (rel.empty()) return false;
    auto first = *rel.begin();
    return first != ".." && first != "." && !rel.is_absolute();
}

// Resolves a name against a directory, or "" when it would leave it. Only the text is checked:
// the directories are ours, what is inside them is trusted.
std::string resolveInside(const std::string& name, const std::string& dir, const char* what) {
    if (name.empty()) {
        log("FileUtils: empty %s file name", what);
        return {};
    }
    if (name.find('\0') != std::string::npos) {
        log("FileUtils: refused %s file name with a NUL byte", what);
        return {};
    }
    fs::path base = normalDir(dir);
    fs::path p(name);
    fs::path full = p.is_absolute() ? p.lexically_normal() : (base / p).lexically_normal();
    if (!isInside(full, base)) return {};
    return full.string();
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils* self = new FileUtils();  // never destroyed
    return *self;
}

// Directories are configuration, like the view: an engine reset keeps them.
FileUtils::FileUtils() : assetDir_(withSlash(defaultAssetDirectory())), writableDir_(defaultWritableDirectory()) {}

void FileUtils::setAssetDirectory(const std::string& dir) { assetDir_ = withSlash(dir.empty() ? "." : dir); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string full = resolveInside(name, assetDir_, "asset");
    if (!full.empty()) return full;
    if (name.empty()) return {};
    // Absolute paths of the game's own files (a saved screenshot) may be read back too.
    if (fs::path(name).is_absolute()) {
        std::string own = resolveInside(name, writableDir_, "asset");
        if (!own.empty()) return own;
    }
    log("FileUtils: refused asset name '%s': it leaves the asset directory", name.c_str());
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    return isRegularFile(fullPathForFilename(name));
}

std::optional<std::vector<uint8_t>> FileUtils::getFileData(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        log("FileUtils: missing asset '%s' (looked in %s)", name.c_str(), assetDir_.c_str());
        return std::nullopt;
    }
    std::string why;
    auto data = readFile(path, &why);
    if (!data) log("FileUtils: cannot read asset '%s': %s", name.c_str(), why.c_str());
    return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    auto data = getFileData(name);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

void FileUtils::setWritablePath(const std::string& dir) { writableDir_ = withSlash(dir.empty() ? "." : dir); }

std::string FileUtils::writablePath() const {
    std::error_code ec;
    fs::create_directories(writableDir_, ec);
    if (ec) log("FileUtils: cannot create the writable directory %s: %s", writableDir_.c_str(), ec.message().c_str());
    return writableDir_;
}

std::string FileUtils::writablePathForFilename(const std::string& name) const {
    std::string full = resolveInside(name, writableDir_, "writable");
    if (full.empty() && !name.empty())
        log("FileUtils: refused file name '%s': it leaves the writable directory", name.c_str());
    return full;
}

bool FileUtils::isWritableFileExist(const std::string& name) const {
    return isRegularFile(writablePathForFilename(name));
}

std::optional<std::vector<uint8_t>> FileUtils::readWritableFile(const std::string& name) const {
    std::string path = writablePathForFilename(name);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;  // not written yet
    std::string why;
    auto data = readFile(path, &why);
    if (!data) log("FileUtils: cannot read '%s': %s", path.c_str(), why.c_str());
    return data;
}

bool FileUtils::writeWritableFile(const std::string& name, const void* data, size_t size) const {
    std::string path = writablePathForFilename(name);
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!writeFileAtomically(path, data, size)) return false;
    if (writtenObserver_) writtenObserver_(path);
    return true;
}

bool FileUtils::removeWritableFile(const std::string& name) const {
    std::string path = writablePathForFilename(name);
    if (path.empty()) return false;
    if (::unlink(path.c_str()) != 0) return false;
    if (writtenObserver_) writtenObserver_(path);
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(err));
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& path, std::string* error,
                                                       size_t maxBytes) {
    auto fail = [&](std::string why) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO returns at once; the kind is then checked on the open
    // file itself, so it cannot change between the check and the read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode)    ? "a directory"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "not a regular file";
        return fail(std::string("it is ") + kind + ", not a regular file");
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
        return fail("it has " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
                    " allowed");
    std::vector<uint8_t> data;
    data.reserve(size_t(st.st_size));
    // Reads to the end even when the file grew since fstat, but never past the limit.
    uint8_t chunk[1 << 14];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        if (n == 0) break;
        if (data.size() + size_t(n) > maxBytes)
            return fail("it grew past the " + std::to_string(maxBytes) + " bytes allowed");
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

}  // namespace engine
