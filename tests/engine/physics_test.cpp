// 2-D physics through the real frame loop: forces, fixed steps at any frame
// rate, contact delivery, kinematic paddles, fast balls, shape changes and
// objects going away in the middle of play.
#include "engine/physics.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless/headless.h"

namespace rally {
namespace {

constexpr float kStep = 1.0f / 120.0f;  // the engine's default fixed step

// Writes down what the engine delivers to its object, and runs hooks.
class Recorder : public Behaviour {
  public:
    std::vector<std::string> hits;     // "tag/name" of the other object, solid contacts
    std::vector<std::string> entries;  // "tag/name" of the shape that entered or was entered
    std::function<void(const Contact&)> onHit;
    std::function<void(Shape&)> onEnter;
    std::function<void()> onUpdate;

    void OnContact(const Contact& c) override {
        hits.push_back(c.object->tag() + "/" + c.object->name());
        if (onHit) onHit(c);
    }
    void OnTriggerEntry(Shape& other) override {
        entries.push_back(other.object().tag() + "/" + other.object().name());
        if (onEnter) onEnter(other);
    }
    void OnFrame() override {
        if (onUpdate) onUpdate();
    }
};

// A small arena built straight into an engine.
struct Arena {
    Engine e;

    // A bouncy bullet ball, like the game's.
    SceneObject& Ball(Vec2 at, Vec2 v, float radius = 0.25f) {
        SceneObject& o = e.CreateObject("Ball", "Ball");
        o.transform().SetPosition({at.x, at.y, 0});
        auto& rb = o.Add<Body>();
        rb.SetBullet(true);
        auto& c = o.Add<CircleShape>();
        c.SetRadius(radius);
        c.SetRestitution(1);
        c.SetFriction(0);
        rb.SetLinearVelocity(v);
        o.Add<Recorder>();
        return o;
    }
    // A kinematic paddle, placed at once.
    SceneObject& Paddle(Vec2 at) {
        SceneObject& o = e.CreateObject("Player 1", "Player");
        o.Add<Body>().SetType(BodyType::Kinematic);
        o.Add<BoxShape>().SetSize({0.5f, 3});
        o.Add<Recorder>();
        o.transform().SetPosition({at.x, at.y, 0});
        return o;
    }
    // A box shape without a body of its own: fixed to the world.
    SceneObject& Box(std::string name, std::string tag, Vec2 at, Vec2 size, bool trigger = false) {
        SceneObject& o = e.CreateObject(std::move(name), std::move(tag));
        o.transform().SetPosition({at.x, at.y, 0});
        auto& c = o.Add<BoxShape>();
        c.SetSize(size);
        c.MakeTrigger(trigger);
        o.Add<Recorder>();
        return o;
    }
};

Body& BodyOf(SceneObject& o) {
    return *o.Get<Body>();
}
Recorder& Rec(SceneObject& o) {
    return *o.Get<Recorder>();
}
Vec3 Pos(SceneObject& o) {
    return o.transform().position();
}

// ---------------------------------------------------------------------------
// Forces

struct ForceCase {
    const char* what;
    double firstFrame;     // seconds of the frame right after the force is added
    bool shapeFirst;       // the shape is added before the body (the body adopts it)
    bool resizeAfterMass;  // the shape changes after the mass was set
};

TEST(PhysicsForce, ChangesVelocityByForceTimesStepOverMassExactlyOnce) {
    const ForceCase cases[] = {
        {"60 fps frame of two steps", 1.0 / 60, false, false},
        {"frame without steps keeps it for the next", 1e-4, false, false},
        {"body added after its shape", 1.0 / 60, true, false},
        {"shape resized after the mass was set", 1.0 / 60, false, true},
    };
    const float mass = 2;
    const Vec2 f{12, -6};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arena a;
        SceneObject& o = a.e.CreateObject("Ball", "Ball");
        Body* rb = nullptr;
        if (c.shapeFirst) {
            o.Add<CircleShape>();
            rb = &o.Add<Body>();
        } else {
            rb = &o.Add<Body>();
            o.Add<CircleShape>();
        }
        rb->SetMass(mass);
        if (c.resizeAfterMass) o.Get<CircleShape>()->SetRadius(3);
        ASSERT_FLOAT_EQ(rb->body()->GetMass(), mass);
        ASSERT_EQ(o.Get<CircleShape>()->fixture()->GetBody(), rb->body());

        rb->ApplyForce(f);
        a.e.RunFrame(c.firstFrame);
        const Vec2 dv = f * (kStep / mass);
        const bool stepped = c.firstFrame >= kStep;
        EXPECT_FLOAT_EQ(rb->linearVelocity().x, stepped ? dv.x : 0);
        for (int i = 0; i < 2; ++i) {
            a.e.RunFrame(1.0 / 60);
            EXPECT_FLOAT_EQ(rb->linearVelocity().x, dv.x);
            EXPECT_FLOAT_EQ(rb->linearVelocity().y, dv.y);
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
    SceneObject& ball = a.Ball({0, 2}, {7, 3});
    BodyOf(ball).SetLinearDamping(0.3f);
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

TEST(PhysicsContacts, DeliveredWithTheOtherShapesTagAndName) {
    struct Case {
        const char* tag;
        const char* name;
        bool trigger;
    };
    const Case cases[] = {
        {"wall", "Top wall", false},
        {"Player", "Player 2", false},
        {"", "Goal", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        SceneObject& ball = a.Ball({0, 0}, {10, 0});
        SceneObject& other = a.Box(c.name, c.tag, {3, 0}, {1, 4}, c.trigger);
        HeadlessRunner(a.e, 60).RunSeconds(0.5);
        const std::vector<std::string> theirs{std::string(c.tag) + "/" + c.name};
        const std::vector<std::string> ball_s{"Ball/Ball"};
        EXPECT_EQ(c.trigger ? Rec(ball).entries : Rec(ball).hits, theirs);
        EXPECT_EQ(c.trigger ? Rec(other).entries : Rec(other).hits, ball_s);
        EXPECT_TRUE((c.trigger ? Rec(ball).hits : Rec(ball).entries).empty());
        if (c.trigger)
            EXPECT_GT(Pos(ball).x, 3.5f);  // went through
        else
            EXPECT_LT(BodyOf(ball).linearVelocity().x, 0);  // bounced
    }
}

TEST(PhysicsContacts, MovingTheBallInsideTriggerEntryWorks) {
    Arena a;
    SceneObject& ball = a.Ball({0, 0}, {10, 0});
    SceneObject& zone = a.Box("Goal", "", {4, 0}, {1, 10}, true);
    int served = 0;
    Rec(zone).onEnter = [&](Shape& other) {
        // What a goal zone does: stop the ball at the centre and serve again.
        auto* rb = other.attachedBody();
        rb->SetLinearVelocity({});
        other.transform().SetPosition({0, 0, 0});
        rb->ApplyForce({1200, 0});
        ++served;
    };
    // 10 u/s serve after serve: into the zone every 0.33 s or so.
    HeadlessRunner run(a.e, 60);
    ASSERT_TRUE(run.RunUntil([&] { return served == 4; }, 2));
    run.Step();
    EXPECT_EQ(Rec(zone).entries.size(), 4u);
    EXPECT_LT(Pos(ball).x, 1);
    EXPECT_NEAR(BodyOf(ball).linearVelocity().x, 10, 1e-4);
}

TEST(PhysicsContacts, DisabledShapeTakesNoContactsUntilEnabledAgain) {
    for (bool ballSide : {false, true}) {
        SCOPED_TRACE(ballSide ? "ball's shape" : "wall's shape");
        Arena a;
        SceneObject& ball = a.Ball({0, 0}, {10, 0});
        a.Box("Right", "wall", {3, 0}, {1, 10});
        Shape* off = ballSide ? static_cast<Shape*>(ball.Get<CircleShape>())
                              : a.e.FindByName("Right")->Get<BoxShape>();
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
    // Laid out before any step: placed at once, no sweep through the arena.
    SceneObject& paddle = a.Paddle({-8, 0});
    auto& rb = BodyOf(paddle);
    SceneObject& ball = a.Ball({-8, 2.5f}, {});

    float seen = 0;
    float y = 0;
    bool moving = true;
    Rec(paddle).onUpdate = [&] {
        seen = rb.linearVelocity().y;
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
    EXPECT_GT(BodyOf(ball).linearVelocity().y, 5);

    moving = false;
    run.RunFrames(1);
    EXPECT_NEAR(seen, 6, 1e-3);  // the last write's move
    run.RunFrames(1);
    EXPECT_EQ(seen, 0);  // no new write: standing still
    EXPECT_NEAR(rb.position().y, y, 1e-5);

    // A frame without steps keeps the target waiting for the next steps.
    ball.transform().SetPosition({5, 0, 0});
    BodyOf(ball).SetLinearVelocity({});
    paddle.transform().SetPosition({-8, y + 1, 0});
    a.e.RunFrame(1e-4);
    EXPECT_NEAR(rb.position().y, y, 1e-5);
    EXPECT_EQ(Pos(paddle).y, y + 1);
    a.e.RunFrame(1.0 / 60 - 1e-4);
    EXPECT_NEAR(rb.linearVelocity().y, 60, 1e-2);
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
    SceneObject& paddle = a.Paddle({-8, 0});
    auto& rb = BodyOf(paddle);
    SceneObject& ball = a.Ball({-4, 0}, {});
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
    EXPECT_NEAR(rb.linearVelocity().x, 0, 1e-5);
    EXPECT_NEAR(rb.linearVelocity().y, 30, 1e-3);
    EXPECT_EQ(BodyOf(ball).linearVelocity().x, 0);  // never swept into
    EXPECT_EQ(Pos(ball).x, -4);
}

// A kinematic body left out of the steps while it stands still must still
// stop a ball, wake for a ball in reach and move when written.
TEST(PhysicsKinematic, AStillBodySleepsOnlyWhileNothingCouldMoveOrTouchIt) {
    Arena a;
    SceneObject& paddle = a.Paddle({-8, 0});
    auto& rb = BodyOf(paddle);
    SceneObject& ball = a.Ball({5, 0}, {});
    auto awake = [&] { return rb.body()->IsAwake(); };
    HeadlessRunner run(a.e, 120);  // one step a frame
    run.RunFrames(1);
    EXPECT_TRUE(awake());  // its first still step
    run.RunFrames(1);
    EXPECT_FALSE(awake());

    // Written: driven at once, and awake for one more still step after the move.
    paddle.transform().SetPosition({-8, 1, 0});
    run.RunFrames(1);
    EXPECT_TRUE(awake());
    EXPECT_NEAR(rb.linearVelocity().y, 120, 1e-2);
    EXPECT_EQ(rb.position().y, 1);
    run.RunFrames(1);
    EXPECT_TRUE(awake());
    EXPECT_EQ(rb.linearVelocity().y, 0);
    run.RunFrames(1);
    EXPECT_FALSE(awake());

    // A fast ball at the sleeping paddle bounces off its face; the paddle is
    // awake while the ball is in reach and sleeps again once it has gone.
    ball.transform().SetPosition({0, 1, 0});
    BodyOf(ball).SetLinearVelocity({-100, 0});
    bool wokeNearBall = false;
    for (int i = 0; i < 60; ++i) {
        run.RunFrames(1);
        ASSERT_GE(Pos(ball).x, -7.75f + 0.25f - 0.02f) << "frame " << i;
        wokeNearBall = wokeNearBall || (awake() && Pos(ball).x < -6);
    }
    EXPECT_TRUE(wokeNearBall);
    EXPECT_EQ(Rec(ball).hits, std::vector<std::string>{"Player/Player 1"});
    EXPECT_NEAR(BodyOf(ball).linearVelocity().x, 100, 1e-2);
    EXPECT_FALSE(awake());

    // A ball at rest just beside it, not touching, keeps it awake: Box2D has
    // paired the two and may find them touching within the next step.
    BodyOf(ball).SetLinearVelocity({});
    ball.transform().SetPosition({-7.45f, 1, 0});
    run.RunFrames(3);
    EXPECT_TRUE(awake());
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
        SceneObject& ball = a.Ball({0, 0.3f}, {});
        // Thinner than one step of the ball's travel.
        SceneObject& bar = a.Box("Right", c.trigger ? "" : "wall", {5, 0}, {0.1f, 10}, c.trigger);
        HeadlessRunner run(a.e, c.fps);
        run.Step();  // behaviours are created before the ball flies
        BodyOf(ball).SetLinearVelocity({c.speed, 0});
        for (int i = 0; i < c.fps / 2; ++i) {
            run.Step();
            if (!c.trigger) {
                ASSERT_LT(Pos(ball).x, 5) << "frame " << i;
            }
        }
        if (c.trigger) {
            EXPECT_EQ(Rec(bar).entries, std::vector<std::string>{"Ball/Ball"});
            EXPECT_EQ(Rec(ball).entries, std::vector<std::string>{"/Right"});
        } else {
            EXPECT_EQ(Rec(ball).hits, std::vector<std::string>{"wall/Right"});
            EXPECT_LT(BodyOf(ball).linearVelocity().x, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Shape changes

// Lays a floor out every frame, as the arena fit does with its walls.
TEST(PhysicsShapes, FloorRewrittenEveryFrameKeepsHoldingTheBall) {
    Arena a;
    a.e.physics().SetGravity({0, -10});
    SceneObject& ball = a.Ball({0, 1}, {});
    ball.Get<CircleShape>()->SetRestitution(0);
    SceneObject& floor = a.e.CreateObject("Floor", "wall");
    auto& box = floor.Add<BoxShape>();
    float top = 0;  // the floor's upper face
    auto& layout = floor.Add<Recorder>();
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

TEST(PhysicsShapes, StaticEveryFrameStopsTheBallWhereItIs) {
    Arena a;
    SceneObject& ball = a.Ball({0, 0}, {5, 1});
    HeadlessRunner run(a.e, 60);
    run.RunFrames(10);
    Rec(ball).onUpdate = [&] { BodyOf(ball).SetType(BodyType::Static); };
    run.RunFrames(1);
    const Vec3 at = Pos(ball);
    run.RunFrames(30);
    EXPECT_EQ(Pos(ball), at);
    EXPECT_EQ(BodyOf(ball).linearVelocity(), (Vec2{0, 0}));
    EXPECT_EQ(BodyOf(ball).body()->GetType(), b2_staticBody);
}

// ---------------------------------------------------------------------------
// Objects going away

TEST(PhysicsDestroy, ObjectsDestroyedInContactHandlersOrMidPlayAreSafe) {
    enum Who { Other, Self, Both, SceneLoad };
    for (Who who : {Other, Self, Both, SceneLoad}) {
        SCOPED_TRACE(who);
        Arena a;
        a.e.RegisterScene(0, "empty", [](Engine&) {});
        SceneObject& ball = a.Ball({0, 0}, {10, 0});
        // The ball is inside a trigger over the wall when it hits the wall.
        SceneObject& wall = a.Box("Right", "wall", {3, 0}, {1, 10});
        a.Box("Zone", "", {3, 0}, {1.2f, 10}, true);
        Rec(ball).onHit = [&](const Contact& c) {
            if (who == Other || who == Both) a.e.Destroy(*c.object);
            if (who == Self || who == Both) a.e.Destroy(ball);
            if (who == SceneLoad) a.e.LoadScene(0);
        };
        Ref<SceneObject> ballRef(ball), wallRef(wall);
        HeadlessRunner run(a.e, 60);
        run.RunSeconds(1);
        EXPECT_EQ(static_cast<bool>(wallRef), who == Self);
        EXPECT_EQ(static_cast<bool>(ballRef), who == Other);
        if (who == Other) {
            EXPECT_EQ(Rec(ball).hits.size(), 1u);  // bounced once, the wall is gone
            EXPECT_LT(Pos(ball).x, -4);
        }
        if (who == Self) {
            EXPECT_EQ(wall.Get<BoxShape>()->fixture()->GetBody()->GetContactList(), nullptr);
        }
        EXPECT_EQ(a.e.physics().world().GetBodyCount(),
                  static_cast<int>(a.e.FindAll<Shape>().size()));
    }
}

}  // namespace
}  // namespace rally
