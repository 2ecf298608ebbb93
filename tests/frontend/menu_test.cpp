// The menu through its scene: first and later visits, side toggles, modes, intro,
// match start and quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "front_end.h"
#include "scenes/front_look.h"

namespace rally::test {
namespace {

// The five objects that stand for one mode on the menu. ExpectModeShown wants these visible in
// timer mode and hidden in knockout, and kKnockoutObjects the other way round, so an object added
// for a mode is covered once its name is in the matching list.
const std::vector<std::string> kTimerObjects{"TimerModeHighlight", "TimerModeLabel",
                                             "TimerModeCaption", "LeftTimerBadge",
                                             "RightTimerBadge"};
const std::vector<std::string> kKnockoutObjects{"KnockoutModeHighlight", "KnockoutModeLabel",
                                                "KnockoutModeCaption", "LeftKnockoutBadge",
                                                "RightKnockoutBadge"};

// Both lists are checked on each call, so a swap that shows the new mode's objects but leaves the
// old ones up fails too. The object's name is printed with a failure, since the loop gives no
// other clue to which one it was.
void ExpectModeShown(FrontEnd& f, bool timer) {
    for (const auto& n : kTimerObjects) EXPECT_EQ(f.Shown(n), timer) << n;
    for (const auto& n : kKnockoutObjects) EXPECT_EQ(f.Shown(n), !timer) << n;
}

// Leaves the menu through a match and comes back, as a player does.
void PlayAMatchAndReturn(FrontEnd& f) {
    f.Press("StartButton");
    // The press only begins the start, and the menu stays the active scene for about half a second
    // more. Waiting for it to go first keeps the next wait from being met by the menu that is
    // being left.
    ASSERT_TRUE(f.run.RunUntil([&] { return f.e.activeScene() != scenes::Menu; }, 2));
    ASSERT_TRUE(f.RunUntilScene(scenes::Menu));
}

TEST(MenuVisit, FirstVisitShowsIntroDrawsColoursAndShowsDefaults) {
    FrontEnd f;
    f.OpenMenu();
    Menu& m = f.menu();
    GameData& g = f.shared();

    EXPECT_TRUE(f.Shown("IntroLogo"));
    EXPECT_TRUE(f.Shown("IntroButton"));
    EXPECT_TRUE(g.isstart);
    EXPECT_TRUE(g.gamemodetimer);
    ExpectModeShown(f, true);
    // The defaults, computer left and person right, are on the toggles too.
    EXPECT_EQ(SidesOf(f), (Sides{0.4f, 1, 1, 0.4f, false, true, true, false}));

    // The drawn choices are shown and saved, and no swatch is enlarged yet.
    EXPECT_EQ(m.paddle1->colour(), m.paddlecolorpalatte1[m.paddleselector]->colour());
    // exceptcolor is the right paddle's selector, as paddleselector is the left's. The colours are
    // drawn, so nothing fixed can be expected: each check compares what is shown with the swatch
    // the selector points at.
    EXPECT_EQ(m.paddle2->colour(), m.paddlecolorpalatte2[m.exceptcolor]->colour());
    EXPECT_EQ(m.background->colour(), m.backgroundcolorpalatte[m.backgroundselector]->colour());
    EXPECT_EQ(Alpha(m.paddlerings1[m.paddleselector]), 1.0f);
    EXPECT_EQ(Alpha(m.paddlerings2[m.exceptcolor]), 1.0f);
    EXPECT_EQ(Alpha(m.backgroundrings[m.backgroundselector]), 1.0f);
    // The pressed button in each row has to agree with the selector too, or the row would mark one
    // swatch while the paddle wears another.
    EXPECT_EQ(PressedIndex(LeftSelectors(m)), m.paddleselector);
    EXPECT_EQ(PressedIndex(RightSelectors(m)), m.exceptcolor);
    EXPECT_EQ(PressedIndex(BackgroundSelectors(m)), m.backgroundselector);
    for (auto* row : {&m.paddlecolorpalatte1, &m.paddlecolorpalatte2, &m.backgroundcolorpalatte})
        for (auto& s : *row) EXPECT_EQ(s->transform().scale(), (Vec3{1, 1, 1}));
    ExpectSaved(f);
}

TEST(MenuVisit, LaterVisitRestoresEveryChoiceWithoutIntro) {
    FrontEnd f;
    f.OpenMenu();
    // Kept to compare addresses after the match. The same object must come back, not a second one
    // that happens to hold equal values.
    GameData* first = GameData::registered(f.e);
    // The sides and the mode are moved off their defaults, so a menu that merely set itself up
    // afresh would fail below. The buttons are named from one and the selectors count from zero:
    // Background5 is index 4.
    for (const char* c : {"IntroButton", "KnockoutModeButton", "LeftPink", "RightPink",
                          "Background5", "LeftPlayerToggle", "RightCpuToggle"})
        f.Press(c);
    PlayAMatchAndReturn(f);

    // The menu scene brings its own GameData on each load. Exactly one may be left after set-up,
    // or a lookup by tag could find the wrong one.
    ASSERT_EQ(f.e.FindAllByTag(tags::GameData).size(), 1u);
    EXPECT_EQ(&f.shared(), first);
    EXPECT_FALSE(f.Shown("IntroLogo"));
    EXPECT_FALSE(f.Shown("IntroButton"));
    ExpectModeShown(f, false);

    Menu& m = f.menu();
    EXPECT_EQ(m.paddleselector, 2);
    EXPECT_EQ(m.exceptcolor, 2);
    EXPECT_EQ(m.backgroundselector, 4);
    EXPECT_EQ(m.paddle1->colour(), front::kPaddleColours[2]);
    EXPECT_EQ(m.paddle2->colour(), front::kPaddleColours[2]);
    EXPECT_EQ(m.background->colour(), front::kArenaColours[4]);
    EXPECT_EQ(PressedIndex(LeftSelectors(m)), 2);
    EXPECT_EQ(PressedIndex(RightSelectors(m)), 2);
    EXPECT_EQ(PressedIndex(BackgroundSelectors(m)), 4);
    // The order is left person, left computer, right person, right computer, first as image alphas
    // and then as shared flags. This is the first visit's default turned round: person left at 1
    // and true, computer right at 1 and true, the other two at 0.4 and false.
    EXPECT_EQ(SidesOf(f), (Sides{1, 0.4f, 0.4f, 1, true, false, false, true}));
    // The start press clears isstart, not the intro button, and with it false this visit shows no
    // intro.
    EXPECT_FALSE(f.shared().isstart);
    EXPECT_FALSE(f.shared().gamemodetimer);
}

// Timer is the default mode, so knockout is pressed first: pressing timer at once would pass even
// if the button did nothing.
TEST(MenuModes, ModeControlsRecordTheChoiceAndSwapTheShownObjects) {
    FrontEnd f;
    f.OpenMenu();
    f.Press("IntroButton");
    f.Press("KnockoutModeButton");
    EXPECT_FALSE(f.shared().gamemodetimer);
    ExpectModeShown(f, false);
    f.Press("TimerModeButton");
    EXPECT_TRUE(f.shared().gamemodetimer);
    ExpectModeShown(f, true);
}

// Each case starts from a fresh menu and presses one toggle. The wanted state is the one read
// before the press with only the pressed side's four values replaced, so a toggle that disturbs
// the other side fails. LeftPlayerToggle turns the left from 0.4 and 1, false and true, into 1 and
// 0.4, true and false, while the right keeps 1 and 0.4, true and false.
TEST(MenuSides, EachToggleSetsItsSideOnlyComputerImageFirst) {
    struct Case {
        const char* control;
        bool left, person;
    };
    const Case cases[] = {{"LeftPlayerToggle", true, true},
                          {"LeftCpuToggle", true, false},
                          {"RightPlayerToggle", false, true},
                          {"RightCpuToggle", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        FrontEnd f;
        f.OpenMenu();
        f.Press("IntroButton");
        Sides want = SidesOf(f);
        (c.left ? want.leftPlayer : want.rightPlayer) = c.person ? 1.0f : 0.4f;
        (c.left ? want.leftCpu : want.rightCpu) = c.person ? 0.4f : 1.0f;
        (c.left ? want.leftplayer : want.rightplayer) = c.person;
        (c.left ? want.compleft : want.compright) = !c.person;
        // Opening the menu may colour images as well. Clearing here leaves just the events of the
        // press to be counted.
        f.e.trace().Clear();
        f.Press(c.control);
        EXPECT_EQ(SidesOf(f), want);

        const Menu& m = f.menu();
        auto colours = f.e.trace().Find("colour");
        // Two events, one for each image of the pressed side. They come even where the side
        // already stands as asked, as with RightPlayerToggle on the default menu. The order
        // matters: the computer's image is coloured before the person's.
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ(colours[0].str("object"), (c.left ? m.leftcpu : m.rightcpu)->object().name());
        EXPECT_EQ(colours[1].str("object"),
                  (c.left ? m.leftplayer : m.rightplayer)->object().name());
    }
}

// Menu set-up replays the shared flags through the toggles, the person's first. With both flags
// true the person's replay clears the computer flag before that is looked at, so the side ends as
// 1 and 0.4, true and false. With neither true no toggle is replayed and both images stay at 0.4.
TEST(MenuSides, SetUpReplaysSharedFlagsPersonFirst) {
    struct Case {
        bool person, computer;  // the side's two shared flags at set-up
        float personAlpha, cpuAlpha;
        bool personAfter, computerAfter;
    };
    const Case cases[] = {
        {true, true, 1.0f, 0.4f, true, false},  // both: the person replay clears the computer
        {true, false, 1.0f, 0.4f, true, false},
        {false, true, 0.4f, 1.0f, false, true},
        {false, false, 0.4f, 0.4f, false, false},  // neither: toggles keep the scene's look
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "person " << c.person << ", computer " << c.computer);
        FrontEnd f;
        f.OpenMenu();
        f.Press("StartButton");
        // The flags are written once the match is open, so the next thing to read them is the
        // set-up of the menu that follows, and no press on the old menu comes between.
        ASSERT_TRUE(f.run.RunUntil([&] { return f.e.activeScene() == scenes::TimerMatch; }, 2));
        GameData& g = f.shared();
        // Both sides get the same pair, so one run checks the left and the right set-up together.
        g.leftplayer = g.rightplayer = c.person;
        g.compleft = g.compright = c.computer;
        ASSERT_TRUE(f.RunUntilScene(scenes::Menu));

        EXPECT_EQ(SidesOf(f),
                  (Sides{c.personAlpha, c.cpuAlpha, c.personAlpha, c.cpuAlpha, c.personAfter,
                         c.computerAfter, c.personAfter, c.computerAfter}));
    }
}

TEST(MenuIntro, IntroButtonFadesCirclesThenLogoAndIrisAndClearsTheWay) {
    FrontEnd f;
    f.OpenMenu();
    f.e.trace().Clear();
    f.Press("IntroButton");

    std::vector<std::string> fired;
    // Animator events that carry no trigger are left out, which makes the list below the exact
    // order in which the intro's triggers fire.
    for (const TraceEvent& ev : f.e.trace().Find("anim"))
        if (!ev.str("trigger").empty()) fired.push_back(ev.str("object") + ":" + ev.str("trigger"));
    EXPECT_EQ(fired, (std::vector<std::string>{"IntroCircle1:fade", "IntroCircle2:fade",
                                               "IntroCircle3:fade", "IntroTitle:pressed",
                                               "IntroIris:pressed"}));
    // Dismissing the intro does not end the first visit: isstart stays true until a match is
    // started.
    EXPECT_TRUE(f.shared().isstart);
    EXPECT_FALSE(f.Shown("IntroButton"));

    // The triggers only begin the animations. A second gives them time to end, and the objects
    // must be hidden by then, not just faded.
    f.run.RunSeconds(1.0);
    for (const char* n :
         {"IntroCircle1", "IntroCircle2", "IntroCircle3", "IntroTitle", "IntroIris"})
        EXPECT_FALSE(f.Shown(n)) << n;
    // With the card gone a pointer press reaches the controls beneath it.
    auto r = f.Obj("LeftRed").Get<UiRect>()->screenRect();
    // The pointer goes down at the centre of the swatch on the screen, so anything still lying
    // over it would take the press. Down and up each get a frame of their own, and LeftRed is
    // index 3.
    f.e.input().PointerDown({r.x + r.w / 2, r.y + r.h / 2});
    f.run.Step();
    f.e.input().PointerUp();
    f.run.Step();
    EXPECT_EQ(f.menu().paddleselector, 3);
}

// The intro is left up on purpose: a pointer press at PLAY's place must reach PLAY and not the
// card around it. The default mode decides that the timer's match opens.
TEST(MenuIntro, PlayOnTheIntroCardStartsAMatchAtOnce) {
    FrontEnd f;
    f.OpenMenu();
    auto r = f.Obj("StartButton").Get<UiRect>()->screenRect();
    f.e.input().PointerDown({r.x + r.w / 2, r.y + r.h / 2});
    f.run.Step();
    f.e.input().PointerUp();
    ASSERT_TRUE(f.run.RunUntil([&] { return f.e.activeScene() == scenes::TimerMatch; }, 1));
}

// Run once for each mode. The scene must open half a second after the press, and the sound must
// come from the shared GameData, which outlives the menu.
TEST(MatchStart, OpensTheModesSceneHalfASecondAfterThePressWithTheSharedSound) {
    struct Case {
        const char* mode;
        int scene;
    };
    const Case cases[] = {{"TimerModeButton", scenes::TimerMatch},
                          {"KnockoutModeButton", scenes::KnockoutMatch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FrontEnd f;
        f.OpenMenu();
        f.Press("IntroButton");
        f.Press(c.mode);
        // From here on the trace holds only what the start does, so the counts of sounds and scene
        // loads below can be exact.
        f.e.trace().Clear();
        f.Press("StartButton");
        const double pressedAt = f.e.time().realTime();

        auto sounds = f.e.trace().Find("sound");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].str("clip"), "transition");
        EXPECT_EQ(sounds[0].str("source"), "GameData");
        EXPECT_TRUE(f.Shown("ClosingIris"));
        EXPECT_FALSE(f.shared().isstart);

        ASSERT_TRUE(f.run.RunUntil([&] { return f.e.activeScene() == c.scene; }, 2));
        const double openedAt = f.LoadTime(c.scene);
        // The load falls on the first frame at or after the half second. At 60 frames a second
        // that is from 0.5 up to just under 0.5167 seconds after the press; the tiny allowance
        // absorbs rounding in the sum of frame times.
        EXPECT_GE(openedAt, pressedAt + 0.5 - 1e-9);
        EXPECT_LT(openedAt, pressedAt + 0.5 + 1.0 / f.run.fps());
        // One load in all: the start must not open its scene a second time.
        EXPECT_EQ(f.e.trace().Find("scene").size(), 1u);
        // The object that played the sound lives on into the match.
        ASSERT_EQ(f.e.FindAllByTag(tags::GameData).size(), 1u);
        EXPECT_EQ(&f.shared(), GameData::registered(f.e));
    }
}

// The cards over the menu take every tap; keys and pads land on their first
// control, and a pad's A or Enter there presses it.
TEST(MenuCards, TakeEveryTapAndKeysAndPadsReachThem) {
    struct Case {
        std::vector<const char*> open;
        const char* card;
        const char* focused;  // the way back to the menu
    };
    // The records card is reached through the options card, so its case has two cards open, and
    // both taps and focus must go to the upper one.
    const Case cases[] = {
        {{"QuitButton"}, "QuitCard", "QuitCancel"},
        {{"OptionsButton"}, "OptionsCard", "OptionsClose"},
        {{"OptionsButton", "RecordsButton"}, "RecordsCard", "RecordsClose"},
    };
    for (const bool pad : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.card) + (pad ? " by pad" : " by keys"));
            FrontEnd f;
            f.OpenMenu();
            f.Press("IntroButton");
            for (const char* press : c.open) f.Press(press);
            // QUIT on the menu opens its card and no more.
            EXPECT_FALSE(f.e.quitRequested());
            ASSERT_TRUE(f.Shown(c.card));
            // Opaque: nothing of the menu shows through the card's words.
            EXPECT_EQ(f.Obj(c.card).Get<Image>()->colour().a, 1.0f);
            // A tap beside the card's buttons, over the menu's PLAY, presses nothing under it.
            const UiRect::ScreenRect play = f.Obj("StartButton").Get<Control>()->pressArea();
            f.e.input().PointerDown({play.x + play.w / 2, play.y + play.h / 2});
            f.run.Step();
            f.e.input().PointerUp();
            // A match opens half a second after PLAY, so a full second is run: a press that leaked
            // through to PLAY would show as a change of scene.
            f.run.RunSeconds(1);
            EXPECT_EQ(f.e.activeScene(), scenes::Menu);
            EXPECT_TRUE(f.Shown(c.card));
            const auto focus = f.e.trace().Find("focus");
            ASSERT_FALSE(focus.empty());
            // The last focus event counts, since the menu's own controls were focused earlier in
            // the run.
            EXPECT_EQ(focus.back().str("object"), c.focused);

