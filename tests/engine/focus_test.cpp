// Moving a focus between controls with keys and pads: where a direction
// leads, what the focus can reach, and how a focused control is pressed.
#include "engine/focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {
namespace {

// A grid of controls as a menu lays them out (pixels, y up), on 1280 x 720.
//   A(200,600)            D(640,600)            G(1080,600)
//   B(150,300) C(250,300) E(640,420)            H(1080,300)
//                         F(640,100)
const std::vector<Vec2> kLayout{{200, 600}, {150, 300}, {250, 300},  {640, 600},
                                {640, 420}, {640, 100}, {1080, 600}, {1080, 300}};
enum { A, B, C, D, E, F, G, H };

TEST(NextFocus, GoesTheNearestWayAndWrapsAroundTheEdges) {
    const struct {
        const char* what;
        int from;
        FocusMove move;
        int to;
    } cases[] = {
        {"down a column", D, FocusMove::Down, E},
        {"down again", E, FocusMove::Down, F},
        {"off the bottom: the column's top", F, FocusMove::Down, D},
        {"off the top: the column's bottom", D, FocusMove::Up, F},
        {"across to the next column", A, FocusMove::Right, D},
        {"the nearer of two below", A, FocusMove::Down, B},
        {"side by side", B, FocusMove::Right, C},
        {"off the right edge: the row's start", G, FocusMove::Right, A},
        {"off the left edge: the row's end", A, FocusMove::Left, G},
        {"the nearest that way, though off the line", C, FocusMove::Right, E},
        {"up a column", H, FocusMove::Up, G},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextFocus(kLayout, c.from, c.move, {1280, 720}), c.to) << c.what;
}

TEST(NextFocus, StaysWhenNothingLiesThatWay) {
    const std::vector<Vec2> one{{640, 360}};
    EXPECT_EQ(NextFocus(one, 0, FocusMove::Right, {1280, 720}), 0);
    const std::vector<Vec2> row{{100, 360}, {900, 360}};
    EXPECT_EQ(NextFocus(row, 0, FocusMove::Up, {1280, 720}), 0);
}

// Three controls in a row, and a cover that hides the first two when shown.
class NavigationScene : public ::testing::Test {
  protected:
    void SetUp() override {
        e.RegisterScene(0, "Row", [this](Engine& en) {
            for (int i = 0; i < 3; ++i) {
                SceneObject& o = en.CreateObject("Control" + std::to_string(i));
                o.Add<UiRect>(Vec2{0.25f * static_cast<float>(i + 1), 0.5f}, Vec2{}, Vec2{100, 60});
                Control& b = o.Add<Control>();
                b.click = &o.Add<SoundSource>("click");
                b.onPress = [this, i] { clicks.push_back(i); };
                control[i] = &o;
            }
            cover = &en.CreateObject("Cover", "", false);
            cover->Add<UiRect>(Vec2{0.3f, 0.5f}, Vec2{}, Vec2{800, 200});
            cover->Add<Control>();
            SceneObject& n = en.CreateObject("Navigation");
            n.Add<ControlNavigation>().first = control[1]->Get<Control>();
        });
        e.LoadSceneNow(0);
    }
    void Frame() { e.RunFrame(1.0 / 60); }
    void Tap(Key k) {
        e.input().KeyDown(k);
        Frame();
        e.input().KeyUp(k);
        Frame();
    }
    Control& B(int i) { return *control[i]->Get<Control>(); }
    std::vector<std::string> Focused() {
        std::vector<std::string> out;
        for (const TraceEvent& ev : e.trace().Find("focus")) out.push_back(ev.str("object"));
        return out;
    }

