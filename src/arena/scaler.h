#pragma once
// Lays the arena out against the screen every frame, and shakes it after a miss.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"

namespace rally {

class Scaler : public Behaviour {
  public:
    Ref<BoxShape> topwall;
    Ref<BoxShape> bottomwall;
    Ref<BoxShape> leftwall;
    Ref<BoxShape> rightwall;
    Ref<Camera> cam;
    float topheightoffset = 0;
    float sideheightoffset = 0;
    Ref<SceneObject> player1;  // transforms of these objects are laid out
    Ref<SceneObject> player2;
    float playeroffset = 0;
    Ref<SceneObject> leftbar;
    Ref<SceneObject> rightbar;
    float baroffset = 0;
    Ref<SceneObject> leftmissedbar;
    Ref<SceneObject> rightmissedbar;
    float missedbaroffset = 0;
    bool shake = false;
    // Online both peers lay out one arena, the host's screen: its size in
    // pixels, its density and the camera's half height for it. 0 wide: the
    // arena follows this screen (set by the match's builder only).
    float arenawidth = 0;
    float arenaheight = 0;
    float arenadensity = 1;
    float arenahalfheight = 0;
    bool fixedArena() const { return arenawidth > 0 && arenaheight > 0 && arenahalfheight > 0; }
    // Whether a world point lies between the top and bottom walls' faces and
    // the side bars, as last laid out (anywhere before the first layout); a
    // point that is not a number lies nowhere.
    bool Inside(Vec2 p) const;

    // The layout: before physics, so that the first step and the first after a
    // resize find the walls, zones and paddles at the screen's edges.
    void Layout() override;
    // Starts the shake, after the zones' trigger entries of this frame.
    void OnFrame() override;
    Routine Shake();
};

}  // namespace rally
