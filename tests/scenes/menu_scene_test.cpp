// The menu fits every landscape screen from 4:3 to 21:9, from a small phone held
// sideways to a large desktop, and a phone held upright: everything at least 12 points
// inside the safe area (clear of notches), each side's column on its own side, no two
// controls' press areas overlapping, nothing else half over a control, no two texts
// running into each other nor under a control's focus ring, every control at least 44
// points across and every text at least 12 points high.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/net/net_play.h"
#include "engine/ui.h"
#include "frontend/front_end.h"
#include "frontend/menu_layout.h"

namespace rally::test {
namespace {

using Rect = UiRect::ScreenRect;

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Inside(const Rect& a, const Rect& b) {
    const float e = 0.01f;
    return a.x >= b.x - e && a.y >= b.y - e && a.x + a.w <= b.x + b.w + e &&
           a.y + a.h <= b.y + b.h + e;
}

bool Under(const SceneObject* o, const std::string& ancestor) {
    for (; o; o = o->parent())
        if (o->name() == ancestor) return true;
    return false;
}

// Drawn over the whole screen on purpose.
bool FullScreen(const SceneObject& o) {
    for (const char* n :
         {"IntroLogo", "IntroIris", "IntroButton", "ClosingIris", "LeftColumn", "RightColumn",
          "CentreColumn", "QuitCard", "RecordsCard", "OptionsCard", "OnlinePanel"})
        if (o.name() == n) return true;
    return false;
}

// A card's cover takes every tap, but what lies on the card is checked like
// the menu under it.
bool Card(const SceneObject& o) {
    return o.name() == "QuitCard" || o.name() == "RecordsCard" || o.name() == "OptionsCard" ||
           o.name() == "OnlinePanel";
}

const SceneObject* ControlAbove(const SceneObject* o) {
    for (; o; o = o->parent())
        if (o->Get<Control>() && !Card(*o)) return o;
    return nullptr;
}

bool Draws(const SceneObject& o) {
    if (auto* i = o.Get<Image>()) return i->figure() != Figure::None;
    return o.Get<Label>() != nullptr;
}

struct ScreenCase {
    int w, h;
    float density;
    MenuLayout::Which layout;
    SafeInsets safe{};
};

const ScreenCase kScreens[] = {
    {1280, 720, 1, MenuLayout::Wide},      // desktop window
    {1920, 1080, 1, MenuLayout::Wide},     //
    {2560, 1440, 2, MenuLayout::Wide},     // the same window on a dense display
    {3440, 1440, 1, MenuLayout::Wide},     // 21:9 monitor
    {2560, 1080, 1, MenuLayout::Wide},     //
    {1024, 768, 1, MenuLayout::Compact},   // 4:3, smaller than the wide canvas
    {2048, 1536, 2, MenuLayout::Compact},  // tablet
    {800, 600, 1, MenuLayout::Compact},    //
    {2532, 1170, 3, MenuLayout::Compact},  // 844 x 390 points: a phone held sideways
    {2001, 1125, 3, MenuLayout::Compact},  // 667 x 375 points: a 4.7-inch phone
    {1334, 750, 2, MenuLayout::Compact},   //
    {2625, 1125, 3, MenuLayout::Compact},  // 21:9 phone
    {2001, 1500, 3, MenuLayout::Compact},  // 4:3 at the smallest width
    {2400, 1080, 2.625f, MenuLayout::Compact},
    // A notched phone held sideways, and upright phones with and without their notch.
    {2532, 1170, 3, MenuLayout::Compact, {47, 0, 47, 21}},
    {1170, 2532, 3, MenuLayout::Upright},
    {1170, 2532, 3, MenuLayout::Upright, {0, 47, 0, 34}},
    {1080, 2400, 2.625f, MenuLayout::Upright},
};

// The focus ring's reach beyond a control, in reference pixels (the renderer's).
constexpr float kFocusRing = 10;

Rect Grown(const Rect& r, float by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// Everything shown, or only what lies on a card drawn over the menu.
void CheckMenu(FrontEnd& f, const ScreenCase& s, const std::string& card = "") {
    EXPECT_EQ(f.e.FindAll<MenuLayout>().at(0)->current(), s.layout);
    const float minControl = 44 * s.density - 0.01f, minText = 12 * s.density - 0.01f;
    std::vector<std::pair<std::string, Rect>> controls;
    auto skip = [&](const SceneObject& o) {
        return !o.shownInTree() || (!card.empty() && !Under(&o, card));
    };
    for (auto& o : f.e.objects()) {
        if (skip(*o)) continue;
        if (auto* b = o->Get<Control>()) {
            Rect a = b->pressArea();
            if (!FullScreen(*o)) {
                EXPECT_GE(a.w, minControl) << o->name();
                EXPECT_GE(a.h, minControl) << o->name();
            }
            controls.emplace_back(o->name(), a);
        }
        if (auto* t = o->Get<Label>()) {
            EXPECT_GE(t->screenFontSize(), minText) << o->name();
        }
    }
    for (auto& o : f.e.objects()) {
        auto* rt = o->Get<UiRect>();
        if (!rt || FullScreen(*o) || skip(*o)) continue;
        Rect r = rt->screenRect();
        const float w = static_cast<float>(s.w), h = static_cast<float>(s.h);
        const float edge = 12 * s.density - 0.01f;
        EXPECT_TRUE(r.x >= s.safe.left * s.density + edge &&
                    r.y >= s.safe.bottom * s.density + edge &&
                    r.x + r.w <= w - s.safe.right * s.density - edge &&
                    r.y + r.h <= h - s.safe.top * s.density - edge)
            << o->name() << " is not 12 points inside the safe area";
        // Upright, the two sides are bands across the top instead.
        if (s.layout != MenuLayout::Upright && Under(o.get(), "LeftColumn")) {
            EXPECT_LT(r.x + r.w, w * 0.5f) << o->name();
        }
        if (s.layout != MenuLayout::Upright && Under(o.get(), "RightColumn")) {
            EXPECT_GT(r.x, w * 0.5f) << o->name();
        }
        // What is not part of a control lies clear of each one, or wholly on it.
        if (!Draws(*o) || ControlAbove(o.get()) || Under(o.get(), "IntroLogo")) continue;
        for (auto& [name, area] : controls)
            if (name != "IntroButton") {
                EXPECT_TRUE(!Overlap(r, area) || Inside(r, area))
                    << o->name() << " lies partly over " << name;
            }
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_TRUE(FullScreen(*f.e.FindByName(controls[i].first)) ||
                        FullScreen(*f.e.FindByName(controls[j].first)) ||
                        !Overlap(controls[i].second, controls[j].second))
                << controls[i].first << " overlaps " << controls[j].first;
    // Nor do two lines of text run into each other outside the controls.
    std::vector<std::pair<std::string, Rect>> lines;
    for (auto& o : f.e.objects())
        if (auto* t = o->Get<Label>(); t && !t->text().empty() && !skip(*o) &&
                                       !ControlAbove(o.get()) && !Under(o.get(), "IntroLogo"))
            lines.emplace_back(o->name(), o->Get<UiRect>()->screenRect());
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            EXPECT_FALSE(Overlap(lines[i].second, lines[j].second))
                << lines[i].first << " runs into " << lines[j].first;
    // Keys and pads show the focus as a ring around the control: it covers no caption.
    const float ring = kFocusRing * f.e.uiScale() - 0.01f;
    for (auto& [line, r] : lines)
        for (auto& [name, area] : controls)
            if (!FullScreen(*f.e.FindByName(name)) && !Inside(r, area)) {
                EXPECT_FALSE(Overlap(r, Grown(area, ring)))
                    << "the focus ring of " << name << " covers " << line;
            }
}

// What the trace announces (the boxes of the texts as drawn, the controls'
// press areas), as the outside drivers see it: each shown one 12 points
// inside the safe area. The latest announcement of each object counts.
void CheckAnnounced(FrontEnd& f, const ScreenCase& s) {
    std::map<std::string, const TraceEvent*> last;
    const auto& events = f.e.trace().events();
    for (const TraceEvent& ev : events)
        if (ev.event == "text_rect" || ev.event == "control_rect")
            last[ev.event + " " + ev.str("object")] = &ev;
    const float edge = 12 * s.density - 0.01f, w = static_cast<float>(s.w),
                h = static_cast<float>(s.h);
    int checked = 0;
    for (const auto& [what, ev] : last) {
        if (ev->field("active") != "true" || FullScreen(*f.e.FindByName(ev->str("object"))))
            continue;
        const float x = std::stof(ev->field("x")), y = std::stof(ev->field("y")),
                    rw = std::stof(ev->field("w")), rh = std::stof(ev->field("h"));
        EXPECT_TRUE(x >= s.safe.left * s.density + edge && y >= s.safe.bottom * s.density + edge &&
                    x + rw <= w - s.safe.right * s.density - edge &&
                    y + rh <= h - s.safe.top * s.density - edge)
            << what << " is announced closer than 12 points to the safe area's edge: " << x << ", "
            << y << ", " << rw << " x " << rh;
        ++checked;
        // A control's words lie inside it, as drawn.
        const SceneObject* o = f.e.FindByName(ev->str("object"));
        if (ev->event != "text_rect" || !o->parent() || !o->parent()->Get<Control>()) continue;
        const auto area = last.find("control_rect " + o->parent()->name());
        if (area == last.end()) continue;
        const TraceEvent& c = *area->second;
        const float cx = std::stof(c.field("x")), cy = std::stof(c.field("y"));
        EXPECT_TRUE(x >= cx && y >= cy && x + rw <= cx + std::stof(c.field("w")) &&
                    y + rh <= cy + std::stof(c.field("h")))
            << what << " runs off " << o->parent()->name();
    }
    EXPECT_GT(checked, 20);
}

// The records card, empty and then with the longest counts it is laid out for.
void CheckRecordsCard(FrontEnd& f, const ScreenCase& s) {
    f.Press("OptionsButton");
    f.Press("RecordsButton");
    ASSERT_TRUE(f.Shown("RecordsCard"));
    EXPECT_TRUE(f.Shown("NoRecords"));
    CheckMenu(f, s, "RecordsCard");
    f.Press("RecordsClose");
    ASSERT_FALSE(f.Shown("RecordsCard"));

    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("rally_menu_records_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "records.txt") << "w1t=999\nl1t=999\nw2k=999\nl0k=999\nbest=999999\n"
                                          "rally=999999\n";
    f.e.store().Open((dir / "settings.txt").string());
    f.Press("RecordsButton");
    EXPECT_FALSE(f.Shown("NoRecords"));
    EXPECT_TRUE(f.Shown("RecordsNormalTimer"));
    CheckMenu(f, s, "RecordsCard");
    f.e.store().Open("");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(MenuLayout, FitsLandscapeScreensFromFourByThreeToTwentyOneByNineAtEveryDensity) {
    for (const ScreenCase& s : kScreens) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << s.density);
        FrontEnd f;
        f.e.screen().RequestSize(s.w, s.h);
        f.e.screen().RequestDensity(s.density);
        f.e.screen().RequestSafeInsets(s.safe);
        f.OpenMenu();
        CheckMenu(f, s);  // with the intro card
        f.Press("IntroButton");
        f.run.RunSeconds(1);  // the intro card fades out
        // Back from a match, with the longest result line there is.
        f.shared().lastresult = "PLAYER 2 WINS, LIVES LEFT 0 - 3";
        f.shared().isstart = false;
        f.OpenMenu();
        ASSERT_TRUE(f.Obj("LastResultLabel").shownInTree());
        // Chosen swatches are drawn larger: check with one enlarged in every row, after
        // the selector's glow has grown in, in each mode.
        // The longest choices too: seven hearts, three-figure seconds.
        for (const char* c : {"LeftRed", "RightGreen", "Background7", "KnockoutModeButton"})
            f.Press(c);
        f.run.RunSeconds(0.5);
        CheckMenu(f, s);
        CheckAnnounced(f, s);
        f.Press("TimerModeButton");
        CheckMenu(f, s);
        f.Press("OptionsButton");
        for (const char* c : {"Lives7Button", "HardButton", "Timer120Button"}) f.Press(c);
        CheckMenu(f, s, "OptionsCard");
        CheckAnnounced(f, s);
        f.Press("OptionsClose");
        f.Press("QuitButton");
        ASSERT_TRUE(f.Shown("QuitCard"));
        CheckMenu(f, s, "QuitCard");
        f.Press("QuitCancel");
        CheckRecordsCard(f, s);
    }
}

// Where the page can play online, its two entries find room in every layout.
TEST(MenuLayout, MakesRoomForTheOnlineEntries) {
    for (const ScreenCase& s :
         {kScreens[0], kScreens[8], kScreens[9], kScreens[14], kScreens[16], kScreens[17]}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << s.density);
        FrontEnd f;
        f.e.net().SetLobby(&NetLobby::StandIn());
        f.e.screen().RequestSize(s.w, s.h);
        f.e.screen().RequestDensity(s.density);
        f.e.screen().RequestSafeInsets(s.safe);
        f.OpenMenu();
        ASSERT_TRUE(f.Shown("OnlineButton"));
        f.Press("IntroButton");
        f.run.RunSeconds(1);
        CheckMenu(f, s);
        // Each step of the online panel: HOST or JOIN, the code card, the room.
        f.Press("OnlineButton");
        CheckMenu(f, s, "OnlinePanel");
        CheckAnnounced(f, s);
        f.Press("OnlineJoinButton");
        CheckMenu(f, s, "OnlinePanel");
        CheckAnnounced(f, s);
        f.Press("OnlineBackButton");
        f.Press("OnlineButton");
        f.Press("OnlineHostButton");
        CheckMenu(f, s, "OnlinePanel");
        f.Press("OnlineBackButton");
        CheckRecordsCard(f, s);
    }
}

// A phone turned, or a window dragged onto a denser display: the menu is laid out
// again before the frame's presses, so a tap lands where the control is drawn.
TEST(MenuLayout, ChangesLayoutWhenTheScreenChanges) {
    FrontEnd f;
    f.e.screen().RequestSize(1280, 720);
    f.OpenMenu();
    f.Press("IntroButton");
    f.run.RunSeconds(1);
    ASSERT_EQ(f.e.FindAll<MenuLayout>().at(0)->current(), MenuLayout::Wide);

    f.e.screen().RequestSize(2532, 1170);
    f.e.screen().RequestDensity(3);
    f.run.Step();
    EXPECT_EQ(f.e.FindAll<MenuLayout>().at(0)->current(), MenuLayout::Compact);
    CheckMenu(f, {2532, 1170, 3, MenuLayout::Compact});

    // In the same frame as a change back, a press at the quit control's new place.
    f.e.screen().RequestSize(1280, 720);
    f.e.screen().RequestDensity(1);
    bool quit = false;
    f.e.FindByName("QuitButton")->Get<Control>()->onPress = [&] { quit = true; };
    Rect wide{};
    {
        // Where it will be: measured on a twin laid out for that screen.
        FrontEnd twin;
        twin.OpenMenu();
        wide = twin.e.FindByName("QuitButton")->Get<Control>()->pressArea();
    }
    f.e.input().PointerDown({wide.x + 2, wide.y + 2});
    f.run.Step();
    f.e.input().PointerUp();
    f.run.Step();
    EXPECT_TRUE(quit);
    // The drivers outside learn the new places from the trace.
    bool announced = false;
    for (const TraceEvent& ev : f.e.trace().Find("control_rect"))
        announced = announced || (ev.str("object") == "QuitButton" &&
                                  std::abs(std::stof(ev.field("x")) - wide.x) < 0.01f);
    EXPECT_TRUE(announced);
}

// The reported fault: a tap on a swatch's ring, outside the swatch, pressed nothing.
TEST(MenuLayout, ATapOnASwatchsRingPressesIt) {
    for (const ScreenCase& s : {kScreens[0], kScreens[8]}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        FrontEnd f;
        f.e.screen().RequestSize(s.w, s.h);
        f.e.screen().RequestDensity(s.density);
        f.OpenMenu();
        f.Press("IntroButton");
        f.run.RunSeconds(1);
        Rect ring = f.Obj("LeftRedRing").Get<UiRect>()->screenRect();
        Rect swatch = f.Obj("LeftRed").Get<UiRect>()->screenRect();
        Vec2 p{ring.x + 1, ring.y + ring.h / 2};  // on the ring's left edge
        ASSERT_FALSE(swatch.Contains(p));
        f.e.input().PointerDown(p);
        f.run.Step();
        f.e.input().PointerUp();
        f.run.Step();
        EXPECT_EQ(f.menu().paddleselector, 3);
    }
}

}  // namespace
}  // namespace rally::test
