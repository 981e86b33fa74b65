#pragma once
// Textures loaded once per file name and shared.

#include <map>
#include <string>
#include <vector>

namespace engine {

class Texture;

/// Loads pictures by bare file name and keeps them by that name until purged.
class TextureCache {
public:
    static TextureCache& instance();

    /// The cached texture of the file, loading it on first use; null (with a log line naming
    /// the file) when the file is missing, refused or does not decode.
    Texture* addImage(const std::string& name);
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

    /// The drawing surface was re-created: every texture will be uploaded again from the pixels
    /// it keeps (cached or not).
    void reloadAllTextures();

private:
    TextureCache();
    std::map<std::string, Texture*> textures_;  // each retained once by the cache
};

}  // namespace engine
