// The engine core through its real frame loop: lifecycle calls, routines,
// deferred destruction, scene loads, references.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/headless/headless.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace rally {
namespace {

// Records engine calls into a shared journal.
struct Journal {
    std::vector<std::string> lines;
};

class Probe : public Behaviour {
  public:
    Probe(Journal& j, std::string id) : j_(j), id_(std::move(id)) {}
    void OnCreate() override {
        j_.lines.push_back(id_ + ".Create");
        if (onCreate) onCreate();
    }
    void OnStart() override {
        j_.lines.push_back(id_ + ".Start");
        if (onStart) onStart();
    }
    void OnFrame() override {
        ++updates;
        if (onUpdate) onUpdate();
    }
    std::function<void()> onCreate, onStart, onUpdate;
    int updates = 0;

    Routine Blink(std::vector<double>& at, int waits, float secs) {
        at.push_back(engine().time().realTime());
        for (int i = 0; i < waits; ++i) {
            co_await RealTimeWait{secs};
            at.push_back(engine().time().realTime());
        }
    }

  private:
    Journal& j_;
    std::string id_;
};

// Scene 0 holds one object "p" with a Probe, which `p` points at once loaded.
void RegisterProbeScene(Engine& e, Journal& j, Probe*& p) {
    e.RegisterScene(0, "s", [jp = &j, pp = &p](Engine& en) {
        *pp = &en.CreateObject("p").Add<Probe>(*jp, "p");
    });
}

TEST(EngineLifecycle, CreatedAtLoadStartedBeforeFirstFrameDisabledWaits) {
    Engine e;
    Journal j;
    Probe* a = nullptr;
    Probe* b = nullptr;
    e.RegisterScene(0, "s", [&](Engine& en) {
        a = &en.CreateObject("a").Add<Probe>(j, "a");
        b = &en.CreateObject("b").Add<Probe>(j, "b");
        b->SetEnabled(false);
    });
    e.LoadSceneNow(0);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.Create", "b.Create"}));
    e.RunFrame(1.0 / 60);
    EXPECT_EQ(j.lines.back(), "a.Start");
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    b->SetEnabled(true);
    e.RunFrame(1.0 / 60);
    EXPECT_EQ(j.lines.back(), "b.Start");
    EXPECT_EQ(b->updates, 1);
}

// Lays its object out and writes down when the engine calls it.
class LaidOut : public Behaviour {
  public:
    LaidOut(Journal& j, Vec3 at) : j_(j), at_(at) {}
    void OnCreate() override { j_.lines.push_back(object().name() + ".Create"); }
    void Layout() override {
        j_.lines.push_back(object().name() + ".Layout");
        transform().SetPosition(at_);
    }
    void OnStart() override { j_.lines.push_back(object().name() + ".Start"); }
    void OnTriggerEntry(Shape&) override { j_.lines.push_back(object().name() + ".Entered"); }

