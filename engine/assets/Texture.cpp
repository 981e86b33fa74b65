#include "engine/assets/Texture.h"

#include <unordered_set>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureLoader.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
// Every live texture, so a lost surface can invalidate those outside the cache too (render
// textures, embedded particle pictures), and those still decoding. Main thread only, like the
// rest of the node tree.
std::unordered_set<Texture*>& registry() {
    static auto* set = new std::unordered_set<Texture*>();  // outlives static destruction
    return *set;
}
std::unordered_set<Texture*>& decoding() {
    static auto* set = new std::unordered_set<Texture*>();
    return *set;
}
}  // namespace

Texture* Texture::createWithImage(Image image, const std::string& fileName) {
    return createAutoreleased<Texture>(std::move(image), fileName);
}

Texture::Texture() { registry().insert(this); }

Texture::~Texture() {
    registry().erase(this);
    decoding().erase(this);
}

bool Texture::init(Image image, const std::string& fileName) {
    image_ = std::move(image);
    width_ = image_.width();
    height_ = image_.height();
    fileName_ = fileName;
    return !image_.empty();
}

bool Texture::initDecoding(std::shared_ptr<PictureJob> job, int width, int height, const std::string& fileName) {
    if (!job || width <= 0 || height <= 0) return false;
    job_ = std::move(job);
    width_ = width;
    height_ = height;
    fileName_ = fileName;
    readable_ = true;
    decoding().insert(this);
    return true;
}

bool Texture::initWithFilePixels(Image image, const std::string& fileName) {
    if (!init(std::move(image), fileName)) return false;
    readable_ = true;
    return true;
}

bool Texture::isDecoding() const { return job_ && !job_->done(); }

bool Texture::collectDecoded() {
    if (!job_ || !job_->done()) return false;
    image();  // takes the picture in (or logs why there is none)
    return true;
}

const Image& Texture::image() const {
    if (job_) {
        std::string why;
        std::optional<Image> decoded = job_->take(&why, &opaque_);
        job_.reset();
        decoding().erase(const_cast<Texture*>(this));
        if (decoded && decoded->width() == width_ && decoded->height() == height_) {
            image_ = std::move(*decoded);
        } else {
            log("Image: cannot decode '%s': %s", fileName_.c_str(), decoded ? "it changed size" : why.c_str());
            readable_ = false;  // nothing to read again: the file does not decode
        }
    } else if (image_.empty() && readable_) {
        readAgain();
    }
    return image_;
}

void Texture::readAgain() const {
    // Its pixels were let go once a renderer had them; another renderer (or a new surface)
    // wants them now.
    auto* self = const_cast<Texture*>(this);
    self->startReadingAgain();
    if (job_) image();
}

void Texture::startReadingAgain() {
    auto bytes = FileUtils::instance().getFileData(fileName_);
    if (!bytes) {
        log("Texture: '%s' cannot be read again; it shows nothing", fileName_.c_str());
        readable_ = false;
        return;
    }
    job_ = PictureLoader::instance().decode(std::move(*bytes), memoryBytes());
    decoding().insert(this);
}

void Texture::releasePixels() {
    if (readable_ && !job_) image_ = Image();
}

void Texture::setImage(Image image) {
    image_ = std::move(image);
    width_ = image_.width();
    height_ = image_.height();
    readable_ = false;
    opaque_ = false;
    job_.reset();
    decoding().erase(this);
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
    for (Texture* t : registry()) {
        t->invalidateRendererHandle();
        // The pixels went with the surface: they come back from the files, decoded side by side.
        if (t->readable_ && !t->job_ && t->image_.empty()) t->startReadingAgain();
    }
}

size_t Texture::liveTextures() { return registry().size(); }

size_t Texture::collectAllDecoded() {
    std::vector<Texture*> finished;
    for (Texture* t : decoding())
        if (t->job_ && t->job_->done()) finished.push_back(t);
    for (Texture* t : finished) t->collectDecoded();
    return decoding().size();
}

size_t Texture::decodingTextures() { return decoding().size(); }

std::vector<Texture*> Texture::awaitingUpload() {
    std::vector<Texture*> out;
    for (Texture* t : registry())
        if (t->hasPixelsInMemory() && !t->handleIsCurrent()) out.push_back(t);
    return out;
}

}  // namespace engine
