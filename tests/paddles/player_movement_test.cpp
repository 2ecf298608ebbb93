// The person's paddle in both modes, driven through the real frame loop with
// pointer and touch events.
#include "paddles/player_movement.h"

#include <functional>
#include <string>
#include <vector>

#include "common/rules.h"
#include "engine/ui.h"
#include "paddle_arena.h"

namespace rally::testing {
namespace {

// The inputs below aim at other heights, so a paddle still at 0.5 shows that the input was
// ignored.
constexpr float kStartY = 0.5f;

template <class Mode>
class PersonPaddle : public ::testing::Test {};
using Modes = ::testing::Types<TimerMode, KnockoutMode>;
TYPED_TEST_SUITE(PersonPaddle, Modes);

// --- Press tables -----------------------------------------------------------

struct PressCase {
    const char* what;
    bool knockout;
    bool left, right;  // the controller's side flags when the press begins
    // The arena gives paddles 1 and 2. A value of 0 matches neither side and shows what happens to
    // the flag when no rule applies.
    int playercontrol;
    // Set just before the press to the opposite of the expected result, or to the same value where
    // the press should leave it alone. That tells setting, clearing and keeping apart.
    bool canMoveBefore;
    float pressX;  // world x where the press begins
    // Stands for two results: canMove after the press, and whether the paddle goes to the
    // pointer's height.
    bool moves;
};

template <class Mode>
void RunPress(const PressCase& c) {
    PaddleArena<Mode> a(kStartY);
    // Every row drives the left paddle's behaviour, including those for a person on the right. The
    // side comes from the controller's flags and playercontrol, not from where the paddle stands.
    auto* p = a.person[0];
    p->playercontrol = c.playercontrol;
    // Enabled directly because PeoplePlay would also set the side flags, and those must still be
    // clear in the first frame.
    p->SetEnabled(true);
    a.run.Step();  // starts with both flags clear, so the pointer steps run
    // Flags changed after the start leave `multiplayer` off, which lets every
    // row of the table be reached by a real press.
    a.gm->playerleft = c.left;
    a.gm->playerright = c.right;
    p->canMove = c.canMoveBefore;
    // The press is at height 2, so a paddle that may move goes from 0.5 to 2 in one frame, without
    // easing.
    a.engine.input().PointerDown(a.Px(c.pressX, 2));
    a.run.Step();
    EXPECT_EQ(p->canMove, c.moves);
    EXPECT_NEAR(a.Y(0), c.moves ? 2.0f : kStartY, kTol);
}

TEST(PersonPaddlePress, TablesOfBothModes) {
    // With one person the flags alone pick the half: the timer rows for the right person use
    // control 1. The modes differ in two places. With both flags set, the timer mode goes by
    // playercontrol while knockout clears canMove. With neither set, the timer mode clears it and
    // knockout keeps it.
    const PressCase cases[] = {
        // Timer mode.
        {"left person, left half", false, true, false, 1, false, -3, true},
        {"left person, right half", false, true, false, 1, true, 3, false},
        {"right person, right half", false, false, true, 1, false, 3, true},
        {"right person, left half", false, false, true, 1, true, -3, false},
        {"both, control 2, right half", false, true, true, 2, false, 3, true},
        {"both, control 2, left half", false, true, true, 2, true, -3, false},
        {"both, control 1, left half", false, true, true, 1, false, -3, true},
        {"both, control 1, right half", false, true, true, 1, true, 3, false},
        {"both, control 0 keeps true", false, true, true, 0, true, 3, true},
        {"both, control 0 keeps false", false, true, true, 0, false, -3, false},
        {"no person clears", false, false, false, 1, true, -3, false},
        // Knockout mode.
        {"ko left person, left half", true, true, false, 1, false, -3, true},
        {"ko left person, right half", true, true, false, 1, true, 3, false},
        {"ko right person, right half", true, false, true, 2, false, 3, true},
        {"ko right person, left half", true, false, true, 2, true, -3, false},
        {"ko both clears", true, true, true, 1, true, -3, false},
        {"ko no person keeps true", true, false, false, 1, true, 3, true},
        {"ko no person keeps false", true, false, false, 1, false, -3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is a template argument fixed at compile time, so the flag in the row has to
        // choose between two instantiations.
        if (c.knockout) {
            RunPress<KnockoutMode>(c);
        } else {
            RunPress<TimerMode>(c);
        }
    }
}

// --- One person: the half is chosen once per press --------------------------

TYPED_TEST(PersonPaddle, PressSideIsDecidedOncePerPress) {
    enum Act { Press, Move, Release };
    struct Step {
        Act act;
        // For a person on the right, x is mirrored when the step is fed in, so one list serves
        // both sides; y is used as it stands.
        float x, y;  // world point, for the person on the left
        float expectY;
        const char* what;
    };
    // The steps run in order on one arena, and each height carries over. A press begun on the
    // wrong half stays dead even when dragged across, and one begun on the right half keeps
    // control anywhere until its release.
    const Step steps[] = {
        {Press, 3, 1, kStartY, "begins on the other half"},
        {Move, -3, 1.5f, kStartY, "dragged onto the person's half"},
        {Release, 0, 0, kStartY, "released"},
        {Press, -3, 2, 2, "pressed again on the person's half"},
        {Move, 3, -1, -1, "dragged across the mid-line keeps following"},
        {Move, 4, 1.5f, 1.5f, "still held"},
        {Release, 0, 0, 1.5f, "released"},
        {Move, -3, -2, 1.5f, "pointer moves with the button up"},
    };
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "person on the left" : "person on the right");
        // For the person on the right, -1 turns a press at x -3 into one at 3, again on that
        // person's own half.
        const float mirror = side == 0 ? 1.0f : -1.0f;
        PaddleArena<TypeParam> a(kStartY);
        a.PeoplePlay(side == 0, side == 1);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            Input& in = a.engine.input();
            if (s.act == Press) in.PointerDown(a.Px(s.x * mirror, s.y));
            if (s.act == Move) in.PointerMove(a.Px(s.x * mirror, s.y));
            if (s.act == Release) in.PointerUp();
            a.run.Step();
            EXPECT_NEAR(a.Y(side), s.expectY, kTol);
            // The other side has no person and its behaviour is disabled, so its paddle must never
            // leave the start height.
            EXPECT_NEAR(a.Y(1 - side), kStartY, kTol);
        }
    }
}

