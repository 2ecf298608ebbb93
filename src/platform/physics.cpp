// Placeholder until the Box2D world lands: bodies keep their own state.
#include "platform/physics.h"

#include <box2d/box2d.h>

#include "platform/engine.h"

namespace rally {

class PhysicsWorld::Listener : public b2ContactListener {};

// Gravity is zero until SetGravity is called.
PhysicsWorld::PhysicsWorld()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))), listener_(std::make_unique<Listener>()) {}
// Defined here because b2World and Listener are only forward-declared in the header, and
// unique_ptr needs the complete types to delete them. The listener is declared after the world and
// so is destroyed before it.
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::SetGravity(Vec2 g) {
    world_->SetGravity({g.x, g.y});
}
void PhysicsWorld::BeginSteps(int, float) {}
void PhysicsWorld::Step(float) {}
// Move-constructing the result leaves begun_ empty, so Advance never delivers the same batch
// twice.
std::vector<PhysicsWorld::Contact> PhysicsWorld::TakeBegun() {
    return std::move(begun_);
}
void PhysicsWorld::EndSteps() {}

Vec2 Rigidbody2D::velocity() const {
    return reportedVelocity_;
}
// Writes the field that velocity() returns, so a value set here reads back unchanged.
void Rigidbody2D::SetVelocity(Vec2 v) {
    reportedVelocity_ = v;
}
void Rigidbody2D::AddForce(Vec2) {}
void Rigidbody2D::SetDrag(float d) {
    drag_ = d;
}
void Rigidbody2D::SetBodyType(BodyType t) {
    type_ = t;
}
void Rigidbody2D::SetMass(float m) {
    mass_ = m;
}
void Rigidbody2D::SetGravityScale(float g) {
    gravityScale_ = g;
}
void Rigidbody2D::SetBullet(bool on) {
    bullet_ = on;
}
void Rigidbody2D::SetFixedRotation(bool on) {
    fixedRotation_ = on;
}
// Taken from the transform on each call, dropping z, so it agrees with the last position written
// there.
Vec2 Rigidbody2D::position() const {
    return {transform().position().x, transform().position().y};
}
void Rigidbody2D::BeforeSteps(int, float) {}
void Rigidbody2D::AfterStep() {}
void Rigidbody2D::AfterSteps() {}
void Rigidbody2D::OnAttached() {}
void Rigidbody2D::OnDetached() {}
void Rigidbody2D::OnPositionWritten(Vec3) {}

void Collider2D::SetTrigger(bool on) {
    trigger_ = on;
}
void Collider2D::SetEnabled(bool on) {
    enabled_ = on;
}
void Collider2D::SetFriction(float f) {
    friction_ = f;
}
void Collider2D::SetRestitution(float r) {
    restitution_ = r;
}
void Collider2D::SetOffset(Vec2 o) {
    offset_ = o;
}
// Looked up on each call rather than kept in a field, so there is no stored pointer to keep in
// step with the object's components.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    return GetComponent<Rigidbody2D>();
}
void Collider2D::Rebuild() {}
void Collider2D::OnAttached() {}
void Collider2D::OnDetached() {}
void Collider2D::OnPositionWritten(Vec3) {}
void Collider2D::DestroyFixture() {}
b2Body* Collider2D::hostBody() const {
    return nullptr;
}
void BoxCollider2D::SetSize(Vec2 s) {
    size_ = s;
}
void BoxCollider2D::MakeFixture(b2Body&) {}
void CircleCollider2D::SetRadius(float r) {
    radius_ = r;
}
void CircleCollider2D::MakeFixture(b2Body&) {}

}  // namespace rally
