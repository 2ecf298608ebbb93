#pragma once
// An orthographic camera looking along the world's z axis.
#include "engine/math.h"
#include "engine/object.h"

namespace rally {

class Camera : public Component {
  public:
    // Half the visible height in world units.
    float halfHeight() const { return size_; }
    void SetHalfHeight(float s) { size_ = s; }

    // Screen pixels (y up from the bottom) to the world plane z = 0. Points off
    // the screen map onto the same lines beyond the visible range.
    Vec3 ScreenToWorld(Vec3 screen) const;
    Vec3 WorldToScreen(Vec3 world) const;
    // World units per pixel at the current screen size.
    float unitsPerPixel() const;

  private:
    float size_ = 5.0f;
};

}  // namespace rally
