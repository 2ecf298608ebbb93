#pragma once
// Lays the arena out against the screen every frame, and shakes it after a miss.
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace rally {

class Scaler : public Behaviour {
  public:
    Ref<BoxCollider2D> topwall;
    Ref<BoxCollider2D> bottomwall;
    Ref<BoxCollider2D> leftwall;
    Ref<BoxCollider2D> rightwall;
    Ref<Camera> cam;
    float topheightoffset = 0;
    float sideheightoffset = 0;
    Ref<GameObject> player1;  // transforms of these objects are laid out
    Ref<GameObject> player2;
    float playeroffset = 0;
    Ref<GameObject> leftbar;
    Ref<GameObject> rightbar;
    float baroffset = 0;
    Ref<GameObject> leftmissedbar;
    Ref<GameObject> rightmissedbar;
    float missedbaroffset = 0;
    bool shake = false;

    // The layout: before physics, so that the first step and the first after a
    // resize find the walls, zones and paddles at the screen's edges.
    void Layout() override;
    // Starts the shake, after the zones' trigger entries of this frame.
    void Update() override;
    Routine Shake();
};

}  // namespace rally
