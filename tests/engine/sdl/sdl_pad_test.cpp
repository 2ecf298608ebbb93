// Game pads through SDL's game-controller API, on virtual joysticks, into the
// real match scenes: plugged in, steering, unplugged mid-match, two at once,
// and the rumble that stands in for the phone's vibration.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "common/game.h"
#include "common/rules.h"
#include "engine/physics.h"
#include "engine/sdl/sdl_audio.h"
#include "engine/sdl/sdl_input.h"
#include "scenes/match_fixture.h"

namespace rally::testing {
namespace {

namespace t = tuning;

// One virtual pad: what its rumble motors were asked for.
struct VirtualPad {
    SDL_JoystickID instance = -1;
    std::vector<Uint16> rumbles;  // the strength of every rumble that started
    static int SDLCALL Rumble(void* self, Uint16 low, Uint16 high) {
        if (low || high) static_cast<VirtualPad*>(self)->rumbles.push_back(high);
        return 0;
    }
};

class PadMatchTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0)
            << SDL_GetError();
        device.emplace(e);
        e.SetDevice(&*device);
    }
    void TearDown() override {
        e.SetDevice(nullptr);
        device.reset();
        for (VirtualPad& p : pads)
            if (p.instance >= 0) Unplug(p);
        Pump();
        mapper.reset();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        MatchTest::TearDown();
    }

    VirtualPad& Plug() {
        VirtualPad& p = pads.emplace_back();
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Rally Test Pad";
        d.userdata = &p;
        d.Rumble = &VirtualPad::Rumble;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        p.instance = SDL_JoystickGetDeviceInstanceID(index);
        return p;
    }
    void Unplug(VirtualPad& p) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == p.instance) SDL_JoystickDetachVirtual(i);
        p.instance = -1;
    }
    bool BallMoving() { return e.FindByTag(tags::Ball)->Get<Body>()->linearVelocity().x != 0; }
    SDL_Joystick* Stick(const VirtualPad& p) { return SDL_JoystickFromInstanceID(p.instance); }
    void Axis(const VirtualPad& p, SDL_GameControllerAxis a, Sint16 v) {
        SDL_JoystickSetVirtualAxis(Stick(p), a, v);
    }
    void Control(const VirtualPad& p, SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(Stick(p), b, down ? 1 : 0);
    }
    // Hands SDL's events to the input, as the window loop does.
    void Pump() {
        SDL_GameControllerUpdate();
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (mapper) mapper->Handle(ev, e.input(), view);
    }
    void Frames(HeadlessRunner& r, int n) {
        for (int i = 0; i < n; ++i) {
            Pump();
            r.Step();
        }
    }

    std::optional<SdlInputMapper> mapper{std::in_place};
    SdlViewSize view{1280, 720, 1280, 720};
    std::optional<SdlDevice> device;
    std::deque<VirtualPad> pads;  // stays put as it grows: SDL holds pointers into it
};

TEST_F(PadMatchTest, APadPluggedInMidMatchSteersAndUnpluggedStops) {
    Open(scenes::KnockoutMatch, kPersonRight);
    HeadlessRunner r(e, 60);
    Frames(r, 5);
    VirtualPad& pad = Plug();
    Frames(r, 2);
    ASSERT_EQ(e.input().connectedPads(), (std::vector<int>{0}));
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // stick pushed up
    Frames(r, 10);
    const float pushed = Pos("Player 2").y;
    EXPECT_GT(pushed, 1);
    Axis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Control(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    Frames(r, 5);
    EXPECT_LT(Pos("Player 2").y, pushed - 0.5f);
    // Unplugged with the d-pad still held: the paddle stops at once.
    Unplug(pad);
    Frames(r, 1);
    EXPECT_TRUE(e.input().connectedPads().empty());
    const float left = Pos("Player 2").y;
    Frames(r, 10);
    EXPECT_EQ(Pos("Player 2").y, left);
    EXPECT_TRUE(InMatch());
}

TEST_F(PadMatchTest, TwoPadsDriveOnePaddleEach) {
    Open(scenes::TimerMatch, kTwoPeople);
    HeadlessRunner r(e, 60);
    VirtualPad& first = Plug();
    VirtualPad& second = Plug();
    Frames(r, 2);
    ASSERT_EQ(e.input().connectedPads(), (std::vector<int>{0, 1}));
    Control(second, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Frames(r, 10);
    EXPECT_EQ(Pos("Player 1").y, 0);
    EXPECT_GT(Pos("Player 2").y, 1);
    Axis(first, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    Frames(r, 10);
    EXPECT_LT(Pos("Player 1").y, -1);
    // B on either pad leaves the match as the back key does.
    Control(second, SDL_CONTROLLER_BUTTON_B, true);
    Frames(r, 40);
    EXPECT_EQ(e.activeScene(), scenes::Menu);
}

// A wall hit vibrates; with pads plugged in they rumble instead of the phone,
// unless the vibration switch is off.
TEST_F(PadMatchTest, PadsRumbleOnHitsUnlessVibrationIsOff) {
    for (int off : {0, 1}) {
        e.store().Write(kVibrationOffKey, off);
        Open(scenes::KnockoutMatch, kTwoPeople);
        HeadlessRunner r(e, 60);
        if (pads.empty()) {
            Plug();
            Plug();
        }
        for (VirtualPad& p : pads) p.rumbles.clear();
        Frames(r, 2);
        ASSERT_TRUE(r.RunUntil([&] { return BallMoving(); }, 2.5));
        Obj("Ball").transform().SetPosition({0, t::kWallFace - t::kBallRadius - 0.1f, 0});
        e.FindByTag(tags::Ball)->Get<Body>()->SetLinearVelocity({rules::kHeldSpeed, 3});
        Frames(r, 10);
        for (const VirtualPad& p : pads) {
            EXPECT_EQ(p.rumbles.size(), off == 0 ? 1u : 0u) << "vibration off: " << off;
        }
        EXPECT_EQ(e.trace().Find("rumble").size(), off == 0 ? 2u : 0u);
        e.trace().Clear();
    }
}

}  // namespace
}  // namespace rally::testing
