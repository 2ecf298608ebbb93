#pragma once
// A small match arena for the ball and the zones: a ball, two paddle bodies, a
// zone at each end, and the mode's controller held still (disabled) so that the
// tests set its fields themselves.
//
//   zone ... paddle "Player 1" ... ball at the origin ... paddle "Player 2" ... zone
//   x = -kZoneX      -kPaddleX                                 kPaddleX        kZoneX
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "common/game.h"
#include "common/rules.h"
#include "engine/audio.h"
#include "engine/headless/headless.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "zones/multiplayer_score_system.h"
#include "zones/player2_scored.h"

namespace rally::testing {

inline constexpr float kPaddleX = 3.0f;
inline constexpr float kZoneX = 6.0f;
inline constexpr float kBallMass = 1.0f;

struct TimerMode {
    using Ball = BallMovement;
    using Zone = Player2Scored;
    using Controller = GameManager;
    static constexpr const char* kName = "timer";
};

struct KnockoutMode {
    using Ball = BallMovementMultiPlayer;
    using Zone = MultiPlayerScoreSystem;
    using Controller = GameManagerMultiPlayer;
    static constexpr const char* kName = "knockout";
};

// What a zone of either kind is wired to, kept for the tests to look at.
struct ZoneParts {
    SceneObject* object = nullptr;
    Animation* missedbar = nullptr;
    Animation* score1 = nullptr;
    Animation* score2 = nullptr;
    Label* p21 = nullptr;
    Label* p22 = nullptr;
    std::vector<SceneObject*> lives, cross;
};

template <class Mode>
struct MatchFixture {
    using Ball = typename Mode::Ball;
    using Zone = typename Mode::Zone;
    using Controller = typename Mode::Controller;

    Engine e;
    HeadlessRunner run{e, 60};
    Controller* gm = nullptr;
    Ball* ball = nullptr;
    SceneObject* ballObject = nullptr;
    Body* rb = nullptr;
    CircleShape* circle = nullptr;
    std::array<SceneObject*, 2> paddles{};  // "Player 1", "Player 2"
    std::array<Body*, 2> paddleBodies{};
    Zone* left = nullptr;
    Zone* right = nullptr;
    ZoneParts leftParts, rightParts;
    Scaler* scaler = nullptr;

    // Runs before the scene's first frame, with everything created.
    std::function<void(MatchFixture&)> setup;

    void Load(std::uint64_t seed = 1) {
        e.random().Seed(seed);
        e.RegisterScene(scenes::TimerMatch, "fixture", [this](Engine& en) { Build(en); });
        e.LoadSceneNow(scenes::TimerMatch);
    }

    Vec3 ballPosition() const { return ballObject->transform().position(); }

    // Sets the ball going from the origin.
    void Launch(Vec2 v) {
        ballObject->transform().SetPosition({0, 0, 0});
        rb->SetLinearVelocity(v);
    }

    // Sends the ball into the zone behind the paddle at `side` (-1 left, +1 right),
    // over the paddle's head so the paddle is not in the way.
    void SendIntoZone(int side) {
        ballObject->transform().SetPosition({0, 3.5f, 0});
        rb->SetLinearVelocity({rules::kHeldSpeed * static_cast<float>(side), 0});
    }

