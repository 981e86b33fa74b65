#pragma once
// A picture the renderer can draw, with the slot the renderer keeps its GPU copy in.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Image.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

/// What a renderer keeps per texture (a GPU texture); destroyed with the texture or when the
/// drawing surface is lost.
class TextureHandle {
public:
    virtual ~TextureHandle() = default;
};

/// A reference-counted picture in memory, drawn by the renderer.
///
/// The pixels stay in memory so that a renderer whose surface was lost can upload them again
/// without going back to the files. A renderer creates its handle once per texture and checks
/// handleIsCurrent() before drawing: reloading or replacing the pixels makes the handle stale.
class Texture : public Ref {
public:
    /// An autoreleased texture over the image; fileName is what diagnostics show ("" if none).
    static Texture* createWithImage(Image image, const std::string& fileName = {});

    Texture();
    ~Texture() override;
    bool init(Image image, const std::string& fileName);

    int pixelsWide() const { return image_.width(); }
    int pixelsHigh() const { return image_.height(); }
    /// The size in points (one point per pixel).
    Size contentSize() const { return Size(float(pixelsWide()), float(pixelsHigh())); }
    const Image& image() const { return image_; }
    const std::vector<uint8_t>& pixels() const { return image_.pixels(); }
    const std::string& fileName() const { return fileName_; }
    /// Whether the colour channels are already multiplied by alpha (decoded files are not).
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool p) { premultiplied_ = p; }
    /// Pixel memory in bytes (RGBA).
    size_t memoryBytes() const { return image_.byteSize(); }

    /// Replaces the pixels (a reload from the file, a render texture's new picture).
    void setImage(Image image);
    /// Bumped whenever the pixels change or the surface is lost.
    uint64_t version() const { return version_; }

    // The renderer's slot -----------------------------------------------------------------------
    TextureHandle* rendererHandle() const { return handle_.get(); }
    /// Stores the renderer's handle, made from the pixels of the current version().
    void setRendererHandle(std::unique_ptr<TextureHandle> handle);
    /// Hands the handle over (null if none); the slot is empty afterwards.
    std::unique_ptr<TextureHandle> takeRendererHandle() { return std::move(handle_); }
    /// True when a handle exists and was made from the current pixels.
    bool handleIsCurrent() const { return handle_ && handleVersion_ == version_; }
    /// Drops the handle (the surface it lived on is gone); the next draw uploads again.
    void invalidateRendererHandle();
    /// Drops the handles of every live texture, cached or not.
    static void invalidateAllRendererHandles();
    /// Number of textures alive right now.
    static size_t liveTextures();

private:
    Image image_;
    std::string fileName_;
    bool premultiplied_ = false;
    uint64_t version_ = 1;
    uint64_t handleVersion_ = 0;
    std::unique_ptr<TextureHandle> handle_;
};

}  // namespace engine
