// Both match controllers, in small match scenes run by
// the real frame loop: set-up from the menu's choices, countdown, result, exits,
// the knockout end and the catch-up rule.
#include "match/game_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game.h"
#include "common/game_data.h"
#include "common/rules.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/headless/headless.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "match/game_manager_multiplayer.h"
#include "paddles/ai_movement.h"
#include "paddles/player_movement.h"
#include "zones/multiplayer_score_system.h"

namespace rally {
namespace {

constexpr double kFrame = 1.0 / 60;
// As a tolerance this pins an event to one frame: a frame early or late is off by 1/60 s, twice
// what is allowed.
constexpr double kHalfFrame = kFrame / 2;
constexpr float kSceneDrag = 3;  // the right paddle's drag as the scene sets it
const char* const kTransition = "transition";

enum class Mode { Timer, Knockout };

// What the menu scene brings for these tests: the shared data object only.
void BuildMenuStandIn(Engine& e) {
    auto& gd = e.CreateObject("GameData", tags::GameData);
    gd.Add<GameData>();
    // Its clip name is the one TransitionSounds() looks for in the trace.
    gd.Add<SoundSource>(kTransition);
}

// The last argument creates the object hidden, so a test that later finds it shown knows the
// controller did it.
SceneObject& Hidden(Engine& e, const char* name) {
    return e.CreateObject(name, "", false);
}

Label& AddLabel(Engine& e, const char* name, std::string text) {
    return e.CreateObject(name).Add<Label>(std::move(text), 40, Colour{1, 1, 1, 1});
}

// Paddles, sprites, marks and the iris, wired the way both match scenes wire them;
// the controller's gamedata is left for its own tag lookup.
template <class PM, class AI, class GM>
void WireMatch(Engine& e, GM& gm) {
    e.CreateObject("Main Camera", tags::MainCamera).Add<Camera>();
    auto& ball = e.CreateObject("Ball", tags::Ball);
    // Builds one paddle with both a person and a computer behaviour, and fills the controller's
    // three references for that side through the last parameters.
    auto paddle = [&](const char* name, float x, int control, Ref<PM>& pm, Ref<AI>& ai,
                      Ref<Sprite>& sprite) {
        auto& o = e.CreateObject(name, tags::Player);
        o.transform().SetPosition({x, 0, 0});
        auto& body = o.Add<Body>();
        body.SetType(BodyType::Kinematic);
        // Both paddles start with the same drag, so a test can see that set-up changes the right
        // one and leaves the left one alone.
        body.SetLinearDamping(kSceneDrag);
        o.Add<BoxShape>();
        sprite = &o.Add<Sprite>();
        auto& person = o.Add<PM>();
        person.rb = &body;
        person.gm = &gm;
        person.playercontrol = control;
        // Both behaviours start disabled. Whichever one a test finds enabled was switched on by
        // the controller's set-up.
        person.SetEnabled(false);
        auto& computer = o.Add<AI>();
        computer.ball = &ball;
        computer.gm = &gm;
        computer.SetEnabled(false);
        pm = &person;
        ai = &computer;
    };
    paddle(names::Player1, -8, 1, gm.playermovement1, gm.playerai1, gm.paddle1sprite);
    paddle(names::Player2, 8, 2, gm.playermovement2, gm.playerai2, gm.paddle2sprite);
    gm.backgroudsprite = &e.CreateObject("Background").Add<Sprite>();
    gm.playervsplayerbuttons = &Hidden(e, "TwoPlayerButtons");
    gm.cross1 = &Hidden(e, "Cross1");
    gm.cross2 = &Hidden(e, "Cross2");
    gm.closeirisgameobject = &Hidden(e, "CloseIris");
}

// What the timer match starts with. It is read when the scene is built, so a test must change it
// before EnterMatch.
struct TimerScene {
    float timer = 30;
    std::string left = "0", right = "0";
};

void BuildTimerMatch(Engine& e, const TimerScene& s) {
    auto& gm = e.CreateObject("GameManager").Add<GameManager>();
    gm.timer = s.timer;
    WireMatch<PlayerMovement, AiMovement>(e, gm);
    gm.time = &AddLabel(e, "Time", "30s");
    gm.player1score = &AddLabel(e, "Player1Score", s.left);
    gm.player2score = &AddLabel(e, "Player2Score", s.right);
    gm.equals = &Hidden(e, "Equals");
}

void BuildKnockoutMatch(Engine& e) {
    auto& gm = e.CreateObject("GameManagerMultiPlayer").Add<GameManagerMultiPlayer>();
    WireMatch<PlayerMovementMultiPlayer, AiMovementMultiplayer>(e, gm);
    // Each zone's i counts the lives lost on its side; tests write it directly instead of playing
    // a ball into the zone.
    gm.leftpoint = &e.CreateObject("LeftZone").Add<MultiPlayerScoreSystem>();
    gm.rightpoint = &e.CreateObject("RightZone").Add<MultiPlayerScoreSystem>();
}

// Registers the three scenes and drives them through the real loop. A test normally calls
// EnterMatch, then Finish and RunToEnd, then reads the objects or the trace. References into a
// match are good only until the menu replaces it.
class MatchFlowTest : public testing::Test {
  protected:
    MatchFlowTest() {
        engine.RegisterScene(scenes::Menu, "Menu", BuildMenuStandIn);
        // Captures the fixture, not a copy of timerScene, so the values used are those set at the
        // time of the load.
        engine.RegisterScene(scenes::TimerMatch, "lv1",
                             [this](Engine& e) { BuildTimerMatch(e, timerScene); });
        engine.RegisterScene(scenes::KnockoutMatch, "lv2", BuildKnockoutMatch);
    }

