#pragma once
// A picture the renderer can draw, with the slot the renderer keeps its GPU copy in.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Image.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class PictureJob;

/// What a renderer keeps per texture (a GPU texture); destroyed with the texture or when the
/// drawing surface is lost.
class TextureHandle {
public:
    virtual ~TextureHandle() = default;
};

/// A reference-counted picture, drawn by the renderer.
///
/// Its pixels live in memory until a renderer has its own copy. A texture of a file (made by
/// the texture cache) may then let them go (releasePixels) and reads the file again whenever
/// they are wanted: after the drawing surface was lost, or for another renderer. A texture made
/// from pixels in memory keeps them. A file's texture may also still be decoding on a worker
/// thread (PictureLoader): its size is known from the file's header, and asking for its pixels
/// waits for them.
///
/// A renderer creates its handle once per texture and checks handleIsCurrent() before drawing:
/// replacing the pixels makes the handle stale. Main thread only.
class Texture : public Ref {
public:
    /// An autoreleased texture over the image; fileName is what diagnostics show ("" if none).
    static Texture* createWithImage(Image image, const std::string& fileName = {});

    Texture();
    ~Texture() override;
    bool init(Image image, const std::string& fileName);
    /// A file's texture whose picture of width x height pixels is being decoded by the job; the
    /// file is read again by that name (FileUtils) when the pixels are wanted after a release.
    bool initDecoding(std::shared_ptr<PictureJob> job, int width, int height, const std::string& fileName);
    /// A file's texture whose pixels are already at hand (a picture just written to it).
    bool initWithFilePixels(Image image, const std::string& fileName);

    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    /// The size in points (one point per pixel).
    Size contentSize() const { return Size(float(pixelsWide()), float(pixelsHigh())); }
    /// The pixels: waited for while decoding, read from the file again after a release; an
    /// empty picture when they cannot be had (logged).
    const Image& image() const;
    const std::vector<uint8_t>& pixels() const { return image().pixels(); }
    const std::string& fileName() const { return fileName_; }
    /// Whether the colour channels are already multiplied by alpha (decoded files are not).
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    void setPremultipliedAlpha(bool p) { premultiplied_ = p; }
    /// True for a file's picture whose every pixel is opaque: it covers what is under it, so a
    /// renderer may draw it at full opacity without blending.
    bool isOpaque() const { return opaque_; }
    /// Pixel memory in bytes (RGBA), in memory or in the renderer's copy.
    size_t memoryBytes() const { return size_t(width_) * size_t(height_) * 4; }

    /// Replaces the pixels (a render texture's new picture); such pixels are kept.
    void setImage(Image image);
    /// Bumped whenever the pixels change or the surface is lost.
    uint64_t version() const { return version_; }

    // Where the pixels are ------------------------------------------------------------------------
    /// True while the picture is still being decoded (never blocks).
    bool isDecoding() const;
    /// Takes the decoded picture in once its job is done; true when that happened now.
    bool collectDecoded();
    /// A renderer has the pixels now: a file's texture lets them go (a no-op for the others).
    void releasePixels();
    /// True for a file's texture, which can read its pixels again.
    bool canReadPixelsAgain() const { return readable_; }
    /// True when the pixels are in memory (not decoding, not released).
    bool hasPixelsInMemory() const { return !job_ && !image_.empty(); }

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
    /// Drops the handles of every live texture, cached or not; the files' textures whose pixels
    /// were let go start decoding them again.
    static void invalidateAllRendererHandles();
    /// Number of textures alive right now.
    static size_t liveTextures();

    /// Textures still decoding now, and those whose decoding ended since the last call, taken
    /// in (so that a frame knows what it may still wait for). Main thread, once a frame.
    static size_t collectAllDecoded();
    static size_t decodingTextures();
    /// Textures whose pixels are in memory and that no renderer has a handle for: what a
    /// renderer may upload ahead of their first draw. Newest last.
    static std::vector<Texture*> awaitingUpload();

private:
    /// Reads and decodes the file again, synchronously.
    void readAgain() const;
    void startReadingAgain();

    mutable Image image_;
    int width_ = 0, height_ = 0;
    std::string fileName_;
    mutable bool readable_ = false;  // a file's picture that decodes: it can be read again
    bool premultiplied_ = false;
    mutable bool opaque_ = false;
    mutable std::shared_ptr<PictureJob> job_;
    uint64_t version_ = 1;
    uint64_t handleVersion_ = 0;
    std::unique_ptr<TextureHandle> handle_;
};

}  // namespace engine
