/*
 * Forwards the scenes' cache requests to the one shared TextureCache and keeps no state.
 */
#include "ZebMemoryManagement.h"

#include "engine/assets/TextureCache.h"

void ZebMemoryManagement::releaseAllImageCatch() { engine::TextureCache::instance().removeAllTextures(); }

void ZebMemoryManagement::releaseUnusedImageCatch() { engine::TextureCache::instance().removeUnusedTextures(); }

// The name must match the key under which the cache holds the texture.
void ZebMemoryManagement::releaseImageCatchForName(const std::string& file) {
    engine::TextureCache::instance().removeTextureForKey(file);
}

void ZebMemoryManagement::fetchImageCatchMemory() { engine::TextureCache::instance().dumpCachedTextureInfo(); }