  private:
    Journal& j_;
    Vec3 at_;
};

// A zone that lays itself out over the ball finds it there in its first
// physics step, whether the scene made it or a behaviour did during a frame.
TEST(EngineLifecycle, LayoutRunsBeforePhysicsFromTheFirstFrameOnAndBeforeStart) {
    auto makeZone = [](Engine& en, Journal& j) {
        auto& zone = en.CreateObject("zone");
        zone.transform().SetPosition({10, 0, 0});
        zone.Add<BoxShape>().MakeTrigger(true);
        zone.Add<LaidOut>(j, Vec3{0, 0, 0});
        en.CreateObject("off").Add<LaidOut>(j, Vec3{}).SetEnabled(false);
    };
    struct Case {
        const char* name;
        bool inAFrame;  // made by an OnFrame in the first frame, not by the scene
    };
    for (const Case c : {Case{"made by the scene", false}, Case{"made during a frame", true}}) {
        SCOPED_TRACE(c.name);
        Engine e;
        Journal j;
        e.RegisterScene(0, "s", [&](Engine& en) {
            auto& ball = en.CreateObject("ball");
            ball.Add<Body>();
            ball.Add<CircleShape>();
            if (!c.inAFrame) return makeZone(en, j);
            auto& maker = ball.Add<Probe>(j, "maker");
            maker.onUpdate = [&en, &j, &maker, makeZone] {
                if (maker.updates == 1) makeZone(en, j);
            };
        });
        e.LoadSceneNow(0);
        e.RunFrame(1.0 / 60);
        if (c.inAFrame) {
            EXPECT_EQ(j.lines, (std::vector<std::string>{"maker.Create", "maker.Start"}));
            j.lines.clear();
            e.RunFrame(1.0 / 60);
        }
        EXPECT_EQ(j.lines, (std::vector<std::string>{"zone.Create", "off.Create", "zone.Layout",
                                                     "zone.Entered", "zone.Start"}));
        e.RunFrame(1.0 / 60);
        EXPECT_EQ(j.lines.back(), "zone.Layout");
    }
}

TEST(EngineLifecycle, BehaviourEnabledInAnotherStartStartsSameFrameAfterIt) {
    Engine e;
    Journal j;
    e.RegisterScene(0, "s", [&](Engine& en) {
        auto& later = en.CreateObject("later").Add<Probe>(j, "later");
        later.SetEnabled(false);
        auto& boss = en.CreateObject("boss").Add<Probe>(j, "boss");
        boss.onStart = [&later] { later.SetEnabled(true); };
    });
    e.LoadSceneNow(0);
    e.RunFrame(1.0 / 60);
    std::vector<std::string> starts;
    for (auto& l : j.lines)
        if (l.ends_with(".Start")) starts.push_back(l);
    EXPECT_EQ(starts, (std::vector<std::string>{"boss.Start", "later.Start"}));
}

TEST(EngineLifecycle, InactiveObjectIsCreatedWhenFirstShown) {
    Engine e;
    Journal j;
    SceneObject* hidden = nullptr;
    e.RegisterScene(0, "s", [&](Engine& en) {
        hidden = &en.CreateObject("hidden", "", false);
        hidden->Add<Probe>(j, "h");
    });
    e.LoadSceneNow(0);
    e.RunFrame(0.01);
    EXPECT_TRUE(j.lines.empty());
    hidden->SetShown(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"h.Create"}));
    ASSERT_EQ(e.trace().Find("shown").size(), 1u);
    EXPECT_EQ(e.trace().Find("shown")[0].str("object"), "hidden");
}

