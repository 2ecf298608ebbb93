#pragma once
// A person who plays roughly, as a new player does: the paddle slammed to the
// screen's edges and past them, held at a wall, flicked from wall to wall
// frame after frame, dragged anywhere on and off the screen, lifted, and now
// and then sent after the ball. Shared by the tests and the soak programs.
#include <cstdint>
#include <optional>
#include <random>

#include "common/game.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/net/net_play.h"

namespace rally::testing {

class RoughPerson {
  public:
    explicit RoughPerson(std::uint64_t seed) : rng_(seed) {}

    // Where the finger is in the next frame, as a share of the screen's
    // height (0 the bottom edge, 1 the top, beyond them off the screen), or
    // nothing while it is lifted. `ball` is the ball's height as such a share.
    std::optional<float> Next(float ball) {
        if (--left_ <= 0) {
            mode_ = Int(0, 5);
            left_ = Int(3, 90);
            top_ = Int(0, 1) == 1;
            over_ = Real(0, 0.6f);
            error_ = Real(-0.15f, 0.15f);
        }
        switch (mode_) {
            case 0:  // slammed from edge to edge, now and then
                if (--flip_ <= 0) {
                    top_ = !top_;
                    flip_ = Int(2, 30);
                }
                return Edge();
            case 1:  // held at a wall, or beyond it
                return Edge();
            case 2:  // flicked between the walls every frame or two
                if (Int(0, 2) > 0) top_ = !top_;
                return top_ ? 1.0f : 0.0f;
            case 3:  // anywhere, on the screen or well off it
                return Real(-1.5f, 2.5f);
            case 4:  // after the ball, roughly
                return ball + error_;
            default:
                return std::nullopt;
        }
    }

  private:
    float Edge() const { return top_ ? 1 + over_ : -over_; }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    std::mt19937_64 rng_;
    int mode_ = 0, left_ = 0, flip_ = 0;
    bool top_ = false;
    float over_ = 0, error_ = 0;
};

// The ball's height as a share of the screen's (the camera shows 10 units
// of height about the centre).
inline float BallShare(Engine& e) {
    SceneObject* b = e.FindByTag(tags::Ball);
    return b ? b->transform().position().y / 10 + 0.5f : 0.5f;
}

// Rough persons on one phone: on the left half (side 0), the right half
// (side 1) or both, each through the finger a person of that set-up uses
// (the pointer for one person, a touch a side for two).
class RoughHands {
  public:
    RoughHands(std::uint64_t seed, bool left, bool right)
        : person_{RoughPerson(seed * 2 + 1), RoughPerson(seed * 2 + 2)},
          plays_{left, right},
          touches_(left && right) {}

    // Feeds this frame's input to `e`. A rough tap may land on the pause
    // button: a person who paused the match goes on with it.
    void Feed(Engine& e) {
        if (e.held()) {
            e.input().PressControl("ResumeButton");
            return;
        }
        const float w = static_cast<float>(e.screen().width());
        const float h = static_cast<float>(e.screen().height());
        const float ball = BallShare(e);
        for (int s = 0; s < 2; ++s) {
            if (!plays_[s]) continue;
            const std::optional<float> at = person_[s].Next(ball);
            const Vec2 px{w * (s == 0 ? 0.25f : 0.75f), at ? *at * h : 0};
            Input& in = e.input();
            if (!at) {
                if (down_[s]) touches_ ? in.TouchUp(s + 1) : in.PointerUp();
            } else if (!down_[s]) {
                touches_ ? in.TouchDown(s + 1, px) : in.PointerDown(px);
            } else {
                touches_ ? in.TouchMove(s + 1, px) : in.PointerMove(px);
            }
            down_[s] = at.has_value();
        }
    }

  private:
    RoughPerson person_[2];
    bool plays_[2];
    bool touches_;
    bool down_[2] = {false, false};
};

// A rough person's intent online: a height anywhere on or off the screen.
inline Intent RoughIntent(RoughPerson& p, Engine& e) {
    const std::optional<float> at = p.Next(BallShare(e));
    if (!at) return {};
    return Intent::Of(Intent::Kind::Target, (*at - 0.5f) * 10);
}

}  // namespace rally::testing
