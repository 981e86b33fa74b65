#include "engine/platform/gles2/Gles2Device.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/Texture.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

/// Whether every pixel has full alpha (such a picture can be drawn without blending).
bool isOpaque(const Image& picture) {
    const std::vector<uint8_t>& px = picture.pixels();
    for (size_t i = 3; i < px.size(); i += 4)
        if (px[i] != 255) return false;
    return true;
}

}  // namespace

// Texture handles --------------------------------------------------------------------------

/// The GL textures made from one engine texture, one per device (context) that drew it.
class Gles2TextureHandle final : public TextureHandle {
public:
    struct Entry {
        std::weak_ptr<Gles2Device> device;
        uint64_t generation;  // the device's context the name belongs to
        GLuint name;          // a texture of its own (0 when on a page)
        AtlasPlace place;     // its place on a page (page -1 when on its own)
        uint64_t version;     // the engine texture's version its pixels came from
        int w, h;
        bool opaque;          // every texel of those pixels has full alpha
    };

    ~Gles2TextureHandle() override {
        for (const Entry& e : entries_)
            if (auto device = e.device.lock()) release(*device, e);
    }

    static void release(Gles2Device& device, const Entry& e) {
        if (e.place.page >= 0) device.releasePlace(e.place, e.generation);
        else device.releaseTexture(e.name, e.generation);
    }

    /// The entry of the device's current context; entries of lost contexts or gone devices are
    /// dropped on the way (their names died with them).
    Entry* find(const Gles2Device& device) {
        Entry* found = nullptr;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& e) {
                                          auto d = e.device.lock();
                                          return !d || d->generation() != e.generation;
                                      }),
                       entries_.end());
        for (Entry& e : entries_)
            if (e.generation == device.generation()) found = &e;
        return found;
    }

    /// Takes over the entries of the handle the texture drops (its pixels changed), so pictures
    /// of the same size are updated in place.
    void adopt(Gles2TextureHandle& old) {
        entries_.insert(entries_.end(), old.entries_.begin(), old.entries_.end());
        old.entries_.clear();
    }

    void forget(const Entry* entry) {
        entries_.erase(entries_.begin() + (entry - entries_.data()));
    }

    std::vector<Entry> entries_;
    /// Another renderer's handle this one took the slot from. It goes with this one, not while
    /// we draw: SDL makes its own context current to free its textures.
    std::unique_ptr<TextureHandle> displaced_;
};

// Textures and framebuffers ----------------------------------------------------------------

