#include "engine/physics.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "engine/engine.h"

namespace rally {

namespace {

// Box2D wants shapes with some extent; a shape sized 0 keeps a sliver.
constexpr float kMinExtent = b2_linearSlop;
// A mass of 0 would make Box2D fall back to 1.
constexpr float kMinMass = 1e-4f;

b2BodyType ToBox2D(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

b2Vec2 ToBox2D(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromBox2D(b2Vec2 v) {
    return {v.x, v.y};
}

uintptr_t UserData(Component* c) {
    return reinterpret_cast<uintptr_t>(c);
}
Component* OwnerOf(b2Body* b) {
    return reinterpret_cast<Component*>(b->GetUserData().pointer);
}
Shape* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Shape*>(f->GetUserData().pointer);
}

// Sets `field` and rebuilds the fixture, only when the value really changes:
// the arena writes its wall sizes every frame, and a rebuild restarts contacts.
template <class T>
void Change(Shape& c, T& field, T v) {
    if (field == v) return;
    field = v;
    c.Rebuild();
}

}  // namespace

// Box2D calls this inside Step; it only writes down who touched whom.
class PhysicsWorld::Listener : public b2ContactListener {
  public:
    explicit Listener(std::vector<PhysicsContact>& out) : out_(out) {}
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        Shape* a = ColliderOf(fa);
        Shape* b = ColliderOf(fb);
        if (!a || !b) return;
        out_.push_back({a, b, fa->IsSensor() || fb->IsSensor()});
    }

  private:
    std::vector<PhysicsContact>& out_;
};

struct PhysicsWorld::Sweep {
    b2Body* body;
    b2Transform from;
};

// ---------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld()
    : listener_(std::make_unique<Listener>(begun_)),
      world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    world_->SetContactListener(listener_.get());
    // A sleeping ball would miss walls that the arena moves into it.
    world_->SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world must not touch its freed bodies.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (Shape* c = ColliderOf(f)) {
                c->fixture_ = nullptr;
                c->physics_ = nullptr;
            }
        Component* owner = OwnerOf(b);
        if (auto* rb = dynamic_cast<Body*>(owner)) {
            rb->body_ = nullptr;
            rb->physics_ = nullptr;
        } else if (auto* c = dynamic_cast<Shape*>(owner)) {
            c->ownBody_ = nullptr;
            c->physics_ = nullptr;
        }
    }
}

void PhysicsWorld::SetGravity(Vec2 g) {
    world_->SetGravity(ToBox2D(g));
}

template <class F>
void PhysicsWorld::ForEachRigidbody(F&& f) {
    for (Body* rb : rigidbodies_) f(*rb);
}

void PhysicsWorld::BeginSteps(int steps, float h) {
    stepsLeft_ = std::max(steps, 0);
    h_ = h;
    ForEachRigidbody([&](Body& rb) { rb.BeforeSteps(steps, h); });
}

void PhysicsWorld::Step(float h) {
    ForEachRigidbody([](Body& rb) { rb.BeforeStep(); });
    sweeps_.clear();
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && b->IsBullet() && b->IsEnabled())
            sweeps_.push_back({b, b->GetTransform()});
    world_->Step(h, 8, 3);
    for (const Sweep& s : sweeps_) CatchCrossedTriggers(*s.body, s.from);
    ForEachRigidbody([](Body& rb) { rb.AfterStep(); });
    if (stepsLeft_ > 0) --stepsLeft_;
}

std::vector<PhysicsContact> PhysicsWorld::TakeBegun() {
    std::vector<PhysicsContact> out;
    out.swap(begun_);
    return out;
}

void PhysicsWorld::EndSteps() {
    // Putting a body where it already is only makes Box2D look for new
    // contacts before the next step, which any other landing asks as well.
    bool asked = false;
    ForEachRigidbody(
        [&](Body& rb) { asked = asked || (rb.driving_ && !rb.StillAt(rb.driveTarget_)); });
    ForEachRigidbody([&](Body& rb) { rb.AfterSteps(asked); });
    stepsLeft_ = 0;
}

void PhysicsWorld::Forget(const Shape* c) {
    std::erase_if(begun_,
                  [c](const PhysicsContact& x) { return x.a.get() == c || x.b.get() == c; });
}

