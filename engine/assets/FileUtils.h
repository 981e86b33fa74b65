#pragma once
// Files by bare name: the read-only asset directory and the game's writable directory.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Finds assets by bare file name and reads and writes the game's own files.
/// The two directories are configuration: an engine reset keeps them.
///
/// Only regular files are read, and only up to kMaxFileBytes: a name that is a directory, a
/// device (a link to /dev/zero), a FIFO or an oversized file is refused with a reason instead of
/// blocking, reading without end or filling memory.
///
/// Names are trusted no further than the directory they belong to: a name that would resolve
/// outside it (an absolute path elsewhere, "..") is refused with a log line, because asset and
/// file names can come from data files (sheets name their picture, particle files their texture).
class FileUtils {
public:
    /// Largest file read whole (the biggest picture the renderer takes, 4096 x 4096, fits).
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    static FileUtils& instance();

    // Assets --------------------------------------------------------------------------------------
    /// Default: $SPLASHKIN_ASSETS when set, else "assets" relative to the working directory.
    void setAssetDirectory(const std::string& dir);
    const std::string& assetDirectory() const { return assetDir_; }
    /// The path of an asset, or "" when the name is empty or escapes the asset directory.
    /// Absolute paths are accepted when they lie inside the asset or the writable directory.
    std::string fullPathForFilename(const std::string& name) const;
    /// True when the name resolves to a regular file.
    bool isFileExist(const std::string& name) const;
    /// The whole file, or nothing (with a log line) when it is refused, missing or unreadable.
    std::optional<std::vector<uint8_t>> getFileData(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // Writable directory ------------------------------------------------------------------------
    /// Default: $XDG_DATA_HOME (else ~/.local/share) followed by "splashkin/".
    void setWritablePath(const std::string& dir);
    /// The writable directory, ending in '/'; created on first use.
    std::string writablePath() const;
    /// The configured writable directory, without creating it.
    const std::string& writableDirectory() const { return writableDir_; }
    /// The path of a file of the writable directory, or "" when the name escapes it.
    std::string writablePathForFilename(const std::string& name) const;
    bool isWritableFileExist(const std::string& name) const;
    std::optional<std::vector<uint8_t>> readWritableFile(const std::string& name) const;
    /// Replaces the file atomically: the old contents stay whole if anything fails.
    bool writeWritableFile(const std::string& name, const void* data, size_t size) const;
    bool writeWritableFile(const std::string& name, const std::vector<uint8_t>& data) const {
        return writeWritableFile(name, data.data(), data.size());
    }
    bool writeWritableFile(const std::string& name, const std::string& text) const {
        return writeWritableFile(name, text.data(), text.size());
    }
    bool removeWritableFile(const std::string& name) const;
    /// Told, on the engine's thread, the full path of each file writeWritableFile or a background
    /// write wrote or removeWritableFile removed (a platform whose writable folder lives in memory
    /// saves what must outlive the page). Null: nobody. Configuration, like the directories.
    using WrittenObserver = std::function<void(const std::string& fullPath)>;
    void setWrittenObserver(WrittenObserver observer) { writtenObserver_ = std::move(observer); }

    /// Makes a file's bytes: an encoder run off the engine's thread. Nothing, with the reason
    /// in error, when it fails.
    using BytesMaker = std::function<std::optional<std::vector<uint8_t>>(std::string& error)>;
    /// Writes a file of the writable directory on a thread of its own: the bytes made there,
    /// then written atomically as writeWritableFile does. Until it is done, reading, writing or
    /// removing that file through FileUtils waits for it, and so does an engine reset. A
    /// failure is logged on the engine's thread, by finishBackgroundWrites or by whoever waits.
    void writeWritableFileInBackground(const std::string& name, BytesMaker make) const;
    /// Logs what the background writes done since the last call failed on (the director calls
    /// it once a frame).
    void finishBackgroundWrites() const;
    /// How many writes of the file at this full path FileUtils has started: whoever keeps
    /// something of a file can tell whether it was written again since.
    uint64_t writesOf(const std::string& path) const;

    /// Writes path + ".tmp", flushes it to disk, then renames it over path (and syncs the
    /// directory), so a crash or a failed write never leaves a half-written file behind. A
    /// background write of the same file is waited for first.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size);
    /// The same on any thread, with nothing logged and nothing waited for: the reason in *error.
    static bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);
    /// The whole regular file at a full path; nothing when it is not a regular file, is larger
    /// than maxBytes or cannot be read, with the reason in *error (nothing is logged here).
    static std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::string* error = nullptr,
                                                        size_t maxBytes = kMaxFileBytes);

private:
    FileUtils();
    /// Waits for a background write of that full path, logging its failure.
    void waitForWrite(const std::string& path) const;
    /// A background write is over: its failure logged, or the observer told.
    void backgroundWriteEnded(const std::string& path, const std::string& failure) const;
    void noteWrite(const std::string& path) const;

    std::string assetDir_;
    std::string writableDir_;
    WrittenObserver writtenObserver_;
    mutable std::mutex writesMutex_;
    mutable std::map<std::string, std::shared_future<std::string>> backgroundWrites_;  // the failure, or ""
    mutable std::map<std::string, uint64_t> writeCounts_;
};

}  // namespace engine