// The start stage only looks for behaviours after something may have made
// one due; every way of making one due must be noticed. "|" marks frame ends.
TEST(EngineLifecycle, BehavioursMadeReadyDuringARunAreCreatedAndStart) {
    struct Case {
        const char* name;
        // In the first frame's OnFrame, then between the second and third frames.
        std::function<void(Engine&, Journal&, SceneObject&host)> inUpdate, between;
        std::vector<std::string> expected;
    };
    auto none = [](Engine&, Journal&, SceneObject&) {};
    const Case cases[] = {
        {"object created",
         [](Engine& e, Journal& j, SceneObject&) { e.CreateObject("n").Add<Probe>(j, "n"); },
         none,
         {"|", "n.Create", "n.Start", "|", "|"}},
        {"behaviour added to a live object",
         [](Engine&, Journal& j, SceneObject& host) { host.Add<Probe>(j, "n"); },
         none,
         {"|", "n.Create", "n.Start", "|", "|"}},
        {"disabled behaviour enabled",
         [](Engine&, Journal& j, SceneObject& host) { host.Add<Probe>(j, "n").SetEnabled(false); },
         [](Engine&, Journal&, SceneObject& host) { host.behaviours().back()->SetEnabled(true); },
         {"|", "n.Create", "|", "n.Start", "|"}},
        {"hidden object shown",
         [](Engine& e, Journal& j, SceneObject&) {
             e.CreateObject("n", "", false).Add<Probe>(j, "n");
         },
         [](Engine& e, Journal&, SceneObject&) { e.FindByName("n")->SetShown(true); },
         {"|", "|", "n.Create", "n.Start", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        Journal j;
        Probe* p = nullptr;
        RegisterProbeScene(e, j, p);
        e.LoadSceneNow(0);
        p->onUpdate = [&] {
            if (p->updates == 1) c.inUpdate(e, j, p->object());
        };
        for (int frame = 1; frame <= 3; ++frame) {
            if (frame == 3) c.between(e, j, p->object());
            e.RunFrame(0.01);
            j.lines.push_back("|");
        }
        std::vector<std::string> after(std::find(j.lines.begin(), j.lines.end(), "p.Start") + 1,
                                       j.lines.end());
        EXPECT_EQ(after, c.expected);
    }
}

// An object shown while the next scene is built, kept from an earlier one,
// is not the new scene's and still gets its creation step.
TEST(EngineLifecycle, KeptObjectShownDuringALoadIsCreatedAfterIt) {
    Engine e;
    Journal j;
    SceneObject* kept = nullptr;
    e.RegisterScene(0, "a", [&](Engine& en) {
        kept = &en.CreateObject("kept", "", false);
        kept->Add<Probe>(j, "k");
        en.KeepAcrossScenes(*kept);
    });
    e.RegisterScene(1, "b", [&](Engine&) { kept->SetShown(true); });
    e.LoadSceneNow(0);
    e.RunFrame(0.01);
    e.LoadSceneNow(1);
    e.RunFrame(0.01);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"k.Create", "k.Start"}));
}

TEST(EngineObjects, GetComponentFindsBasesAndComponentsAddedAfterAMiss) {
    Engine e;
    auto& o = e.CreateObject("o");
    EXPECT_EQ(o.Get<Shape>(), nullptr);
    auto& box = o.Add<BoxShape>();
    EXPECT_EQ(o.Get<Shape>(), &box);
    EXPECT_EQ(o.Get<BoxShape>(), &box);
    EXPECT_EQ(o.Get<CircleShape>(), nullptr);
    o.Add<CircleShape>();
    EXPECT_EQ(o.Get<Shape>(), &box);  // still the first
    EXPECT_NE(o.Get<CircleShape>(), nullptr);
}