// Box2D leaves triggers out of its continuous collision, so a fast bullet can
// be in front of a thin trigger at one step and behind it at the next. Such a
// crossing is reported as an entry here. A trigger the body overlaps at either
// end of the step is left to Box2D, which reports it itself.
void PhysicsWorld::CatchCrossedTriggers(b2Body& body, const b2Transform& from) {
    const b2Transform& to = body.GetTransform();
    const b2Vec2 move = to.p - from.p;
    if (move.LengthSquared() == 0) return;

    struct Query : b2QueryCallback {
        std::vector<b2Fixture*> triggers;
        bool ReportFixture(b2Fixture* f) override {
            if (f->IsSensor()) triggers.push_back(f);
            return true;
        }
    };
    b2ContactFilter* filter = world_->GetContactManager().m_contactFilter;

    for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        Shape* mover = ColliderOf(f);
        if (f->IsSensor() || !mover) continue;
        const b2Shape* shape = f->GetShape();
        b2AABB box, end;
        shape->ComputeAABB(&box, from, 0);
        shape->ComputeAABB(&end, to, 0);
        box.Combine(end);
        Query q;
        world_->QueryAABB(&q, box);
        for (b2Fixture* t : q.triggers) {
            Shape* zone = ColliderOf(t);
            if (t->GetBody() == &body || !zone) continue;
            if (filter && !filter->ShouldCollide(f, t)) continue;
            const b2Transform& at = t->GetBody()->GetTransform();
            if (b2TestOverlap(t->GetShape(), 0, shape, 0, at, from) ||
                b2TestOverlap(t->GetShape(), 0, shape, 0, at, to))
                continue;
            b2ShapeCastInput in;
            in.proxyA.Set(t->GetShape(), 0);
            in.proxyB.Set(shape, 0);
            in.transformA = at;
            in.transformB = from;
            in.translationB = move;
            b2ShapeCastOutput out;
            if (b2ShapeCast(&out, &in)) begun_.push_back({mover, zone, true});
        }
    }
}

// ---------------------------------------------------------------------------
// Body

Body::~Body() {
    Release();
}

void Body::OnAttached() {
    physics_ = &engine().physics();
    const Vec3 p = transform().position();
    b2BodyDef def;
    def.type = ToBox2D(type_);
    def.position.Set(p.x, p.y);
    def.linearDamping = damping_;
    def.gravityScale = gravityScale_;
    def.bullet = bullet_;
    def.fixedRotation = fixedRotation_;
    def.userData.pointer = UserData(this);
    body_ = physics_->world().CreateBody(&def);
    physics_->rigidbodies_.push_back(this);

    // Shapes added before the body move from their own static bodies onto it.
    for (auto& comp : object().components()) {
        auto* c = dynamic_cast<Shape*>(comp.get());
        if (!c || !c->physics_ || c->detached_) continue;
        c->DestroyFixture();
        if (c->ownBody_) {
            physics_->world().DestroyBody(c->ownBody_);
            c->ownBody_ = nullptr;
        }
        c->Rebuild();
    }
    ApplyMass();
}

void Body::OnDetached() {
    Release();
}

void Body::Release() {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (Shape* c = ColliderOf(f)) {
            if (physics_) physics_->Forget(c);
            c->fixture_ = nullptr;
        }
    body_->GetWorld()->DestroyBody(body_);
    body_ = nullptr;
    if (physics_) std::erase(physics_->rigidbodies_, this);
}

Vec2 Body::linearVelocity() const {
    return body_ ? FromBox2D(body_->GetLinearVelocity()) : Vec2{};
}

void Body::SetLinearVelocity(Vec2 v) {
    // A velocity set by hand replaces any move towards a written position.
    pending_ = driving_ = driven_ = false;
    if (body_) body_->SetLinearVelocity(ToBox2D(v));
}

void Body::ApplyForce(Vec2 f) {
    // Box2D keeps the force until the next step and clears it after that one.
    if (body_) body_->ApplyForceToCenter(ToBox2D(f), true);
}

void Body::SetLinearDamping(float d) {
    damping_ = d;
    if (body_) body_->SetLinearDamping(d);
}

void Body::SetType(BodyType t) {
    // Changing the type restarts the body's contacts, so only on a real change.
    if (t == type_) return;
    type_ = t;
    pending_ = driving_ = driven_ = false;
    if (!body_) return;
    body_->SetType(ToBox2D(t));
    ApplyMass();
}

