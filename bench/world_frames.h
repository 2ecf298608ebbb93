#pragma once
// A frame of a match's physics, for world_rebuild and world_rebuild_web: the
// ball, two paddles, two walls and two trigger zones, either in one world kept
// for the match or in a world built afresh each frame from the saved places
// and speeds. A frame is two steps of 1/120 s, as the engine steps the match.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace world_frames {

constexpr float kStep = 1.0f / 120.0f;

// What the frame starts from: places and speeds of the moving bodies.
struct Saved {
    b2Vec2 ball{0, 0}, ballV{15, 4};
    float left = 0, right = 0;    // paddles' heights
    float leftV = 0, rightV = 0;  // their vertical speeds (kinematic)
};

struct Arena {
    b2World world{b2Vec2(0, 0)};
    b2Body* ball = nullptr;
    b2Body* paddles[2] = {nullptr, nullptr};
};

inline b2Body* Box(b2World& w, b2BodyType type, b2Vec2 at, b2Vec2 half, bool trigger) {
    b2BodyDef d;
    d.type = type;
    d.position = at;
    d.fixedRotation = true;
    b2Body* b = w.CreateBody(&d);
    b2PolygonShape s;
    s.SetAsBox(half.x, half.y);
    b2FixtureDef f;
    f.shape = &s;
    f.isSensor = trigger;
    f.friction = 0;
    f.restitution = 1;
    b->CreateFixture(&f);
    return b;
}

inline void Build(Arena& a, const Saved& s) {
    a.world.SetAllowSleeping(false);
    Box(a.world, b2_staticBody, {0, 5.05f}, {10, 0.5f}, false);
    Box(a.world, b2_staticBody, {0, -5.05f}, {10, 0.5f}, false);
    Box(a.world, b2_staticBody, {-9.3f, 0}, {0.5f, 5}, true);
    Box(a.world, b2_staticBody, {9.3f, 0}, {0.5f, 5}, true);
    const float x[2] = {-7.6f, 7.6f};
    const float y[2] = {s.left, s.right};
    const float v[2] = {s.leftV, s.rightV};
    for (int i = 0; i < 2; ++i) {
        a.paddles[i] = Box(a.world, b2_kinematicBody, {x[i], y[i]}, {0.15f, 0.96f}, false);
        a.paddles[i]->SetLinearVelocity({0, v[i]});
    }
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.position = s.ball;
    d.bullet = true;
    d.fixedRotation = true;
    d.linearVelocity = s.ballV;
    a.ball = a.world.CreateBody(&d);
    b2CircleShape c;
    c.m_radius = 0.2f;
    b2FixtureDef f;
    f.shape = &c;
    f.density = 0.125f / (3.14159265f * 0.04f);
    f.friction = 0;
    f.restitution = 1;
    a.ball->CreateFixture(&f);
}

// Paddles follow the ball, so that contacts come often, as in a rally.
inline void Drive(Arena& a, int frame) {
    const float y = a.ball->GetPosition().y;
    for (b2Body* p : a.paddles) {
        const float gap = std::clamp(y - p->GetPosition().y, -1.0f, 1.0f);
        p->SetLinearVelocity({0, 9 * gap + 0.5f * std::sin(static_cast<float>(frame) * 0.05f)});
    }
}

inline void StepFrame(Arena& a) {
    a.world.Step(kStep, 8, 3);
    a.world.Step(kStep, 8, 3);
}

inline Saved Save(const Arena& a) {
    Saved s;
    s.ball = a.ball->GetPosition();
    s.ballV = a.ball->GetLinearVelocity();
    s.left = a.paddles[0]->GetPosition().y;
    s.right = a.paddles[1]->GetPosition().y;
    s.leftV = a.paddles[0]->GetLinearVelocity().y;
    s.rightV = a.paddles[1]->GetLinearVelocity().y;
    return s;
}

// One frame on a world built afresh from `s`; the state after it.
inline Saved RebuiltFrame(const Saved& s, int frame) {
    Arena a;
    Build(a, s);
    Drive(a, frame);
    StepFrame(a);
    return Save(a);
}

}  // namespace world_frames
