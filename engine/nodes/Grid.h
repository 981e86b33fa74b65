#pragma once
// Grids that a node is drawn through: the node's picture is captured, then drawn over a mesh of
// vertices (a grid) or of separate tiles (a tiled grid) that grid effects move in 3D.

#include <memory>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/nodes/NodeCapture.h"

namespace engine {

class Node;
class Renderer;
class Texture;
struct AffineTransform;

/// A point of a grid in window points, z towards the viewer.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

/// The four corners of a tile: bottom left, bottom right, top left, top right.
struct Quad3 {
    Vec3 bl, br, tl, tr;
    bool operator==(const Quad3&) const = default;
};

/// Columns and rows of a grid.
struct GridSize {
    int columns = 1, rows = 1;
    bool operator==(const GridSize&) const = default;
};

/// What both kinds of grid share: the size, the switch, the capture of the node's picture and
/// the perspective that brings z onto the screen. The grid covers the whole window.
class GridBase : public Ref {
public:
    ~GridBase() override;

    GridSize gridSize() const { return size_; }
    /// One cell in window points.
    Vec2 step() const { return step_; }
    /// Active: the node draws through the grid; inactive: it draws as usual.
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }
    /// Whether this grid is made of separate tiles.
    virtual bool isTiled() const = 0;
    /// Puts every vertex or tile back where it started.
    virtual void reset() = 0;

    /// Draws the node's subtree into the grid's picture, then the picture over the grid.
    void drawNode(Node& node, Renderer& renderer, const AffineTransform& parentToWindow);

    /// Where a point of the grid shows on screen: z seen through the window's perspective.
    static Vec2 project(Vec3 p);

protected:
    explicit GridBase(GridSize size);
    /// The picture's triangles: positions projected, texture corners from the grid's rest shape.
    virtual void blit(Renderer& renderer, const Texture& picture) const = 0;
    /// The picture's texture coordinate of a rest point (window points).
    Vec2 texCoordAt(Vec2 restPoint) const;

private:
    GridSize size_;
    Vec2 step_;
    Size window_;
    bool active_ = false;
    NodeCapture capture_;
};

/// A mesh of (columns + 1) x (rows + 1) shared vertices: the picture bends but does not tear.
class Grid3D : public GridBase {
public:
    static Grid3D* create(GridSize size);
    explicit Grid3D(GridSize size);
    bool isTiled() const override { return false; }
    void reset() override;

    Vec3 vertex(int column, int row) const;
    Vec3 originalVertex(int column, int row) const;
    void setVertex(int column, int row, Vec3 v);

protected:
    void blit(Renderer& renderer, const Texture& picture) const override;

private:
    size_t index(int column, int row) const;
    std::vector<Vec3> original_, current_;
};

/// columns x rows tiles with corners of their own: the picture can break into pieces.
class TiledGrid3D : public GridBase {
public:
    static TiledGrid3D* create(GridSize size);
    explicit TiledGrid3D(GridSize size);
    bool isTiled() const override { return true; }
    void reset() override;

    Quad3 tile(int column, int row) const;
    Quad3 originalTile(int column, int row) const;
    void setTile(int column, int row, const Quad3& q);

protected:
    void blit(Renderer& renderer, const Texture& picture) const override;

private:
    size_t index(int column, int row) const;
    std::vector<Quad3> original_, current_;
};

}  // namespace engine