// --- The mid-line -----------------------------------------------------------

TYPED_TEST(PersonPaddle, MidLineBelongsToNeitherHalf) {
    // An odd width puts the line (W div 2 = 640) half a pixel left of the
    // screen's centre (640.5), which already counts as the right half.
    struct Case {
        const char* what;
        bool touch;  // two people touching; else one person's pointer
        int side;    // the person's side with the pointer
        float px;
        bool leftMoves, rightMoves;
    };
    // Both comparisons are strict: x 640 is neither less nor greater than the line, so nobody
    // moves. At 640.5 the right side answers and at 639.5 the left, for pointer and touch alike.
    const Case cases[] = {
        {"pointer on the line, left person", false, 0, 640, false, false},
        {"pointer on the line, right person", false, 1, 640, false, false},
        {"pointer at the centre, right person", false, 1, 640.5f, false, true},
        {"pointer at the centre, left person", false, 0, 640.5f, false, false},
        {"pointer just left, left person", false, 0, 639.5f, true, false},
        {"touch on the line", true, 0, 640, false, false},
        {"touch at the centre", true, 0, 640.5f, false, true},
        {"touch just left", true, 0, 639.5f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaddleArena<TypeParam> a(kStartY);
        // The size is requested before the first frame, and the pixel height is worked out only
        // after it, so that the press is placed on the 1281-pixel screen.
        a.engine.screen().RequestSize(1281, 720);
        if (c.touch) {
            a.PeoplePlay(true, true);
        } else {
            a.PeoplePlay(c.side == 0, c.side == 1);
        }
        a.run.Step();
        // Only the height comes from the world point; x is already in pixels, so the half-pixel
        // cases reach the paddles without rounding through the camera.
        Vec2 at{c.px, a.Px(0, 2).y};
        if (c.touch) {
            a.engine.input().TouchDown(1, at);
        } else {
            a.engine.input().PointerDown(at);
        }
        a.run.Step();
        EXPECT_NEAR(a.Y(0), c.leftMoves ? 2.0f : kStartY, kTol);
        EXPECT_NEAR(a.Y(1), c.rightMoves ? 2.0f : kStartY, kTol);
    }
}

// --- Two people: touches judged every frame ---------------------------------

TYPED_TEST(PersonPaddle, TwoPeopleFollowMovingTouchesOnTheirHalf) {
    // One arena serves the whole list: touches stay down from step to step until they are lifted
    // or cancelled, so the order of the steps matters.
    PaddleArena<TypeParam> a(kStartY);
    a.PeoplePlay(true, true);
    Input& in = a.engine.input();
    struct Step {
        // Run just before the frame. An empty one gives a frame with no new events, in which
        // touches already down are held still.
        std::function<void()> feed;
        float y1, y2;
        const char* what;
    };
    // Only a touch that begins or moves in the frame sets a height, and it counts for the half it
    // is on now. So touch 3, begun on the right, takes the left paddle to 0 once dragged over, and
    // the right paddle stays at 2.5. If several qualify, the last in the list decides.
    const Step steps[] = {
        {[&] { in.PointerDown(a.Px(3, -2)); }, kStartY, -2,
         "a mouse press is one more touch, for its half"},
        {[&] {
             // The mouse is released in the same frame as the finger lands. The right paddle must
             // keep its -2 while the left one goes to 1.
             in.PointerUp();
             in.TouchDown(1, a.Px(-3, 1));
         },
         1, -2, "touch on the left begins"},
        {[] {}, 1, -2, "held still"},
        {[&] { in.TouchDown(2, a.Px(-4, -1)); }, -1, -2, "a second left touch begins"},
        {[] {}, -1, -2, "both held still: the first does not pull the paddle back"},
        {[&] { in.TouchMove(1, a.Px(-3, 1.5f)); }, 1.5f, -2,
         "the first moves; the later, held still, does not pull it back"},
        {[&] {
             // Both touches move within one frame: touch 1 asks for 2 and touch 2 for -2, and the
             // paddle ends at -2.
             in.TouchMove(1, a.Px(-3, 2));
             in.TouchMove(2, a.Px(-4, -2));
         },
         -2, -2, "both move: the later in the list wins"},
        {[&] { in.TouchDown(3, a.Px(3, 2.5f)); }, -2, 2.5f, "a right touch moves the right paddle"},
        {[&] { in.TouchMove(3, a.Px(-2, 0)); }, 0, 2.5f, "dragged onto the left half"},
        {[&] { in.TouchUp(1); }, 0, 2.5f, "an ending touch moves nothing"},
        {[&] { in.TouchCancel(2); }, 0, 2.5f, "a cancelled touch moves nothing"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.feed();
        a.run.Step();
        EXPECT_NEAR(a.Y(0), s.y1, kTol);
        EXPECT_NEAR(a.Y(1), s.y2, kTol);
    }
}

// --- Height limits ----------------------------------------------------------

TYPED_TEST(PersonPaddle, HeightIsHeldWithinLimitsAndZFlattened) {
    enum Kind { NoInput, Pointer, TouchInput };
    struct Case {
        const char* what;
        Kind kind;
        // inputY is ignored in the rows without input; there the height the paddle starts at is
        // what breaks the limit.
        float startY, inputY, expectY;
    };
    // Here the limit holds at the end of the frame: a pointer at 4.5 leaves the paddle at
    // kPaddleLimit in that same frame, unlike the computer's paddle, which may overshoot until the
    // next one.
    const Case cases[] = {
        {"starts above", NoInput, 5, 0, rules::kPaddleLimit},
        {"starts below", NoInput, -6, 0, -rules::kPaddleLimit},
        {"pointer above", Pointer, kStartY, 4.5f, rules::kPaddleLimit},
        {"pointer below", Pointer, kStartY, -4.5f, -rules::kPaddleLimit},
        {"touch above", TouchInput, kStartY, 4.5f, rules::kPaddleLimit},
        {"touch below", TouchInput, kStartY, -4.5f, -rules::kPaddleLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaddleArena<TypeParam> a(c.startY);
        // Touches are followed when two people play and the pointer press when one does, so the
        // second person is added only for the touch rows.
        a.PeoplePlay(true, c.kind == TouchInput);
        // The input is fed before the very first frame, so starting, following and limiting all
        // have to work within it.
        if (c.kind == Pointer) a.engine.input().PointerDown(a.Px(-3, c.inputY));
        if (c.kind == TouchInput) a.engine.input().TouchDown(1, a.Px(-3, c.inputY));
        a.run.Step();
        EXPECT_NEAR(a.Y(0), c.expectY, kTol);
        EXPECT_EQ(a.Pos(0).z, 0);
        // Compared exactly: a move may change the height and flatten z, but has to leave x as it
        // was.
        EXPECT_EQ(a.Pos(0).x, -7);
    }
}

// --- On-screen up and down controls -----------------------------------------

TYPED_TEST(PersonPaddle, OnScreenControlsRecordPressesOnly) {
    using Person = typename PaddleArena<TypeParam>::Person;
    struct Case {
        const char* name;
        // Pointers to members let one test body serve both controls, each with its own handlers
        // and its own flag.
        void (Person::*down)();
        void (Person::*up)();
        bool Person::*flag;
        bool Person::*other;
        float anchorY;
    };
    // The flag names don't match the directions: Up sets `left` and Down sets `right`. Crossing
    // them over in `other` proves that a press sets its own flag alone.
    const Case controls[] = {
        {"Up", &Person::MoveUpButtonDown, &Person::MoveUpButtonUp, &Person::left, &Person::right,
         0.7f},
        {"Down", &Person::MoveDownButtonDown, &Person::MoveDownButtonUp, &Person::right,
         &Person::left, 0.3f},
    };
    for (const Case& c : controls) {
        SCOPED_TRACE(c.name);
        PaddleArena<TypeParam> a(kStartY);
        a.PeoplePlay(true, true);  // the controls are shown in two-person play
        Person* p = a.person[0];
        auto& o = a.engine.CreateObject(c.name);
        // An anchor at a tenth of the width puts the control on the left half, where a press also
        // counts as a touch for paddle 0.
        o.template Add<UiRect>(Vec2{0.1f, c.anchorY}, Vec2{}, Vec2{120, 120});
        auto& b = o.template Add<Control>();
        // The table row is captured by reference, which is sound because the table outlives the
        // arena and these handlers; p is copied and points into that same arena.
        b.onDown = [p, &c] { (p->*c.down)(); };
        b.onUp = [p, &c] { (p->*c.up)(); };
        // A frame passes first, so the behaviour has started with both sides set and is in
        // two-person mode when the press comes.
        a.run.Step();

        auto* rt = o.template Get<UiRect>();
        auto r = rt->screenRect();
        const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        a.engine.input().PointerDown(centre);
        a.run.Step();
        EXPECT_TRUE(p->*c.flag);
        EXPECT_FALSE(p->*c.other);
        // The press moves the paddle as a touch there would; the control adds nothing.
        const float pressY = a.engine.mainCamera()->ScreenToWorld({centre.x, centre.y, 0}).y;
        // The expected height is the control's centre taken back to the world, so it holds
        // whatever the anchor and the screen size.
        EXPECT_NEAR(a.Y(0), pressY, kTol);

        a.engine.input().PointerUp();
        a.run.Step();
        EXPECT_FALSE(p->*c.flag);
        // Letting go clears the flag but moves nothing; the paddle stays where the press put it.
        EXPECT_NEAR(a.Y(0), pressY, kTol);
    }
}

// --- Start ------------------------------------------------------------------

TYPED_TEST(PersonPaddle, StartRecordsBodyShapeAndMode) {
    struct Case {
        bool left, right, multiplayer;
    };
    // Only two people together make the mode multiplayer; one person on either side does not.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << c.right);
        PaddleArena<TypeParam> a(1.5f);
        a.PeoplePlay(c.left, c.right);
        // The side to look at: the left one if a person plays there, otherwise the right. In the
        // two-person case the left stands for both.
        int i = c.left ? 0 : 1;
        // The collider is looked up when the behaviour starts, in its first frame. Being enabled
        // is not enough, so it is still null here.
        EXPECT_EQ(a.person[i]->PlayerCollider(), nullptr);
        a.run.Step();
        auto* p = a.person[i];
        EXPECT_EQ(p->multiplayer, c.multiplayer);
        EXPECT_EQ(p->PlayerCollider(), a.paddle[i]->template Get<BoxShape>());
        // The start position is two-dimensional: x and y are kept, and the paddle's z of 1 plays
        // no part.
        EXPECT_EQ(p->startpos, (Vec2{i == 0 ? -7.0f : 7.0f, 1.5f}));
        // Decided once: a later change of the flags does not switch modes.
        a.gm->playerleft = a.gm->playerright = !c.multiplayer;
        // The flags now say the opposite of what the start saw: both off after a two-person start,
        // both on after a one-person start. A mode worked out afresh each frame would flip here.
        a.run.Step();
        EXPECT_EQ(p->multiplayer, c.multiplayer);
    }
}

}  // namespace
}  // namespace rally::testing
