/*
 * Loads pictures by name and shares each resulting texture through a map that holds one reference
 * per key. A load tries the cached texture, then a picture just written to that file, then a
 * decode started ahead of time, and only then reads the file. Reading and the header check run on
 * the calling thread, while pixel decoding is handed to the picture loader. Purging relies on
 * reference counts, so a caller that keeps a returned texture must retain it.
 */
#include "engine/assets/TextureCache.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/PictureHeader.h"
#include "engine/assets/PictureLoader.h"
#include "engine/assets/Texture.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache* self = [] {
        auto* cache = new TextureCache();  // never destroyed
        // The hook captures the pointer instead of calling instance(), and clears the prefetches
        // and the written picture itself because removeAllTextures leaves both alone.
        onEngineReset([cache] {
            cache->removeAllTextures();
            cache->prefetched_.clear();
            cache->written_.reset();
        });
        return cache;
    }();
    return *self;
}

TextureCache::TextureCache() = default;

Texture* TextureCache::addImage(const std::string& name) {
    if (name.empty()) {
        log("TextureCache: missing asset: empty file name");
        return nullptr;
    }
    // A cached texture wins over a remembered written picture, which then stays remembered until a
    // load finds the name uncached.
    if (Texture* cached = textureForKey(name)) return cached;
    if (std::optional<Image> written = takeWritten(name)) {
        auto* texture = new Texture();  // the cache's count, as below
        if (texture->initWithFilePixels(std::move(*written), name)) {
            textures_[name] = texture;
            return texture;
        }
        // Deleted directly because it never entered the map; the load then goes on as if no
        // written picture existed.
        delete texture;
    }
    std::optional<StartedPicture> picture = takePrefetched(name);
    if (!picture) picture = startPicture(name);
    if (!picture) {
        log("TextureCache: missing asset '%s': no texture", name.c_str());
        return nullptr;
    }
    // Created with a count of one that belongs to the cache (not autoreleased), so that a count
    // of one later means "only the cache holds it".
    auto* texture = new Texture();
    if (!texture->initDecoding(std::move(picture->job), picture->width, picture->height, name)) {
        delete texture;
        log("TextureCache: missing asset '%s': empty picture", name.c_str());
        return nullptr;
    }
    textures_[name] = texture;
    return texture;
}

std::optional<TextureCache::StartedPicture> TextureCache::startPicture(const std::string& name) const {
    auto data = FileUtils::instance().getFileData(name);
    if (!data) return std::nullopt;  // already logged
    // What the header tells is checked here, at once; the pixels come from a worker thread.
    std::string why;
    const std::optional<PictureHeader> header = Image::checkHeader(data->data(), data->size(), &why);
    if (!header) {
        log("Image: cannot decode '%s': %s", name.c_str(), why.c_str());
        return std::nullopt;
    }
    Image::noteCutShort(name, *data);
    // The size is copied out before the data is moved into the decoder. Widening to size_t before
    // multiplying matters: 30000 x 30000 x 4 is 3,600,000,000 bytes, more than a 32-bit int holds.
    const int w = int(header->width), h = int(header->height);
    return StartedPicture{PictureLoader::instance().decode(std::move(*data), size_t(w) * size_t(h) * 4), w, h};
}

void TextureCache::prefetch(const std::string& name, const Ref* owner) {
    if (name.empty()) return;
    // A name already waiting keeps its first entry, including that entry's owner and its place in
    // the eviction order.
    for (const Prefetched& p : prefetched_)
        if (p.name == name) return;
    std::optional<StartedPicture> picture = startPicture(name);
    if (!picture) return;  // logged; the load that follows says it again
    // Evicts only after the new picture has started, so a failed start costs no waiting entry.
    // With four waiting, a fifth pushes out the front one, the oldest.
    if (prefetched_.size() >= kMostPrefetched) prefetched_.erase(prefetched_.begin());
    prefetched_.push_back(Prefetched{name, WeakRef<const Ref>(owner), std::move(*picture)});
}

