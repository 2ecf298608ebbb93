#pragma once
// The colours the menu offers, by the palette indices that the shared data
// keeps and that a start carries online: both phones must read an index as
// the same colour.
#include <array>

#include "engine/colour.h"

namespace rally {

// Paddle colours by palette index: green, blue, pink, red.
inline constexpr std::array<Colour, 4> kPaddleColours{{
    {0.22f, 0.88f, 0.47f, 1},
    {0.24f, 0.62f, 1.00f, 1},
    {1.00f, 0.38f, 0.75f, 1},
    {1.00f, 0.29f, 0.29f, 1},
}};
inline constexpr std::array<const char*, 4> kPaddleColourNames{"Green", "Blue", "Pink", "Red"};

// Arena colours: far enough apart to tell at a glance on a phone, for players
// with red-green colour blindness too, and dark enough that white text and the
// ball, and every paddle colour, stand out on each.
inline constexpr std::array<Colour, 7> kArenaColours{{
    {0.00f, 0.24f, 0.35f, 1},  // ocean
    {0.24f, 0.15f, 0.41f, 1},  // indigo
    {0.08f, 0.28f, 0.14f, 1},  // forest
    {0.24f, 0.24f, 0.00f, 1},  // olive
    {0.29f, 0.05f, 0.00f, 1},  // oxblood
    {0.45f, 0.11f, 0.25f, 1},  // plum
    {0.21f, 0.15f, 0.14f, 1},  // umber
}};

}  // namespace rally
