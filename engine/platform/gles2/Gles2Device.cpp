/*
 * Collects triangles into runs on the CPU and sends them to GL together, making the GL objects on
 * first use. appendTriangles calls ready, then extends the last run or starts another; flush
 * uploads vertices_ and replays commands_ in order. clear and readPixels flush first, so they act
 * after the draws already queued. bound_ remembers the surface bound last, and saveOuter and
 * restoreOuter bracket GL work done outside a frame. Losing the context drops the names and the
 * waiting draws through forgetObjects, and the next ready builds the objects anew.
 */
#include "engine/platform/gles2/Gles2Device.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/gles2/Gles2Program.h"

namespace engine {

namespace {

/// Generations are unique in the process, so a name is never taken for one of another context.
uint64_t nextGeneration() {
    // The first number given is 1, so the 0 a device holds before create sets it matches no
    // context. Being atomic keeps the numbers distinct across threads.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

GLenum factor(unsigned gl) {
    switch (gl) {
        case BlendFunc::kZero:
        case BlendFunc::kOne:
        case BlendFunc::kSrcColor:
        case BlendFunc::kOneMinusSrcColor:
        case BlendFunc::kSrcAlpha:
        case BlendFunc::kOneMinusSrcAlpha:
        case BlendFunc::kDstAlpha:
        case BlendFunc::kOneMinusDstAlpha:
        case BlendFunc::kDstColor:
        case BlendFunc::kOneMinusDstColor: return GLenum(gl);
        default: return GL_ONE;  // a particle file's odd number, as the SDL renderers take it
    }
}

/// Pages of the atlas: large enough for a screen's small pictures, small enough for any GPU.
constexpr int kAtlasPageSide = 2048;

}  // namespace

Gles2Blend Gles2Blend::of(const BlendFunc& f) {
    using B = BlendFunc;
    Gles2Blend b;
    b.srcRgb = factor(f.src);
    b.dstRgb = factor(f.dst);
    if (f == B::alphaNonPremultiplied()) {
        // Alpha takes the full source instead of its square: 0.5 drawn over 0.5 gives 0.5 + 0.5 *
        // 0.5 = 0.75, where weighing the source by its own alpha would give 0.5.
        b.srcAlpha = GL_ONE;
        b.dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    } else if (f == B::additive() || (f.src == B::kDstColor && f.dst == B::kZero)) {
        b.srcAlpha = GL_ZERO;  // the destination's coverage stays
        b.dstAlpha = GL_ONE;
    } else if (f.src == B::kOne && f.dst == B::kZero) {
        b.srcAlpha = GL_ONE;
        b.dstAlpha = GL_ZERO;
    } else {
        b.srcAlpha = GL_ONE;
        // Tests the factor after mapping, so an unlisted destination number, which became GL_ONE,
        // adds its alpha as well.
        b.dstAlpha = b.dstRgb == GL_ONE ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    }
    return b;
}

// The device -------------------------------------------------------------------------------

std::shared_ptr<Gles2Device> Gles2Device::create() {
    std::shared_ptr<Gles2Device> device(new Gles2Device());
    device->generation_ = nextGeneration();
    return device;
}

Gles2Device::~Gles2Device() {
    // After contextLost ready_ is false, so names of a dead context are not deleted in whichever
    // one is current now.
    if (ready_) deleteObjects();
}

bool Gles2Device::ready() {
    if (ready_) return true;
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        if (!failureLogged_) log("GL ES 2 renderer: no GL context is current on this thread; nothing is drawn");
        failureLogged_ = true;
        return false;
    }
    if (!makeObjects()) {
        if (!failureLogged_) log("GL ES 2 renderer: the program or buffers cannot be made; nothing is drawn");
        failureLogged_ = true;
        // Order matters: deleteObjects needs the names that forgetObjects sets to zero. What was
        // made before the failure goes, so the next try starts from nothing.
        deleteObjects();
        forgetObjects();
        return false;
    }
    const GLubyte* renderer = glGetString(GL_RENDERER);
    log("GL ES 2 renderer: drawing with %s (%s)", reinterpret_cast<const char*>(version),
        renderer ? reinterpret_cast<const char*>(renderer) : "unknown");
    ready_ = true;
    failureLogged_ = false;
    return true;
}

bool Gles2Device::makeObjects() {
    clearGlErrors();
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    maxTextureSide_ = side;
    program_ = makeBatchProgram(&scaleUniform_);
    if (!program_) return false;
    glGenBuffers(1, &vertexBuffer_);
    if (!vertexBuffer_) return false;
    atlas_.emplace(std::min(kAtlasPageSide, maxTextureSide_));
    // The white texel is on the first page, so colour fills draw in one call with the pictures.
    const auto white = placeOnPage(Image(1, 1, std::vector<uint8_t>(4, 255)));
    if (!white) return false;
    white_ = pictureAt(*white);
    return glGetError() == GL_NO_ERROR;
}

void Gles2Device::deleteObjects() {
    deleteReleased();
    for (GLuint t : textures_) glDeleteTextures(1, &t);
    for (GLuint f : framebuffers_) glDeleteFramebuffers(1, &f);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (program_) glDeleteProgram(program_);
}

// Makes no GL call, so it works with the context gone. The waiting draws go too, since they name
// textures that no longer exist; generation_ and stats_ stay.
void Gles2Device::forgetObjects() {
    program_ = vertexBuffer_ = 0;
    white_ = {};
    atlas_.reset();
    pages_.clear();
    scaleUniform_ = -1;
    textures_.clear();
    framebuffers_.clear();
    pictures_.clear();
    releasedTextures_.clear();
    releasedFramebuffers_.clear();
    vertices_.clear();
    commands_.clear();
    bound_.reset();
    ready_ = false;
}

void Gles2Device::contextLost() {
    forgetObjects();
    // A new context gets its own failure message, and the new generation tells names released late
    // from those made from now on.
    failureLogged_ = false;
    generation_ = nextGeneration();
}

// The batch --------------------------------------------------------------------------------

bool Gles2Device::pendingUses(GLuint texture) const {
    return std::any_of(commands_.begin(), commands_.end(), [&](const Command& c) { return c.texture == texture; });
}

void Gles2Device::appendTriangles(const Gles2Surface& surface, GLuint texture, const Gles2Blend& blend,
                                  const Gles2Vertex* corners, size_t cornerCount, const int* indices,
                                  size_t indexCount, const Gles2Blend* orBlend) {
    const size_t count = indices ? indexCount / 3 * 3 : cornerCount / 3 * 3;
    if (count == 0 || !ready()) return;
    // One batch has one target, so draws waiting for another surface are sent before
    // pendingSurface_ changes.
    if (!commands_.empty() && !(surface == pendingSurface_)) flush();
    pendingSurface_ = surface;
    // Only the last run may grow: joining an earlier one would draw this before what came in
    // between, and its corners would not lie together in vertices_.
    Command* run = commands_.empty() || commands_.back().texture != texture ? nullptr : &commands_.back();
    if (run && !(run->blend == blend)) {
        // A draw that may blend another way joins the run rather than split it, either way round.
        if (orBlend && run->blend == *orBlend) {
            // joins as the run draws
        } else if (run->orBlend && *run->orBlend == blend) {
            // So far the run holds only draws that may take either blend, so it can switch as a
            // whole. An opaque picture queued as a replacing draw, with "over" as its other way,
            // turns to "over" when a blended draw of the same texture follows.
            run->blend = blend;
            run->orBlend.reset();
        } else {
            run = nullptr;
        }
    }
    if (!run) {
        commands_.push_back(Command{texture, blend, orBlend ? std::optional<Gles2Blend>(*orBlend) : std::nullopt,
                                    vertices_.size(), 0});
        run = &commands_.back();
    } else if (run->orBlend && !(orBlend && *orBlend == *run->orBlend)) {
        run->orBlend.reset();  // what joined has no other way to blend
    }
    run->vertexCount += count;
    if (!indices) {
        vertices_.insert(vertices_.end(), corners, corners + count);
        return;
    }
    const size_t first = vertices_.size();
    vertices_.resize(first + count);
    for (size_t i = 0; i < count; ++i) vertices_[first + i] = corners[indices[i]];
}

// Sets the state the draws rely on afresh at each flush, because the host may have changed it in
// between.
void Gles2Device::applyState(const Gles2Surface& surface) {
    bindSurface(surface);
    glUseProgram(program_);
    // Clip space is 2 units across, so a surface 800 pixels wide gets 2 / 800 = 0.0025 units a
    // pixel.
    glUniform2f(scaleUniform_, 2.0f / float(surface.width), 2.0f / float(surface.height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Blending stays on for unblended runs too; their factors GL_ONE and GL_ZERO replace what is
    // there.
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    constexpr GLsizei stride = sizeof(Gles2Vertex);
    // With a buffer bound, GL reads these pointers as byte offsets into it, so glBindBuffer has to
    // come first.
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(kAttributePosition, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Gles2Vertex, x)));
    glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Gles2Vertex, u)));
    glVertexAttribPointer(kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Gles2Vertex, r)));
    for (GLuint a : {kAttributePosition, kAttributeTexCoord, kAttributeColor}) glEnableVertexAttribArray(a);
}

