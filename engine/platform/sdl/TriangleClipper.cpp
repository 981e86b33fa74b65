#include "engine/platform/sdl/TriangleClipper.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A corner being clipped, in doubles so that long cuts stay exact enough.
struct Corner {
    double x, y, u, v, r, g, b, a;
};

Corner toCorner(const SDL_Vertex& s) {
    return Corner{s.position.x, s.position.y, s.tex_coord.x, s.tex_coord.y,
                  double(s.color.r), double(s.color.g), double(s.color.b), double(s.color.a)};
}

Uint8 channel(double c) { return Uint8(std::clamp(std::lround(c), 0L, 255L)); }

SDL_Vertex toVertex(const Corner& c) {
    return SDL_Vertex{SDL_FPoint{float(c.x), float(c.y)},
                      SDL_Color{channel(c.r), channel(c.g), channel(c.b), channel(c.a)},
                      SDL_FPoint{float(c.u), float(c.v)}};
}

Corner lerp(const Corner& p, const Corner& q, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Corner{mix(p.x, q.x), mix(p.y, q.y), mix(p.u, q.u), mix(p.v, q.v),
                  mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)};
}

SDL_Vertex midpoint(const SDL_Vertex& p, const SDL_Vertex& q) { return toVertex(lerp(toCorner(p), toCorner(q), 0.5)); }

bool finite(const SDL_Vertex& v) {
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.tex_coord.x) &&
           std::isfinite(v.tex_coord.y);
}

bool sameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

float squaredLength(const SDL_Vertex& p, const SDL_Vertex& q) {
    const float dx = q.position.x - p.position.x, dy = q.position.y - p.position.y;
    return dx * dx + dy * dy;
}

// Keeps the part of the polygon on the inner side of one edge of the target: where
// inside(corner) >= 0, with crossing(p, q) the fraction of p-q where it crosses.
template <class Side>
void clipAgainst(std::vector<Corner>& poly, Side side) {
    if (poly.empty()) return;
    std::vector<Corner> out;
    out.reserve(poly.size() + 1);
    for (size_t i = 0; i < poly.size(); ++i) {
        const Corner& p = poly[i];
        const Corner& q = poly[(i + 1) % poly.size()];
        const double sp = side(p), sq = side(q);
        if (sp >= 0) out.push_back(p);
        if ((sp >= 0) != (sq >= 0)) out.push_back(lerp(p, q, sp / (sp - sq)));
    }
    poly.swap(out);
}

// Deep enough for a whole 16384-pixel canvas of a 4096-texel picture; pieces still too big
// after that many halvings (only a broken transform makes them) are left out.
constexpr int kMaxSplitDepth = 24;

}  // namespace

TriangleClipper::TriangleClipper(int width, int height, int texWidth, int texHeight)
    : minX_(-1), minY_(-1), maxX_(float(width) + 1), maxY_(float(height) + 1),
      texW_(float(std::max(0, texWidth))), texH_(float(std::max(0, texHeight))) {}