// shownInTree() is kept between asks: every change of a flag, a parent or the
// objects there are must reach every object below it.
TEST(EngineObjects, ShownInTreeFollowsFlagsParentsAndDestruction) {
    struct Case {
        const char* name;
        std::function<void(Engine&, SceneObject& top, SceneObject& mid, SceneObject& other)> change;
        bool leafShown;
    };
    const Case cases[] = {
        {"top hidden",
         [](Engine&, SceneObject& t, SceneObject&, SceneObject&) { t.SetShown(false); }, false},
        {"top hidden and shown again",
         [](Engine&, SceneObject& t, SceneObject&, SceneObject&) {
             t.SetShown(false);
             t.SetShown(true);
         },
         true},
        {"moved under a hidden object",
         [](Engine&, SceneObject&, SceneObject& m, SceneObject& o) { m.SetParent(&o); }, false},
        {"hidden top left",
         [](Engine&, SceneObject& t, SceneObject& m, SceneObject&) {
             t.SetShown(false);
             m.SetParent(nullptr);
         },
         true},
        {"hidden top destroyed, the rest kept",
         [](Engine& e, SceneObject& t, SceneObject& m, SceneObject&) {
             t.SetShown(false);
             m.SetParent(nullptr);
             e.Destroy(t);
             m.SetParent(&t);  // a parent that is about to go
             EXPECT_FALSE(m.shownInTree());
             e.RunFrame(0.01);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        SceneObject& top = e.CreateObject("top");
        SceneObject& mid = e.CreateObject("mid");
        SceneObject& leaf = e.CreateObject("leaf");
        SceneObject& other = e.CreateObject("other", "", false);
        mid.SetParent(&top);
        leaf.SetParent(&mid);
        ASSERT_TRUE(leaf.shownInTree());
        ASSERT_FALSE(other.shownInTree());
        c.change(e, top, mid, other);
        EXPECT_EQ(leaf.shownInTree(), c.leafShown);
        EXPECT_EQ(mid.shownInTree(), c.leafShown);
    }
}

// The per-frame stage keeps a list of the shown objects with a per-frame
// step; what an earlier step of the same frame shows or hides must be
// reached as if every object were looked at in turn.
TEST(EngineLifecycle, PerFrameStepsFollowWhatAnEarlierStepShowsOrHides) {
    struct Case {
        const char* name;
        bool targetFirst;  // the target object comes before the one that acts
        std::function<void(SceneObject&target)> before, act;
        int sameFrame, nextFrame;  // the target's per-frame steps in the two frames
    };
    auto hide = [](SceneObject& t) { t.SetShown(false); };
    auto show = [](SceneObject& t) { t.SetShown(true); };
    auto nothing = [](SceneObject&) {};
    const Case cases[] = {
        {"later object shown", false, hide, show, 1, 1},
        {"earlier object shown", true, hide, show, 0, 1},
        {"later object hidden", false, nothing, hide, 0, 0},
        {"later object's parent hidden", false, nothing,
         [](SceneObject& t) { t.parent()->SetShown(false); }, 0, 0},
        {"earlier object hidden", true, nothing, hide, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;
        Journal j;
        SceneObject& parent = e.CreateObject("parent");
        SceneObject* target = nullptr;
        Probe* actor = nullptr;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == c.targetFirst) {
                target = &e.CreateObject("target");
                target->SetParent(&parent);
                target->Add<Probe>(j, "t");
            } else {
                actor = &e.CreateObject("actor").Add<Probe>(j, "a");
            }
        }
        // A behaviour without a per-frame step beside one with it.
        target->Add<Behaviour>();
        e.RunFrame(0.01);
        auto& probe = *static_cast<Probe*>(target->behaviours().front());
        c.before(*target);
        e.RunFrame(0.01);
        const int before = probe.updates;
        actor->onUpdate = [&] {
            c.act(*target);
            actor->onUpdate = nullptr;
        };
        e.RunFrame(0.01);
        EXPECT_EQ(probe.updates - before, c.sameFrame);
        e.RunFrame(0.01);
        EXPECT_EQ(probe.updates - before, c.sameFrame + c.nextFrame);
    }
}

// A stage calls only the objects that have behaviours, and must still reach
// one that gets its first behaviour from a call earlier in the same stage.
TEST(EngineLifecycle, ShowingReachesBehavioursAddedByAnEarlierCreationStep) {
    Engine e;
    Journal j;
    SceneObject* top = nullptr;
    e.RegisterScene(0, "s", [&](Engine& en) {
        top = &en.CreateObject("top", "", false);
        SceneObject& below = en.CreateObject("below");
        below.SetParent(top);
        Probe& p = top->Add<Probe>(j, "top");
        p.onCreate = [&j, &below] { below.Add<Probe>(j, "below"); };
    });
    e.LoadSceneNow(0);
    e.RunFrame(0.01);
    top->SetShown(true);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"top.Create", "below.Create"}));
}

