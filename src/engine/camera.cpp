/*
 * Maps screen pixels to world units and back through one shared view, whose width follows from the
 * half height and the screen's shape.
 */
#include "engine/camera.h"

#include "engine/engine.h"

namespace rally {

namespace {
struct View {
    float w, h, halfW, halfH;
};
View ViewOf(const Camera& c) {
    const Screen& s = c.engine().screen();
    // A side of 0 or less counts as 1, so nothing divides by zero pixels.
    float w = static_cast<float>(s.width() > 0 ? s.width() : 1);
    float h = static_cast<float>(s.height() > 0 ? s.height() : 1);
    float halfH = c.halfHeight();
    return {w, h, halfH * w / h, halfH};
}
}  // namespace

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    View v = ViewOf(*this);
    Vec3 p = transform().position();
    // At 1280x720 and half height 5, pixel x 960 lies 4.44 units right of the camera.
    return {p.x + (screen.x / v.w - 0.5f) * 2 * v.halfW,
            p.y + (screen.y / v.h - 0.5f) * 2 * v.halfH, 0};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    View v = ViewOf(*this);
    Vec3 p = transform().position();
    return {((world.x - p.x) / (2 * v.halfW) + 0.5f) * v.w,
            ((world.y - p.y) / (2 * v.halfH) + 0.5f) * v.h, 0};
}

float Camera::unitsPerPixel() const {
    View v = ViewOf(*this);
    return 2 * v.halfH / v.h;
}

}  // namespace rally