std::optional<TextureCache::StartedPicture> TextureCache::takePrefetched(const std::string& name) {
    for (auto it = prefetched_.begin(); it != prefetched_.end(); ++it) {
        if (it->name != name) continue;
        // Moved out before the erase, which destroys the entry.
        StartedPicture picture = std::move(it->picture);
        prefetched_.erase(it);
        return picture;
    }
    return std::nullopt;
}

size_t TextureCache::prefetchedCount() const { return prefetched_.size(); }

void TextureCache::rememberWrittenPicture(const std::string& name, Image image) {
    // Forgets the previous picture first, so an empty image or an unresolvable name leaves nothing
    // remembered.
    written_.reset();
    const std::string path = FileUtils::instance().fullPathForFilename(name);
    if (!image.empty() && !path.empty()) written_ = Written{name, std::move(image), FileUtils::instance().writesOf(path)};
}

std::optional<Image> TextureCache::takeWritten(const std::string& name) {
    if (!written_ || written_->name != name) return std::nullopt;
    // Taken out whether or not it proves current, so a picture is offered once. If it was
    // remembered at write count 3 and the file is now at 4, it is dropped and the caller loads
    // another way.
    Written w = std::move(*written_);
    written_.reset();
    if (FileUtils::instance().writesOf(FileUtils::instance().fullPathForFilename(name)) != w.writes)
        return std::nullopt;  // written again since
    return std::move(w.image);
}

void TextureCache::addTexture(Texture* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    // For a new key the slot starts null and the texture is just retained. Adding the same texture
    // under the same key again changes no count.
    assignRetained(textures_[key], texture);
}

Texture* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

std::string TextureCache::keyForTexture(const Texture* texture) const {
    for (const auto& [key, t] : textures_)
        if (t == texture) return key;
    return {};
}

// A texture fresh from addImage also has a count of one, so a purge before anyone retains it
// destroys it. Textures go before prefetches, so a prefetch whose texture was just dropped
// survives while its owner lives.
void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) {
            Texture* t = it->second;
            it = textures_.erase(it);
            t->release();
        } else {
            ++it;
        }
    }
    // A prefetch is not going to be asked for once its owner is gone, nor while a texture of
    // its name is still in use (a load finds that texture).
    std::erase_if(prefetched_, [this](const Prefetched& p) { return p.owner.expired() || textureForKey(p.name); });
}

void TextureCache::removeAllTextures() {
    // Emptying the map before releasing means a destructor that reaches the cache finds no entry
    // about to be released.
    auto all = std::move(textures_);
    textures_.clear();
    for (auto& [key, t] : all) t->release();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    Texture* t = it->second;
    textures_.erase(it);
    t->release();
}

// Goes through the whole map because one texture may sit under several keys, and gives back one
// reference for each.
void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it = textures_.erase(it);
            texture->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::dumpCachedTextureInfo() const {
    size_t total = 0;
    for (const auto& [key, t] : textures_) {
        log("TextureCache: \"%s\" rc=%u %d x %d, %zu bytes", key.c_str(), t->referenceCount(), t->pixelsWide(),
            t->pixelsHigh(), t->memoryBytes());
        total += t->memoryBytes();
    }
    log("TextureCache: %zu textures, %zu bytes (%.2f MB)", textures_.size(), total, double(total) / (1024.0 * 1024.0));
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& [key, t] : textures_) out.push_back(key);
    return out;
}

// Computed from width and height, so it neither waits for a decode nor drops when pixels are
// released. A 512 x 512 texture counts as 1,048,576 bytes, once per key.
size_t TextureCache::totalMemoryBytes() const {
    size_t total = 0;
    for (const auto& [key, t] : textures_) total += t->memoryBytes();
    return total;
}

void TextureCache::reloadAllTextures() {
    // The renderer's copies died with the surface: every texture uploads again, and those of
    // files whose pixels were let go decode their files again first.
    Texture::invalidateAllRendererHandles();
}

}  // namespace engine
