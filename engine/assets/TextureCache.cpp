/*
 * Maps names to shared textures and owns one reference to each entry. A lookup that misses decodes
 * the picture and stores it with its initial count; textures made elsewhere are retained on entry.
 * The removal methods take an entry out of the map before releasing it, so code run by a texture's
 * destructor finds the map already consistent. Returned pointers are borrowed: a caller that keeps
 * one past a purge must retain it.
 */
#include "engine/assets/TextureCache.h"

#include "engine/assets/Image.h"
#include "engine/assets/Texture.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache* self = [] {
        auto* cache = new TextureCache();  // never destroyed
        // Registered inside the one-time initialiser, so the hook exists once; the captured
        // pointer stays valid because the cache is never destroyed.
        onEngineReset([cache] { cache->removeAllTextures(); });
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
    if (Texture* cached = textureForKey(name)) return cached;
    auto image = Image::fromAsset(name);
    // Failures are not remembered, so a later call with the same name tries the file again.
    if (!image) {
        log("TextureCache: missing asset '%s': no texture", name.c_str());
        return nullptr;
    }
    // Created with a count of one that belongs to the cache (not autoreleased), so that a count
    // of one later means "only the cache holds it".
    auto* texture = new Texture();
    if (!texture->init(std::move(*image), name)) {
        delete texture;
        log("TextureCache: missing asset '%s': empty picture", name.c_str());
        return nullptr;
    }
    textures_[name] = texture;
    return texture;
}

void TextureCache::addTexture(Texture* texture, const std::string& key) {
    if (!texture || key.empty()) return;
    // For a new key the subscript creates a null slot, which assignRetained accepts. Adding the
    // same texture again under its key leaves the count unchanged.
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

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // An autoreleased texture added here counts two, one for the pool and one for the cache,
        // so it stays until the pool drains and the count falls to one.
        if (it->second->referenceCount() == 1) {
            Texture* t = it->second;
            it = textures_.erase(it);
            t->release();
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    auto all = std::move(textures_);
    // A moved-from map has unspecified contents; clearing it guarantees an empty cache before the
    // releases start.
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

void TextureCache::removeTexture(Texture* texture) {
    // Goes through the whole map because one texture may sit under several keys, each holding its
    // own reference.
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

size_t TextureCache::totalMemoryBytes() const {
    size_t total = 0;
    for (const auto& [key, t] : textures_) total += t->memoryBytes();
    return total;
}

void TextureCache::reloadAllTextures() {
    // The pixels are still in memory; only the renderer's copies died with the surface.
    Texture::invalidateAllRendererHandles();
}

}  // namespace engine
