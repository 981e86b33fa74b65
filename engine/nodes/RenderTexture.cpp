/*
 * Lets nodes be drawn offscreen and shows the result through a child sprite. Two copies of the
 * picture are kept: the render target, which drawing goes into, and the sprite's texture image,
 * which the sprite, image() and saveToFile() use. publish() copies the first to the second, at
 * end() or after a clear outside a drawing, so strokes made after begin() do not show before
 * end(). Nothing can be drawn until initWithSize has made the target.
 */
#include "engine/nodes/RenderTexture.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/FileUtils.h"
#include "engine/assets/PictureHeader.h"
#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Sprite.h"

namespace engine {

RenderTexture* RenderTexture::create(int widthPixels, int heightPixels) {
    return createAutoreleasedWith<RenderTexture>(
        [&](RenderTexture& rt) { return rt.initWithSize(widthPixels, heightPixels); });
}

RenderTexture::RenderTexture() { anchorPoint_ = Vec2(0.5f, 0.5f); }

// Defined here because the header only forward-declares RenderTarget, and unique_ptr needs the
// full type to delete it.
RenderTexture::~RenderTexture() = default;

bool RenderTexture::initWithSize(int widthPixels, int heightPixels) {
    // sprite_ is set late in init, once target and texture exist; going on from here would add a
    // second sprite child.
    if (sprite_) {
        log("RenderTexture: already made; a second init ignored");
        return false;
    }
    std::string why;
    if (!pictureSizeAllowed(widthPixels, heightPixels, &why)) {
        log("RenderTexture: no render texture of %d x %d pixels: %s", widthPixels, heightPixels, why.c_str());
        return false;
    }
    target_ = createRenderTarget(widthPixels, heightPixels);
    if (!target_) return false;
    width_ = widthPixels;
    height_ = heightPixels;
    // A blank picture of 4 zero bytes per pixel, so 2 x 3 pixels take 24. Widening to size_t
    // before multiplying keeps a large product from overflowing int.
    Texture* texture = Texture::createWithImage(
        Image(widthPixels, heightPixels, std::vector<uint8_t>(size_t(widthPixels) * size_t(heightPixels) * 4, 0)),
        "RenderTexture");
    if (!texture) return false;
    texture->setPremultipliedAlpha(true);
    sprite_ = Sprite::createWithTexture(texture);
    if (!sprite_) return false;
    setContentSize(Size(float(widthPixels), float(heightPixels)));
    // The centre of the content area: 101 x 50 puts the sprite at (50.5, 25), as dividing by a
    // float keeps the half.
    sprite_->setPosition(Vec2(widthPixels / 2.0f, heightPixels / 2.0f));
    addChild(sprite_);
    return true;
}

Texture* RenderTexture::texture() const { return sprite_ ? sprite_->texture() : nullptr; }

// Drawing ------------------------------------------------------------------------------------

void RenderTexture::begin() {
    if (!target_) {
        log("RenderTexture: begin on a render texture with no picture ignored");
        return;
    }
    if (drawing_) log("RenderTexture: begin while already drawing; still one drawing");
    // A GPU picture lost with its context gets back what was last drawn (the sprite's), so
    // strokes drawn before the app went away stay.
    const Texture* shown = texture();
    if (target_->contentLost() && shown) target_->restore(shown->image());
    drawing_ = true;
}

void RenderTexture::beginWithClear(Color4B color) {
    if (!target_) {
        log("RenderTexture: begin on a render texture with no picture ignored");
        return;
    }
    target_->clear(color);
    begin();
}

void RenderTexture::end() {
    if (!drawing_) {
        log("RenderTexture: end without begin ignored");
        return;
    }
    drawing_ = false;
    publish();
}

Renderer* RenderTexture::drawingRenderer() { return drawing_ && target_ ? &target_->renderer() : nullptr; }

void RenderTexture::visitNode(Node* node) {
    if (!node) return;
    if (!drawing_ || !target_) {
        log("RenderTexture: a node drawn outside begin and end ignored");
        return;
    }
    // A node that is this render texture or holds it would draw the picture into itself.
    for (Node* n = this; n; n = n->parent()) {
        // The walk starts at this node and goes up to the root, since visiting any ancestor would
        // reach this node through its subtree.
        if (n == node) {
            log("RenderTexture: a render texture cannot be drawn into itself; ignored");
            return;
        }
    }
    node->visit(target_->renderer(), AffineTransform::identity());
}

void RenderTexture::clear(Color4B color) {
    if (!target_) return;
    target_->clear(color);
    // Inside a drawing the coming end() publishes, so the pixels are not read back here as well.
    if (!drawing_) publish();
}

void RenderTexture::publish() {
    Texture* tex = texture();
    if (!tex || !target_) return;
    // An empty result leaves the texture's image untouched, and that image is also what begin()
    // restores a lost target from.
    if (auto pixels = target_->pixels()) tex->setImage(std::move(*pixels));
    else log("RenderTexture: cannot read the picture drawn; the sprite keeps the previous one");
}

// The picture --------------------------------------------------------------------------------

std::optional<Image> RenderTexture::image(bool flipUpright) const {
    const Texture* tex = texture();
    if (!tex || tex->image().empty()) return std::nullopt;
    // The image is held top row first, as the target's pixels() gives it, so rows are turned over
    // only when flipUpright is false.
    return tex->image().straightAlpha(!flipUpright);
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha) const {
    const Texture* tex = texture();
    if (!tex || tex->image().empty()) {
        log("RenderTexture: nothing to save as '%s'", fileName.c_str());
        return false;
    }
    const std::string path = FileUtils::instance().writablePathForFilename(fileName);
    if (path.empty()) {
        log("RenderTexture: '%s' is not a file of the writable directory; not saved", fileName.c_str());
        return false;
    }
    // On a first run nothing may have made the writable folder yet.
    std::error_code ec;
    // The overload taking an error code reports failure without throwing; the result of the save
    // rests on savePNG below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Premultiplied colours are what the picture shows over black, so without alpha they are
    // stored as they are.
    const bool ok = withAlpha ? tex->image().straightAlpha().savePNG(path, true) : tex->image().savePNG(path, false);
    if (!ok) log("RenderTexture: cannot save '%s'", path.c_str());
    return ok;
}

}  // namespace engine
