#pragma once
// Where a direction press moves the focus among controls laid out on the
// screen: to the nearest control that lies that way (within 45 degrees of
// it, nearer to the line counting more), and, when none does, around the
// screen's edge to the nearest one on the far side, so that Right from the
// last control of a row reaches the first of that row and Down from the
// bottom of a column its top. Positions are screen pixels, y up.
#include <vector>

#include "engine/math.h"

namespace rally {

enum class FocusMove { Up, Down, Left, Right };

// The index in `centres` that the focus moves to from `from`; `from` itself
// when nothing lies that way even around the edge. Ties go to the earlier one.
int NextFocus(const std::vector<Vec2>& centres, int from, FocusMove move, Vec2 screen);

}  // namespace rally
