#pragma once
// The window loop's clock and its pause rules, apart from the window so that
// they can be checked without one.
#include <SDL.h>

namespace rally {

// Paces frames at a fixed period and says how much real time each one covers.
// The first frame, and the first after a pause, cover exactly one period: a
// long pause never reaches the game as one huge step.
class FrameClock {
  public:
    explicit FrameClock(double period) : period_(period) {}
    void SetPeriod(double seconds) { period_ = seconds; }
    // A frame starts at `now` (seconds): the real time it covers.
    double Tick(double now);
    // When the next frame is due. A late frame moves the schedule on rather
    // than letting frames bunch up to catch up.
    double nextFrameAt() const { return next_; }
    // The next Tick covers one period, however long ago the last one was.
    void Restart() { fresh_ = true; }

  private:
    double period_;
    double last_ = 0;
    double next_ = 0;
    bool fresh_ = true;
};

// Why the game is held: no focus, minimised, sent to the background, or
// covered by the page's veil (a phone held upright).
class Lifecycle {
  public:
    // Takes note of a window, application or press event; true for the first two.
    bool Handle(const SDL_Event& ev);
    // Takes note of the event as Handle does, and says whether the game's input
    // should have it: not a player's input that comes while the game stays held
    // (nothing would take it until the game is back, and a long pause would pile
    // it up), but the press that brings the game back, and pads coming or going.
    bool Admits(const SDL_Event& ev);
    // The page covers the game, or no longer does.
    void SetVeiled(bool veiled);
    bool paused() const { return focusLost_ || minimised_ || background_ || veiled_; }
    // Whether the game was held at any moment since the last call, now
    // included. A browser hands a hidden page's "hidden" and "shown" over
    // together, on its first frame back; that pause counts as well.
    bool TakeHeld();

  private:
    bool Note(const SDL_Event& ev);
    bool heldSince_ = false;
    bool focusLost_ = false;
    bool minimised_ = false;
    bool background_ = false;
    bool veiled_ = false;
};

// The frame rate to aim for: the display's, capped at `maxFps` (0: no cap).
int TargetFps(int displayHz, int maxFps);

}  // namespace rally