void Body::SetMass(float m) {
    mass_ = m;
    ApplyMass();
}

void Body::SetGravityScale(float g) {
    gravityScale_ = g;
    if (body_) body_->SetGravityScale(g);
}

void Body::SetBullet(bool on) {
    bullet_ = on;
    if (body_) body_->SetBullet(on);
}

void Body::SetFixedRotation(bool on) {
    fixedRotation_ = on;
    if (!body_) return;
    body_->SetFixedRotation(on);
    ApplyMass();
}

Vec2 Body::position() const {
    if (body_) return FromBox2D(body_->GetPosition());
    const Vec3 p = transform().position();
    return {p.x, p.y};
}

// Box2D derives the mass from the fixtures' density whenever they change; the
// body's own mass replaces it, with the rotational inertia scaled along.
void Body::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    const float m = std::max(mass_, kMinMass);
    md.I = md.mass > 0 ? md.I * (m / md.mass) : 0;
    md.mass = m;
    body_->SetMassData(&md);
}

void Body::OnPositionWritten(Vec3 p) {
    if (!body_) return;
    const Vec2 to{p.x, p.y};
    if (type_ == BodyType::Kinematic && stepped_) {
        if (physics_ && physics_->stepsLeft() > 0) {
            pending_ = false;
            Drive(to, physics_->stepsLeft(), physics_->stepLength());
        } else {
            pending_ = true;
            target_ = to;
        }
        return;
    }
    pending_ = driving_ = false;
    if (!(body_->GetPosition() == ToBox2D(to))) body_->SetTransform(ToBox2D(to), body_->GetAngle());
}

void Body::JumpToObject() {
    if (!body_) return;
    const Vec3 p = transform().position();
    pending_ = driving_ = false;
    if (type_ == BodyType::Kinematic && driven_) {
        driven_ = false;
        body_->SetLinearVelocity(b2Vec2(0, 0));
    }
    body_->SetTransform(ToBox2D(Vec2{p.x, p.y}), body_->GetAngle());
}

// Moves the kinematic body so that it arrives at `target` after `steps` steps.
void Body::Drive(Vec2 target, int steps, float h) {
    const Vec2 from = FromBox2D(body_->GetPosition());
    const float t = static_cast<float>(steps) * h;
    body_->SetLinearVelocity(ToBox2D((target - from) * (1.0f / t)));
    driveTarget_ = target;
    driving_ = driven_ = true;
}

void Body::BeforeSteps(int steps, float h) {
    if (!body_ || steps <= 0) return;
    stepped_ = true;
    if (type_ != BodyType::Kinematic) return;
    if (pending_) {
        pending_ = false;
        Drive(target_, steps, h);
    } else if (driven_) {
        // Not written since the last move: the body stands still.
        driven_ = false;
        body_->SetLinearVelocity(b2Vec2(0, 0));
    }
}

namespace {
bool IsPlusZero(float v) {
    return v == 0 && !std::signbit(v);
}
}  // namespace

// A kinematic body that stood still through the last step and stands still
// through this one, with no contact in sight, sleeps through it: Box2D would
// solve it alone, move it by nothing and find its bounds where they are. The
// second still step matters: the first after a move still shrinks its bounds
// in the broad phase. Anything that could make the step differ wakes it first.
void Body::BeforeStep() {
    if (!body_) return;
    if (type_ != BodyType::Kinematic) {
        stillStep_ = false;
        return;
    }
    const b2Vec2 v = body_->GetLinearVelocity();
    const bool still =
        IsPlusZero(v.x) && IsPlusZero(v.y) && IsPlusZero(body_->GetAngularVelocity());
    const bool rest = still && stillStep_ && body_->GetContactList() == nullptr;
    stillStep_ = still;
    if (rest == body_->IsAwake()) body_->SetAwake(!rest);
}

void Body::AfterStep() {
    // A driven body keeps showing the position it was written to.
    if (!body_ || type_ == BodyType::Static || driving_) return;
    Transform& tf = transform();
    const b2Vec2 p = body_->GetPosition();
    tf.SetPositionFromPhysics({p.x, p.y, tf.position().z});
    if (!fixedRotation_) {
        Vec3 e = tf.angles();
        e.z = body_->GetAngle() * 180.0f / std::numbers::pi_v<float>;
        tf.SetAngles(e);
    }
}

