// 2-D physics through the real frame loop: forces, fixed steps at any frame
// rate, contact delivery, kinematic paddles, fast balls, collider changes and
// objects going away in the middle of play.
#include "platform/physics.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless.h"

namespace rally {
namespace {

constexpr float kStep = 1.0f / 120.0f;  // the engine's default fixed step

// Writes down what the engine delivers to its object, and runs hooks.
class Recorder : public Behaviour {
  public:
    std::vector<std::string> hits;     // "tag/name" of the other object, solid contacts
    std::vector<std::string> entries;  // "tag/name" of the collider that entered or was entered
    std::function<void(const Collision2D&)> onHit;
    std::function<void(Collider2D&)> onEnter;
    std::function<void()> onUpdate;

    void OnCollisionEnter2D(const Collision2D& c) override {
        hits.push_back(c.gameObject->tag() + "/" + c.gameObject->name());
        if (onHit) onHit(c);
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        entries.push_back(other.gameObject().tag() + "/" + other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// A small arena built straight into an engine.
struct Arena {
    Engine e;

    // A bouncy bullet ball, like the game's.
    GameObject& Ball(Vec2 at, Vec2 v, float radius = 0.25f) {
        GameObject& o = e.CreateObject("Ball", "Ball");
        o.transform().SetPosition({at.x, at.y, 0});
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetBullet(true);
        auto& c = o.AddComponent<CircleCollider2D>();
        c.SetRadius(radius);
        c.SetRestitution(1);
        c.SetFriction(0);
        rb.SetVelocity(v);
        o.AddComponent<Recorder>();
        return o;
    }
    // A box collider without a body of its own: fixed to the world.
    GameObject& Box(std::string name, std::string tag, Vec2 at, Vec2 size, bool trigger = false) {
        GameObject& o = e.CreateObject(std::move(name), std::move(tag));
        o.transform().SetPosition({at.x, at.y, 0});
        auto& c = o.AddComponent<BoxCollider2D>();
        c.SetSize(size);
        c.SetTrigger(trigger);
        o.AddComponent<Recorder>();
        return o;
    }
};

Rigidbody2D& Body(GameObject& o) {
    return *o.GetComponent<Rigidbody2D>();
}
Recorder& Rec(GameObject& o) {
    return *o.GetComponent<Recorder>();
}
Vec3 Pos(GameObject& o) {
    return o.transform().position();
}

// ---------------------------------------------------------------------------
// Forces

struct ForceCase {
    const char* what;
    double firstFrame;     // seconds of the frame right after the force is added
    bool colliderFirst;    // the collider is added before the body (the body adopts it)
    bool resizeAfterMass;  // the collider changes after the mass was set
};

TEST(PhysicsForce, ChangesVelocityByForceTimesStepOverMassExactlyOnce) {
    const ForceCase cases[] = {
        {"60 fps frame of two steps", 1.0 / 60, false, false},
        {"frame without steps keeps it for the next", 1e-4, false, false},
        {"body added after its collider", 1.0 / 60, true, false},
        {"collider resized after the mass was set", 1.0 / 60, false, true},
    };
    const float mass = 2;
    const Vec2 f{12, -6};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        GameObject& o = a.e.CreateObject("Ball", "Ball");
        Rigidbody2D* rb = nullptr;
        if (c.colliderFirst) {
            o.AddComponent<CircleCollider2D>();
            rb = &o.AddComponent<Rigidbody2D>();
        } else {
            rb = &o.AddComponent<Rigidbody2D>();
            o.AddComponent<CircleCollider2D>();
        }
        rb->SetMass(mass);
        if (c.resizeAfterMass) o.GetComponent<CircleCollider2D>()->SetRadius(3);
        ASSERT_FLOAT_EQ(rb->body()->GetMass(), mass);
        ASSERT_EQ(o.GetComponent<CircleCollider2D>()->fixture()->GetBody(), rb->body());

        rb->AddForce(f);
        a.e.RunFrame(c.firstFrame);
        const Vec2 dv = f * (kStep / mass);
        const bool stepped = c.firstFrame >= kStep;
        EXPECT_FLOAT_EQ(rb->velocity().x, stepped ? dv.x : 0);
        for (int i = 0; i < 2; ++i) {
            a.e.RunFrame(1.0 / 60);
            EXPECT_FLOAT_EQ(rb->velocity().x, dv.x);
            EXPECT_FLOAT_EQ(rb->velocity().y, dv.y);
        }
        EXPECT_GT(Pos(o).x, 0);  // the transform follows the body
    }
}

// ---------------------------------------------------------------------------
// Fixed steps

// A ball under gravity with drag that bounces off a floor and a wall for 1 s.
Vec3 FlightAt(int fps) {
    Arena a;
    a.e.physics().SetGravity({0, -9.81f});
    GameObject& ball = a.Ball({0, 2}, {7, 3});
    Body(ball).SetDrag(0.3f);
    a.Box("Floor", "wall", {0, -1}, {40, 1});
    a.Box("Right", "wall", {4, 0}, {1, 40});
    HeadlessRunner run(a.e, fps);
    run.RunSeconds(1);
    EXPECT_GE(Rec(ball).hits.size(), 1u);
    return Pos(ball);
}

TEST(PhysicsSteps, SameTrajectoryAt30And60And144Fps) {
    const Vec3 ref = FlightAt(60);
    for (int fps : {30, 144}) {
        SCOPED_TRACE(fps);
        const Vec3 p = FlightAt(fps);
        EXPECT_NEAR(p.x, ref.x, 1e-4);
        EXPECT_NEAR(p.y, ref.y, 1e-4);
    }
}

// ---------------------------------------------------------------------------
// Contacts

TEST(PhysicsContacts, DeliveredWithTheOtherCollidersTagAndName) {
    struct Case {
        const char* tag;
        const char* name;
        bool trigger;
    };
    const Case cases[] = {
        {"wall", "Top wall", false},
        {"Player", "Player 2", false},
        {"Untagged", "Goal", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        GameObject& ball = a.Ball({0, 0}, {10, 0});
        GameObject& other = a.Box(c.name, c.tag, {3, 0}, {1, 4}, c.trigger);
        HeadlessRunner(a.e, 60).RunSeconds(0.5);
        const std::vector<std::string> theirs{std::string(c.tag) + "/" + c.name};
        const std::vector<std::string> ball_s{"Ball/Ball"};
        EXPECT_EQ(c.trigger ? Rec(ball).entries : Rec(ball).hits, theirs);
        EXPECT_EQ(c.trigger ? Rec(other).entries : Rec(other).hits, ball_s);
        EXPECT_TRUE((c.trigger ? Rec(ball).hits : Rec(ball).entries).empty());
        if (c.trigger)
            EXPECT_GT(Pos(ball).x, 3.5f);  // went through
        else
            EXPECT_LT(Body(ball).velocity().x, 0);  // bounced
    }
}

TEST(PhysicsContacts, MovingTheBallInsideTriggerEntryWorks) {
    Arena a;
    GameObject& ball = a.Ball({0, 0}, {10, 0});
    GameObject& zone = a.Box("Goal", "Untagged", {4, 0}, {1, 10}, true);
    int served = 0;
    Rec(zone).onEnter = [&](Collider2D& other) {
        // What a goal zone does: stop the ball at the centre and serve again.
        auto* rb = other.attachedRigidbody();
        rb->SetVelocity({});
        other.transform().SetPosition({0, 0, 0});
        rb->AddForce({1200, 0});
        ++served;
    };
    // 10 u/s serve after serve: into the zone every 0.33 s or so.
    HeadlessRunner run(a.e, 60);
    ASSERT_TRUE(run.RunUntil([&] { return served == 4; }, 2));
    run.Step();
    EXPECT_EQ(Rec(zone).entries.size(), 4u);
    EXPECT_LT(Pos(ball).x, 1);
    EXPECT_NEAR(Body(ball).velocity().x, 10, 1e-4);
}

TEST(PhysicsContacts, DisabledColliderTakesNoContactsUntilEnabledAgain) {
    for (bool ballSide : {false, true}) {
        SCOPED_TRACE(ballSide ? "ball's collider" : "wall's collider");
        Arena a;
        GameObject& ball = a.Ball({0, 0}, {10, 0});
        a.Box("Right", "wall", {3, 0}, {1, 10});
        Collider2D* off = ballSide ? static_cast<Collider2D*>(ball.GetComponent<CircleCollider2D>())
                                   : a.e.Find("Right")->GetComponent<BoxCollider2D>();
        off->SetEnabled(false);
        EXPECT_EQ(off->fixture(), nullptr);
        HeadlessRunner run(a.e, 60);
        run.RunSeconds(0.5);
        EXPECT_GT(Pos(ball).x, 4);  // straight through
        EXPECT_TRUE(Rec(ball).hits.empty());

        off->SetEnabled(true);
        ball.transform().SetPosition({0, 0, 0});
        run.RunSeconds(0.5);
        EXPECT_EQ(Rec(ball).hits, std::vector<std::string>{"wall/Right"});
    }
}

// ---------------------------------------------------------------------------
// Kinematic paddles

TEST(PhysicsKinematic, WrittenPositionDrivesBodyAndVelocityReportsTheMove) {
    Arena a;
    GameObject& paddle = a.e.CreateObject("Player 1", "Player");
    auto& rb = paddle.AddComponent<Rigidbody2D>();
    rb.SetBodyType(BodyType::Kinematic);
    paddle.AddComponent<BoxCollider2D>().SetSize({0.5f, 3});
    paddle.AddComponent<Recorder>();
    // Laid out before any step: placed at once, no sweep through the arena.
    paddle.transform().SetPosition({-8, 0, 0});
    GameObject& ball = a.Ball({-8, 2.5f}, {});

    float seen = 0;
    float y = 0;
    bool moving = true;
    Rec(paddle).onUpdate = [&] {
        seen = rb.velocity().y;
        if (!moving) return;
        y += 0.1f;  // 6 u/s at 60 fps
        paddle.transform().SetPosition({-8, y, 0});
        EXPECT_EQ(Pos(paddle).y, y);  // shown at once
    };
    HeadlessRunner run(a.e, 60);
    run.RunFrames(1);
    EXPECT_EQ(rb.position().x, -8);
    EXPECT_EQ(rb.position().y, 0);
    EXPECT_EQ(seen, 0);
    run.RunFrames(30);
    EXPECT_NEAR(seen, 6, 1e-3);
    EXPECT_NEAR(rb.position().y, y - 0.1f, 1e-5);  // arrived where the last frame wrote
    // The ball above was pushed up along with the paddle.
    EXPECT_EQ(Rec(ball).hits, std::vector<std::string>{"Player/Player 1"});
    EXPECT_GT(Body(ball).velocity().y, 5);

    moving = false;
    run.RunFrames(1);
    EXPECT_NEAR(seen, 6, 1e-3);  // the last write's move
    run.RunFrames(1);
    EXPECT_EQ(seen, 0);  // no new write: standing still
    EXPECT_NEAR(rb.position().y, y, 1e-5);

    // A frame without steps keeps the target waiting for the next steps.
    ball.transform().SetPosition({5, 0, 0});
    Body(ball).SetVelocity({});
    paddle.transform().SetPosition({-8, y + 1, 0});
    a.e.RunFrame(1e-4);
    EXPECT_NEAR(rb.position().y, y, 1e-5);
    EXPECT_EQ(Pos(paddle).y, y + 1);
    a.e.RunFrame(1.0 / 60 - 1e-4);
    EXPECT_NEAR(rb.velocity().y, 60, 1e-2);
    EXPECT_EQ(rb.position().y, y + 1);
    EXPECT_EQ(Pos(paddle).y, y + 1);

    // Faster than Box2D lets a body travel: still there at the end of the frame.
    paddle.transform().SetPosition({-8, y - 20, 0});
    a.e.RunFrame(1.0 / 60);
    EXPECT_EQ(rb.position().y, y - 20);
    EXPECT_EQ(Pos(paddle).y, y - 20);
}

TEST(PhysicsKinematic, AJumpIsNotFeltAndALaterWriteDrivesFromThere) {
    Arena a;
    GameObject& paddle = a.e.CreateObject("Player 1", "Player");
    auto& rb = paddle.AddComponent<Rigidbody2D>();
    rb.SetBodyType(BodyType::Kinematic);
    paddle.AddComponent<BoxCollider2D>().SetSize({0.5f, 3});
    paddle.transform().SetPosition({-8, 0, 0});
    GameObject& ball = a.Ball({-4, 0}, {});
    HeadlessRunner run(a.e, 60);
    run.RunFrames(2);
    // A new layout puts the paddle beyond the ball: it jumps there, and then
    // moves up as its behaviour writes.
    paddle.transform().SetPosition({-2, 0, 0});
    rb.JumpToObject();
    paddle.transform().SetPosition({-2, 0.5f, 0});
    run.RunFrames(1);
    EXPECT_EQ(rb.position().x, -2);
    EXPECT_EQ(rb.position().y, 0.5f);
    EXPECT_NEAR(rb.velocity().x, 0, 1e-5);
    EXPECT_NEAR(rb.velocity().y, 30, 1e-3);
    EXPECT_EQ(Body(ball).velocity().x, 0);  // never swept into
    EXPECT_EQ(Pos(ball).x, -4);
}

// ---------------------------------------------------------------------------
// Fast balls

TEST(PhysicsFastBall, NeverPassesWallOrThinTriggerAtLowFrameRates) {
    struct Case {
        bool trigger;
        float speed;
        int fps;
    };
    const Case cases[] = {
        {false, 200, 30}, {false, 200, 144}, {false, 230, 10},
        {true, 200, 30},  {true, 200, 144},  {true, 230, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.trigger ? "trigger" : "wall") << " " << c.speed
                                        << " u/s at " << c.fps << " fps");
        Arena a;
        GameObject& ball = a.Ball({0, 0.3f}, {});
        // Thinner than one step of the ball's travel.
        GameObject& bar =
            a.Box("Right", c.trigger ? "Untagged" : "wall", {5, 0}, {0.1f, 10}, c.trigger);
        HeadlessRunner run(a.e, c.fps);
        run.Step();  // behaviours awake before the ball flies
        Body(ball).SetVelocity({c.speed, 0});
        for (int i = 0; i < c.fps / 2; ++i) {
            run.Step();
            if (!c.trigger) {
                ASSERT_LT(Pos(ball).x, 5) << "frame " << i;
            }
        }
        if (c.trigger) {
            EXPECT_EQ(Rec(bar).entries, std::vector<std::string>{"Ball/Ball"});
            EXPECT_EQ(Rec(ball).entries, std::vector<std::string>{"Untagged/Right"});
        } else {
            EXPECT_EQ(Rec(ball).hits, std::vector<std::string>{"wall/Right"});
            EXPECT_LT(Body(ball).velocity().x, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Collider changes

// Lays a floor out every frame, as the arena fit does with its walls.
TEST(PhysicsColliders, FloorRewrittenEveryFrameKeepsHoldingTheBall) {
    Arena a;
    a.e.physics().SetGravity({0, -10});
    GameObject& ball = a.Ball({0, 1}, {});
    ball.GetComponent<CircleCollider2D>()->SetRestitution(0);
    GameObject& floor = a.e.CreateObject("Floor", "wall");
    auto& box = floor.AddComponent<BoxCollider2D>();
    float top = 0;  // the floor's upper face
    auto& layout = floor.AddComponent<Recorder>();
    layout.onUpdate = [&] {
        box.SetSize({20, 1});
        box.SetOffset({0, top - 0.5f});
    };
    HeadlessRunner run(a.e, 60);
    run.RunSeconds(1);
    // Same values each frame: the fixture stays, so the contact began once.
    const b2Fixture* fixture = box.fixture();
    run.RunSeconds(1);
    EXPECT_EQ(box.fixture(), fixture);
    EXPECT_EQ(Rec(ball).hits, std::vector<std::string>{"wall/Floor"});
    EXPECT_NEAR(Pos(ball).y, top + 0.25f, 0.02f);

    // A floor rising a little every frame carries the ball up.
    layout.onUpdate = [&] {
        top += 0.005f;
        box.SetSize({20 + top, 1});
        box.SetOffset({0, top - 0.5f});
    };
    run.RunSeconds(1);
    EXPECT_NEAR(top, 0.3f, 1e-3);
    EXPECT_NEAR(Pos(ball).y, top + 0.25f, 0.03f);
}

TEST(PhysicsColliders, StaticEveryFrameStopsTheBallWhereItIs) {
    Arena a;
    GameObject& ball = a.Ball({0, 0}, {5, 1});
    HeadlessRunner run(a.e, 60);
    run.RunFrames(10);
    Rec(ball).onUpdate = [&] { Body(ball).SetBodyType(BodyType::Static); };
    run.RunFrames(1);
    const Vec3 at = Pos(ball);
    run.RunFrames(30);
    EXPECT_EQ(Pos(ball), at);
    EXPECT_EQ(Body(ball).velocity(), (Vec2{0, 0}));
    EXPECT_EQ(Body(ball).body()->GetType(), b2_staticBody);
}

// ---------------------------------------------------------------------------
// Objects going away

TEST(PhysicsDestroy, ObjectsDestroyedInContactHandlersOrMidPlayAreSafe) {
    enum Who { Other, Self, Both, SceneLoad };
    for (Who who : {Other, Self, Both, SceneLoad}) {
        SCOPED_TRACE(who);
        Arena a;
        a.e.RegisterScene(0, "empty", [](Engine&) {});
        GameObject& ball = a.Ball({0, 0}, {10, 0});
        // The ball is inside a trigger over the wall when it hits the wall.
        GameObject& wall = a.Box("Right", "wall", {3, 0}, {1, 10});
        a.Box("Zone", "Untagged", {3, 0}, {1.2f, 10}, true);
        Rec(ball).onHit = [&](const Collision2D& c) {
            if (who == Other || who == Both) a.e.Destroy(*c.gameObject);
            if (who == Self || who == Both) a.e.Destroy(ball);
            if (who == SceneLoad) a.e.LoadScene(0);
        };
        Ref<GameObject> ballRef(ball), wallRef(wall);
        HeadlessRunner run(a.e, 60);
        run.RunSeconds(1);
        EXPECT_EQ(static_cast<bool>(wallRef), who == Self);
        EXPECT_EQ(static_cast<bool>(ballRef), who == Other);
        if (who == Other) {
            EXPECT_EQ(Rec(ball).hits.size(), 1u);  // bounced once, the wall is gone
            EXPECT_LT(Pos(ball).x, -4);
        }
        if (who == Self) {
            EXPECT_EQ(wall.GetComponent<BoxCollider2D>()->fixture()->GetBody()->GetContactList(),
                      nullptr);
        }
        EXPECT_EQ(a.e.physics().world().GetBodyCount(),
                  static_cast<int>(a.e.FindComponents<Collider2D>().size()));
    }
}

}  // namespace
}  // namespace rally
