#pragma once
// An orthographic camera looking along the world's z axis.
#include "platform/math.h"
#include "platform/object.h"

namespace rally {

class Camera : public Component {
  public:
    // Half the visible height in world units.
    float orthographicSize() const { return size_; }
    void SetOrthographicSize(float s) { size_ = s; }

    // Screen pixels (y up from the bottom) to the world plane z = 0. Points off
    // the screen map onto the same lines beyond the visible range.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // World units per pixel at the current screen size.
    float unitsPerPixel() const;

  private:
    float size_ = 5.0f;
};

}  // namespace rally