    // The first menu visit of a run: the shared object registers and sets the defaults.
    GameData& VisitMenu() {
        engine.LoadSceneNow(scenes::Menu);
        // The shared object registers during this frame; the next line dereferences the registered
        // pointer and needs it to be there.
        run.Step();
        return *GameData::registered(engine);
    }

    // Leaves the menu for a match with these side choices and runs the match's first frame.
    void EnterMatch(Mode mode, bool personLeft = true, bool personRight = false) {
        // Goes through the menu each time, because the side choices are made on the shared object
        // that the match then looks up.
        GameData& gd = VisitMenu();
        personLeft ? gd.leftplayerpressed() : gd.compleftpressed();
        personRight ? gd.rightplayerpressed() : gd.comprightpressed();
        // Two steps follow, but only one of them counts the match down: a timer of 2 stands at 2 -
        // 1/60 afterwards.
        engine.LoadScene(mode == Mode::Timer ? scenes::TimerMatch : scenes::KnockoutMatch);
        run.Step();
        run.Step();
    }

    template <class T>
    T& Only() {
        // Exactly one is expected. With several, the test is marked as failed and goes on with the
        // first.
        auto all = engine.FindAll<T>();
        EXPECT_EQ(all.size(), 1u);
        return *all.at(0);
    }
    GameManager& Timer() { return Only<GameManager>(); }
    GameManagerMultiPlayer& Knockout() { return Only<GameManagerMultiPlayer>(); }

    bool Ended(Mode mode) { return mode == Mode::Timer ? Timer().gameover : Knockout().gameover; }
    bool Shown(const char* name) {
        // A name that is not found counts as not shown, so this also works for marks that one of
        // the two match scenes lacks.
        SceneObject* o = engine.FindByName(name);
        return o && o->shown();
    }
    // The same clock as the trace events, which lets tests compare the two for equality. The cast
    // is there because time() is reached through a non-const engine.
    double Now() const { return const_cast<Engine&>(engine).time().realTime(); }

    // Brings the end about: the time runs out, or a zone takes the fifth life.
    void Finish(Mode mode, bool leftLoses = true) {
        // Only prepares the end; the controller decides it in a later frame, so RunToEnd has to
        // follow. 0.01 s is less than one frame of about 0.0167 s, so the next countdown step
        // takes the timer below zero.
        if (mode == Mode::Timer)
            Timer().timer = 0.01f;
        else
            (leftLoses ? Knockout().leftpoint : Knockout().rightpoint)->i = rules::kLives;
    }

    // Runs frames until the match has been decided; returns the moment of that frame.
    double RunToEnd(Mode mode) {
        // Gives up after 5 seconds. The test is then marked as failed and the returned moment is
        // not that of an end.
        EXPECT_TRUE(run.RunUntil([&] { return Ended(mode); }, 5.0));
        return Now();
    }

