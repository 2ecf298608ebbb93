// The arena laid out against the screen every frame, and its shake after a miss.
#include "arena/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "common/game.h"
#include "engine/headless/headless.h"

namespace rally {
namespace {

constexpr float kCameraSize = 5;  // half the visible height

struct Arena {
    Engine e;
    HeadlessRunner run{e, 60};
    Scaler* scaler = nullptr;
    SceneObject* arena = nullptr;

    explicit Arena(float playeroffset = 100) {
        e.RegisterScene(2, "arena", [this, playeroffset](Engine& en) {
            auto& camObject = en.CreateObject("Main Camera", tags::MainCamera);
            auto& cam = camObject.Add<Camera>();
            cam.SetHalfHeight(kCameraSize);
            arena = &en.CreateObject("Arena");
            scaler = &arena->Add<Scaler>();
            Scaler& s = *scaler;
            s.cam = &cam;
            auto wall = [&](const char* name) {
                return &en.CreateObject(name, "wall").Add<BoxShape>();
            };
            s.topwall = wall("top");
            s.bottomwall = wall("bottom");
            s.leftwall = wall("left");
            s.rightwall = wall("right");
            s.topheightoffset = 0.5f;
            s.sideheightoffset = 0.3f;
            auto thing = [&](const char* name, Vec3 at) {
                auto& o = en.CreateObject(name);
                o.transform().SetPosition(at);
                return &o;
            };
            // Start off their places, heights and depths included, to see what is rewritten.
            s.player1 = thing("Player 1", {7, 2.5f, 3});
            s.player2 = thing("Player 2", {-7, -1.25f, 3});
            s.playeroffset = playeroffset;
            s.leftbar = thing("leftbar", {1, 1, 1});
            s.rightbar = thing("rightbar", {1, 1, 1});
            s.baroffset = 40;
            s.leftmissedbar = thing("leftmissedbar", {1, 1, 1});
            s.rightmissedbar = thing("rightmissedbar", {1, 1, 1});
            s.missedbaroffset = 10;
        });
        e.LoadSceneNow(2);
    }
};

// Where things belong on a W x H screen, worked out from the camera's view:
// the world x of a screen column and the half sizes of the view.
struct Expected {
    float w, h;
    float halfH() const { return kCameraSize; }
    float halfW() const { return kCameraSize * w / h; }
    float column(float px) const { return (px / w - 0.5f) * 2 * halfW(); }
};

void ExpectLayout(const Arena& a, Expected x, float playeroffset) {
    const Scaler& s = *a.scaler;
    constexpr float eps = 1e-4f;
    // Walls: one unit thick, long enough to reach past the corners.
    EXPECT_NEAR(s.topwall->size().x, 3 * x.halfW(), eps);
    EXPECT_EQ(s.topwall->size().y, 1);
    EXPECT_EQ(s.topwall->offset().x, 0);
    EXPECT_NEAR(s.topwall->offset().y, x.halfH() - 0.5f, eps);
    EXPECT_NEAR(s.bottomwall->size().x, 3 * x.halfW(), eps);
    EXPECT_NEAR(s.bottomwall->offset().y, -x.halfH() + 0.5f, eps);
    EXPECT_EQ(s.rightwall->size().x, 1);
    EXPECT_NEAR(s.rightwall->size().y, 3 * x.halfH(), eps);
    EXPECT_NEAR(s.rightwall->offset().x, x.halfW() - 0.3f - 0.1f, eps);
    EXPECT_EQ(s.rightwall->offset().y, 0);
    EXPECT_NEAR(s.leftwall->size().y, 3 * x.halfH(), eps);
    EXPECT_NEAR(s.leftwall->offset().x, -x.halfW() + 0.3f + 0.1f, eps);
    // Paddles at mirror distances from their edges, heights kept, depth 0.
    const Vec3 p1 = s.player1->transform().position();
    const Vec3 p2 = s.player2->transform().position();
    EXPECT_NEAR(p1.x, x.column(playeroffset), eps);
    EXPECT_NEAR(p2.x, -p1.x, eps);
    EXPECT_EQ(p1.y, 2.5f);
    EXPECT_EQ(p2.y, -1.25f);
    EXPECT_EQ(p1.z, 0);
    EXPECT_EQ(p2.z, 0);
    struct Bar {
        SceneObject* o;
        float px;
    };
    for (Bar b : {Bar{s.leftbar.get(), 40}, Bar{s.rightbar.get(), x.w - 40},
                  Bar{s.leftmissedbar.get(), 10}, Bar{s.rightmissedbar.get(), x.w - 10}}) {
        SCOPED_TRACE(b.o->name());
        const Vec3 p = b.o->transform().position();
        EXPECT_NEAR(p.x, x.column(b.px), eps);
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.z, 0);
    }
}

TEST(ScalerLayout, FitsEachScreen) {
    struct Case {
        int w, h;
        float playeroffset;
    };
    for (Case c :
         {Case{1280, 720, 100}, Case{2400, 1080, 100}, Case{1024, 768, 100}, Case{1280, 720, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " offset " +
                     std::to_string(c.playeroffset));
        Arena a(c.playeroffset);
        a.e.screen().RequestSize(c.w, c.h);
        a.run.Step();
        ExpectLayout(a, {static_cast<float>(c.w), static_cast<float>(c.h)}, c.playeroffset);
        if (c.playeroffset == 0) {
            EXPECT_NEAR(a.scaler->player1->transform().position().x,
                        -kCameraSize * static_cast<float>(c.w) / static_cast<float>(c.h), 1e-4);
        }
    }
}

TEST(ScalerLayout, FollowsAResizeInTheNextFrame) {
    Arena a;
    a.run.RunFrames(3);
    ExpectLayout(a, {1280, 720}, 100);
    // A paddle moved by its behaviour keeps that height through the layout.
    a.scaler->player1->transform().SetPosition({0, 2.5f, 0});
    a.e.screen().RequestSize(720, 1280);  // turned to portrait
    a.run.Step();
    ExpectLayout(a, {720, 1280}, 100);
    a.e.screen().RequestSize(2400, 1080);
    a.run.Step();
    ExpectLayout(a, {2400, 1080}, 100);
}

// ---------------------------------------------------------------------------
// Shake

// One request: a run per frame, a fresh tilt about y each frame, for about 0.3 s.
TEST(ScalerShake, OneRequestJittersThenSettles) {
    Arena a;
    a.run.Step();
    a.scaler->shake = true;
    std::set<float> tilts;
    size_t mostRuns = 0;
    int frames = 0;
    while (a.scaler->shake && frames < 120) {
        a.run.Step();
        ++frames;
        const Vec3 r = a.arena->transform().angles();
        if (!a.scaler->shake) break;  // this frame's first finisher set it back
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.z, 0);
        EXPECT_LE(std::abs(r.y), 0.2f);
        tilts.insert(r.y);
        mostRuns = std::max(mostRuns, a.e.routineCount());
    }
    // 0.3 s at 60 frames a second; a frame either way for where the wait ends.
    EXPECT_GE(frames, 18);
    EXPECT_LE(frames, 20);
    EXPECT_GE(tilts.size(), 17u);
    EXPECT_GE(mostRuns, 17u);
    EXPECT_LE(mostRuns, 20u);
    EXPECT_EQ(a.arena->transform().angles(), (Vec3{0, 0, 0}));
    a.run.RunSeconds(0.5);  // the later runs end one by one
    EXPECT_EQ(a.e.routineCount(), 0u);
    EXPECT_EQ(a.arena->transform().angles(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(a.scaler->shake);
}

// A request made while runs of the last one still wait is cut short by them.
TEST(ScalerShake, RequestDuringTheTailIsCutShort) {
    Arena a;
    a.run.Step();
    a.scaler->shake = true;
    a.run.RunUntil([&] { return !a.scaler->shake; }, 1.0);
    a.run.RunFrames(5);
    a.scaler->shake = true;
    int frames = 0;
    while (a.scaler->shake && frames < 60) {
        a.run.Step();
        ++frames;
    }
    EXPECT_LE(frames, 2);
}

}  // namespace
}  // namespace rally