            Input& in = f.e.input();
            if (pad) {
                // The pad is connected and given a frame before its button changes, so the press
                // comes from a pad already known.
                in.PadConnect(0);
                f.run.Step();
                in.PadButtonChange(0, PadButton::A, true);
                f.run.Step();
                in.PadButtonChange(0, PadButton::A, false);
            } else {
                in.KeyDown(Key::Return);
                f.run.Step();
                in.KeyUp(Key::Return);
            }
            f.run.Step();
            EXPECT_FALSE(f.Shown(c.card));
            EXPECT_EQ(f.e.activeScene(), scenes::Menu);
            EXPECT_FALSE(f.e.quitRequested());
        }
}

// The back key (a phone's Back, Escape, a pad's B) closes the card on top;
// on the quit card it means stay; on the menu it asks, as QUIT does. Only the
// quit card's QUIT quits.
TEST(MenuCards, BackClosesTheCardOnTopAndNeverQuits) {
    struct Case {
        std::vector<const char*> open;
        std::vector<const char*> shownAfter;  // the cards still up after one back
    };
    const Case cases[] = {
        {{}, {"QuitCard"}},
        {{"QuitButton"}, {}},
        {{"OptionsButton"}, {}},
        {{"OptionsButton", "RecordsButton"}, {"OptionsCard"}},
    };
    const char* const cards[] = {"QuitCard", "OptionsCard", "RecordsCard"};
    for (const Case& c : cases) {
        // back() on an empty vector is undefined, so the case with no card open gets its own
        // words.
        SCOPED_TRACE(c.open.empty() ? "the menu" : c.open.back());
        FrontEnd f;
        f.OpenMenu();
        f.Press("IntroButton");
        for (const char* press : c.open) f.Press(press);
        f.e.input().BackKey();
        f.run.Step();
        for (const char* card : cards) {
            // Compared as strings, because == on two const char* would compare addresses. Cards
            // not in shownAfter are checked to be hidden, so one back closes one card and leaves
            // the one beneath it.
            const bool up = std::find_if(c.shownAfter.begin(), c.shownAfter.end(),
                                         [&](const char* n) { return std::string(n) == card; }) !=
                            c.shownAfter.end();
            EXPECT_EQ(f.Shown(card), up) << card;
        }
        // A quit or a change of scene that came with a delay would show within this second.
        f.run.RunSeconds(1);
        EXPECT_FALSE(f.e.quitRequested());
        EXPECT_EQ(f.e.activeScene(), scenes::Menu);
    }
}

