#pragma once
// What the timer and knockout match scenes share: the arena, the paddles, the
// ball, the zones, the result marks, the two-person guide and the closing iris,
// all wired to one mode's behaviour classes.
#include <string>

#include "arena/physical_fit.h"
#include "arena/scaler.h"
#include "ball/ball_movement.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "match/game_manager_multiplayer.h"
#include "match/result_words.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"
#include "zones/multiplayer_score_system.h"
#include "zones/player2_scored.h"

namespace rally {

// The behaviour classes of each mode.
struct TimerRoles {
    using Controller = GameManager;
    using Ball = BallMovement;
    using Zone = Player2Scored;
    using Person = PlayerMovement;
    using Computer = AiMovement;
    using Result = TimerResult;
};
struct KnockoutRoles {
    using Controller = GameManagerMultiPlayer;
    using Ball = BallMovementMultiPlayer;
    using Zone = MultiPlayerScoreSystem;
    using Person = PlayerMovementMultiPlayer;
    using Computer = AiMovementMultiplayer;
    using Result = KnockoutResult;
};

// One side of the arena: 0 is "Player 1" on the left, 1 is "Player 2".
struct MatchSide {
    SceneObject* paddle = nullptr;
    SceneObject* zoneObject = nullptr;
    SoundSource* missSound = nullptr;
};

template <class Roles>
struct MatchScene {
    typename Roles::Controller* gm = nullptr;
    typename Roles::Ball* ball = nullptr;
    typename Roles::Zone* zone[2] = {nullptr, nullptr};
    MatchSide side[2];
    PhysicalFit* fit = nullptr;  // the scenes hand it their labels by the walls
};

// Builds everything both modes share, in the order the frame loop needs: the
// controller is created before the ball, so its start step runs first and the
// ball's first serve pause holds the countdown. Mode-specific labels and icons
// come after; FinishMatchScene adds what must be drawn on top of them.
template <class Roles>
MatchScene<Roles> BuildMatchScene(Engine& e);

template <class Roles>
void FinishMatchScene(Engine& e, MatchScene<Roles>& m);

// User-interface helpers the scenes use for their own labels and icons.
SceneObject& MakeLabel(Engine& e, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
                       const std::string& text, float fontSize, Colour c, bool active = true);
SceneObject& MakeIcon(Engine& e, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
                      Figure shape, Colour c, bool active = true);
// Colours: `top` laid over an opaque `below`; the contrast ratio of two
// opaque colours (1 to 21, as readability guides count it); `text` moved
// towards white or black until it reaches `ratio` on `backdrop`.
Colour Over(Colour top, Colour below);
float ContrastRatio(Colour a, Colour b);
Colour ReadableOn(Colour text, Colour backdrop, float ratio);
// Clips the scenes give their animations.
AnimClip ScoreBumpClip();
AnimClip ScorePopClip();
AnimClip HiddenIdleClip();
AnimClip MarkPopClip();

}  // namespace rally