  private:
    void Build(Engine& en) {
        auto& control = en.CreateObject("GameManager");
        gm = &control.Add<Controller>();
        gm->SetEnabled(false);

        ballObject = &en.CreateObject("Ball", tags::Ball);
        rb = &ballObject->Add<Body>();
        rb->SetMass(kBallMass);
        rb->SetGravityScale(0);
        circle = &ballObject->Add<CircleShape>();
        circle->SetRadius(0.25f);
        circle->SetFriction(0);
        circle->SetRestitution(1);
        ball = &ballObject->Add<Ball>();
        ball->rb = rb;
        ball->speed = 1;
        ball->gm = gm;
        ball->paddlesound = &en.CreateObject("paddlesound").Add<SoundSource>("paddle");
        ball->wallsound = &en.CreateObject("wallsound").Add<SoundSource>("wall");

        const char* paddleNames[] = {names::Player1, names::Player2};
        for (int k = 0; k < 2; ++k) {
            auto& p = en.CreateObject(paddleNames[k], tags::Player);
            p.transform().SetPosition({k == 0 ? -kPaddleX : kPaddleX, 0, 0});
            auto& body = p.Add<Body>();
            body.SetType(BodyType::Kinematic);
            auto& box = p.Add<BoxShape>();
            box.SetSize({0.3f, 2.0f});
            box.SetFriction(0);
            paddles[static_cast<size_t>(k)] = &p;
            paddleBodies[static_cast<size_t>(k)] = &body;
        }
        ball->player1 = paddleBodies[0];
        ball->player2 = paddleBodies[1];

        auto& arena = en.CreateObject("Arena");
        scaler = &arena.Add<Scaler>();
        scaler->SetEnabled(false);  // only its flag is looked at here

        left = &MakeZone(en, "left zone", -kZoneX, leftParts);
        right = &MakeZone(en, "right zone", kZoneX, rightParts);
        ball->left = left;
        ball->right = right;
        if (setup) setup(*this);
    }

    Zone& MakeZone(Engine& en, const std::string& name, float x, ZoneParts& parts) {
        auto& o = en.CreateObject(name);
        o.transform().SetPosition({x, 0, 0});
        auto& box = o.Add<BoxShape>();
        box.SetSize({1.0f, 20.0f});
        box.MakeTrigger(true);
        auto& zone = o.Add<Zone>();
        parts.object = &o;
        auto animator = [&](const std::string& what) {
            return &en.CreateObject(name + " " + what).Add<Animation>();
        };
        zone.bm = ball;
        zone.scaler = scaler;
        zone.misssound = &en.CreateObject(name + " misssound").Add<SoundSource>("miss");
        parts.missedbar = animator("missedbar");
        zone.missedbaranim = parts.missedbar;
        if constexpr (std::is_same_v<Zone, Player2Scored>) {
            parts.score1 = animator("score1");
            parts.score2 = animator("score2");
            zone.scoreanim1 = parts.score1;
            zone.scoreanim2 = parts.score2;
            parts.p21 = &en.CreateObject(name + " p21").Add<Label>("0", 32, Colour{1, 1, 1, 1});
            parts.p22 = &en.CreateObject(name + " p22").Add<Label>("0", 32, Colour{1, 1, 1, 1});
            zone.p21 = parts.p21;
            zone.p22 = parts.p22;
        } else {
            zone.gameoversound =
                &en.CreateObject(name + " gameoversound").Add<SoundSource>("gameover");
            for (int k = 0; k < rules::kLives; ++k) {
                auto& life = en.CreateObject(name + " life " + std::to_string(k));
                auto& mark = en.CreateObject(name + " cross " + std::to_string(k), "", false);
                zone.lives.push_back(&life);
                zone.cross.push_back(&mark);
                parts.lives.push_back(&life);
                parts.cross.push_back(&mark);
            }
        }
        return zone;
    }
};

// What the trace recorded since it was last cleared.
inline std::vector<std::string> Sounds(Engine& e) {
    std::vector<std::string> out;
    for (auto& ev : e.trace().Find("sound")) out.push_back(ev.str("clip"));
    return out;
}
inline std::vector<int> Vibrations(Engine& e) {
    std::vector<int> out;
    for (auto& ev : e.trace().Find("vibrate")) out.push_back(std::stoi(ev.field("ms")));
    return out;
}

// The vertical velocity a force of `f` gives the ball in one physics step.
inline float VelocityFrom(Engine& e, float f) {
    return f * e.time().stepTime() / kBallMass;
}

}  // namespace rally::testing
