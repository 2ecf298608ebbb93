#pragma once
// Shapes rasterized at the size they are drawn: every pixel gets the exact share
// of its square that the outline covers, so edges are smooth at any density.
// SDL's software renderer puts triangle corners on whole pixels, which turns a
// round edge into visible steps; this is what the shape cache fills its
// textures with instead.
#include <SDL.h>

#include <vector>

#include "engine/sdl/sdl_shapes.h"

namespace rally::sdl {

class Coverage {
  public:
    // Clears a w x h grid.
    void Reset(int w, int h);
    // Adds the loops (pixel coordinates, pixel (x, y) spanning [x, x+1] x [y, y+1]);
    // holes are cut out of what they lie in.
    void Add(const std::vector<OutlineLoop>& loops);
    // Writes the coverage into `s` (32-bit ARGB, at least w x h) as `c` at that
    // share of its alpha.
    void Paint(SDL_Surface* s, SDL_Color c);
    // The covered share of pixel (x, y), 0 to 1, once painted or read.
    float At(int x, int y);

  private:
    void Edge(SDL_FPoint a, SDL_FPoint b);
    void Accumulate();
    int w_ = 0, h_ = 0;
    bool summed_ = false;
    // Per row, w + 1 cells: what each piece of edge adds to a running sum that
    // is taken from left to right.
    std::vector<float> cells_;
};

}  // namespace rally::sdl
