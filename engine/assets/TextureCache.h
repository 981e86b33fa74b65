#pragma once
// Textures loaded once per file name and shared.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/base/Ref.h"

namespace engine {

class PictureJob;
class Texture;

/// Loads pictures by bare file name and keeps them by that name until purged.
class TextureCache {
public:
    static TextureCache& instance();

    /// The cached texture of the file, loading it on first use; null (with a log line naming
    /// the file) when the file is missing or its header is refused. Its pixels are decoded on
    /// a worker thread (PictureLoader): the texture has its size at once, and its pixels when
    /// they are asked for; a picture that then fails to decode is logged and shows nothing.
    Texture* addImage(const std::string& name);
    /// Starts decoding a file that addImage will be asked for soon (the next expression's
    /// sheet), so that it is ready by then, even while a texture of it is cached (a purge may
    /// drop that one first). A purge drops a prefetch once its owner is destroyed (null: at
    /// once) or while a texture of its name is in use; emptying the cache does not. A few are
    /// kept at most, the oldest going first.
    void prefetch(const std::string& name, const Ref* owner);
    size_t prefetchedCount() const;
    /// A picture the game has just written (or is writing in the background) to that file, the
    /// feedback capture: the next addImage of the file takes its pixels from here rather than
    /// decoding the file back, unless the file was written again since (FileUtils::writesOf).
    /// The latest one is kept; emptying the cache does not drop it.
    void rememberWrittenPicture(const std::string& name, Image image);
    /// Caches a texture made elsewhere (an embedded picture) under a key; replaces an older one.
    void addTexture(Texture* texture, const std::string& key);
    Texture* textureForKey(const std::string& key) const;
    /// The key a texture is cached under, or "".
    std::string keyForTexture(const Texture* texture) const;

    /// Drops the textures that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture* texture);

    /// Logs one line per texture (name, size, memory) and a total line.
    void dumpCachedTextureInfo() const;
    std::vector<std::string> keys() const;
    size_t count() const { return textures_.size(); }
    size_t totalMemoryBytes() const;

    /// The drawing surface was re-created: every texture (cached or not) is uploaded again on
    /// its next draw, its pixels read again from its file when it let them go.
    void reloadAllTextures();

private:
    TextureCache();
    /// A file read, its header checked and its decoding started.
    struct StartedPicture {
        std::shared_ptr<PictureJob> job;
        int width = 0, height = 0;
    };
    struct Prefetched {
        std::string name;
        WeakRef<const Ref> owner;
        StartedPicture picture;
    };
    static constexpr size_t kMostPrefetched = 4;
    std::optional<StartedPicture> startPicture(const std::string& name) const;
    std::optional<StartedPicture> takePrefetched(const std::string& name);
    std::optional<Image> takeWritten(const std::string& name);

    std::map<std::string, Texture*> textures_;  // each retained once by the cache
    std::vector<Prefetched> prefetched_;
    struct Written {
        std::string name;
        Image image;
        uint64_t writes = 0;  // FileUtils::writesOf the file when it was remembered
    };
    std::optional<Written> written_;
};

}  // namespace engine