TEST(EngineRoutines, FirstStepRunsInsideStartThenResumesOnRealTime) {
    Engine e;
    Journal j;
    Probe* p = nullptr;
    RegisterProbeScene(e, j, p);
    e.LoadSceneNow(0);
    HeadlessRunner run(e, 60);
    run.RunFrames(1);
    std::vector<double> at;
    p->StartRoutine(p->Blink(at, 2, 0.5f));
    ASSERT_EQ(at.size(), 1u);  // ran at once
    run.RunSeconds(0.49);
    EXPECT_EQ(at.size(), 1u);
    run.RunSeconds(0.02);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[1] - at[0], 0.5, 1.0 / 60 + 1e-9);
    run.RunSeconds(1);
    EXPECT_EQ(at.size(), 3u);
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST(EngineRoutines, WaitsIgnoreTimeScaleAndSeveralRunsOverlap) {
    Engine e;
    Journal j;
    Probe* p = nullptr;
    RegisterProbeScene(e, j, p);
    e.LoadSceneNow(0);
    e.time().SetSpeed(0.1f);
    HeadlessRunner run(e, 60);
    std::vector<double> a, b;
    p->StartRoutine(p->Blink(a, 1, 1.0f));
    run.RunSeconds(0.5);
    p->StartRoutine(p->Blink(b, 1, 1.0f));
    EXPECT_EQ(e.routineCount(), 2u);
    run.RunSeconds(0.55);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 1u);
    run.RunSeconds(0.5);
    EXPECT_EQ(b.size(), 2u);
}

TEST(EngineRoutines, EndWithTheirOwnerAndWithTheScene) {
    Engine e;
    Journal j;
    Probe* p = nullptr;
    RegisterProbeScene(e, j, p);
    e.RegisterScene(1, "t", [&](Engine&) {});
    e.LoadSceneNow(0);
    std::vector<double> at;
    p->StartRoutine(p->Blink(at, 1, 0.2f));
    e.LoadScene(1);
    e.RunFrame(0.01);
    EXPECT_EQ(e.routineCount(), 0u);
    HeadlessRunner(e, 60).RunSeconds(1);
    EXPECT_EQ(at.size(), 1u);
}

// A held game: no physics, and only the behaviours that run while held take
// their steps and routines, those on the real clock; the others' routines wait
// on the play clock, which stands. A loss of focus holds it when asked; a
// scene load lets go.
TEST(EngineHold, StopsPhysicsStepsAndPlayTimeButNotWhatRunsWhileHeld) {
    Engine e;
    Journal j;
    Probe *game = nullptr, *card = nullptr;
    Body* body = nullptr;
    e.RegisterScene(0, "s", [&](Engine& en) {
        SceneObject& o = en.CreateObject("game");
        game = &o.Add<Probe>(j, "game");
        body = &o.Add<Body>();
        body->SetType(BodyType::Dynamic);
        body->SetGravityScale(0);
        o.Add<CircleShape>().SetRadius(0.1f);
        card = &en.CreateObject("card").Add<Probe>(j, "card");
        card->SetRunsWhileHeld(true);
    });
    e.RegisterScene(1, "t", [](Engine&) {});
    e.LoadSceneNow(0);
    HeadlessRunner run(e, 60);
    run.RunFrames(1);
    body->SetLinearVelocity({1, 0});
    std::vector<double> g, c;
    game->StartRoutine(game->Blink(g, 1, 0.5f));
    card->StartRoutine(card->Blink(c, 1, 0.5f));

    e.Hold(true);
    const int gameFrames = game->updates, cardFrames = card->updates;
    const double play = e.time().playTime();
    const float x = body->position().x;
    run.RunSeconds(1);
    EXPECT_EQ(game->updates, gameFrames);
    EXPECT_EQ(card->updates, cardFrames + 60);
    EXPECT_EQ(body->position().x, x);
    EXPECT_EQ(e.time().playTime(), play);
    EXPECT_GT(e.time().realTime(), play + 0.99);
    EXPECT_EQ(g.size(), 1u) << "a game routine ran while held";
    EXPECT_EQ(c.size(), 2u) << "the card's routine waits on the real clock";

    e.Hold(false);
    run.RunSeconds(0.4);
    EXPECT_EQ(g.size(), 1u) << "the hold's second counted towards the wait";
    run.RunSeconds(0.2);
    EXPECT_EQ(g.size(), 2u);
    EXPECT_GT(body->position().x, x);

    // A loss of focus holds only when asked, in the frame that takes it.
    e.input().Focus(false);
    e.input().Focus(true);
    run.Step();
    EXPECT_FALSE(e.held());
    e.SetHoldOnFocusLoss(true);
    run.Step();
    EXPECT_FALSE(e.held());
    e.input().Focus(false);
    e.input().Focus(true);
    const int before = game->updates;
    run.Step();
    EXPECT_TRUE(e.held());
    EXPECT_EQ(game->updates, before) << "the frame that took the loss moved on";
    e.LoadScene(1);
    run.Step();
    EXPECT_FALSE(e.held());
    EXPECT_FALSE(e.holdsOnFocusLoss());
}

