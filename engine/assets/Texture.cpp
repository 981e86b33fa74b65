#include "engine/assets/Texture.h"

#include <unordered_set>

namespace engine {

namespace {
// Every live texture, so a lost surface can invalidate those outside the cache too (render
// textures, embedded particle pictures). Main thread only, like the rest of the node tree.
std::unordered_set<Texture*>& registry() {
    static auto* set = new std::unordered_set<Texture*>();  // outlives static destruction
    return *set;
}
}  // namespace

Texture* Texture::createWithImage(Image image, const std::string& fileName) {
    return createAutoreleased<Texture>(std::move(image), fileName);
}

Texture::Texture() { registry().insert(this); }

Texture::~Texture() { registry().erase(this); }

bool Texture::init(Image image, const std::string& fileName) {
    image_ = std::move(image);
    fileName_ = fileName;
    return !image_.empty();
}

void Texture::setImage(Image image) {
    image_ = std::move(image);
    ++version_;
}

void Texture::setRendererHandle(std::unique_ptr<TextureHandle> handle) {
    handle_ = std::move(handle);
    handleVersion_ = version_;
}

void Texture::invalidateRendererHandle() {
    handle_.reset();
    ++version_;
}

void Texture::invalidateAllRendererHandles() {
    for (Texture* t : registry()) t->invalidateRendererHandle();
}

size_t Texture::liveTextures() { return registry().size(); }

}  // namespace engine
