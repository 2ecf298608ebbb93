#pragma once
// A bare match scene for the paddle behaviours: a main camera (orthographic,
// size 5, at the origin), a controller whose flags the tests set by hand (it
// stays disabled, so it never runs), both paddles with their person and
// computer behaviours (disabled, as the scenes have them), and a ball.
#include <gtest/gtest.h>

#include "common/game.h"
#include "common/rules.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "engine/physics.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"

namespace rally::testing {

struct TimerMode {
    using Controller = GameManager;
    using Person = PlayerMovement;
    using Computer = AiMovement;
    static constexpr float kAiLimit = rules::kTimerComputerLimit;
};

struct KnockoutMode {
    using Controller = GameManagerMultiPlayer;
    using Person = PlayerMovementMultiPlayer;
    using Computer = AiMovementMultiplayer;
    static constexpr float kAiLimit = rules::kPaddleLimit;
};

// World positions are compared loosely: the kinematic bodies report them back.
constexpr float kTol = 1e-4f;

template <class Mode>
class PaddleArena {
  public:
    using Controller = typename Mode::Controller;
    using Person = typename Mode::Person;
    using Computer = typename Mode::Computer;

    // Paddles start at (∓7, startY, 1): z 1 shows the flattening to 0.
    explicit PaddleArena(float startY = 0.5f) {
        engine.RegisterScene(scenes::TimerMatch, "PaddleFixture", [this, startY](Engine& e) {
            auto& cam = e.CreateObject("Main Camera", tags::MainCamera);
            cam.Add<Camera>().SetHalfHeight(5);

            auto& c = e.CreateObject("Controller");
            gm = &c.Add<Controller>();
            gm->SetEnabled(false);

            auto& b = e.CreateObject("Ball", tags::Ball);
            ball = &b;

            const char* ids[2] = {names::Player1, names::Player2};
            for (int i = 0; i < 2; ++i) {
                auto& p = e.CreateObject(ids[i], tags::Player);
                p.transform().SetPosition({i == 0 ? -7.0f : 7.0f, startY, 1});
                auto& rb = p.Add<Body>();
                rb.SetType(BodyType::Kinematic);
                p.Add<BoxShape>().SetSize({0.3f, 2});
                paddle[i] = &p;

                person[i] = &p.Add<Person>();
                person[i]->rb = &rb;
                person[i]->gm = gm;
                person[i]->playercontrol = i + 1;
                person[i]->SetEnabled(false);

                computer[i] = &p.Add<Computer>();
                computer[i]->ball = &b;
                computer[i]->gm = gm;
                computer[i]->SetEnabled(false);
            }
        });
        engine.LoadSceneNow(scenes::TimerMatch);
    }

    // What the controller's set-up would leave: the side flags, then the
    // person behaviours of the sides that people play.
    void PeoplePlay(bool left, bool right) {
        gm->playerleft = left;
        gm->playerright = right;
        if (left) person[0]->SetEnabled(true);
        if (right) person[1]->SetEnabled(true);
    }

    // Screen pixels of a world point, through the main camera.
    Vec2 Px(float x, float y) const {
        Vec3 s = engine.mainCamera()->WorldToScreen({x, y, 0});
        return {s.x, s.y};
    }

    float Y(int i) const { return paddle[i]->transform().position().y; }
    Vec3 Pos(int i) const { return paddle[i]->transform().position(); }

    Engine engine;
    HeadlessRunner run{engine};
    Controller* gm = nullptr;
    SceneObject* ball = nullptr;
    SceneObject* paddle[2] = {};
    Person* person[2] = {};
    Computer* computer[2] = {};
};

}  // namespace rally::testing
