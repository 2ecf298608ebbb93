#pragma once
// Shapes turned into triangles for SDL_RenderGeometry. Every outline gets a
// one-pixel fringe that fades to transparent, so edges look anti-aliased
// without multisampling, and pixel-aligned rectangle edges stay crisp.
#include <SDL.h>

#include <vector>

#include "engine/ui.h"

namespace rally::sdl {

class ShapeCache;

// p' = (a x + b y + tx, c x + d y + ty): local shape space to SDL pixels.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    SDL_FPoint operator()(float x, float y) const {
        return {a * x + b * y + tx, c * x + d * y + ty};
    }
    // This transform after `inner`: (*this)(inner(p)).
    Affine operator*(const Affine& inner) const;
    static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // The on-screen length of the longer local axis of a box of w x h.
    float Extent(float w, float h) const;
};

// The part of a rotation by Euler angles (degrees, z then x then y) that shows
// in an orthographic view along z.
Affine ProjectedRotation(float xDeg, float yDeg, float zDeg);

// A shape's outline in SDL pixels, as closed loops. Each loop is crossed once by
// every ray from its centre; a hole runs the same way round as its outer loop,
// point for point.
struct OutlineLoop {
    std::vector<SDL_FPoint> pts;
    SDL_FPoint centre;
    bool hole = false;
};
// The loops of a shape filling a w x h box centred on the local origin (y up);
// none for shapes drawn otherwise (Cover, None).
void ShapeOutline(Figure shape, float w, float h, const Affine& m, std::vector<OutlineLoop>& out);

class GeometryBatch {
  public:
    // Starts a frame on `r`, the renderer Flush() sends to; shapes that
    // `cache` can draw go through it instead of the batch.
    void Begin(SDL_Renderer* r, ShapeCache* cache = nullptr);
    // The first thing drawn clears the frame to `c` first; an opaque upright
    // rectangle clears only around itself.
    void ClearFirst(SDL_Color c);
    // A shape filling a w x h box centred on the local origin (y up).
    // `fade` scales its alpha, drawn over the shape in `c` as the cache keeps it.
    // `rest`: the shape's size without an animated scale, for the cache (0: w x h).
    void FillShape(Figure shape, float w, float h, const Affine& m, SDL_Color c, Uint8 fade = 255,
                   SDL_FPoint rest = {0, 0});
    // Covers a circle of radius `cover` around `centre` (pixels), leaving a
    // round hole of radius `hole`.
    void FillCover(SDL_FPoint centre, float hole, float cover, SDL_Color c);
    // What FillCover paints over in one plain colour, whatever lay there: the
    // square around a shut opaque cover; empty otherwise.
    static SDL_Rect CoverSolid(SDL_FPoint centre, float hole, float cover, SDL_Color c);
    // Sends what is batched to the renderer, blended, and empties the batch.
    void Flush();
    bool empty() const { return indices_.empty(); }
    size_t vertexCount() const { return vertices_.size(); }

  private:
    // A polygon that every ray from `centre` crosses once, filled as a fan
    // (or only its fringe, when the inside is filled otherwise).
    void FillStar(const std::vector<SDL_FPoint>& pts, SDL_FPoint centre, SDL_Color c,
                  bool inside = true);
    // A large opaque upright rectangle: its inside as a plain fill, which a
    // software renderer does many times faster than triangles.
    bool FillUprightRect(float w, float h, const Affine& m, SDL_Color c);
    void FillOpaque(const SDL_Rect& r, SDL_Color c);
    // An opaque cover's fill around its hole, row by row; false when the
    // cover does not reach every corner of the screen.
    bool CoverByRows(SDL_FPoint centre, float hole, float cover, SDL_Color c);
    // Through the shape cache, when there is one and it takes the shape.
    bool Cached(Figure shape, float w, float h, const Affine& m, SDL_Color c, Uint8 fade,
                SDL_FPoint rest);
    // An upright rectangle through the cache, exactly covered.
    bool CachedUprightRect(float w, float h, const Affine& m, SDL_Color c);
    // The pending clear, leaving out `keep` (pixels an opaque fill covers next).
    void ClearNow(const SDL_Rect* keep = nullptr);
    // The band between two closed loops of equal length (outer, inner).
    void FillBand(const std::vector<SDL_FPoint>& outer, const std::vector<SDL_FPoint>& inner,
                  SDL_Color c);
    int Add(SDL_FPoint p, SDL_Color c);
    void Tri(int a, int b, int c);
    void Quad(int a, int b, int c, int d);  // a-b-c-d around
    // Edge-loop fringe: inner points at full colour, outer ones transparent.
    void Fringe(const std::vector<int>& full, const std::vector<int>& clear);

    SDL_Renderer* renderer_ = nullptr;
    ShapeCache* cache_ = nullptr;
    bool clearPending_ = false;
    SDL_Color clearColour_{0, 0, 0, 255};
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // Scratch loops reused between shapes.
    std::vector<OutlineLoop> outline_;
    std::vector<SDL_FPoint> loop_, loop2_, normals_;
    std::vector<int> full_, clear_, full2_, clear2_;
    std::vector<SDL_Rect> rows_;
};

}  // namespace rally::sdl