double TriangleClipper::cost(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const {
    const double cross = std::fabs(double(b.position.x - a.position.x) * double(c.position.y - a.position.y) -
                                   double(b.position.y - a.position.y) * double(c.position.x - a.position.x));
    double texel = 1;
    for (const SDL_Vertex* v : {&a, &b, &c})
        texel = std::max({texel, std::fabs(double(v->tex_coord.x)) * texW_ + 1,
                          std::fabs(double(v->tex_coord.y)) * texH_ + 1});
    // Colours that differ between corners are interpolated the same way, up to 255 each.
    if (!sameColor(a.color, b.color) || !sameColor(a.color, c.color)) texel = std::max(texel, 256.0);
    // Coordinates carry one bit of sub-pixel precision, so the area the rasteriser sees is 4x.
    return 4 * cross * texel;
}

bool TriangleClipper::isSafe(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const {
    // Partly off the target is fine (the rasteriser clips what it fills); only the cost bound
    // and coordinates within a target's size around it are asked for.
    const float w = maxX_ - minX_, h = maxY_ - minY_;
    for (const SDL_Vertex* v : {&a, &b, &c}) {
        if (!finite(*v)) return false;
        if (v->position.x < minX_ - w || v->position.x > maxX_ + w || v->position.y < minY_ - h ||
            v->position.y > maxY_ + h)
            return false;
    }
    return cost(a, b, c) < kMaxCost;
}

void TriangleClipper::appendPolygon(const SDL_Vertex* corners, size_t count, std::vector<SDL_Vertex>& out) const {
    if (count < 3) return;
    std::vector<Corner> poly;
    poly.reserve(count + 4);
    for (size_t i = 0; i < count; ++i) {
        if (!finite(corners[i])) return;
        poly.push_back(toCorner(corners[i]));
    }
    const double x0 = minX_, y0 = minY_, x1 = maxX_, y1 = maxY_;
    clipAgainst(poly, [x0](const Corner& c) { return c.x - x0; });
    clipAgainst(poly, [x1](const Corner& c) { return x1 - c.x; });
    clipAgainst(poly, [y0](const Corner& c) { return c.y - y0; });
    clipAgainst(poly, [y1](const Corner& c) { return y1 - c.y; });
    if (poly.size() < 3) return;
    // The clipped polygon is convex: a fan from its first corner covers it.
    const SDL_Vertex first = toVertex(poly[0]);
    for (size_t i = 1; i + 1 < poly.size(); ++i) appendSplit(first, toVertex(poly[i]), toVertex(poly[i + 1]), out, 0);
}

void TriangleClipper::appendParallelogram(const SDL_Vertex corners[4], std::vector<SDL_Vertex>& out) const {
    for (int i = 0; i < 4; ++i)
        if (!finite(corners[i])) return;
    const Corner a = toCorner(corners[0]), b = toCorner(corners[1]), c = toCorner(corners[2]), d = toCorner(corners[3]);
    // P(s, t) = a + s (b - a) + t (d - a) over the unit square.
    const double ex = b.x - a.x, ey = b.y - a.y, fx = d.x - a.x, fy = d.y - a.y;
    const double det = ex * fy - ey * fx;
    if (!(std::fabs(det) > 1e-9)) return;  // no area
    // The part of the unit square whose image can reach the target: around the target's
    // corners taken back into (s, t).
    double s0 = 1, s1 = 0, t0 = 1, t1 = 0;
    for (double x : {double(minX_), double(maxX_)})
        for (double y : {double(minY_), double(maxY_)}) {
            const double s = ((x - a.x) * fy - (y - a.y) * fx) / det;
            const double t = ((y - a.y) * ex - (x - a.x) * ey) / det;
            s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
        }
    s0 = std::max(s0, 0.0), s1 = std::min(s1, 1.0), t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
    if (!(s1 > s0 && t1 > t0)) return;  // off the target

    auto at = [&](double s, double t) {
        Corner p;
        auto mix = [&](double va, double vb, double vc, double vd) {
            // Bilinear, which is affine for positions and texture coordinates of a parallelogram.
            return va * (1 - s) * (1 - t) + vb * s * (1 - t) + vc * s * t + vd * (1 - s) * t;
        };
        p.x = a.x + s * ex + t * fx;
        p.y = a.y + s * ey + t * fy;
        p.u = mix(a.u, b.u, c.u, d.u), p.v = mix(a.v, b.v, c.v, d.v);
        p.r = mix(a.r, b.r, c.r, d.r), p.g = mix(a.g, b.g, c.g, d.g);
        p.b = mix(a.b, b.b, c.b, d.b), p.a = mix(a.a, b.a, c.a, d.a);
        return toVertex(p);
    };
    // Cells small enough for the bound at the largest texel coordinate of the region.
    double texel = 1;
    for (double s : {s0, s1})
        for (double t : {t0, t1}) {
            const SDL_Vertex v = at(s, t);
            texel = std::max({texel, std::fabs(double(v.tex_coord.x)) * texW_ + 1,
                              std::fabs(double(v.tex_coord.y)) * texH_ + 1});
        }
    bool uniform = true;
    for (int i = 1; i < 4; ++i) uniform = uniform && sameColor(corners[0].color, corners[i].color);
    if (!uniform) texel = std::max(texel, 256.0);
    const double cellArea = kMaxCost / (4 * texel) * 0.9;
    const double lengthS = std::hypot(ex, ey) * (s1 - s0), lengthT = std::hypot(fx, fy) * (t1 - t0);
    const double area = std::fabs(det) * (s1 - s0) * (t1 - t0);
    // A grid this fine covers any target with any picture; only a broken transform asks more.
    constexpr double kMaxCells = 1 << 18;
    const double cells = std::ceil(area / cellArea);
    if (cells > kMaxCells) return;
    const int ns = int(std::clamp(std::ceil(std::sqrt(cells * lengthS / std::max(lengthT, 1e-9))), 1.0, cells));
    const int nt = int(std::ceil(cells / ns));

    std::vector<SDL_Vertex> grid(size_t(ns + 1) * size_t(nt + 1));
    for (int j = 0; j <= nt; ++j)
        for (int i = 0; i <= ns; ++i)
            grid[size_t(j) * (ns + 1) + i] = at(s0 + (s1 - s0) * i / ns, t0 + (t1 - t0) * j / nt);
    for (int j = 0; j < nt; ++j)
        for (int i = 0; i < ns; ++i) {
            const SDL_Vertex& p00 = grid[size_t(j) * (ns + 1) + i];
            const SDL_Vertex& p10 = grid[size_t(j) * (ns + 1) + i + 1];
            const SDL_Vertex& p01 = grid[size_t(j + 1) * (ns + 1) + i];
            const SDL_Vertex& p11 = grid[size_t(j + 1) * (ns + 1) + i + 1];
            const float lo_x = std::min({p00.position.x, p10.position.x, p01.position.x, p11.position.x});
            const float hi_x = std::max({p00.position.x, p10.position.x, p01.position.x, p11.position.x});
            const float lo_y = std::min({p00.position.y, p10.position.y, p01.position.y, p11.position.y});
            const float hi_y = std::max({p00.position.y, p10.position.y, p01.position.y, p11.position.y});
            if (hi_x < minX_ || lo_x > maxX_ || hi_y < minY_ || lo_y > maxY_) continue;  // not seen
            out.insert(out.end(), {p00, p10, p11, p00, p11, p01});
        }
}

void TriangleClipper::appendSplit(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                                  std::vector<SDL_Vertex>& out, int depth) const {
    const double k = cost(a, b, c);
    if (k == 0) return;  // no area: nothing to draw
    if (k < kMaxCost) {
        out.insert(out.end(), {a, b, c});
        return;
    }
    if (depth >= kMaxSplitDepth) return;
    // Halve across the longest edge, which keeps the pieces from growing thin.
    const float ab = squaredLength(a, b), bc = squaredLength(b, c), ca = squaredLength(c, a);
    if (ab >= bc && ab >= ca) {
        const SDL_Vertex m = midpoint(a, b);
        appendSplit(a, m, c, out, depth + 1);
        appendSplit(m, b, c, out, depth + 1);
    } else if (bc >= ca) {
        const SDL_Vertex m = midpoint(b, c);
        appendSplit(a, b, m, out, depth + 1);
        appendSplit(a, m, c, out, depth + 1);
    } else {
        const SDL_Vertex m = midpoint(c, a);
        appendSplit(a, b, m, out, depth + 1);
        appendSplit(m, b, c, out, depth + 1);
    }
}

namespace {

// True when the two triangles, sharing an edge, make an upright rectangle together.
bool makeUprightRectangle(const SDL_Vertex* t, const SDL_Vertex* s) {
    float xs[6], ys[6];
    for (int i = 0; i < 3; ++i) {
        xs[i] = t[i].position.x, ys[i] = t[i].position.y;
        xs[i + 3] = s[i].position.x, ys[i + 3] = s[i].position.y;
    }
    auto twoValues = [](const float* v) {
        const float lo = *std::min_element(v, v + 6), hi = *std::max_element(v, v + 6);
        for (int i = 0; i < 6; ++i)
            if (v[i] != lo && v[i] != hi) return false;
        return lo != hi;
    };
    return twoValues(xs) && twoValues(ys);
}

}  // namespace

size_t TriangleClipper::batchEnd(const std::vector<SDL_Vertex>& triangles, size_t first) {
    const size_t count = triangles.size() / 3;
    size_t end = first + 1;
    while (end < count && !makeUprightRectangle(&triangles[(end - 1) * 3], &triangles[end * 3])) ++end;
    return std::min(end, count);
}

}  // namespace engine
