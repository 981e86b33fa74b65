#include "engine/nodes/Grid.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Renderer.h"

namespace engine {

namespace {

GridSize atLeastOne(GridSize s) { return {std::max(1, s.columns), std::max(1, s.rows)}; }

}  // namespace

GridBase::GridBase(GridSize size) : size_(atLeastOne(size)) {
    window_ = Input::instance().winSize();
    step_ = {window_.width / float(size_.columns), window_.height / float(size_.rows)};
}

GridBase::~GridBase() = default;

Vec2 GridBase::project(Vec3 p) {
    // The eye looks at the window's centre from the distance at which a 60-degree field of view
    // spans the window's height, so z = 0 shows unchanged.
    const Size win = Input::instance().winSize();
    const float eye = win.height / 2 / std::tan(3.14159265f / 6);
    const float depth = std::max(eye - p.z, eye * 0.05f);  // never behind the eye
    const float f = eye / depth;
    const Vec2 c{win.width / 2, win.height / 2};
    return {c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f};
}

Vec2 GridBase::texCoordAt(Vec2 restPoint) const {
    if (window_.width <= 0 || window_.height <= 0) return {};
    return {restPoint.x / window_.width, 1 - restPoint.y / window_.height};
}

void GridBase::drawNode(Node& node, Renderer& renderer, const AffineTransform& parentToWindow) {
    Texture* picture = capture_.take(node, parentToWindow, /*withoutGrid=*/true);
    // Without a picture to bend the node still shows, only without its effect.
    if (!picture) return node.visitWithoutGrid(renderer, parentToWindow);
    blit(renderer, *picture);
}

// Grid3D ---------------------------------------------------------------------------------------

Grid3D* Grid3D::create(GridSize size) {
    auto* g = new Grid3D(size);
    g->autorelease();
    return g;
}

Grid3D::Grid3D(GridSize size) : GridBase(size) {
    const GridSize gs = gridSize();
    original_.resize(size_t(gs.columns + 1) * size_t(gs.rows + 1));
    for (int r = 0; r <= gs.rows; ++r)
        for (int c = 0; c <= gs.columns; ++c) original_[index(c, r)] = {c * step().x, r * step().y, 0};
    current_ = original_;
}

size_t Grid3D::index(int column, int row) const {
    const GridSize gs = gridSize();
    column = std::clamp(column, 0, gs.columns);
    row = std::clamp(row, 0, gs.rows);
    return size_t(row) * size_t(gs.columns + 1) + size_t(column);
}

void Grid3D::reset() { current_ = original_; }
Vec3 Grid3D::vertex(int column, int row) const { return current_[index(column, row)]; }
Vec3 Grid3D::originalVertex(int column, int row) const { return original_[index(column, row)]; }
void Grid3D::setVertex(int column, int row, Vec3 v) { current_[index(column, row)] = v; }

void Grid3D::blit(Renderer& renderer, const Texture& picture) const {
    const GridSize gs = gridSize();
    std::vector<Vertex2D> vertices(current_.size());
    for (size_t i = 0; i < current_.size(); ++i) {
        vertices[i].position = project(current_[i]);
        vertices[i].texCoord = texCoordAt({original_[i].x, original_[i].y});
        vertices[i].color = Color4B{255, 255, 255, 255};
    }
    std::vector<int> indices;
    indices.reserve(size_t(gs.columns) * size_t(gs.rows) * 6);
    for (int r = 0; r < gs.rows; ++r)
        for (int c = 0; c < gs.columns; ++c) {
            const int bl = int(index(c, r)), br = int(index(c + 1, r));
            const int tl = int(index(c, r + 1)), tr = int(index(c + 1, r + 1));
            indices.insert(indices.end(), {bl, br, tl, br, tr, tl});
        }
    renderer.drawTriangles(AffineTransform::identity(), &picture, BlendFunc::alphaPremultiplied(), vertices.data(),
                           vertices.size(), indices.data(), indices.size());
}

// TiledGrid3D ----------------------------------------------------------------------------------

TiledGrid3D* TiledGrid3D::create(GridSize size) {
    auto* g = new TiledGrid3D(size);
    g->autorelease();
    return g;
}

TiledGrid3D::TiledGrid3D(GridSize size) : GridBase(size) {
    const GridSize gs = gridSize();
    original_.resize(size_t(gs.columns) * size_t(gs.rows));
    for (int r = 0; r < gs.rows; ++r)
        for (int c = 0; c < gs.columns; ++c) {
            const float x0 = c * step().x, y0 = r * step().y, x1 = x0 + step().x, y1 = y0 + step().y;
            original_[index(c, r)] = Quad3{{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
        }
    current_ = original_;
}

size_t TiledGrid3D::index(int column, int row) const {
    const GridSize gs = gridSize();
    column = std::clamp(column, 0, gs.columns - 1);
    row = std::clamp(row, 0, gs.rows - 1);
    return size_t(row) * size_t(gs.columns) + size_t(column);
}

void TiledGrid3D::reset() { current_ = original_; }
Quad3 TiledGrid3D::tile(int column, int row) const { return current_[index(column, row)]; }
Quad3 TiledGrid3D::originalTile(int column, int row) const { return original_[index(column, row)]; }
void TiledGrid3D::setTile(int column, int row, const Quad3& q) { current_[index(column, row)] = q; }

void TiledGrid3D::blit(Renderer& renderer, const Texture& picture) const {
    std::vector<Vertex2D> vertices;
    std::vector<int> indices;
    vertices.reserve(current_.size() * 4);
    indices.reserve(current_.size() * 6);
    for (size_t i = 0; i < current_.size(); ++i) {
        const Quad3& q = current_[i];
        const Quad3& o = original_[i];
        // A tile shrunk to nothing draws nothing.
        if (q.bl == q.tr && q.br == q.tl) continue;
        const int base = int(vertices.size());
        for (auto [now, rest] : {std::pair{q.bl, o.bl}, {q.br, o.br}, {q.tl, o.tl}, {q.tr, o.tr}}) {
            Vertex2D v;
            v.position = project(now);
            v.texCoord = texCoordAt({rest.x, rest.y});
            v.color = Color4B{255, 255, 255, 255};
            vertices.push_back(v);
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
    }
    if (indices.empty()) return;
    renderer.drawTriangles(AffineTransform::identity(), &picture, BlendFunc::alphaPremultiplied(), vertices.data(),
                           vertices.size(), indices.data(), indices.size());
}

}  // namespace engine