TEST(EngineObjects, DestroyIsDeferredAndRefsReadEmptyAfterwards) {
    Engine e;
    Journal j;
    e.RegisterScene(0, "s", [&](Engine& en) { en.CreateObject("x", "tagx").Add<Probe>(j, "x"); });
    e.LoadSceneNow(0);
    Ref<SceneObject> obj = e.FindByName("x");
    Ref<Probe> probe = obj->Get<Probe>();
    ASSERT_TRUE(obj && probe);
    bool aliveDuringFrame = false;
    probe->onUpdate = [&] {
        e.Destroy(*obj);
        aliveDuringFrame = static_cast<bool>(obj);
        EXPECT_EQ(e.FindByTag("tagx"), nullptr);  // no longer found once doomed
    };
    e.RunFrame(0.01);
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(obj);
    EXPECT_FALSE(probe);
    EXPECT_EQ(e.FindByName("x"), nullptr);
}

TEST(EngineScenes, LoadAtEndOfFrameKeepsMarkedObjects) {
    Engine e;
    Journal j;
    e.RegisterScene(0, "a", [&](Engine& en) {
        auto& keep = en.CreateObject("keep");
        en.KeepAcrossScenes(keep);
        en.CreateObject("gone");
    });
    e.RegisterScene(1, "b", [&](Engine& en) { en.CreateObject("new"); });
    e.LoadSceneNow(0);
    e.LoadScene(1);
    EXPECT_NE(e.FindByName("gone"), nullptr);  // not before the frame ends
    e.RunFrame(0.01);
    EXPECT_EQ(e.activeScene(), 1);
    EXPECT_NE(e.FindByName("keep"), nullptr);
    EXPECT_NE(e.FindByName("new"), nullptr);
    EXPECT_EQ(e.FindByName("gone"), nullptr);
    auto loads = e.trace().Find("scene");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].field("index"), "1");
    EXPECT_THROW(e.LoadScene(7), std::out_of_range);
}

// A load that cannot wait for the frame's end would free the objects the frame is
// still walking: it is refused wherever a frame or a load is under way.
TEST(EngineScenes, ImmediateLoadFromInsideAFrameOrALoadIsRefused) {
    Engine e;
    Journal j;
    Probe* p = nullptr;
    RegisterProbeScene(e, j, p);
    e.RegisterScene(1, "other", [](Engine& en) { en.CreateObject("other"); });
    e.RegisterScene(2, "nested", [](Engine& en) { en.LoadSceneNow(1); });
    e.LoadSceneNow(0);
    e.RunFrame(0.01);
    struct Case {
        const char* where;
        std::function<void()> Probe::*hook;
    };
    for (Case c : {Case{"Start", &Probe::onStart}, Case{"Update", &Probe::onUpdate}}) {
        SCOPED_TRACE(c.where);
        e.LoadSceneNow(0);
        (p->*c.hook) = [&] { e.LoadSceneNow(1); };
        EXPECT_THROW(e.RunFrame(0.01), std::logic_error);
        EXPECT_EQ(e.activeScene(), 0);
        (p->*c.hook) = nullptr;
        e.RunFrame(0.01);  // the engine is still usable
        EXPECT_EQ(e.activeScene(), 0);
    }
    EXPECT_THROW(e.LoadSceneNow(2), std::logic_error);
    e.LoadSceneNow(1);  // between frames, as at start-up
    EXPECT_EQ(e.activeScene(), 1);
    EXPECT_NE(e.FindByName("other"), nullptr);
}

