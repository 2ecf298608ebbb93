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
    // Screen pixels per reference pixel.
    float Scale(int screenW, int screenH, float density) const {
        float s =
            std::min(static_cast<float>(screenW) / size.x, static_cast<float>(screenH) / size.y);
        if (maxPoints > 0) s = std::min(s, maxPoints * density);
        if (minPoints > 0) s = std::max(s, minPoints * density);
        return s;
    }
};

}  // namespace rally