void Gles2Device::flush() {
    if (commands_.empty() || !ready_) {
        if (ready_) deleteReleased();
        return;
    }
    const OuterBinding outer = saveOuter();
    applyState(pendingSurface_);
    // One upload for the whole batch; each run draws from its own place in it.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Gles2Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    // 0 and null stand for nothing set yet, so the first run sets both its texture and its blend.
    // boundBlend points into commands_, which must not change during the loop.
    GLuint boundTexture = 0;
    const Gles2Blend* boundBlend = nullptr;
    for (const Command& c : commands_) {
        if (c.texture != boundTexture) glBindTexture(GL_TEXTURE_2D, c.texture);
        boundTexture = c.texture;
        if (!boundBlend || !(*boundBlend == c.blend))
            glBlendFuncSeparate(c.blend.srcRgb, c.blend.dstRgb, c.blend.srcAlpha, c.blend.dstAlpha);
        boundBlend = &c.blend;
        glDrawArrays(GL_TRIANGLES, GLint(c.firstVertex), GLsizei(c.vertexCount));
        ++stats_.drawCalls;
        if (c.blend.srcRgb == GL_ONE && c.blend.dstRgb == GL_ZERO) ++stats_.unblended;
    }
    vertices_.clear();
    commands_.clear();
    // Deleted after the draws, as a run just sent may still have used a texture given back
    // meanwhile.
    deleteReleased();
    restoreOuter(outer);
}

