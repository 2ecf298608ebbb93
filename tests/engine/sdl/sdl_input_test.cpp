// SDL events through the mapper into a real engine's input, frame by frame.
#include "engine/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/engine.h"

namespace rally {
namespace {

// Builds SDL events by hand, passes them to the mapper and checks what the engine's input reports
// once a frame has run. The order matters throughout: Handle records an event, RunFrame makes it
// visible, and only then are the expectations read. Mouse positions are in window points and
// finger positions are fractions of the window, while the input reports pixels counted from the
// bottom. The mapper keeps state between events, such as which fingers and keys are down, so a
// release counts only after its press. Handle returns false for an event it has no use for, and
// some tests check that directly.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
        ev.motion.which = which;
        ev.motion.x = x;
        ev.motion.y = y;
    } else {
        ev.button.which = which;
        ev.button.button = button;
        ev.button.x = x;
        ev.button.y = y;
    }
    return ev;
}

// The default device is an ordinary touch screen as far as the mapper can tell. Passing
// SDL_MOUSE_TOUCHID instead marks the touch as one SDL made up from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = device;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
}

// Makes a key press; a test that needs the release changes the type to SDL_KEYUP afterwards.
SDL_Event KeyEvent(SDL_Scancode sc, SDL_Keycode sym, bool repeat = false) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = sym;
    ev.key.repeat = repeat ? 1 : 0;
    return ev;
}

// A high-density window: 640 x 360 points, 1280 x 720 pixels.
class InputMapTest : public ::testing::Test {
  protected:
    // Drops Handle's result. Tests that care whether an event was used call the mapper themselves.
    void Feed(const SDL_Event& ev) { map.Handle(ev, e.input(), view); }
    void Frame() { e.RunFrame(1.0 / 60); }
    const Input& in() { return e.input(); }

    Engine e;
    SdlInputMapper map;
    SdlViewSize view{640, 360, 1280, 720};
};

TEST_F(InputMapTest, MouseIsThePointerInPixelsWithYUp) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    Frame();
    EXPECT_TRUE(in().pointerWentDown());
    // Two pixels a point, then y turned over: x is 100 * 2 = 200 and y is 720 - 50 * 2 = 620.
    EXPECT_EQ(in().pointerPosition(), (Vec2{200, 620}));
    Feed(Mouse(SDL_MOUSEMOTION, 300, 300));
    Frame();
    EXPECT_TRUE(in().pointerHeld());
    EXPECT_EQ(in().pointerPosition(), (Vec2{600, 120}));
    // The release comes 10 points to the right of the last motion, so the position must be taken
    // from the button event too: 310 * 2 = 620.
    Feed(Mouse(SDL_MOUSEBUTTONUP, 310, 300));
    Frame();
    EXPECT_TRUE(in().pointerWentUp());
    EXPECT_EQ(in().pointerPosition(), (Vec2{620, 120}));
    EXPECT_EQ(in().fingerCount(), 0);
}

TEST_F(InputMapTest, CopiesOfOneDeviceByTheOtherAndOtherButtonsAreIgnored) {
    const SDL_Event ignored[] = {
        Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID),
        Mouse(SDL_MOUSEMOTION, 20, 20, SDL_TOUCH_MOUSEID),
        Mouse(SDL_MOUSEBUTTONUP, 20, 20, SDL_TOUCH_MOUSEID),
        Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT),
        Mouse(SDL_MOUSEBUTTONUP, 10, 10),  // never pressed
        Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
        Finger(SDL_FINGERMOTION, 1, 0.6f, 0.5f, SDL_MOUSE_TOUCHID),
        Finger(SDL_FINGERUP, 1, 0.6f, 0.5f, SDL_MOUSE_TOUCHID),
        Finger(SDL_FINGERUP, 99, 0.6f, 0.5f),  // a finger never seen
    };
    for (const SDL_Event& ev : ignored) {
        EXPECT_FALSE(map.Handle(ev, e.input(), view)) << "event type " << ev.type;
        // A frame after each event, so a wrongly accepted one shows up here and not under a later
        // event's name.
        Frame();
        EXPECT_FALSE(in().pointerHeld());
        EXPECT_FALSE(in().pointerWentUp());
        EXPECT_EQ(in().fingerCount(), 0);
    }
}

