#pragma once
// Whole match scenes on the headless runner, entered from a stand-in menu that
// brings the shared data object the way the real menu does.
#include <gtest/gtest.h>

#include <string>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "scenes/arena_check.h"
#include "scenes/match_tuning.h"
#include "scenes/scenes.h"

namespace rally::testing {

struct Sides {
    bool leftPerson;
    bool rightPerson;
};
inline constexpr Sides kComputers{false, false};
inline constexpr Sides kPersonRight{false, true};
inline constexpr Sides kPersonLeft{true, false};
inline constexpr Sides kTwoPeople{true, true};

inline constexpr Colour kLeftColour{0.2f, 0.8f, 0.4f, 1};
inline constexpr Colour kRightColour{0.3f, 0.5f, 1, 1};
inline constexpr Colour kArenaColour{0.1f, 0.1f, 0.2f, 1};

// The stand-in menu scene: just the shared data object with its sound.
inline void BuildStandInMenu(Engine& e) {
    SceneObject& o = e.CreateObject("GameData", tags::GameData);
    o.Add<GameData>();
    o.Add<SoundSource>("transition");
}

class MatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        e.random().Seed(7);
        e.screen().SetSupportedRange(tuning::kSupportedScreen);
        e.RegisterScene(scenes::Menu, "Menu", BuildStandInMenu);
        e.RegisterScene(scenes::TimerMatch, "TimerMatch", BuildTimerMatchScene);
        e.RegisterScene(scenes::KnockoutMatch, "KnockoutMatch", BuildKnockoutMatchScene);
    }

    // Enters `scene` from the menu with these sides, on a screen of w x h.
    void Open(int scene, Sides sides, int w = 1280, int h = 720) {
        e.screen().RequestSize(w, h);
        e.LoadSceneNow(scenes::Menu);
        e.RunFrame(0);
        GameData* gd = GameData::registered(e);
        ASSERT_NE(gd, nullptr);
        gd->leftplayer = sides.leftPerson;
        gd->compleft = !sides.leftPerson;
        gd->rightplayer = sides.rightPerson;
        gd->compright = !sides.rightPerson;
        gd->paddle1color = kLeftColour;
        gd->paddle2color = kRightColour;
        gd->backgroundcolor = kArenaColour;
        gd->gamemodetimer = scene == scenes::TimerMatch;
        e.LoadSceneNow(scene);
    }

    bool InMatch() const {
        return e.activeScene() == scenes::TimerMatch || e.activeScene() == scenes::KnockoutMatch;
    }
    SceneObject& Obj(const std::string& name) const {
        SceneObject* o = e.FindByName(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    Vec3 Pos(const std::string& name) const { return Obj(name).transform().position(); }
    Camera& Cam() const { return *e.mainCamera(); }
    // World point of a screen point given as fractions of the screen.
    Vec3 ScreenAt(float fx, float fy) const {
        return Cam().ScreenToWorld({fx * static_cast<float>(e.screen().width()),
                                    fy * static_cast<float>(e.screen().height()), 0});
    }
    Vec2 PixelsOf(Vec3 world) const {
        Vec3 p = Cam().WorldToScreen(world);
        return {p.x, p.y};
    }

    // Empty when the ball is inside the arena: between the top and bottom
    // walls' faces, and on screen between the left and right edges.
    std::string BallOutside() { return BallOutsideArena(e); }

    bool WasShown(const std::string& name) {
        for (const TraceEvent& ev : e.trace().Find("shown"))
            if (ev.str("object") == name) return true;
        return false;
    }
    // The last text a label was given, or `fallback` when it never changed.
    std::string LastText(const std::string& name, const std::string& fallback = "0") {
        std::string out = fallback;
        for (const TraceEvent& ev : e.trace().Find("text"))
            if (ev.str("object") == name) out = ev.str("text");
        return out;
    }
    int Sounds(const std::string& clip) {
        int n = 0;
        for (const TraceEvent& ev : e.trace().Find("sound")) n += ev.str("clip") == clip;
        return n;
    }

    Engine e;
};

}  // namespace rally::testing