void Gles2Device::bindSurface(const Gles2Surface& surface) {
    if (bound_ && *bound_ == surface) return;
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glViewport(0, 0, surface.width, surface.height);
    bound_ = surface;
}

void Gles2Device::clear(const Gles2Surface& surface, float r, float g, float b, float a) {
    if (!ready()) return;
    flush();
    const OuterBinding outer = saveOuter();
    bindSurface(surface);
    // glClear obeys the scissor box and the colour mask, so either one left set by the host could
    // leave part of the surface as it was.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    restoreOuter(outer);
}

std::optional<Image> Gles2Device::readPixels(const Gles2Surface& surface, bool flipRows) {
    if (!ready() || surface.width < 1 || surface.height < 1) return std::nullopt;
    flush();
    const OuterBinding outer = saveOuter();
    bindSurface(surface);
    const size_t row = size_t(surface.width) * 4;
    std::vector<uint8_t> rgba(row * size_t(surface.height));
    clearGlErrors();
    // A row is width * 4 bytes, a multiple of 4, so rows come without padding and fill rgba
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, surface.width, surface.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    restoreOuter(outer);
    if (!ok) {
        log("GL ES 2 renderer: cannot read %d x %d pixels back", surface.width, surface.height);
        return std::nullopt;
    }
    if (flipRows) {
        std::vector<uint8_t> line(row);
        // Swaps rows from both ends inwards: of 5 rows, 0 trades with 4 and 1 with 3, and row 2
        // stays.
        for (int top = 0, bottom = surface.height - 1; top < bottom; ++top, --bottom) {
            uint8_t* a = &rgba[size_t(top) * row];
            uint8_t* b = &rgba[size_t(bottom) * row];
            std::memcpy(line.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, line.data(), row);
        }
    }
    return Image(surface.width, surface.height, std::move(rgba));
}

Gles2Device::OuterBinding Gles2Device::saveOuter() const {
    OuterBinding b;
    if (inFrame_) return b;
    b.saved = true;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &b.framebuffer);
    glGetIntegerv(GL_VIEWPORT, b.viewport);
    return b;
}

void Gles2Device::restoreOuter(const OuterBinding& b) {
    if (!b.saved) return;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(b.framebuffer));
    glViewport(b.viewport[0], b.viewport[1], b.viewport[2], b.viewport[3]);
    // The host's framebuffer is bound again, so the next bindSurface must not skip its calls.
    bound_.reset();
}

}  // namespace engine
