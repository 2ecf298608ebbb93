#pragma once
// 2-D physics on Box2D.
//
// A Body makes its object a body; shapes on the same object become its
// fixtures (a shape on an object without a body is fixed to the world).
// Writing the object's position moves the body: a dynamic or static body jumps
// there; a kinematic body is driven there over the next physics steps with the
// velocity of that move, so contacts feel the motion and linearVelocity() reports it.
// After each step bodies write their positions back to their transforms.
//
// The engine steps the world at a fixed rate (Time::stepTime) from an
// accumulator, so play is the same at any frame rate. Contacts and trigger
// entries are buffered during a step and delivered after it, before the frame's
// per-frame steps; nothing here may be called from inside Box2D's own callbacks,
// and the game never sees those.
//
// Kinematic moves: the velocity of a move is (written - current) / (n x h) for
// the n steps of the next physics stage with steps; a frame without steps keeps
// the written position waiting; with no new write the body stands still again.
//
// Limits:
// - Box2D moves a body at most 2 world units per step, so speeds above 2/h
//   (240 units/s at the default 120 Hz step) are cut down to that; a
//   kinematic body still lands on its written position at the stage's end.
// - Solid contacts use continuous collision: a dynamic body never passes a
//   static or kinematic shape, and a bullet never passes a dynamic one.
// - Box2D's continuous collision ignores triggers. A bullet body also notices
//   a trigger it crosses entirely within one step, swept along the straight
//   line from where the step began to where it ended; a non-bullet body can
//   pass a trigger unnoticed when it moves farther in one step than the
//   trigger's thickness plus its own size. A bullet that bounces off a wall
//   within one step is swept along that same straight line, so a trigger
//   should not cover a wall's face.
// - Kinematic and static bodies touch only dynamic ones (Box2D's rule).
// - Shape sizes and offsets are world units around the object's position;
//   the object's scale and rotation do not apply. Dynamic bodies never
//   sleep; a kinematic one standing still with nothing near is left out of
//   the steps, which would not move it.
// - A body stays in the world while its object is hidden.
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

class b2Body;
class b2Fixture;
class b2Shape;
class b2World;
struct b2Transform;

namespace rally {

class PhysicsWorld;
class Shape;

enum class BodyType { Dynamic, Kinematic, Static };

class Body : public Component {
  public:
    Vec2 linearVelocity() const;
    void SetLinearVelocity(Vec2 v);
    // A force in the ordinary continuous mode: accumulated and applied in the
    // next physics step, so velocity changes by force x step / mass.
    void ApplyForce(Vec2 f);
    float linearDamping() const { return damping_; }
    void SetLinearDamping(float d);
    BodyType type() const { return type_; }
    void SetType(BodyType t);
    void SetMass(float m);
    void SetGravityScale(float g);
    // Continuous collision against moving bodies too, and triggers crossed
    // within one step are noticed (for fast balls).
    void SetBullet(bool on);
    void SetFixedRotation(bool on);
    Vec2 position() const;
    // Puts the body where its object stands now, at once and of any type: a
    // kinematic body is not driven there, so no contact feels the jump (a new
    // layout, not a motion). A later write in the frame drives it from there.
    void JumpToObject();

    ~Body() override;

    // Engine use.
    b2Body* body() const { return body_; }
    void BeforeSteps(int steps, float h);
    void BeforeStep();
    void AfterStep();
    // Lands a driven body; `contactsAsked`: Box2D will look for new contacts
    // before the next step anyway.
    void AfterSteps(bool& contactsAsked);

  protected:
    void OnAttached() override;
    void OnDetached() override;
    // A kinematic body written before it ever took part in a step is placed
    // there at once, so a scene can lay its paddles out without sweeping them.
    void OnPositionWritten(Vec3 p) override;

  private:
    friend class PhysicsWorld;
    friend class Shape;
    void ApplyMass();
    void Drive(Vec2 target, int steps, float h);
    void Release();
    bool StillAt(Vec2 p) const;
    PhysicsWorld* physics_ = nullptr;
    b2Body* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    float damping_ = 0;
    float mass_ = 1;
    float gravityScale_ = 1;
    bool bullet_ = false;
    bool fixedRotation_ = true;
    bool stepped_ = false;    // took part in a physics stage with steps
    bool pending_ = false;    // kinematic: a written position waits for the next steps
    bool driving_ = false;    // kinematic: moving to driveTarget_ during this stage
    bool driven_ = false;     // kinematic: the body's velocity is that of the last move
    bool stillStep_ = false;  // kinematic: stood still through the last step
    Vec2 target_{};
    Vec2 driveTarget_{};
};

// Physics material and trigger switch shared by all shape shapes.
class Shape : public Component {
  public:
    void MakeTrigger(bool on);
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    void SetFriction(float f);
    void SetRestitution(float r);
    // Contacts closing slower than this (units/s) do not bounce; Box2D's default is 1.
    void SetBounceThreshold(float v);
    float density() const { return density_; }
    void SetDensity(float d);
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 o);
    Body* attachedBody() const;

    ~Shape() override;

    // Engine use.
    void Rebuild();
    b2Fixture* fixture() const { return fixture_; }

  protected:
    void OnAttached() override;
    void OnDetached() override;
    void OnPositionWritten(Vec3 p) override;  // moves a shape's own static body
    virtual void MakeFixture(b2Body& body) = 0;
    // Creates fixture_ on `body` from `shape` with this shape's material.
    void CreateFixture(b2Body& body, const b2Shape& shape);
    PhysicsWorld* physics_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;  // static body for shapes on objects without a Body
    bool trigger_ = false;
    bool enabled_ = true;
    float friction_ = 0.4f;
    float restitution_ = 0;
    float bounceThreshold_ = 1;
    float density_ = 1;
    Vec2 offset_{};

  private:
    friend class PhysicsWorld;
    friend class Body;
    void DestroyFixture();
    void Release();
    b2Body* hostBody() const;
    bool detached_ = false;
};

class BoxShape : public Shape {
  public:
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s);

  protected:
    void MakeFixture(b2Body& body) override;

  private:
    Vec2 size_{1, 1};
};

class CircleShape : public Shape {
  public:
    void SetRadius(float r);

  protected:
    void MakeFixture(b2Body& body) override;

  private:
    float radius_ = 0.5f;
};

// What a solid contact reports to the behaviours of each object involved.
struct Contact {
    Shape* shape = nullptr;         // the other object's shape
    SceneObject* object = nullptr;  // the other object
};

// Engine use: a contact or trigger entry that began in a step.
struct PhysicsContact {
    Ref<Shape> a, b;
    bool trigger;  // one of the two is a trigger
};

// Engine use: the Box2D world and the buffered contacts of the last step.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    b2World& world() { return *world_; }
    void SetGravity(Vec2 g);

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
    std::vector<PhysicsContact> TakeBegun();
    void EndSteps();
    // Steps still to run in the current physics stage (0 outside it).
    int stepsLeft() const { return stepsLeft_; }
    float stepLength() const { return h_; }
    // Drops buffered contacts that involve `c` (its fixture is going away).
    void Forget(const Shape* c);

  private:
    friend class Body;
    class Listener;
    struct Sweep;
    void CatchCrossedTriggers(b2Body& body, const b2Transform& from);
    template <class F>
    void ForEachRigidbody(F&& f);
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<b2World> world_;
    std::vector<PhysicsContact> begun_;
    std::vector<Sweep> sweeps_;
    std::vector<Body*> rigidbodies_;  // those with a body, oldest first
    int stepsLeft_ = 0;
    float h_ = 0;
};

}  // namespace rally