// An installed app has no reload button: a quit is asked first, and staying is the
// easy answer.
TEST(MenuQuit, QuitButtonAsksFirstAndOnlyTheCardsQuitQuits) {
    FrontEnd f;
    f.OpenMenu();
    f.Press("IntroButton");
    f.Press("QuitButton");
    EXPECT_FALSE(f.e.quitRequested());
    // Staying must leave the menu as it was, so that QUIT can ask again; the second round then
    // confirms.
    f.Press("QuitCancel");
    EXPECT_FALSE(f.Shown("QuitCard"));
    EXPECT_FALSE(f.e.quitRequested());
    f.Press("QuitButton");
    f.Press("QuitConfirm");
    EXPECT_TRUE(f.e.quitRequested());
}

// The computer's skill and the match lengths go into the shared data as they are
// chosen, are drawn chosen, say what they mean, and are there on the next visit.
TEST(MenuChoices, SkillAndLengthsTravelInTheSharedDataAndLastTheRun) {
    FrontEnd f;
    f.OpenMenu();
    f.Press("IntroButton");
    // Today's match by default.
    EXPECT_EQ(f.shared().difficulty, 1);
    EXPECT_EQ(f.shared().timerseconds, 60);
    EXPECT_EQ(f.shared().knockoutlives, 5);
    EXPECT_EQ(f.Obj("TimerModeCaption").Get<Label>()->text(), "60 S OF PLAY - MOST POINTS WINS");
    f.Press("OptionsButton");
    struct Case {
        const char* press;
        int difficulty, seconds, lives;
        const char* chosen;  // the button drawn opaque
    };
    // The presses follow one another in a single menu, so each row holds the whole state so far.
    // HardButton gives 2, EasyButton turns it to 0, and that 0 stays through the rows for the
    // lengths. KnockoutModeButton changes no length, and its row checks that the untouched default
    // of 5 is already drawn chosen.
    const Case cases[] = {
        {"HardButton", 2, 60, 5, "HardButton"},
        {"EasyButton", 0, 60, 5, "EasyButton"},
        {"Timer30Button", 0, 30, 5, "Timer30Button"},
        {"Timer120Button", 0, 120, 5, "Timer120Button"},
        {"KnockoutModeButton", 0, 120, 5, "Lives5Button"},
        {"Lives7Button", 0, 120, 7, "Lives7Button"},
        {"Lives3Button", 0, 120, 3, "Lives3Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        f.Press(c.press);
        EXPECT_EQ(f.shared().difficulty, c.difficulty);
        EXPECT_EQ(f.shared().timerseconds, c.seconds);
        EXPECT_EQ(f.shared().knockoutlives, c.lives);
        EXPECT_EQ(f.Obj(c.chosen).Get<Image>()->colour().a, 1.0f);
    }
    // Both modes' lengths are on the card, whichever mode is chosen.
    EXPECT_TRUE(f.Shown("TimerLengths"));
    EXPECT_EQ(f.Obj("KnockoutModeCaption").Get<Label>()->text(),
              "3 LIVES EACH - LAST ONE STANDING WINS");
    // The life marks follow the last choice, 3: the third is up and the fourth is not.
    EXPECT_TRUE(f.Shown("LeftLife3"));
    EXPECT_FALSE(f.Shown("LeftLife4"));
    // Normal was the default and lost its place to another choice, so it is drawn dim.
    EXPECT_EQ(f.Obj("NormalButton").Get<Image>()->colour().a, 0.4f);

    // A match later, the menu shows what was chosen.
    f.Press("StartButton");
    // The knockout match opens because KnockoutModeButton was among the presses above.
    ASSERT_TRUE(f.RunUntilScene(scenes::KnockoutMatch));
    ASSERT_TRUE(f.RunUntilScene(scenes::Menu));
    EXPECT_EQ(f.shared().knockoutlives, 3);
    // The card was open when the match began, but a new visit starts with it closed.
    EXPECT_FALSE(f.Shown("OptionsCard"));
    f.Press("OptionsButton");
    EXPECT_TRUE(f.Shown("KnockoutLengths"));
    EXPECT_EQ(f.Obj("Lives3Button").Get<Image>()->colour().a, 1.0f);
    EXPECT_EQ(f.Obj("EasyButton").Get<Image>()->colour().a, 1.0f);
    EXPECT_EQ(f.Obj("Timer120Button").Get<Image>()->colour().a, 1.0f);
}

// The intro's hint names what the player has in hand.
TEST(MenuIntro, HintSaysTapClickOrPressAKeyByTheDeviceInHand) {
    struct Case {
        const char* what;
        std::function<void(Input&)> use;
        const char* words;
    };
    const Case cases[] = {
        {"nothing yet", [](Input&) {}, "TAP ANYWHERE FOR OPTIONS"},
        {"a mouse",
         [](Input& in) {
             in.PointerMove({5, 5});
         },
         "CLICK ANYWHERE FOR OPTIONS"},
        {"a key", [](Input& in) { in.KeyDown(Key::Left); }, "PRESS A KEY FOR OPTIONS"},
        {"a finger",
         [](Input& in) {
             in.TouchDown(0, {5, 5});
         },
         "TAP ANYWHERE FOR OPTIONS"},
    };
    // Each device gets a new FrontEnd, so no earlier input decides the words and the first case
    // has truly seen none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrontEnd f;
        f.OpenMenu();
        c.use(f.e.input());
        f.run.Step();
        f.run.Step();
        EXPECT_EQ(f.Obj("IntroPrompt").Get<Label>()->text(), c.words);
    }
}

}  // namespace
}  // namespace rally::test