// Stood still through the last step, exactly at `p`: its bounds in the broad
// phase are those of `p` already.
bool Body::StillAt(Vec2 p) const {
    const b2Vec2 at = body_->GetPosition();
    // Bit for bit, -0 apart from 0; memcmp, as the browser build's library
    // has no std::bit_cast.
    const float here[2] = {at.x, at.y}, there[2] = {p.x, p.y};
    return stillStep_ && std::memcmp(here, there, sizeof here) == 0;
}

void Body::AfterSteps(bool& contactsAsked) {
    if (!body_ || !driving_) return;
    // Lands exactly on the written position; the velocity stays reported
    // until the next physics stage.
    driving_ = false;
    if (!contactsAsked || !StillAt(driveTarget_)) {
        body_->SetTransform(ToBox2D(driveTarget_), body_->GetAngle());
        contactsAsked = true;
    }
    Transform& tf = transform();
    tf.SetPositionFromPhysics({driveTarget_.x, driveTarget_.y, tf.position().z});
}

// ---------------------------------------------------------------------------
// Shapes

Shape::~Shape() {
    Release();
}

Body* Shape::attachedBody() const {
    return Get<Body>();
}

b2Body* Shape::hostBody() const {
    Body* rb = attachedBody();
    return rb && rb->body_ ? rb->body_ : ownBody_;
}

void Shape::OnAttached() {
    physics_ = &engine().physics();
    Body* rb = attachedBody();
    if (!rb || !rb->body_) {
        const Vec3 p = transform().position();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(p.x, p.y);
        def.userData.pointer = UserData(this);
        ownBody_ = physics_->world().CreateBody(&def);
    }
    Rebuild();
}

void Shape::OnDetached() {
    Release();
}

void Shape::Release() {
    DestroyFixture();
    if (ownBody_) {
        ownBody_->GetWorld()->DestroyBody(ownBody_);
        ownBody_ = nullptr;
    }
    detached_ = true;
}

void Shape::DestroyFixture() {
    if (!fixture_) return;
    if (physics_) physics_->Forget(this);
    fixture_->GetBody()->DestroyFixture(fixture_);
    fixture_ = nullptr;
}

void Shape::Rebuild() {
    if (detached_ || !physics_) return;
    DestroyFixture();
    if (enabled_)
        if (b2Body* host = hostBody()) MakeFixture(*host);
    if (Body* rb = attachedBody()) rb->ApplyMass();
}

void Shape::CreateFixture(b2Body& body, const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = friction_;
    def.restitution = restitution_;
    def.restitutionThreshold = bounceThreshold_;
    def.density = density_;
    def.isSensor = trigger_;
    def.userData.pointer = UserData(this);
    fixture_ = body.CreateFixture(&def);
}

void Shape::OnPositionWritten(Vec3 p) {
    if (!ownBody_) return;
    const b2Vec2 to(p.x, p.y);
    if (!(ownBody_->GetPosition() == to)) ownBody_->SetTransform(to, 0);
}

void Shape::MakeTrigger(bool on) {
    Change(*this, trigger_, on);
}
void Shape::SetEnabled(bool on) {
    Change(*this, enabled_, on);
}
void Shape::SetFriction(float f) {
    Change(*this, friction_, f);
}
void Shape::SetRestitution(float r) {
    Change(*this, restitution_, r);
}
void Shape::SetBounceThreshold(float v) {
    Change(*this, bounceThreshold_, v);
}
void Shape::SetDensity(float d) {
    Change(*this, density_, d);
}
void Shape::SetOffset(Vec2 o) {
    Change(*this, offset_, o);
}

void BoxShape::SetSize(Vec2 s) {
    Change(*this, size_, s);
}

void BoxShape::MakeFixture(b2Body& body) {
    b2PolygonShape shape;
    shape.SetAsBox(std::max(std::fabs(size_.x) * 0.5f, kMinExtent),
                   std::max(std::fabs(size_.y) * 0.5f, kMinExtent), ToBox2D(offset_), 0);
    CreateFixture(body, shape);
}

void CircleShape::SetRadius(float r) {
    Change(*this, radius_, r);
}

void CircleShape::MakeFixture(b2Body& body) {
    b2CircleShape shape;
    shape.m_radius = std::max(std::fabs(radius_), kMinExtent);
    shape.m_p = ToBox2D(offset_);
    CreateFixture(body, shape);
}

}  // namespace rally
