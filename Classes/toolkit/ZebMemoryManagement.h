#pragma once
// The texture cache, as the scenes purge and inspect it.

#include <string>

/// Stateless access to the engine's texture cache.
class ZebMemoryManagement {
public:
    /// Empties the texture cache.
    static void releaseAllImageCatch();
    /// Drops the textures only the cache still holds.
    static void releaseUnusedImageCatch();
    /// Drops one texture by file name.
    static void releaseImageCatchForName(const std::string& file);
    /// Writes the cache's textures and memory use to the log.
    static void fetchImageCatchMemory();
};
