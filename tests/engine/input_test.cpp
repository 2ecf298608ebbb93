// Touch phases and the pointer as a phone reports them.
#include "engine/input.h"

#include <gtest/gtest.h>

#include <string>

namespace rally {
namespace {

// Reports only queue up here; BeginFrame turns what came since the last one into this frame's
// phases. That is why each step reports first, then begins a frame, then reads. An ended touch
// stays listed for one frame as Ended, and only the frame after drops it.
TEST(InputTouches, PhasesFollowATouchAcrossFrames) {
    Input in;
    in.TouchDown(7, {10, 20});
    in.BeginFrame();
    ASSERT_EQ(in.fingerCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).finger, 7);
    in.BeginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.TouchMove(7, {12, 20});
    in.BeginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    in.TouchMove(7, {12, 20});  // reported, but not moved
    in.BeginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.TouchUp(7);
    in.BeginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_EQ(in.fingerCount(), 0);
}

// With both reports in before one frame, the release has to wait for the next. Were they merged,
// the touch would be over before a frame showed it, and a quick tap would be lost to a game that
// reads phases.
TEST(InputTouches, TapWithinOneFrameIsStillSeenBegan) {
    Input in;
    in.TouchDown(1, {5, 5});
    in.TouchUp(1);
    in.BeginFrame();
    ASSERT_EQ(in.fingerCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    in.BeginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
}

// Of two fingers down in one frame, the first reported gives the pointer its position. Cancelling
// it lets the pointer go at once, though the touch itself is still listed for that frame as
// Cancelled.
TEST(InputTouches, CancelledTouchAndFirstTouchAsPointer) {
    Input in;
    in.TouchDown(1, {100, 50});
    in.TouchDown(2, {900, 60});
    in.BeginFrame();
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_TRUE(in.pointerWentDown());
    EXPECT_EQ(in.pointerPosition(), (Vec2{100, 50}));
    in.TouchCancel(1);
    in.BeginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(in.pointerHeld());
    // Finger 1 now leaves the list and finger 2 moves up to index 0. An index is therefore no
    // lasting name for a touch; code that follows one across frames must go by `finger`.
    in.BeginFrame();
    ASSERT_EQ(in.fingerCount(), 1);
    EXPECT_EQ(in.touch(0).finger, 2);
    EXPECT_TRUE(in.pointerHeld());
}

// The release waits a frame so that the click is seen held. The back key came after it and must
// not overtake it, so events keep the order in which they were reported.
TEST(InputPointer, ClickWithinOneFrameIsHeldForAFrameAndBackKeyLastsOneFrame) {
    Input in;
    in.PointerDown({3, 4});
    in.PointerUp();
    in.BackKey();  // after the release: waits with it
    in.BeginFrame();
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.backPressed());
    in.BeginFrame();
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_TRUE(in.pointerWentUp());
    EXPECT_TRUE(in.backPressed());
    in.BeginFrame();
    EXPECT_FALSE(in.backPressed());
}

// keyHeld stays true for as long as the key is down, while keyWentDown and keyWentUp are true only
// in the frame of the change.
TEST(InputKeys, HeldDownAndUpAcrossFramesAndATapIsHeldForAFrame) {
    Input in;
    in.KeyDown(Key::W);
    in.KeyDown(Key::W);  // a second down while held is no new press
    in.BeginFrame();
    EXPECT_TRUE(in.keyHeld(Key::W));
    EXPECT_TRUE(in.keyWentDown(Key::W));
    EXPECT_FALSE(in.keyHeld(Key::S));
    EXPECT_EQ(in.lastDevice(), InputDevice::Keyboard);
    in.BeginFrame();
    EXPECT_TRUE(in.keyHeld(Key::W));
    EXPECT_FALSE(in.keyWentDown(Key::W));
    in.KeyUp(Key::W);
    in.BeginFrame();
    EXPECT_FALSE(in.keyHeld(Key::W));
    EXPECT_TRUE(in.keyWentUp(Key::W));

    // Down and up arrive together, so they are spread over two frames: the first shows the key
    // going down, the second shows it going up and no longer held.
    in.KeyDown(Key::Return);
    in.KeyUp(Key::Return);
    in.BeginFrame();
    EXPECT_TRUE(in.keyWentDown(Key::Return));
    in.BeginFrame();
    EXPECT_TRUE(in.keyWentUp(Key::Return));
    EXPECT_FALSE(in.keyHeld(Key::Return));
}

TEST(InputBack, EscapeAndAPadsBOrBackAreTheBackKey) {
    struct Case {
        const char* what;
        void (*press)(Input&);
    } cases[] = {
        {"Escape", [](Input& in) { in.KeyDown(Key::Escape); }},
        {"B", [](Input& in) { in.PadButtonChange(1, PadButton::B, true); }},
        {"Back", [](Input& in) { in.PadButtonChange(1, PadButton::Back, true); }},
    };
    // Each case starts from a new Input, so a key or button left down by one cannot set off the
    // next. Nothing is released here, which is how the second frame shows that holding on does not
    // repeat the back key.
    for (const Case& c : cases) {
        Input in;
        in.PadConnect(1);
        c.press(in);
        in.BeginFrame();
        EXPECT_TRUE(in.backPressed()) << c.what;
        in.BeginFrame();
        EXPECT_FALSE(in.backPressed()) << c.what << ": once while held";
    }
    Input in;
    in.PadButtonChange(0, PadButton::B, true);  // no such pad
    in.BeginFrame();
    EXPECT_FALSE(in.backPressed());
}

// Typed and pasted text: this frame's characters in order, gone the next
// frame, only printable ones, no more than a frame holds.
TEST(InputText, TypedCharactersLastAFrameAndOnlyPrintableOnesArrive) {
    Input in;
    in.Type("ac");
    // The literal is broken before the E because a hex escape takes every hex digit that follows:
    // \xa9E would be read as one escape. The text of both Type calls joins up in the frame, in
    // call order.
    in.Type(
        "D\n\t \x1b#\xc3\xa9"
        "E");
    in.BeginFrame();
    EXPECT_EQ(in.typed(), "acDE");
    EXPECT_EQ(in.lastDevice(), InputDevice::Keyboard);
    in.BeginFrame();
    EXPECT_EQ(in.typed(), "");
    // Ten characters over the cap still give exactly kMaxTyped, so a long paste cannot grow a
    // frame's text beyond it.
    in.Type(std::string(Input::kMaxTyped + 10, 'A'));
    in.BeginFrame();
    EXPECT_EQ(in.typed().size(), Input::kMaxTyped);
}

TEST(InputPads, ConnectMoveAndDisconnect) {
    Input in;
    in.PadConnect(2);
    in.PadConnect(0);
    in.PadAxisMove(2, PadAxis::LeftY, -3);  // beyond the range: held at its end
    in.PadButtonChange(0, PadButton::A, true);
    in.PadAxisMove(3, PadAxis::LeftX, 1);  // not connected: nothing
    in.BeginFrame();
    // Pad 2 connected before pad 0, yet the list goes by pad number, not by order of arrival.
    EXPECT_EQ(in.connectedPads(), (std::vector<int>{0, 2}));
    EXPECT_EQ(in.padAxis(2, PadAxis::LeftY), -1);
    EXPECT_EQ(in.padAxis(3, PadAxis::LeftX), 0);
    EXPECT_TRUE(in.padButtonDown(0, PadButton::A));
    EXPECT_TRUE(in.anyPadButtonDown(PadButton::A));
    EXPECT_EQ(in.lastDevice(), InputDevice::Pad);
    in.PadButtonChange(0, PadButton::A, false);
    in.BeginFrame();
    EXPECT_TRUE(in.padButtonUp(0, PadButton::A));
    EXPECT_FALSE(in.padButton(0, PadButton::A));
    // Gone, then back: it comes back centred with nothing held.
    in.PadButtonChange(2, PadButton::DpadUp, true);
    in.BeginFrame();
    // The axis pushed to -1 earlier and this button are both still set when the pad goes, and no
    // report lets go of them. The zeros read after it reconnects therefore show that the old state
    // was cleared.
    in.PadDisconnect(2);
    in.BeginFrame();
    EXPECT_EQ(in.connectedPads(), (std::vector<int>{0}));
    EXPECT_FALSE(in.padButton(2, PadButton::DpadUp));
    in.PadConnect(2);
    in.BeginFrame();
    EXPECT_EQ(in.padAxis(2, PadAxis::LeftY), 0);
    EXPECT_FALSE(in.padButton(2, PadButton::DpadUp));
}

TEST(InputMouse, TheButtonIsATouchOfItsOwnButFingersAreNot) {
    Input in;
    in.TouchDown(0, {1, 1});
    in.BeginFrame();
    EXPECT_FALSE(in.mouseTouch());
    EXPECT_EQ(in.lastDevice(), InputDevice::Touch);
    in.TouchUp(0);
    // Two frames are needed: the first shows the finger Ended, the second drops it, so that the
    // mouse starts with no touch left over.
    in.BeginFrame();
    in.BeginFrame();

    in.PointerDown({10, 20});
    in.BeginFrame();
    // An ASSERT, since the lines below dereference the result, which is empty when no mouse button
    // touch exists.
    ASSERT_TRUE(in.mouseTouch());
    EXPECT_EQ(in.mouseTouch()->phase, TouchPhase::Began);
    EXPECT_EQ(in.lastDevice(), InputDevice::Mouse);
    in.BeginFrame();
    EXPECT_EQ(in.mouseTouch()->phase, TouchPhase::Stationary);
    in.PointerMove({30, 20});
    in.BeginFrame();
    EXPECT_EQ(in.mouseTouch()->phase, TouchPhase::Moved);
    EXPECT_EQ(in.mouseTouch()->position, (Vec2{30, 20}));
    in.PointerUp();
    in.BeginFrame();
    EXPECT_EQ(in.mouseTouch()->phase, TouchPhase::Ended);
    in.BeginFrame();
    EXPECT_FALSE(in.mouseTouch());
}

// A backend that held the game hands the loss of focus and its return over
// together: the frame that takes them knows the focus went away.
TEST(InputFocus, ALossHandedOverWithItsReturnIsStillSeen) {
    Input in;
    in.BeginFrame();
    EXPECT_FALSE(in.focusWentAway());
    in.Focus(false);
    in.Focus(true);
    in.BeginFrame();
    EXPECT_TRUE(in.hasFocus());
    EXPECT_TRUE(in.focusWentAway());
    in.BeginFrame();
    EXPECT_FALSE(in.focusWentAway());
    // A loss without a return: the focus stays away, and the frame that takes it reports the
    // change as well.
    in.Focus(false);
    in.BeginFrame();
    EXPECT_FALSE(in.hasFocus());
    EXPECT_TRUE(in.focusWentAway());
    EXPECT_EQ(KeyFromName("P"), Key::P);
    EXPECT_EQ(KeyName(Key::P), "P");
}

}  // namespace
}  // namespace rally