Gles2Picture Gles2Device::pictureFor(const Texture& texture) {
    const int w = texture.pixelsWide(), h = texture.pixelsHigh();
    if (w <= 0 || h <= 0 || !ready()) return {};
    // The slot is a cache of the picture on the GPU; filling it does not change the picture.
    auto& slot = const_cast<Texture&>(texture);
    auto* handle = dynamic_cast<Gles2TextureHandle*>(texture.rendererHandle());
    if (!handle || !texture.handleIsCurrent()) {
        auto fresh = std::make_unique<Gles2TextureHandle>();
        if (handle) fresh->adopt(*handle);
        else fresh->displaced_ = slot.takeRendererHandle();
        handle = fresh.get();
        slot.setRendererHandle(std::move(fresh));
    }
    Gles2TextureHandle::Entry* entry = handle->find(*this);
    auto pictureOf = [this](const Gles2TextureHandle::Entry& e) {
        Gles2Picture p = e.place.page >= 0 ? pictureAt(e.place) : Gles2Picture{e.name};
        p.opaque = e.opaque;
        return p;
    };
    if (entry && entry->version == texture.version()) return pictureOf(*entry);
    if (w > maxTextureSide_ || h > maxTextureSide_) {
        log("GL ES 2 renderer: '%s' (%d x %d) is larger than this GPU's textures (%d); not drawn",
            texture.fileName().c_str(), w, h, maxTextureSide_);
        return {};
    }
    const Image& picture = texture.image();
    if (picture.pixels().size() < size_t(w) * size_t(h) * 4) return {};
    const bool sameSize = entry && entry->w == w && entry->h == h;
    if (entry && !sameSize) {  // a picture of another size: a new place for it
        Gles2TextureHandle::release(*this, *entry);
        handle->forget(entry);
        entry = nullptr;
    }
    if (entry) {
        // Draws waiting with this texture must show the picture they were given.
        const GLuint drawn = entry->place.page >= 0 ? pages_[size_t(entry->place.page)] : entry->name;
        if (pendingUses(drawn)) flush();
        if (entry->place.page >= 0) fillPlace(entry->place, picture);
        else upload(entry->name, true, picture);
    } else {
        Gles2TextureHandle::Entry made{weak_from_this(), generation_, 0, AtlasPlace{}, 0, w, h, false};
        if (atlas_->fits(w, h)) {
            if (auto place = placeOnPage(picture)) made.place = *place;
        }
        if (made.place.page < 0) {
            made.name = upload(0, false, picture);
            if (!made.name) {
                log("GL ES 2 renderer: cannot upload '%s' (%d x %d)", texture.fileName().c_str(), w, h);
                return {};
            }
            pictures_.insert(made.name);
        }
        handle->entries_.push_back(made);
        entry = &handle->entries_.back();
    }
    entry->version = texture.version();
    entry->opaque = isOpaque(picture);
    ++stats_.uploads;
    // The GPU has the pixels now: a file's texture lets them go, and reads them again after a
    // lost context.
    slot.releasePixels();
    return pictureOf(*entry);
}

std::optional<AtlasPlace> Gles2Device::placeOnPage(const Image& picture) {
    int opened = -1;
    auto place = atlas_->place(picture.width(), picture.height(), &opened);
    if (!place) return std::nullopt;
    if (opened >= 0) {
        const int side = atlas_->pageSide();
        clearGlErrors();
        GLuint page = 0;
        glGenTextures(1, &page);
        glBindTexture(GL_TEXTURE_2D, page);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        if (!page || glGetError() != GL_NO_ERROR) {
            log("GL ES 2 renderer: no %d x %d atlas page in GPU memory; pictures get textures of their own", side,
                side);
            if (page) glDeleteTextures(1, &page);
            atlas_->free(*place);
            return std::nullopt;
        }
        if (pages_.size() <= size_t(opened)) pages_.resize(size_t(opened) + 1, 0);
        pages_[size_t(opened)] = page;
        textures_.insert(page);
    }
    fillPlace(*place, picture);
    return place;
}

