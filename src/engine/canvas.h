#pragma once
// The reference canvas that user-interface layout works in.
#include <algorithm>

#include "engine/math.h"

namespace rally {

constexpr float kCanvasWidth = 1280;
constexpr float kCanvasHeight = 720;

// A scene sets it when it is built (a load starts from the default) and may
// change it at any time.
struct Canvas {
    Vec2 size{kCanvasWidth, kCanvasHeight};
    float minPoints = 0;  // least points per reference pixel; 0: none
    float maxPoints = 0;  // most points per reference pixel; 0: none
    // Points kept clear inside the screen's safe area, all round: the canvas
    // is fitted to what is left, and laid out against its edges.
    float edgePoints = 0;
    // Screen pixels per reference pixel, for a frame of w x h screen pixels.
    float Scale(float frameW, float frameH, float density) const {
        float s = std::min(frameW / size.x, frameH / size.y);
        if (maxPoints > 0) s = std::min(s, maxPoints * density);
        if (minPoints > 0) s = std::max(s, minPoints * density);
        return s;
    }
};

}  // namespace rally
