#pragma once
// Cuts triangles down to what SDL's software rasteriser can draw safely.

#include <cstddef>
#include <vector>

#include <SDL2/SDL_render.h>

namespace engine {

/// The software rasteriser interpolates texture coordinates (and colours) in 32-bit fixed point
/// over each triangle's whole area, on-screen or not: twice the area in half pixels times the
/// largest texel coordinate must stay below 2^31, or it reads outside the texture and crashes.
/// So a 1000-pixel quad of a 1024-texel picture, turned a little, is already too big, and a
/// particle of ten million points far more so.
///
/// A TriangleClipper keeps what lies inside the target (with a pixel to spare), as triangles
/// small enough for that bound. It only cuts: the pieces cover the visible part of what is
/// given, with texture coordinates and colours interpolated along the cuts.
class TriangleClipper {
public:
    /// A target of width x height pixels and a texture of texWidth x texHeight texels (0 x 0:
    /// untextured).
    TriangleClipper(int width, int height, int texWidth, int texHeight);

    /// True when the triangle needs no cutting: small enough for the bound, and within a
    /// target's size around the target.
    bool isSafe(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const;

    /// Appends to out, three vertices a triangle, the visible part of the convex polygon
    /// (corners in order, either way round) in safe pieces. Polygons with a corner that is not
    /// a finite number are left out whole.
    void appendPolygon(const SDL_Vertex* corners, size_t count, std::vector<SDL_Vertex>& out) const;

    /// Appends the visible part of a parallelogram (corners in order: a, b, c = b + d - a, d) in
    /// safe pieces: a grid of cells over the part of it that covers the target, whose corners
    /// are shared, so no crack opens between them. Colours are blended between the corners.
    void appendParallelogram(const SDL_Vertex corners[4], std::vector<SDL_Vertex>& out) const;

    /// The end of the run of triangles from `first` (an index into a list of vertex triples)
    /// that one draw call may take: the software renderer draws two consecutive triangles that
    /// together make an upright rectangle as a plain copy of the texture, which drops turned
    /// and mirrored texture coordinates, so such a pair is split between two calls.
    static size_t batchEnd(const std::vector<SDL_Vertex>& triangles, size_t first);

    /// The measure the rasteriser's bound applies to (see above); below kMaxCost is safe.
    double cost(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const;
    /// Half of the rasteriser's limit, for rounding inside it.
    static constexpr double kMaxCost = double(1u << 30);

private:
    void appendSplit(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, std::vector<SDL_Vertex>& out,
                     int depth) const;
    float minX_, minY_, maxX_, maxY_;
    float texW_, texH_;
};

}  // namespace engine
