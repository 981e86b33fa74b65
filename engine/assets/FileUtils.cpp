/*
 * Turns file names into full paths inside the asset or the writable directory, then reads, writes
 * or removes the files there. A name goes through resolveInside first, and an empty result stands
 * for a refused one. The path it gives is also the key of backgroundWrites_ and writeCounts_,
 * which writesMutex_ guards. Before a file is touched, waitForWrite settles a pending background
 * write of the same path. The worker thread only makes and writes bytes; logging its failure or
 * telling the observer is left to whoever collects its future.
 */
#include "engine/assets/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <system_error>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// An empty string stays empty, since adding a slash would turn it into the root directory.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultAssetDirectory() {
    const char* env = std::getenv("SPLASHKIN_ASSETS");
    return (env && *env) ? std::string(env) : std::string("assets");
}

// A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives "/data/splashkin/";
// with neither variable the directory is relative to the working directory.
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

// Compares whole path components, not text prefixes: against /a/assets, /a/assets/x.png gives
// "x.png" and is inside, while /a/assets2/x.png gives "../assets2/x.png" and is not. The directory
// itself gives "." and is refused too, as it cannot name a file in it.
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
    // The system calls take C strings and would stop at the NUL, so the path opened would not be
    // the path checked.
    if (name.find('\0') != std::string::npos) {
        log("FileUtils: refused %s file name with a NUL byte", what);
        return {};
    }
    fs::path base = normalDir(dir);
    fs::path p(name);
    fs::path full = p.is_absolute() ? p.lexically_normal() : (base / p).lexically_normal();
    // Nothing is logged here because fullPathForFilename may still try the writable directory; the
    // callers log the final refusal.
    if (!isInside(full, base)) return {};
    return full.string();
}

// stat follows symbolic links, so a link to a regular file counts. The empty path of a refused
// name gives false.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// write may take fewer bytes than asked: if 4096 of 10000 go out, the next turn starts at byte
// 4096 with 5904 left. On failure errno is left for the caller to report.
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
    static FileUtils* self = [] {
        auto* files = new FileUtils();  // never destroyed
        // A run's files are whole before the next run (a test) starts.
        onEngineReset([files] {
            // The paths are copied out first because waitForWrite locks the same mutex and erases
            // from the map being walked.
            std::vector<std::string> paths;
            {
                std::lock_guard<std::mutex> lock(files->writesMutex_);
                for (const auto& [path, write] : files->backgroundWrites_) paths.push_back(path);
            }
            for (const std::string& path : paths) files->waitForWrite(path);
        });
        return files;
    }();
    return *self;
}

// Directories are configuration, like the view: an engine reset keeps them.
FileUtils::FileUtils() : assetDir_(withSlash(defaultAssetDirectory())), writableDir_(defaultWritableDirectory()) {}

void FileUtils::setAssetDirectory(const std::string& dir) { assetDir_ = withSlash(dir.empty() ? "." : dir); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::string full = resolveInside(name, assetDir_, "asset");
    if (!full.empty()) return full;
    // resolveInside has already logged the empty name.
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
    const std::string path = fullPathForFilename(name);
    // The asset may be a file of the writable directory that is still being written. An empty path
    // matches no entry, since background writes are never stored under one.
    waitForWrite(path);
    return isRegularFile(path);
}

std::optional<std::vector<uint8_t>> FileUtils::getFileData(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    waitForWrite(path);
    struct stat st {};
    // Checked ahead of readFile so that a missing asset gets its own log line, naming the
    // directory searched.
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

// A failure to create the directory is only logged and the path is returned all the same, so a
// caller must expect its own open to fail.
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
    const std::string path = writablePathForFilename(name);
    waitForWrite(path);
    return isRegularFile(path);
}

std::optional<std::vector<uint8_t>> FileUtils::readWritableFile(const std::string& name) const {
    std::string path = writablePathForFilename(name);
    waitForWrite(path);
    struct stat st {};
    // A missing file is an ordinary answer here and is not logged, unlike in getFileData.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;  // not written yet
    std::string why;
    auto data = readFile(path, &why);
    if (!data) log("FileUtils: cannot read '%s': %s", path.c_str(), why.c_str());
    return data;
}

bool FileUtils::writeWritableFile(const std::string& name, const void* data, size_t size) const {
    std::string path = writablePathForFilename(name);
    if (path.empty()) return false;
    // An older background write must end first, or its rename could put the old bytes over these.
    waitForWrite(path);
    noteWrite(path);
    // ec is not looked at: if the directory is still missing, opening the temporary file fails and
    // that is logged.
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!writeFileAtomically(path, data, size)) return false;
    if (writtenObserver_) writtenObserver_(path);
    return true;
}

