/*
 * Advances a match by one fixed frame, from its state, its setup and the two intents.
 * RunMatchFrame sets the paddles moving, serves when the pause ends, steps the physics, then
 * settles the clock, misses and the end. What must last between frames, the random draws included,
 * lives in MatchState, which is saved, loaded and hashed as plain bytes, so a rerun from a saved
 * state needs the same setup and intents.
 */
#include "online/match_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "common/match_geometry.h"
#include "common/rules.h"
#include "engine/fresh_world.h"

namespace rally {

namespace {

namespace t = tuning;

static_assert(std::is_trivially_copyable_v<MatchState>);
// Saving and hashing copy raw bytes; padding could differ between equal states and make their
// hashes disagree.
static_assert(sizeof(MatchState) == 88, "the state's bytes hold no padding");

constexpr float kFrame = 1.0f / kMatchFrameRate;
// The steps together must span kFrame, as paddle speeds are worked out over that time.
constexpr int kStepsAFrame = 2;  // of tuning::kPhysicsStep
constexpr float kWallCentre = t::kCameraSize - t::kTopHeightOffset;
constexpr int kServeFrames = static_cast<int>(rules::kServePause * kMatchFrameRate);

std::uint64_t NextDraw(std::uint64_t& state) {
    // splitmix64: one word of state, the same bits everywhere.
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Gives low up to high - 1, so Draw(s, 0, 2) is 0 or 1. high must be above low: equal bounds would
// divide by zero.
int Draw(MatchState& s, int low, int high) {
    return low + static_cast<int>(NextDraw(s.draws) % static_cast<std::uint64_t>(high - low));
}

float Limited(float y) {
    return std::clamp(y, -rules::kPaddleLimit, rules::kPaddleLimit);
}

// A target is a height, while a velocity moves on from the present height by one frame's worth;
// with no intent the paddle stays put.
float PaddleGoal(const BodyState& p, const Intent& in) {
    if (in.kind == Intent::Kind::Target) return Limited(in.value());
    if (in.kind == Intent::Kind::Velocity) return Limited(p.y + in.value() * kFrame);
    return p.y;
}

void Serve(MatchState& s) {
    const int direction = Draw(s, 0, 2);
    const float x = static_cast<float>(Draw(s, rules::kServeDrawLow, rules::kServeDrawHigh));
    const float y = static_cast<float>(Draw(s, rules::kServeDrawLow, rules::kServeDrawHigh));
    bool leftwards = direction == 1;
    // All three draws are taken before missed can overrule the direction, so how far s.draws moves
    // does not depend on a miss. missed is 1 for left and 2 for right: the ball goes towards the
    // side that lost it.
    if (s.missed != 0) leftwards = s.missed == 1;
    const float k = t::kServeVelocityPerUnit;
    s.ball.vx = leftwards ? -x * k : x * k;
    s.ball.vy = leftwards ? -y * k : y * k;
    s.missed = 0;
    s.rally = 0;
}

void Centre(MatchState& s) {
    s.ball = BodyState{};
}

// The ball past a paddle into a zone: the point or the life, and the next serve.
void Miss(MatchState& s, const MatchSetup& setup, int side, MatchEvents& ev) {
    ev.missedBy = side;
    // A miss on side 0 gives a point to count[1]; in knockout it takes a life from count[0].
    if (setup.timer) {
        ++s.count[static_cast<std::size_t>(1 - side)];
    } else if (--s.count[static_cast<std::size_t>(side)] <= 0) {
        s.count[static_cast<std::size_t>(side)] = 0;
        s.over = 1;
    }
    Centre(s);
    s.missed = static_cast<std::uint8_t>(side + 1);
    // With less clock left than a serve's pause, no serve is set: the ball rests at the centre
    // with serveFrames 0 while the clock runs out.
    const bool timeForOne = !setup.timer || s.playFrames >= kServeFrames;
    s.serveFrames = s.over || !timeForOne ? 0 : kServeFrames;
}

}  // namespace

MatchSetup MatchSetup::Of(bool timer, int seconds, int lives, const ArenaShape& arena,
                          std::uint64_t seed) {
    MatchSetup m;
    m.timer = timer;
    m.seconds = std::max(seconds, 1);
    m.lives = std::max(lives, 1);
    m.seed = seed;
    const float w = static_cast<float>(arena.set() ? arena.width : 1280);
    const float h = static_cast<float>(arena.set() ? arena.height : 720);
    const float density = arena.set() && arena.density > 0 ? arena.density : 1;
    m.halfWidth = t::kCameraSize * w / h;
    // Pixels to a world unit. The three insets are compared in pixels, and the largest is turned
    // back into units.
    const float perUnit = h / (2 * t::kCameraSize);
    const float inset = std::max({t::kPlayerInsetFraction * w, t::kPlayerInsetPoints * density,
                                  t::kPlayerInsetWorld * perUnit});
    m.paddleX = m.halfWidth - inset / perUnit;
    return m;
}

MatchState StartMatch(const MatchSetup& setup) {
    MatchState s;
    s.draws = setup.seed;
    s.count = setup.timer ? std::array<std::int32_t, 2>{0, 0}
                          : std::array<std::int32_t, 2>{setup.lives, setup.lives};
    s.playFrames = setup.timer ? setup.seconds * kMatchFrameRate : 0;
    s.serveFrames = kServeFrames;
    return s;
}

MatchEvents RunMatchFrame(MatchState& s, const MatchSetup& setup,
                          const std::array<Intent, 2>& intents) {
    MatchEvents ev;
    ++s.frame;
    if (s.over) return ev;

    // The paddles go where their intents ask over the frame's steps, so the
    // ball feels their motion.
    std::array<float, 2> goal{};
    for (std::size_t i = 0; i < 2; ++i) {
        BodyState& p = s.paddle[i];
        goal[i] = PaddleGoal(p, intents[i]);
        p.vx = 0;
        p.vy = (goal[i] - p.y) / kFrame;
    }

    // Read before the countdown, so the frame that serves still counts as pause and takes nothing
    // off the clock.
    const bool inPlay = s.serveFrames == 0;  // the clock stands through a serve's pause
    if (s.serveFrames > 0 && --s.serveFrames == 0) {
        Serve(s);
        ev.served = true;
    }
    const float vx = s.ball.vx;
    // A sideways speed inside the limit becomes the held speed in its own direction; exactly 0 is
    // left alone, so a resting ball stays at rest.
    if (vx > -rules::kFastSpeed && vx < rules::kFastSpeed && vx != 0)
        s.ball.vx = vx > 0 ? rules::kHeldSpeed : -rules::kHeldSpeed;

    // Built anew from the state, so no physics memory carries over that a restored state would
    // lack.
    FreshWorld w;
    const Vec2 wallHalf{setup.halfWidth * 2 + 10, 0.5f};
    const int top = w.AddBox(FreshWorld::Moves::No, {0, kWallCentre}, wallHalf);
    const int bottom = w.AddBox(FreshWorld::Moves::No, {0, -kWallCentre}, wallHalf);
    std::array<int, 2> paddle{};
    for (std::size_t i = 0; i < 2; ++i) {
        const float x = i == 0 ? -setup.paddleX : setup.paddleX;
        paddle[i] = w.AddBox(FreshWorld::Moves::Driven, {x, s.paddle[i].y}, t::kPaddleSize * 0.5f,
                             {0, s.paddle[i].vy});
    }
    const bool moving = s.ball.vx != 0 || s.ball.vy != 0;
    const int ball = moving ? w.AddCircle({s.ball.x, s.ball.y}, t::kBallRadius, t::kBallMass,
                                          {s.ball.vx, s.ball.vy}, true)
                            : -1;
    for (int i = 0; i < kStepsAFrame; ++i) w.Step(t::kPhysicsStep);

    // Taken from the goal, not from the world, so the paddle ends exactly where its intent asked.
    for (std::size_t i = 0; i < 2; ++i) s.paddle[i].y = goal[i];
    if (ball >= 0) {
        const Vec2 p = w.position(ball), v = w.velocity(ball);
        s.ball = {p.x, p.y, v.x, v.y};
    }
    for (const auto& [a, b] : w.begun()) {
        const int other = a == ball ? b : a;
        if (a != ball && b != ball) continue;
        if (other == top || other == bottom) ev.wallHit = true;
        if (other == paddle[0] || other == paddle[1]) {
            ev.paddleHit = true;
            // The result is dropped, but the call moves s.draws on; without it later serves would
            // differ.
            Draw(s, 0, 2);  // the coin a paddle's contact tosses
            s.longestRally = std::max(s.longestRally, ++s.rally);
        }
    }

    // Timer mode: the clock runs but in a serve's pause.
    if (setup.timer && inPlay && s.playFrames > 0 && --s.playFrames == 0) {
        // Set before the miss test, so a ball reaching a zone on the clock's last frame scores
        // nothing.
        s.over = 1;
        s.ball.vx = s.ball.vy = 0;
    }

    // Where the ball's edge, not its centre, reaches the zone's inner face.
    const float catchLine = setup.halfWidth - t::kZoneInnerFace - t::kBallRadius;
    const bool lost =
        !std::isfinite(s.ball.x) || !std::isfinite(s.ball.y) || std::fabs(s.ball.y) > kWallCentre;
    // Tested first, since a NaN x fails both catch-line comparisons. No side is charged, and
    // missed is still 0 from the serve, so the next direction is drawn.
    if (lost) {
        Centre(s);
        s.serveFrames = kServeFrames;
    } else if (!s.over && s.ball.x <= -catchLine) {
        Miss(s, setup, 0, ev);
    } else if (!s.over && s.ball.x >= catchLine) {
        Miss(s, setup, 1, ev);
    }
    ev.over = s.over != 0;
    return ev;
}

void SaveMatch(const MatchState& s, std::vector<std::uint8_t>& out) {
    out.resize(sizeof s);
    std::memcpy(out.data(), &s, sizeof s);
}

bool LoadMatch(std::span<const std::uint8_t> in, MatchState& s) {
    if (in.size() != sizeof s) return false;
    std::memcpy(&s, in.data(), sizeof s);
    return true;
}

// FNV-1a over the bytes, so 0.0 and -0.0 hash apart although FirstDifference, which compares
// values, calls them equal.
std::uint64_t MatchHash(const MatchState& s) {
    std::uint8_t bytes[sizeof s];
    std::memcpy(bytes, &s, sizeof s);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string FirstDifference(const MatchState& a, const MatchState& b) {
    auto body = [](const BodyState& p, const BodyState& q) {
        if (p.x != q.x) return " x";
        if (p.y != q.y) return " y";
        if (p.vx != q.vx) return " x speed";
        if (p.vy != q.vy) return " y speed";
        return "";
    };
    const std::pair<const char*, std::string> bodies[] = {
        {"ball", body(a.ball, b.ball)},
        {"left paddle", body(a.paddle[0], b.paddle[0])},
        {"right paddle", body(a.paddle[1], b.paddle[1])},
    };
    // Bodies are named before counters. The field's text opens with a space, so the parts join as
    // "ball x speed".
    for (const auto& [name, field] : bodies)
        if (!field.empty()) return name + field;
    const std::pair<const char*, bool> fields[] = {
        {"left count", a.count[0] != b.count[0]},
        {"right count", a.count[1] != b.count[1]},
        {"random draws", a.draws != b.draws},
        {"frame", a.frame != b.frame},
        {"clock", a.playFrames != b.playFrames},
        {"serve pause", a.serveFrames != b.serveFrames},
        {"rally", a.rally != b.rally || a.longestRally != b.longestRally},
        {"missed side", a.missed != b.missed},
        {"over", a.over != b.over},
    };
    for (const auto& [name, differs] : fields)
        if (differs) return name;
    return "";
}

}  // namespace rally