    // Engine times of the trace events of this kind whose `field` reads `value`.
    std::vector<double> Times(const char* event, const char* field, const std::string& value) {
        std::vector<double> out;
        for (const TraceEvent& ev : engine.trace().Find(event))
            if (ev.str(field) == value) out.push_back(ev.t);
        return out;
    }
    std::vector<double> TransitionSounds() { return Times("sound", "clip", kTransition); }
    std::vector<double> MenuLoads() { return Times("scene", "index", "1"); }

    // Runs until the menu scene has replaced the match; returns the moment of that load.
    double RunToMenu(double maxSeconds) {
        // The visit that led into the match is already in the trace, so the return is recognised
        // by the count growing, not by there being a load at all.
        const size_t before = MenuLoads().size();
        EXPECT_TRUE(run.RunUntil([&] { return MenuLoads().size() > before; }, maxSeconds));
        return MenuLoads().empty() ? -1 : MenuLoads().back();
    }

    TimerScene timerScene;
    Engine engine;
    // Declared after the engine because members are built in order and the runner is given the
    // engine.
    HeadlessRunner run{engine};
};

// --- Set-up from the side choices, both modes ---------------------------------------------

struct SideChoice {
    const char* name;
    bool personLeft, personRight;
    bool pm1, pm2, ai1, ai2;  // which paddle behaviours end enabled
    float rightDrag;
    bool buttons, compvscomp;
};

// Set-up touches only the right paddle's drag: 8 for a person, 0 for a computer facing a person,
// and the scene's own 3 when two computers play. The two-player buttons appear only for two
// people.
const SideChoice kChoices[] = {
    {"PersonVsPerson", true, true, true, true, false, false, 8, true, false},
    {"PersonLeftVsComputer", true, false, true, false, false, true, 0, false, false},
    {"ComputerVsPersonRight", false, true, false, true, true, false, 8, false, false},
    {"ComputerVsComputer", false, false, false, false, true, true, kSceneDrag, false, true},
};

class SetUpTest : public MatchFlowTest,
                  public testing::WithParamInterface<std::tuple<Mode, SideChoice>> {
  protected:
    // One set of checks serves both controllers, as they use the same field names. The word
    // "template" in the Get calls is required because the paddle types depend on GM.
    template <class GM>
    void Expect(const GM& gm, const SideChoice& c) {
        EXPECT_EQ(gm.playerleft, c.personLeft);
        EXPECT_EQ(gm.playerright, c.personRight);
        EXPECT_EQ(gm.compvscomp, c.compvscomp);
        EXPECT_EQ(gm.playermovement1->enabled(), c.pm1);
        EXPECT_EQ(gm.playermovement2->enabled(), c.pm2);
        EXPECT_EQ(gm.playerai1->enabled(), c.ai1);
        EXPECT_EQ(gm.playerai2->enabled(), c.ai2);
        EXPECT_FLOAT_EQ(gm.playermovement2->template Get<Body>()->linearDamping(), c.rightDrag);
        EXPECT_FLOAT_EQ(gm.playermovement1->template Get<Body>()->linearDamping(), kSceneDrag);
        EXPECT_EQ(gm.playervsplayerbuttons->shown(), c.buttons);
        // The person behaviours started after the set-up, so they saw its side flags.
        for (auto* pm : {gm.playermovement1.get(), gm.playermovement2.get()})
            if (pm->enabled()) {
                EXPECT_EQ(pm->multiplayer, c.personLeft && c.personRight);
            }
        EXPECT_EQ(gm.paddle1sprite->colour(), (Colour{1, 0, 0, 1}));
        EXPECT_EQ(gm.paddle2sprite->colour(), (Colour{0, 0, 1, 1}));
        EXPECT_EQ(gm.backgroudsprite->colour(), (Colour{0.2f, 0.2f, 0.2f, 1}));
        EXPECT_FALSE(gm.gameover);
    }
};

TEST_P(SetUpTest, EnablesThePaddlesTheChoiceNeeds) {
    const auto& [mode, c] = GetParam();
    // EnterMatch visits the menu again, so the colours set here have to outlast a second menu load
    // as well as the load of the match.
    GameData& gd = VisitMenu();
    gd.paddle1color = {1, 0, 0, 1};
    gd.paddle2color = {0, 0, 1, 1};
    gd.backgroundcolor = {0.2f, 0.2f, 0.2f, 1};
    EnterMatch(mode, c.personLeft, c.personRight);
    if (mode == Mode::Timer)
        Expect(Timer(), c);
    else
        Expect(Knockout(), c);
}

// Two modes by four choices gives eight tests, named by joining both parts, as in
// TimerPersonVsPerson.
INSTANTIATE_TEST_SUITE_P(Choices, SetUpTest,
                         testing::Combine(testing::Values(Mode::Timer, Mode::Knockout),
                                          testing::ValuesIn(kChoices)),
                         [](const auto& c) {
                             return std::string(std::get<0>(c.param) == Mode::Timer ? "Timer"
                                                                                    : "Knockout") +
                                    std::get<1>(c.param).name;
                         });

// --- Countdown -----------------------------------------------------------------------------

TEST_F(MatchFlowTest, CountdownShowsWholeSecondsAndHoldsStillDuringAServePause) {
    timerScene.timer = 2;
    EnterMatch(Mode::Timer);
    GameManager& gm = Timer();
    // EnterMatch has run one frame of the match, leaving about 1.983, which the label cuts down to
    // "1s".
    EXPECT_FLOAT_EQ(gm.timer, 2 - static_cast<float>(kFrame));
    EXPECT_EQ(gm.time->text(), "1s");  // truncated, not rounded

    gm.wait = true;
    const float held = gm.timer;
    // 240 frames are 4 seconds, more than the whole countdown, so a clock that still ran would
    // have ended the match.
    run.RunFrames(240);
    EXPECT_EQ(gm.timer, held);
    EXPECT_EQ(gm.time->text(), "1s");
    EXPECT_FALSE(gm.gameover);

    gm.wait = false;
    run.Step();
    // Goes on from the held value by a single frame; the time spent waiting is not taken off
    // afterwards.
    EXPECT_FLOAT_EQ(gm.timer, held - static_cast<float>(kFrame));
    // The label reads "0s" as soon as less than one second is left, so it must not be taken for
    // the end of the match.
    ASSERT_TRUE(run.RunUntil([&] { return gm.time->text() == "0s"; }, 2.0));
    EXPECT_GT(gm.timer, 0);
    EXPECT_FALSE(gm.gameover);
}

TEST_F(MatchFlowTest, LastCountdownStepShowsZeroAndTheNextFrameDecides) {
    timerScene.timer = 0.01f;
    EnterMatch(Mode::Timer);
    GameManager& gm = Timer();
    // 0.01 less one frame is about -0.0067. This frame leaves the timer below zero, and the
    // decision waits for the next one.
    EXPECT_LT(gm.timer, 0);
    EXPECT_GT(gm.timer, -0.01f);
    EXPECT_EQ(gm.time->text(), "0s");
    EXPECT_FALSE(gm.gameover);
    EXPECT_FALSE(Shown("Equals"));

    run.Step();
    // The deciding frame sets the timer to exactly 0, so the small negative rest does not stay.
    EXPECT_EQ(gm.timer, 0);
    EXPECT_EQ(gm.time->text(), "0s");
    EXPECT_TRUE(gm.gameover);
    // Both labels still read "0", which makes it a draw.
    EXPECT_TRUE(Shown("Equals"));
}

// --- Result from the score labels ----------------------------------------------------------

struct ResultCase {
    const char* name;
    const char* left;
    const char* right;
    const char* mark;
};

class ResultTest : public MatchFlowTest, public testing::WithParamInterface<ResultCase> {};

// Read as text, "10" would come before "9"; as numbers the left side wins and Cross2 marks the
// right. " 12 " counts as 12, while "5pts" and a number too large for an int count as 0 and lose
// to 1.
TEST_P(ResultTest, ComparesTheLabelsAsNumbers) {
    const ResultCase& c = GetParam();
    timerScene = {0.01f, c.left, c.right};
    EnterMatch(Mode::Timer);
    RunToEnd(Mode::Timer);
    // Checks all three marks, so a second mark shown beside the right one fails too.
    for (const char* mark : {"Cross1", "Cross2", "Equals"})
        EXPECT_EQ(Shown(mark), std::string(mark) == c.mark) << mark;
}

// A label that is not an integer reads as 0 instead of stopping the match.
INSTANTIATE_TEST_SUITE_P(Scores, ResultTest,
                         testing::Values(ResultCase{"LeftAhead", "3", "1", "Cross2"},
                                         ResultCase{"RightAhead", "1", "3", "Cross1"},
                                         ResultCase{"Level", "2", "2", "Equals"},
                                         ResultCase{"TenBeatsNine", "10", "9", "Cross2"},
                                         ResultCase{"PaddedNumber", " 12 ", "9", "Cross2"},
                                         ResultCase{"NotANumber", "x", "2", "Cross1"},
                                         ResultCase{"TrailingText", "5pts", "1", "Cross1"},
                                         ResultCase{"Empty", "", "0", "Equals"},
                                         ResultCase{"TooLarge", "99999999999", "1", "Cross1"}),
                         [](const auto& c) { return std::string(c.param.name); });

// --- Exits ---------------------------------------------------------------------------------

struct EndCase {
    const char* name;
    Mode mode;
    bool leftLoses;  // knockout: which zone takes the fifth life
    const char* mark;
    // Seconds from the deciding frame, not from one another: with 1.5 and 3.0 the menu comes 1.5 s
    // after the sound.
    double soundAfter, menuAfter;
};

class EndTest : public MatchFlowTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, MarkAtOnceThenIrisAndSoundThenMenu) {
    const EndCase& c = GetParam();
    EnterMatch(c.mode);
    Finish(c.mode, c.leftLoses);
    const double end = RunToEnd(c.mode);
    // Equality with a one-element list demands that the mark is shown once, in the very frame that
    // decided the match.
    ASSERT_EQ(Times("shown", "object", c.mark), std::vector<double>{end});

