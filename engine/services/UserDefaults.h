#pragma once
// Typed values by key, kept in memory and persisted to "UserDefault.xml" in the writable directory.

#include <map>
#include <optional>
#include <string>

namespace engine {

/// The kind a value was last stored as (readers may ask for another kind; the text is converted).
enum class DefaultsType { Bool, Int, Float, Double, String };

/// One stored value: its kind and its text form (as written to the file).
struct DefaultsEntry {
    DefaultsType type = DefaultsType::String;
    std::string text;
    bool operator==(const DefaultsEntry&) const = default;

    /// The text read as each kind, exactly as the store's getters read it; nothing when it does
    /// not read as that kind (a getter then gives its fallback): "true"/"1" and "false"/"0";
    /// whole decimal numbers within int; decimal reals within float or double.
    std::optional<bool> asBool() const;
    std::optional<int> asInt() const;
    std::optional<float> asFloat() const;
    std::optional<double> asDouble() const;
};

/// The user-defaults store. Loaded from the file on first use; set* changes memory only and flush()
/// writes the file atomically (temporary file, fsync, rename), so a crash or a failed write during
/// a flush leaves the previous file whole. A file that cannot be read as the store is logged, kept
/// aside as "UserDefault.xml.bad" and the store starts empty. A name that is no readable regular
/// file (a directory, a device, a FIFO, a file over the size limit) is logged and left alone,
/// and the game runs on its defaults.
class UserDefaults {
public:
    static UserDefaults& instance();
    static constexpr const char* kFileName = "UserDefault.xml";

    /// Each getter returns the fallback when the key is absent or its text is not of that kind.
    bool boolForKey(const std::string& key, bool fallback = false);
    int intForKey(const std::string& key, int fallback = 0);
    float floatForKey(const std::string& key, float fallback = 0);
    double doubleForKey(const std::string& key, double fallback = 0);
    std::string stringForKey(const std::string& key, const std::string& fallback = {});

    void setBoolForKey(const std::string& key, bool value);
    void setIntForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void removeKey(const std::string& key);
    /// Every entry, by key (for state dumps).
    const std::map<std::string, DefaultsEntry>& entries();

    /// Writes the store to its file; false (and logged) when it could not, the old file intact.
    bool flush();
    /// Drops what is in memory; the next use reads the file again (as a new run would).
    void reload();

    /// The file in the engine's writable directory. When that directory changes, the next use
    /// loads the store from the new place.
    std::string filePath() const;

private:
    UserDefaults() = default;
    void ensureLoaded();
    void load();
    const DefaultsEntry* find(const std::string& key);
    void set(const std::string& key, DefaultsType type, std::string text);

    std::string loadedPath_;  // the file the entries came from; empty until loaded
    std::map<std::string, DefaultsEntry> entries_;
};

}  // namespace engine
