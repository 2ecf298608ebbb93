#include "engine/fresh_world.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <new>

namespace rally {

namespace {

// A fresh world's bodies carry their numbers.
int Number(b2Fixture* f) {
    return static_cast<int>(f->GetBody()->GetUserData().pointer);
}

}  // namespace

struct FreshWorld::Impl : b2ContactListener {
    b2World world{b2Vec2(0, 0)};
    std::vector<b2Body*> bodies;
    std::vector<std::pair<int, int>> begun;

    Impl() {
        world.SetAllowSleeping(false);
        world.SetContactListener(this);
    }
    void BeginContact(b2Contact* c) override {
        begun.emplace_back(Number(c->GetFixtureA()), Number(c->GetFixtureB()));
    }
    b2Body* Add(b2BodyType type, Vec2 at, Vec2 velocity, bool bullet) {
        b2BodyDef d;
        d.type = type;
        d.position.Set(at.x, at.y);
        d.linearVelocity.Set(velocity.x, velocity.y);
        d.fixedRotation = true;
        d.bullet = bullet;
        d.userData.pointer = static_cast<std::uintptr_t>(bodies.size());
        b2Body* b = world.CreateBody(&d);
        bodies.push_back(b);
        return b;
    }
};

namespace {

// A b2World holds a 100 KB stack allocator: a fresh heap block for it each
// frame costs the page faults of a new mapping, several times the frame's
// physics. So a thread builds its worlds, one at a time, in one kept buffer
// (constructed afresh each time: nothing of the last world is left in it).
struct KeptBuffer {
    alignas(FreshWorld::Impl) unsigned char bytes[sizeof(FreshWorld::Impl)];
    bool used = false;
};
thread_local KeptBuffer kept;

}  // namespace

FreshWorld::FreshWorld() {
    if (!kept.used) {
        kept.used = kept_ = true;
        impl_ = new (kept.bytes) Impl();
    } else {
        impl_ = new Impl();
    }
}

FreshWorld::~FreshWorld() {
    if (kept_) {
        impl_->~Impl();
        kept.used = false;
    } else {
        delete impl_;
    }
}

int FreshWorld::AddBox(Moves moves, Vec2 at, Vec2 half, Vec2 velocity) {
    b2Body* b =
        impl_->Add(moves == Moves::Driven ? b2_kinematicBody : b2_staticBody, at, velocity, false);
    b2PolygonShape s;
    s.SetAsBox(half.x, half.y);
    b2FixtureDef f;
    f.shape = &s;
    f.friction = 0;
    f.restitution = 1;
    b->CreateFixture(&f);
    return static_cast<int>(impl_->bodies.size()) - 1;
}

int FreshWorld::AddCircle(Vec2 at, float radius, float mass, Vec2 velocity, bool bullet) {
    b2Body* b = impl_->Add(b2_dynamicBody, at, velocity, bullet);
    b2CircleShape c;
    c.m_radius = radius;
    b2FixtureDef f;
    f.shape = &c;
    f.density = mass / (b2_pi * radius * radius);
    f.friction = 0;
    f.restitution = 1;
    b->CreateFixture(&f);
    return static_cast<int>(impl_->bodies.size()) - 1;
}

void FreshWorld::Step(float h) {
    impl_->world.Step(h, 8, 3);
}

Vec2 FreshWorld::position(int body) const {
    const b2Vec2 p = impl_->bodies.at(static_cast<std::size_t>(body))->GetPosition();
    return {p.x, p.y};
}

Vec2 FreshWorld::velocity(int body) const {
    const b2Vec2 v = impl_->bodies.at(static_cast<std::size_t>(body))->GetLinearVelocity();
    return {v.x, v.y};
}

const std::vector<std::pair<int, int>>& FreshWorld::begun() const {
    return impl_->begun;
}

}  // namespace rally
