/*
 * Runs a scene's normal visit against a substitute renderer whose quad and triangle calls feed
 * their textures into one flag, returned as the answer.
 */
#include "engine/director/DecodingProbe.h"

#include "engine/assets/Texture.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Renderer.h"

namespace engine {

namespace {

/// A renderer that only looks at the textures it is given.
class Probe final : public Renderer {
public:
    bool found = false;
    void drawQuad(const AffineTransform&, const TexturedQuad& quad) override { see(quad.texture); }
    // A fill carries no texture, so it has nothing to wait for.
    void fillRect(const AffineTransform&, const Rect&, Color4B) override {}
    void drawTriangles(const AffineTransform&, const Texture* texture, const BlendFunc&, const Vertex2D*, size_t,
                       const int*, size_t) override {
        see(texture);
    }

private:
    // Once set, the flag stays set whatever is drawn later; a null texture counts as ready.
    void see(const Texture* texture) { found = found || (texture && texture->isDecoding()); }
};

}  // namespace

bool drawsPictureStillDecoding(Node& scene) {
    Probe probe;
    scene.visit(probe, AffineTransform::identity());
    return probe.found;
}

}  // namespace engine