    Engine e;
    SceneObject* control[3] = {};
    SceneObject* cover = nullptr;
    std::vector<int> clicks;
};

TEST_F(NavigationScene, FocusStartsOnTheFirstAndFollowsTheArrows) {
    Frame();
    EXPECT_TRUE(B(1).focused());
    Tap(Key::Right);
    Tap(Key::Right);  // off the edge: round to the first of the row
    e.input().PadConnect(0);
    e.input().PadButtonChange(0, PadButton::DpadLeft, true);
    Frame();
    EXPECT_EQ(Focused(),
              (std::vector<std::string>{"Control1", "Control2", "Control0", "Control2"}));
    EXPECT_TRUE(B(2).focused());
    EXPECT_FALSE(B(0).focused());
}

TEST_F(NavigationScene, EnterShowsThePressWhileHeldAndClicksOnRelease) {
    Frame();
    e.input().KeyDown(Key::Return);
    Frame();
    EXPECT_TRUE(B(1).pressed());
    EXPECT_TRUE(clicks.empty());
    ASSERT_EQ(e.trace().Find("sound").size(), 1u);
    EXPECT_EQ(e.trace().Find("sound")[0].str("source"), "Control1");
    Tap(Key::Right);  // held: the focus stays on the pressed control
    EXPECT_TRUE(B(1).focused());
    e.input().KeyUp(Key::Return);
    Frame();
    EXPECT_FALSE(B(1).pressed());
    EXPECT_EQ(clicks, (std::vector<int>{1}));
    // A pad's A and Start press too.
    e.input().PadConnect(1);
    for (PadButton p : {PadButton::A, PadButton::Start}) {
        e.input().PadButtonChange(1, p, true);
        Frame();
        e.input().PadButtonChange(1, p, false);
        Frame();
    }
    EXPECT_EQ(clicks, (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(e.trace().Find("control").size(), 3u);
}

TEST_F(NavigationScene, APointerPressFocusesAndTheMouseHovers) {
    Frame();
    auto centre = [&](int i) {
        auto r = control[i]->Get<UiRect>()->screenRect();
        return Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    e.input().PointerMove(centre(2));
    Frame();
    EXPECT_TRUE(B(2).hovered());
    EXPECT_FALSE(B(2).pressed());
    e.input().PointerDown(centre(0));
    Frame();
    EXPECT_TRUE(B(0).hovered());
    EXPECT_FALSE(B(2).hovered());
    EXPECT_TRUE(B(0).pressed());
    EXPECT_TRUE(B(0).focused());
    e.input().PointerUp();
    Frame();
    EXPECT_FALSE(B(0).pressed());
    EXPECT_EQ(clicks, (std::vector<int>{0}));
    // A finger hovers nothing.
    e.input().TouchDown(0, centre(2));
    Frame();
    EXPECT_FALSE(B(0).hovered());
    EXPECT_FALSE(B(2).hovered());
}

TEST_F(NavigationScene, ControlsUnderACoverAreOutOfReach) {
    Frame();
    Tap(Key::Left);
    EXPECT_TRUE(B(0).focused());
    cover->SetShown(true);  // over the first two, not the third
    Frame();
    // The focused control and the first are hidden: the first reachable one.
    EXPECT_EQ(Focused().back(), "Control2");
    const size_t before = Focused().size();
    for (int i = 0; i < 4; ++i) Tap(Key::Right);
    const std::vector<std::string> all = Focused();
    const std::vector<std::string> after(all.begin() + static_cast<long>(before), all.end());
    EXPECT_EQ(after, (std::vector<std::string>{"Cover", "Control2", "Cover", "Control2"}));
}

// However the focused control goes out of reach, the next frame puts the
// focus on one in reach; while it stays in reach, the focus stays.
TEST_F(NavigationScene, AFocusedControlOutOfReachGivesUpTheFocus) {
    const struct {
        const char* how;
        std::function<void()> leave;
        const char* to;  // the first control still in reach
    } cases[] = {
        {"hidden", [this] { control[1]->SetShown(false); }, "Control0"},
        {"destroyed", [this] { e.Destroy(*control[1]); }, "Control0"},
        {"not interactable", [this] { B(1).pressable = false; }, "Control0"},
        {"not navigable", [this] { B(1).navigable = false; }, "Control0"},
        {"covered with the first", [this] { cover->SetShown(true); }, "Control2"},
        {"moved under a cover",
         [this] {
             cover->Get<UiRect>()->SetAnchor({0.75f, 0.5f});
             cover->Get<UiRect>()->SetSize({100, 200});
             cover->SetShown(true);  // over the third only
             control[1]->Get<UiRect>()->SetAnchor({0.75f, 0.5f});
         },
         "Control0"},
    };
    for (const auto& c : cases) {
        e.LoadSceneNow(0);
        Frame();
        Frame();
        ASSERT_TRUE(B(1).focused()) << c.how;
        const size_t before = Focused().size();
        c.leave();
        Frame();
        EXPECT_EQ(Focused().size(), before + 1) << c.how;
        EXPECT_EQ(Focused().back(), c.to) << c.how;
        Frame();
        EXPECT_EQ(Focused().size(), before + 1) << c.how << ": the focus stays put";
    }
}

}  // namespace
}  // namespace rally