    // While the exit runs the result stands still.
    while (engine.activeScene() != scenes::Menu && Now() < end + 5) {
        // Checked before each step, while the match scene is still active; once the menu is
        // loaded, the controller that Ended and Timer look up is gone.
        EXPECT_TRUE(Shown(c.mark));
        EXPECT_TRUE(Ended(c.mode));
        if (c.mode == Mode::Timer) {
            EXPECT_EQ(Timer().timer, 0);
            EXPECT_EQ(Timer().time->text(), "0s");
        }
        run.Step();
    }
    const auto iris = Times("shown", "object", "CloseIris");
    const auto sounds = TransitionSounds();
    // These two are ASSERTs because the first element of each list is read below.
    ASSERT_EQ(iris.size(), 1u);
    ASSERT_FALSE(sounds.empty());
    EXPECT_NEAR(iris[0], end + c.soundAfter, kHalfFrame);
    EXPECT_NEAR(sounds.front(), end + c.soundAfter, kHalfFrame);
    ASSERT_EQ(MenuLoads().size(), 2u);  // the first visit, then the return
    EXPECT_NEAR(MenuLoads().back(), end + c.menuAfter, kHalfFrame);
}

// The timer match waits 1.5 s before the iris and the knockout 1.0 s; both then take another 1.5 s
// to reach the menu.
INSTANTIATE_TEST_SUITE_P(
    Ends, EndTest,
    testing::Values(EndCase{"TimeUp", Mode::Timer, false, "Equals", 1.5, 3.0},
                    EndCase{"LeftOutOfLives", Mode::Knockout, true, "Cross1", 1.0, 2.5},
                    EndCase{"RightOutOfLives", Mode::Knockout, false, "Cross2", 1.0, 2.5}),
    [](const auto& c) { return std::string(c.param.name); });

enum class When { Playing, ServePause, AfterEnd };

struct BackCase {
    const char* name;
    Mode mode;
    When when;
    // Has to be shorter than the wait before the iris, 1.5 s in the timer match and 1.0 s in the
    // knockout, or the transition sound would already have played.
    double afterEnd = 0;  // seconds from the end to the press, inside the end's first wait
};

class BackKeyTest : public MatchFlowTest, public testing::WithParamInterface<BackCase> {};

TEST_P(BackKeyTest, LeavesForTheMenuHalfASecondLater) {
    const BackCase& c = GetParam();
    EnterMatch(c.mode);
    // Only the timer controller is asked to wait here, so a ServePause case must use Mode::Timer.
    if (c.when == When::ServePause) Timer().wait = true;
    if (c.when == When::AfterEnd) {
        Finish(c.mode);
        RunToEnd(c.mode);
        run.RunSeconds(c.afterEnd);
    }
    ASSERT_TRUE(TransitionSounds().empty());

    engine.input().BackKey();
    // The key is handled in this frame, so the half second is counted from the time read after it.
    run.Step();
    const double pressed = Now();
    // One sound only, played in the same frame as the key.
    EXPECT_EQ(TransitionSounds(), std::vector<double>{pressed});
    EXPECT_TRUE(Shown("CloseIris"));
    // A press after the end shortens the exit: 1.0 s after time ran out the menu comes at about
    // 1.5 s, not at 3.0 s.
    EXPECT_NEAR(RunToMenu(2.0), pressed + 0.5, kHalfFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, BackKeyTest,
    testing::Values(BackCase{"TimerPlaying", Mode::Timer, When::Playing},
                    BackCase{"TimerServePause", Mode::Timer, When::ServePause},
                    BackCase{"TimerAfterEnd", Mode::Timer, When::AfterEnd, 1.0},
                    BackCase{"KnockoutPlaying", Mode::Knockout, When::Playing},
                    BackCase{"KnockoutAfterEnd", Mode::Knockout, When::AfterEnd, 0.5}),
    [](const auto& c) { return std::string(c.param.name); });

// --- Catch-up rule -------------------------------------------------------------------------

struct CatchUpCase {
    const char* name;
    bool personLeft, personRight;
    // Running totals, not losses per frame: {0, 1} then {0, 2} means the right side loses one life
    // in each of two frames.
    std::vector<std::pair<int, int>> lost;  // lives lost, left and right, frame by frame
    float ai1Gain, ai2Gain;
    std::vector<std::string> log;
};

class CatchUpTest : public MatchFlowTest, public testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpTest, SpeedsUpATrailingComputerOnce) {
    const CatchUpCase& c = GetParam();
    EnterMatch(Mode::Knockout, c.personLeft, c.personRight);
    GameManagerMultiPlayer& gm = Knockout();
    // Taken before any life is lost, so the checks compare gains and do not depend on the paddles'
    // base speed.
    const float ai1 = gm.playerai1->speed;
    const float ai2 = gm.playerai2->speed;
    for (auto [left, right] : c.lost) {
        gm.leftpoint->i = left;
        gm.rightpoint->i = right;
        // One frame for each pair, so the controller sees every score in the list and not just the
        // last.
        run.Step();
    }
    EXPECT_FLOAT_EQ(gm.playerai1->speed - ai1, c.ai1Gain);
    EXPECT_FLOAT_EQ(gm.playerai2->speed - ai2, c.ai2Gain);
    EXPECT_EQ(gm.increaseddiff, !c.log.empty());
    std::vector<std::string> log;
    // Keeps only the catch-up lines, as other code may log too. The two messages differ in the
    // case of "Diff", and the comparison is exact.
    for (const std::string& line : engine.log().lines())
        if (line.rfind("Increased", 0) == 0) log.push_back(line);
    EXPECT_EQ(log, c.log);
    // No case takes a side beyond 4 lives lost, one short of the fifth that ends the match.
    EXPECT_FALSE(gm.gameover);
}

// In the first case the right computer falls two behind at {0, 2} and gains speed once; {0, 3} and
// the renewed gap at {2, 4} add nothing. A person who trails gets no help, and neither side is
// sped up when two people or two computers play.
INSTANTIATE_TEST_SUITE_P(
    Leads, CatchUpTest,
    testing::Values(
        // A lead of 3, or one that shrinks and grows again, changes nothing more.
        CatchUpCase{"ComputerRightTwoBehind",
                    true,
                    false,
                    {{0, 1}, {0, 2}, {0, 3}, {2, 3}, {2, 4}},
                    0,
                    rules::kCatchUpSpeed,
                    {"Increased Diff player 2"}},
        CatchUpCase{"ComputerLeftTwoBehind",
                    false,
                    true,
                    {{1, 0}, {2, 0}, {3, 0}},
                    rules::kCatchUpSpeed,
                    0,
                    {"Increased diff player 1"}},
        CatchUpCase{"PersonLeftBehind", true, false, {{2, 0}, {4, 1}}, 0, 0, {}},
        CatchUpCase{"PersonRightBehind", false, true, {{0, 2}, {1, 4}}, 0, 0, {}},
        CatchUpCase{"TwoPeople", true, true, {{0, 2}, {0, 4}, {4, 1}}, 0, 0, {}},
        CatchUpCase{"TwoComputers", false, false, {{0, 2}, {0, 4}, {4, 1}}, 0, 0, {}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace rally
