#pragma once
// 2-D physics on Box2D.
//
// A Rigidbody2D makes its object a body; colliders on the same object become its
// fixtures (a collider on an object without a body is fixed to the world).
// Writing the object's position moves the body: a dynamic or static body jumps
// there; a kinematic body is driven there over the next physics steps with the
// velocity of that move, so contacts feel the motion and velocity() reports it.
// After each step bodies write their positions back to their transforms.
//
// The engine steps the world at a fixed rate (Time::fixedDeltaTime) from an
// accumulator, so play is the same at any frame rate. Contacts and trigger
// entries are buffered during a step and delivered after it, before the frame's
// Update calls; nothing here may be called from inside Box2D's own callbacks,
// and the game never sees those.
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

class b2Body;
class b2Fixture;
class b2World;

namespace rally {

class PhysicsWorld;
class Collider2D;

enum class BodyType { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
  public:
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    // A force in the ordinary continuous mode: accumulated and applied in the
    // next physics step, so velocity changes by force x step / mass.
    void AddForce(Vec2 f);
    float drag() const { return drag_; }
    void SetDrag(float d);
    BodyType bodyType() const { return type_; }
    void SetBodyType(BodyType t);
    float mass() const { return mass_; }
    void SetMass(float m);
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float g);
    // Continuous collision against moving bodies too (for fast balls).
    void SetBullet(bool on);
    void SetFixedRotation(bool on);
    Vec2 position() const;

    // Engine use.
    b2Body* body() const { return body_; }
    void BeforeSteps(int steps, float h);
    void AfterStep();
    void AfterSteps();

  protected:
    void OnAttached() override;
    void OnDetached() override;
    void OnPositionWritten(Vec3 p) override;

  private:
    friend class PhysicsWorld;
    friend class Collider2D;
    b2Body* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    float drag_ = 0;
    float mass_ = 1;
    float gravityScale_ = 1;
    bool bullet_ = false;
    bool fixedRotation_ = true;
    bool kinematicTarget_ = false;
    Vec2 target_{};
    Vec2 reportedVelocity_{};
};

// Physics material and trigger switch shared by all collider shapes.
class Collider2D : public Component {
  public:
    bool isTrigger() const { return trigger_; }
    void SetTrigger(bool on);
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    float friction() const { return friction_; }
    void SetFriction(float f);
    float restitution() const { return restitution_; }
    void SetRestitution(float r);
    float density() const { return density_; }
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 o);
    Rigidbody2D* attachedRigidbody() const;

    // Engine use.
    void Rebuild();
    b2Fixture* fixture() const { return fixture_; }

  protected:
    void OnAttached() override;
    void OnDetached() override;
    void OnPositionWritten(Vec3 p) override;  // moves a collider's own static body
    virtual void MakeFixture(b2Body& body) = 0;
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;  // static body for colliders on objects without a Rigidbody2D
    bool trigger_ = false;
    bool enabled_ = true;
    float friction_ = 0.4f;
    float restitution_ = 0;
    float density_ = 1;
    Vec2 offset_{};

  private:
    friend class PhysicsWorld;
    friend class Rigidbody2D;
    void DestroyFixture();
    b2Body* hostBody() const;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s);

  protected:
    void MakeFixture(b2Body& body) override;

  private:
    Vec2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void SetRadius(float r);

  protected:
    void MakeFixture(b2Body& body) override;

  private:
    float radius_ = 0.5f;
};

// What a solid contact reports to the behaviours of each object involved.
struct Collision2D {
    Collider2D* collider = nullptr;    // the other object's collider
    GameObject* gameObject = nullptr;  // the other object
    Vec2 relativeVelocity{};
};

// Engine use: the Box2D world and the buffered contacts of the last step.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    b2World& world() { return *world_; }
    void SetGravity(Vec2 g);

    struct Contact {
        Ref<Collider2D> a, b;
        bool trigger;  // one of the two is a trigger
    };
    // Advances `steps` fixed steps of length h; after each step the contacts
    // that began are handed to `deliver` (outside Box2D's callbacks).
    template <class F>
    void Advance(int steps, float h, F&& deliver) {
        BeginSteps(steps, h);
        for (int i = 0; i < steps; ++i) {
            Step(h);
            auto begun = TakeBegun();
            deliver(begun);
        }
        EndSteps();
    }

    void BeginSteps(int steps, float h);
    void Step(float h);
    std::vector<Contact> TakeBegun();
    void EndSteps();

  private:
    class Listener;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<Contact> begun_;
};

}  // namespace rally
