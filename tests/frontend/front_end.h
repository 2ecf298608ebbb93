#pragma once
// The front end on a real engine: splash and menu scenes, and match stand-ins at 2 and 3
// that go back to the menu a second after they open, as a match that is left does.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/engine.h"
#include "engine/headless/headless.h"
#include "frontend/menu.h"
#include "scenes/scenes.h"

namespace rally::test {

class BackToMenu : public Behaviour {
  public:
    void OnStart() override { StartRoutine(Leave()); }

  private:
    Routine Leave() {
        co_await RealTimeWait{1.0f};
        engine().LoadScene(scenes::Menu);
    }
};

inline void BuildMatchStandIn(Engine& e) {
    e.CreateObject("MatchStandIn").Add<BackToMenu>();
}

struct FrontEnd {
    Engine e;
    HeadlessRunner run{e};

    explicit FrontEnd(std::uint64_t seed = 1, const std::string& storePath = "") {
        e.random().Seed(seed);
        e.store().Open(storePath);
        e.RegisterScene(scenes::Splash, "Splash", BuildSplashScene);
        e.RegisterScene(scenes::Menu, "Menu", BuildMenuScene);
        e.RegisterScene(scenes::TimerMatch, "TimerMatch", BuildMatchStandIn);
        e.RegisterScene(scenes::KnockoutMatch, "KnockoutMatch", BuildMatchStandIn);
    }

    // Opens the menu as the splash does and runs its first frame (the set-up).
    void OpenMenu() {
        e.LoadSceneNow(scenes::Menu);
        run.Step();
    }

    Menu& menu() const { return *e.FindAll<Menu>().at(0); }
    GameData& shared() const { return *e.FindByTag(tags::GameData)->Get<GameData>(); }

    SceneObject& Obj(const std::string& name) const {
        SceneObject* o = e.FindByName(name);
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    bool Shown(const std::string& name) const { return Obj(name).shownInTree(); }

    // Presses a control by its object's name, as a script does, and runs that frame.
    void Press(const std::string& name) {
        e.input().PressControl(name);
        run.Step();
        bool found = false;
        for (const TraceEvent& ev : e.trace().Find("control"))
            if (ev.str("object") == name) found = ev.field("found") == "true";
        EXPECT_TRUE(found) << "no live control named " << name;
    }

    // Runs until scene `index` is open and has run its first frame.
    bool RunUntilScene(int index, double maxSeconds = 5) {
        bool ok = run.RunUntil([&] { return e.activeScene() == index; }, maxSeconds);
        run.Step();
        return ok;
    }

    // Real time of the last load of scene `index`, or -1.
    double LoadTime(int index) {
        double t = -1;
        for (const TraceEvent& ev : e.trace().Find("scene"))
            if (ev.field("index") == std::to_string(index)) t = ev.t;
        return t;
    }
};

inline float Alpha(const Ref<Image>& i) {
    return i->colour().a;
}

// Both sides' toggle images and shared flags.
struct Sides {
    float leftPlayer, leftCpu, rightPlayer, rightCpu;  // image alphas
    bool leftplayer, compleft, rightplayer, compright;
    friend bool operator==(const Sides&, const Sides&) = default;
    friend void PrintTo(const Sides& s, std::ostream* os) {
        *os << "images " << s.leftPlayer << "/" << s.leftCpu << " " << s.rightPlayer << "/"
            << s.rightCpu << ", flags " << s.leftplayer << s.compleft << " " << s.rightplayer
            << s.compright;
    }
};

inline Sides SidesOf(FrontEnd& f) {
    const Menu& m = f.menu();
    const GameData& g = f.shared();
    return {Alpha(m.leftplayer), Alpha(m.leftcpu), Alpha(m.rightplayer), Alpha(m.rightcpu),
            g.leftplayer,        g.compleft,       g.rightplayer,        g.compright};
}

// The shared data holds what the menu shows, and no longer asks for a draw.
inline void ExpectSaved(FrontEnd& f) {
    const Menu& m = f.menu();
    const GameData& g = f.shared();
    EXPECT_FALSE(g.colorchange);
    EXPECT_EQ(g.paddle1color, m.paddle1->colour());
    EXPECT_EQ(g.paddle2color, m.paddle2->colour());
    EXPECT_EQ(g.backgroundcolor, m.background->colour());
    EXPECT_EQ(g.paddleselector, m.paddleselector);
    EXPECT_EQ(g.exceptcolor, m.exceptcolor);
    EXPECT_EQ(g.backgroundselector, m.backgroundselector);
}

// Selector animations of a row, by index.
inline std::vector<Animation*> LeftSelectors(const Menu& m) {
    return {m.paddlecolorselectoranim.get(), m.paddlecolorselectoranim2.get(),
            m.paddlecolorselectoranim3.get(), m.paddlecolorselectoranim4.get()};
}
inline std::vector<Animation*> RightSelectors(const Menu& m) {
    return {m.paddlecolorselectoranim5.get(), m.paddlecolorselectoranim6.get(),
            m.paddlecolorselectoranim7.get(), m.paddlecolorselectoranim8.get()};
}
inline std::vector<Animation*> BackgroundSelectors(const Menu& m) {
    return {m.backgroundcolorselectoranim.get(),  m.backgroundcolorselectoranim2.get(),
            m.backgroundcolorselectoranim3.get(), m.backgroundcolorselectoranim4.get(),
            m.backgroundcolorselectoranim5.get(), m.backgroundcolorselectoranim6.get(),
            m.backgroundcolorselectoranim7.get()};
}

// The one index whose "pressed" is true, or -1 when it is not exactly one.
inline int PressedIndex(const std::vector<Animation*>& row) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(row.size()); ++i)
        if (row[static_cast<size_t>(i)]->flag("pressed")) {
            if (found >= 0) return -1;
            found = i;
        }
    return found;
}

}  // namespace rally::test