void Gles2Device::fillPlace(const AtlasPlace& place, const Image& picture) {
    // The picture with its edge repeated one texel all round: filtering at the picture's edge
    // then reads what a texture of its own would clamp to.
    const int w = place.width, h = place.height, g = AtlasPacker::kGutter;
    const int pw = w + 2 * g, ph = h + 2 * g;
    std::vector<uint8_t> padded(size_t(pw) * size_t(ph) * 4);
    const uint8_t* src = picture.pixels().data();
    for (int y = 0; y < ph; ++y) {
        const int sy = std::clamp(y - g, 0, h - 1);
        uint8_t* row = &padded[size_t(y) * size_t(pw) * 4];
        const uint8_t* from = src + size_t(sy) * size_t(w) * 4;
        std::memcpy(row + size_t(g) * 4, from, size_t(w) * 4);
        for (int k = 0; k < g; ++k) {
            std::memcpy(row + size_t(k) * 4, from, 4);
            std::memcpy(row + size_t(g + w + k) * 4, from + size_t(w - 1) * 4, 4);
        }
    }
    glBindTexture(GL_TEXTURE_2D, pages_[size_t(place.page)]);
    glTexSubImage2D(GL_TEXTURE_2D, 0, place.x - g, place.y - g, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
}

Gles2Picture Gles2Device::pictureAt(const AtlasPlace& place) const {
    const float side = float(atlas_->pageSide());
    Gles2Picture p;
    p.texture = pages_[size_t(place.page)];
    p.u0 = float(place.x) / side;
    p.v0 = float(place.y) / side;
    p.uScale = float(place.width) / side;
    p.vScale = float(place.height) / side;
    p.shared = true;
    return p;
}

void Gles2Device::releasePlace(const AtlasPlace& place, uint64_t generation) {
    if (generation != generation_ || !atlas_ || place.page < 0 || size_t(place.page) >= pages_.size()) return;
    if (!atlas_->free(place)) return;
    // Nothing is left on the page: it goes (the white texel keeps the first one).
    const GLuint page = pages_[size_t(place.page)];
    pages_[size_t(place.page)] = 0;
    if (textures_.erase(page)) releasedTextures_.push_back(page);
}

GLuint Gles2Device::upload(GLuint existing, bool sameSize, const Image& picture) {
    GLuint name = existing;
    if (!name) {
        glGenTextures(1, &name);
        if (!name) return 0;
        textures_.insert(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    const uint8_t* pixels = picture.pixels().data();
    if (sameSize) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width(), picture.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        // A new size may not fit in GPU memory: that is the one failure worth a check.
        clearGlErrors();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width(), picture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels);
        if (glGetError() != GL_NO_ERROR) {
            textures_.erase(name);
            glDeleteTextures(1, &name);
            return 0;
        }
    }
    return name;
}

void Gles2Device::fillTexture(GLuint texture, const Image& picture) {
    if (!ready() || !textures_.count(texture)) return;
    upload(texture, true, picture);
}

bool Gles2Device::makeFramebuffer(int width, int height, GLuint* texture, GLuint* framebuffer) {
    *texture = *framebuffer = 0;
    if (!ready()) return false;
    if (width < 1 || height < 1 || width > maxTextureSide_ || height > maxTextureSide_) {
        log("GL ES 2 renderer: no %d x %d picture to draw into (this GPU's largest side is %d)", width, height,
            maxTextureSide_);
        return false;
    }
    flush();
    const OuterBinding outer = saveOuter();
    clearGlErrors();
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const bool allocated = glGetError() == GL_NO_ERROR;
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    bound_.reset();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    restoreOuter(outer);
    if (!allocated || status != GL_FRAMEBUFFER_COMPLETE || !*texture || !*framebuffer) {
        log("GL ES 2 renderer: cannot make a %d x %d picture to draw into (%s)", width, height,
            allocated ? "framebuffer incomplete" : "out of GPU memory");
        if (*framebuffer) glDeleteFramebuffers(1, framebuffer);
        if (*texture) glDeleteTextures(1, texture);
        *texture = *framebuffer = 0;
        return false;
    }
    textures_.insert(*texture);
    framebuffers_.insert(*framebuffer);
    return true;
}

void Gles2Device::releaseTexture(GLuint name, uint64_t generation) {
    if (generation != generation_ || !name || !textures_.erase(name)) return;
    pictures_.erase(name);
    releasedTextures_.push_back(name);
}

void Gles2Device::releaseFramebuffer(GLuint name, uint64_t generation) {
    if (generation != generation_ || !name || !framebuffers_.erase(name)) return;
    releasedFramebuffers_.push_back(name);
    if (bound_ && bound_->framebuffer == name) bound_.reset();
}

void Gles2Device::deleteReleased() {
    if (!releasedFramebuffers_.empty())
        glDeleteFramebuffers(GLsizei(releasedFramebuffers_.size()), releasedFramebuffers_.data());
    if (!releasedTextures_.empty()) glDeleteTextures(GLsizei(releasedTextures_.size()), releasedTextures_.data());
    releasedFramebuffers_.clear();
    releasedTextures_.clear();
}

}  // namespace engine
