// Touch phases and the pointer as a phone reports them.
#include "platform/input.h"

#include <gtest/gtest.h>

namespace rally {
namespace {

// Queues touch, pointer and back-key events on an Input and checks what each BeginFrame makes of
// them. Events show only once BeginFrame has run, and a release that arrives with its press is
// held over to the next frame, so a quick tap is still seen down. The first touch also drives
// mouse button 0 and the pointer position.
TEST(InputTouches, PhasesFollowATouchAcrossFrames) {
    Input in;
    in.TouchDown(7, {10, 20});
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(0).fingerId, 7);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.TouchMove(7, {12, 20});
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    in.TouchMove(7, {12, 20});  // reported, but not moved
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.TouchUp(7);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays listed for the one frame that reports it, then drops out.
    in.BeginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouches, TapWithinOneFrameIsStillSeenBegan) {
    Input in;
    in.TouchDown(1, {5, 5});
    in.TouchUp(1);
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // No new event came in; this frame delivers the release held over from the last one.
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

TEST(InputTouches, CancelledTouchAndFirstTouchAsPointer) {
    Input in;
    in.TouchDown(1, {100, 50});
    in.TouchDown(2, {900, 60});
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), (Vec2{100, 50}));
    // The cancelled touch keeps index 0 for one frame with the button up. After that finger 2
    // moves to index 0 and takes over the button.
    in.TouchCancel(1);
    in.BeginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(in.GetMouseButton(0));
    in.BeginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 2);
    EXPECT_TRUE(in.GetMouseButton(0));
}

TEST(InputPointer, ClickWithinOneFrameIsHeldForAFrameAndBackKeyLastsOneFrame) {
    Input in;
    in.PointerDown({3, 4});
    in.PointerUp();
    in.BackKey();  // after the release: waits with it
    in.BeginFrame();
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_FALSE(in.backPressed());
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButton(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    EXPECT_TRUE(in.backPressed());
    in.BeginFrame();
    EXPECT_FALSE(in.backPressed());
}

}  // namespace
}  // namespace rally