TEST(EngineTime, FrameTimeIsClampedAfterAStallButRealTimeIsNot) {
    Engine e;
    e.RunFrame(5.0);
    EXPECT_FLOAT_EQ(e.time().frameTime(), e.time().maxFrameTime());
    EXPECT_DOUBLE_EQ(e.time().realTime(), 5.0);
    e.time().SetSpeed(0.5f);
    e.RunFrame(0.02);
    EXPECT_FLOAT_EQ(e.time().frameTime(), 0.01f);
}

TEST(EngineRandom, RangesStayInBoundsAndReachTheirEnds) {
    Random r;
    r.Seed(42);
    bool lo = false, hi = false;
    for (int i = 0; i < 5000; ++i) {
        int v = r.Draw(1, 10);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 9);
        lo |= v == 1;
        hi |= v == 9;
        float f = r.Draw(-0.2f, 0.2f);
        ASSERT_GE(f, -0.2f);
        ASSERT_LE(f, 0.2f);
    }
    EXPECT_TRUE(lo && hi);
    EXPECT_EQ(r.Draw(3, 3), 3);
}

// The same seed draws the same numbers on every standard library, so that a
// recording from the browser build replays the same on the desktop.
TEST(EngineRandom, DrawsDependOnTheSeedAloneNotTheStandardLibrary) {
    Random r;
    r.Seed(7);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(r.Draw(0, 100));
    got.push_back(r.Draw(-2000000000, 2000000000));
    got.push_back(r.Draw(-5, -1));
    EXPECT_EQ(got, (std::vector<int>{15, 50, 78, 46, 21, 28, -654539391, -3}));
}

// A control's press area takes in what is drawn under it, and a change of the
// screen reaches behaviours before the frame's presses, after which the
// controls and texts are announced again where they now sit.
TEST(EngineControls, PressAreaCoversDrawnChildrenAndFollowsScreenChanges) {
    Engine e;
    int clicks = 0;
    std::vector<float> seen;  // densities told to the layout behaviour
    struct Layout : Behaviour {
        std::vector<float>* seen;
        void OnScreenChanged() override {
            seen->push_back(engine().screen().density());
            // Moves the control to the right edge, in points.
            engine().FindByName("Btn")->Get<UiRect>()->SetOffset(
                {engine().screen().density() > 1 ? 500.0f : 0.0f, 0});
        }
    };
    e.RegisterScene(0, "s", [&](Engine& en) {
        en.CreateObject("Layout").Add<Layout>().seen = &seen;
        auto& b = en.CreateObject("Btn");
        b.Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{40, 40});
        b.Add<Image>(Figure::Circle, Colour{1, 1, 1, 1});
        b.Add<Control>().onPress = [&] { ++clicks; };
        auto& ring = en.CreateObject("Ring");
        ring.SetParent(&b);
        ring.Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{80, 80});
        ring.Add<Image>(Figure::Ring, Colour{1, 1, 1, 1});
        auto& hidden = en.CreateObject("Hidden", "", false);
        hidden.SetParent(&b);
        hidden.Add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{400, 400});
        hidden.Add<Label>("UNSEEN", 20, Colour{1, 1, 1, 1});
        auto& label = en.CreateObject("Label");
        label.Add<UiRect>(Vec2{0.5f, 0.1f}, Vec2{0, 0}, Vec2{100, 30});
        label.Add<Label>("HELLO", 20, Colour{1, 1, 1, 1});
    });
    e.LoadSceneNow(0);
    e.RunFrame(0.01);
    auto area = e.FindByName("Btn")->Get<Control>()->pressArea();
    EXPECT_FLOAT_EQ(area.w, 80);  // the ring's, not the hidden text's
    // A tap on the ring, outside the swatch.
    e.input().PointerDown({640 - 38, 360});
    e.input().PointerUp();
    e.RunFrame(0.01);
    e.RunFrame(0.01);
    EXPECT_EQ(clicks, 1);

    // Twice the density, and a tap where the layout puts the control in that frame.
    e.trace().Clear();
    e.screen().RequestSize(2560, 1440);
    e.screen().RequestDensity(2);
    e.input().PointerDown({1280 + 1000, 720});
    e.input().PointerUp();
    e.RunFrame(0.01);
    e.RunFrame(0.01);
    EXPECT_EQ(seen, (std::vector<float>{2}));
    EXPECT_EQ(clicks, 2);
    auto resize = e.trace().Find("resize");
    ASSERT_EQ(resize.size(), 1u);
    EXPECT_EQ(resize[0].field("density"), "2");
    auto controls = e.trace().Find("control_rect");
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].field("w"), "160");
    EXPECT_EQ(controls[0].field("x"), "2200");
    std::vector<std::string> texts;
    for (const TraceEvent& ev : e.trace().Find("text_rect"))
        texts.push_back(ev.str("object") + " " + ev.field("size") + " " + ev.field("active"));
    EXPECT_EQ(texts, (std::vector<std::string>{"Hidden 40 false", "Label 40 true"}));
}