TEST_F(InputMapTest, FingersBecomeTouchesNumberedFromZero) {
    Feed(Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f));
    Feed(Finger(SDL_FINGERDOWN, 2002, 0.75f, 0.5f));
    Frame();
    ASSERT_EQ(in().fingerCount(), 2);
    EXPECT_EQ(in().touch(0).finger, 0);
    // Fractions scale by the pixel size: 0.25 * 1280 = 320, and 720 - 0.25 * 720 = 540.
    EXPECT_EQ(in().touch(0).position, (Vec2{320, 540}));
    EXPECT_EQ(in().touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in().touch(1).finger, 1);
    EXPECT_EQ(map.fingersDown(), 2);

    // A move and a release within one frame must both come through, each under its own finger
    // number.
    Feed(Finger(SDL_FINGERMOTION, 2002, 0.75f, 0.25f));
    Feed(Finger(SDL_FINGERUP, 1001, 0.25f, 0.25f));
    Frame();
    // Touches are matched by finger number and not by index, so the test does not depend on the
    // order they are listed in.
    for (int i = 0; i < in().fingerCount(); ++i) {
        const Touch& t = in().touch(i);
        EXPECT_EQ(t.phase, t.finger == 0 ? TouchPhase::Ended : TouchPhase::Moved);
        if (t.finger == 1) {
            EXPECT_EQ(t.position, (Vec2{960, 540}));
        }
    }
    Frame();
    // The freed number goes to the next finger down.
    Feed(Finger(SDL_FINGERDOWN, 3003, 0.1f, 0.1f));
    Frame();
    // Without this flag the loop would pass even if no touch had begun.
    bool sawNew = false;
    for (int i = 0; i < in().fingerCount(); ++i)
        if (in().touch(i).phase == TouchPhase::Began) {
            sawNew = true;
            EXPECT_EQ(in().touch(i).finger, 0);
        }
    EXPECT_TRUE(sawNew);
}

// The back key is known by its key code even when the scancode is unknown, as the third case
// shows.
TEST_F(InputMapTest, EscapeAndBackAreTheBackKey) {
    struct Case {
        SDL_Scancode sc;
        SDL_Keycode sym;
        bool repeat, back;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, true},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, false, true},
        {SDL_SCANCODE_UNKNOWN, SDLK_AC_BACK, false, true},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, false},  // held down: once is enough
        {SDL_SCANCODE_SPACE, SDLK_SPACE, false, false},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, false},
    };
    for (const Case& c : cases) {
        Feed(KeyEvent(c.sc, c.sym, c.repeat));
        Frame();
        EXPECT_EQ(in().backPressed(), c.back) << SDL_GetScancodeName(c.sc);
        // No key-up is ever sent, yet the second frame must not report the press again: it lasts a
        // single frame.
        Frame();
        EXPECT_FALSE(in().backPressed());
    }
}

TEST_F(InputMapTest, GameKeysByPlaceAndLetGoWhenTheFocusGoes) {
    const struct {
        SDL_Scancode sc;
        Key key;
    } keys[] = {{SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_S, Key::S},
                {SDL_SCANCODE_UP, Key::Up},         {SDL_SCANCODE_DOWN, Key::Down},
                {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_RIGHT, Key::Right},
                {SDL_SCANCODE_RETURN, Key::Return}, {SDL_SCANCODE_KP_ENTER, Key::Return},
                {SDL_SCANCODE_SPACE, Key::Space}};
    // Both Return and the keypad's Enter lead to Key::Return. Each key is let go before the next,
    // so the second of them registers as a fresh press.
    for (const auto& k : keys) {
        // What the key prints does not matter: an AZERTY W prints Z.
        Feed(KeyEvent(k.sc, SDLK_z));
        Frame();
        EXPECT_TRUE(in().keyWentDown(k.key)) << SDL_GetScancodeName(k.sc);
        SDL_Event up = KeyEvent(k.sc, SDLK_z);
        up.type = SDL_KEYUP;
        Feed(up);
        Frame();
        EXPECT_TRUE(in().keyWentUp(k.key)) << SDL_GetScancodeName(k.sc);
    }
    EXPECT_FALSE(map.Handle(KeyEvent(SDL_SCANCODE_Q, SDLK_q), e.input(), view));
    Feed(KeyEvent(SDL_SCANCODE_W, SDLK_w));
    Frame();
    // Stands in for the window losing focus with W still down. The mapper lets the key go by
    // itself and forgets it, which is why the real key-up below is refused.
    map.ReleaseAll(e.input());
    Frame();
    EXPECT_FALSE(in().keyHeld(Key::W));
    SDL_Event up = KeyEvent(SDL_SCANCODE_W, SDLK_w);
    up.type = SDL_KEYUP;
    EXPECT_FALSE(map.Handle(up, e.input(), view)) << "let go already";
}

TEST_F(InputMapTest, LosingFocusLetsGoAndAFingerStillDownStartsAgain) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    Feed(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    Frame();
    map.ReleaseAll(e.input());
    Frame();
    EXPECT_FALSE(in().pointerHeld());
    ASSERT_EQ(in().fingerCount(), 1);
    // Cancelled and not Ended, so a game can tell a touch cut short from a finger lifted on
    // purpose. It is reported for one frame and then gone.
    EXPECT_EQ(in().touch(0).phase, TouchPhase::Cancelled);
    Frame();
    EXPECT_EQ(in().fingerCount(), 0);
    // Back in focus, the same finger moves: a fresh touch, not a ghost.
    Feed(Finger(SDL_FINGERMOTION, 5, 0.6f, 0.5f));
    Frame();
    ASSERT_EQ(in().fingerCount(), 1);
    // A motion from a finger the mapper no longer knows counts as its touch-down, since SDL sends
    // no second one for a finger that never left the screen.
    EXPECT_EQ(in().touch(0).phase, TouchPhase::Began);
    // Its old release was already given; the mouse's button up is not sent twice.
    EXPECT_FALSE(map.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 100), e.input(), view));
}

}  // namespace
}  // namespace rally
