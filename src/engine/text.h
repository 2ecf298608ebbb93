#pragma once
// Text as the engine draws it, on every backend alike: the game's two faces
// (DejaVu Sans and its bold) built in as outlines (make_glyphs.py), laid out
// at whole pixels as FreeType places hinted glyphs, and filled into a mask of
// coverage. So the engine knows how big a text is without a backend.
#include <cstdint>
#include <string_view>
#include <vector>

namespace rally::text {

// Texts are laid out at 1 to kMaxPx pixels; larger ones are drawn stretched.
inline constexpr int kMaxPx = 400;

struct PlacedGlyph {
    int glyph = 0;     // in its face
    int x = 0;         // the pen, pixels from the box's left
    int baseline = 0;  // pixels from the box's top
};

// A text laid out at a size: lines split at '\n', each from the left.
struct Layout {
    int w = 0, h = 0;  // the box drawn, pixels; every glyph's ink is inside it
    int px = 0;
    bool bold = false;
    std::vector<PlacedGlyph> glyphs;
};

// Lays `utf8` out at `px` pixels (clamped to 1..kMaxPx). A character the face
// lacks draws as its box glyph; bytes that are not UTF-8 count as such too.
void LayOut(std::string_view utf8, int px, bool bold, Layout& out);

// The size of the box LayOut gives, pixels.
struct Size {
    int w = 0, h = 0;
};
Size Measure(std::string_view utf8, int px, bool bold);

// Fills `mask` with the layout's coverage, w x h bytes row by row from the
// top, 0 clear to 255 covered. Outlines are filled by the nonzero rule.
void Fill(const Layout& layout, std::vector<std::uint8_t>& mask);

}  // namespace rally::text