// The view is the first shown camera on an object with the camera tag the game
// sets; without one, the first shown camera.
TEST(EngineCamera, TheCameraTagPicksTheView) {
    Engine e;
    SceneObject& other = e.CreateObject("Other");
    Camera& first = other.Add<Camera>();
    Camera& tagged = e.CreateObject("View", "view").Add<Camera>();
    EXPECT_EQ(e.mainCamera(), &first);
    e.SetCameraTag("view");
    EXPECT_EQ(e.mainCamera(), &tagged);
    tagged.object().SetShown(false);
    EXPECT_EQ(e.mainCamera(), nullptr);
}

// Sprites are announced as the main camera shows them, in screen pixels; the
// hidden ones and those that draw nothing are left out.
TEST(EngineControls, SpritesAreAnnouncedInScreenPixels) {
    Engine e;
    e.RegisterScene(0, "s", [](Engine& en) {
        en.CreateObject("Main Camera").Add<Camera>().SetHalfHeight(5);
        auto& paddle = en.CreateObject("Paddle");
        paddle.transform().SetPosition({-8, 1, 0});
        paddle.transform().SetScale({1, 2, 1});
        paddle.Add<Sprite>(Figure::RoundRect, Vec2{0.5f, 1}, Colour{1, 1, 1, 1});
        en.CreateObject("Hidden", "", false)
            .Add<Sprite>(Figure::Rect, Vec2{1, 1}, Colour{1, 1, 1, 1});
        en.CreateObject("Nothing").Add<Sprite>(Figure::None, Vec2{1, 1}, Colour{1, 1, 1, 1});
    });
    e.screen().RequestSize(2560, 1440);
    e.LoadSceneNow(0);
    e.RunFrame(0.01);
    auto sprites = e.trace().Find("sprite_rect");
    ASSERT_EQ(sprites.size(), 1u);
    // 144 pixels a unit; the centre 8 units left of the middle and 1 above it.
    EXPECT_EQ(sprites[0].str("object"), "Paddle");
    EXPECT_EQ(sprites[0].field("x"), "92");
    EXPECT_EQ(sprites[0].field("y"), "720");
    EXPECT_EQ(sprites[0].field("w"), "72");
    EXPECT_EQ(sprites[0].field("h"), "288");
}

TEST(DebugLogTest, KeepsTheLatestLinesOnlyWhileTheTraceGetsThemAll) {
    Engine e;
    const std::size_t n = 5 * DebugLog::kKeptLines;
    for (std::size_t i = 0; i < n; ++i) e.log().Log("line " + std::to_string(i));
    EXPECT_LE(e.log().lines().size(), DebugLog::kKeptLines);
    EXPECT_GE(e.log().lines().size(), DebugLog::kKeptLines / 2);
    EXPECT_EQ(e.log().lines().back(), "line " + std::to_string(n - 1));
    EXPECT_EQ(e.trace().Find("log").size(), n);
}

}  // namespace
}  // namespace rally
