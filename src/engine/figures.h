#pragma once
// Figures of a game's own, beside the engine's: each registered under an id
// with its outline, closed loops that a backend fills with soft edges.
#include <cstdint>
#include <functional>

#include "engine/math.h"
#include "engine/ui.h"

namespace rally {

// What an outline is drawn with. Points are in the figure's box, w x h
// centred on the origin, y up.
class FigurePen {
  public:
    virtual ~FigurePen() = default;
    // Starts a loop around `centre`, which every ray from it crosses once; a
    // hole runs the same way round as the loop it cuts, point for point.
    virtual void BeginLoop(Vec2 centre, bool hole = false) = 0;
    // The loop's next point.
    virtual void Point(Vec2 p) = 0;
    // A whole loop: a rectangle with corners rounded by `radius`, drawn as
    // the engine's round rectangle is.
    virtual void RoundRectLoop(Vec2 centre, Vec2 size, float radius) = 0;
    // The segments an arc of `arc` radians wants, on a curve the size of
    // `box` in the figure's space, for no facet to show at the size it is
    // drawn; from `lo` to `hi`.
    virtual int Segments(Vec2 box, float arc, int lo, int hi) const = 0;
};

// Draws a figure filling a w x h box (both above zero).
using FigureOutline = std::function<void(FigurePen& pen, float w, float h)>;

// The first id of a game's own figures; ids up to 255 are free for them.
inline constexpr std::uint8_t kFirstOwnFigure = 16;

// Registers the outline of the figure `id` (kFirstOwnFigure or above;
// std::invalid_argument below it); again replaces it, and an empty one takes
// it out. One table for the process, as a figure is the program's code: it
// looks the same in every engine (a backend's cache of drawn figures outlives
// an engine), and is registered before anything draws it.
void RegisterFigure(Figure id, FigureOutline outline);
// The outline registered under `id`, or null: such a figure draws nothing.
const FigureOutline* RegisteredFigure(Figure id);

}  // namespace rally