bool FileUtils::removeWritableFile(const std::string& name) const {
    std::string path = writablePathForFilename(name);
    if (path.empty()) return false;
    // Without this wait a pending write could bring the file back after the unlink. The removal is
    // counted as a write, so that holders of a copy notice it.
    waitForWrite(path);
    noteWrite(path);
    if (::unlink(path.c_str()) != 0) return false;
    if (writtenObserver_) writtenObserver_(path);
    return true;
}

void FileUtils::writeWritableFileInBackground(const std::string& name, BytesMaker make) const {
    const std::string path = writablePathForFilename(name);
    if (path.empty() || !make) return;
    waitForWrite(path);
    noteWrite(path);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Runs on the worker, so it captures its own copies, uses no member of the object and returns
    // its failure as text, "" meaning success. It needs the overload with an error pointer: the
    // other one waits for pending writes of the path and could wait for this very task.
    auto write = [path, make = std::move(make)] {
        std::string error;
        const std::optional<std::vector<uint8_t>> bytes = make(error);
        if (!bytes) return "cannot make " + path + ": " + error;
        if (!writeFileAtomically(path, bytes->data(), bytes->size(), &error)) return error;
        return std::string();
    };
    if (!kHaveThreads) {  // no thread to give it to: written now
        backgroundWriteEnded(path, write());
        return;
    }
    // The future must be kept, because the last one from std::async blocks in its destructor until
    // the task ends. Being shared, it can be copied out of the map by waitForWrite.
    std::shared_future<std::string> written = std::async(std::launch::async, std::move(write)).share();
    std::lock_guard<std::mutex> lock(writesMutex_);
    backgroundWrites_[path] = std::move(written);
}

// Takes the entry out under the lock but waits after releasing it, so a long write does not hold
// up others who need the mutex. Erasing it also means each outcome is reported once.
void FileUtils::waitForWrite(const std::string& path) const {
    std::shared_future<std::string> write;
    {
        std::lock_guard<std::mutex> lock(writesMutex_);
        auto it = backgroundWrites_.find(path);
        if (it == backgroundWrites_.end()) return;
        write = it->second;
        backgroundWrites_.erase(it);
    }
    backgroundWriteEnded(path, write.get());
}

// Runs on the thread that collected the result, not on the worker. The observer hears of
// successful writes only.
void FileUtils::backgroundWriteEnded(const std::string& path, const std::string& failure) const {
    if (!failure.empty()) log("FileUtils: %s", failure.c_str());
    else if (writtenObserver_) writtenObserver_(path);
}

// A zero wait only polls, so a frame is not held up by writes still running; they stay in the map
// for a later call. The ready paths are gathered first because waitForWrite takes the same lock.
void FileUtils::finishBackgroundWrites() const {
    std::vector<std::string> done;
    {
        std::lock_guard<std::mutex> lock(writesMutex_);
        for (const auto& [path, write] : backgroundWrites_)
            if (write.wait_for(std::chrono::seconds(0)) == std::future_status::ready) done.push_back(path);
    }
    for (const std::string& path : done) waitForWrite(path);
}

// Called before the outcome is known, so a failed attempt moves the count too. Compare it with a
// saved value for a change; it does not prove that the contents differ.
void FileUtils::noteWrite(const std::string& path) const {
    std::lock_guard<std::mutex> lock(writesMutex_);
    ++writeCounts_[path];
}

uint64_t FileUtils::writesOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(writesMutex_);
    auto it = writeCounts_.find(path);
    return it == writeCounts_.end() ? 0 : it->second;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size) {
    instance().waitForWrite(path);
    instance().noteWrite(path);
    std::string error;
    const bool ok = writeFileAtomically(path, data, size, &error);
    if (!ok) log("FileUtils: %s", error.c_str());
    return ok;
}

bool FileUtils::writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
    // The temporary file sits beside the target, as rename is atomic only within one file system.
    // Its name is fixed, so two writers of one path must not overlap.
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // The bytes are flushed before the rename; otherwise a crash could leave the final name on a
    // file whose contents never reached the disk.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // Saved at once because close and unlink may change errno; a later failure replaces it only if
    // all went well before.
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
        if (error) *error = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    // Make the rename itself durable.
    std::string dir = fs::path(path).parent_path().string();
    // A bare file name has no parent, so "." is opened. The new file is already in place, so a
    // failure from here on does not change the result.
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
    // Closes the descriptor on every return below, including those through fail.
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
    // Checked before reserve, so an oversized file is refused before memory is set aside for it. A
    // file of exactly maxBytes passes.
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
        // Tested before the insert, so data never exceeds the limit: with maxBytes 20000, a first
        // chunk of 16384 fits and a second of 4000 would make 20384 and fails. An empty file gives
        // an empty vector, not a missing result.
        if (data.size() + size_t(n) > maxBytes)
            return fail("it grew past the " + std::to_string(maxBytes) + " bytes allowed");
        data.insert(data.end(), chunk, chunk + n);
    }
    return data;
}

}  // namespace engine
