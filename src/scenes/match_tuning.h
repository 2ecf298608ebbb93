#pragma once
// Every number the two match scenes are built with, in one place: those of
// the arena's physics, which the online match's frame shares, in
// common/match_geometry.h.
//
// The camera always shows 10 world units of height (orthographic size 5), so
// heights are the same on every screen; widths grow with the aspect ratio
// (17.8 units at 16:9, 23.3 at 21:9). The arena fit's pixel offsets from the
// left and right screen edges are chosen from these, in points and world
// units, for each screen (PhysicalFit).
#include "common/match_geometry.h"
#include "common/rules.h"
#include "engine/colour.h"
#include "engine/math.h"
#include "engine/services.h"

namespace rally::tuning {

// Match rules left to the scene.
inline constexpr float kMatchSeconds = 60;

// A ball closer than this to a paddle's side, beyond touching, moves with the
// paddle when a resize moves it.
inline constexpr float kPaddleReachMargin = 0.05f;
// Unused by the paddle code; filled in so the fields mean what they say.
inline constexpr float kPersonSpeed = 10;

// Side bars and the solid backstops they carry: each backstop's inner face is
// the bar's line, kBarOffsetPoints inside the screen edge but never more than
// kBarMostWorld, well inside the zone, so a ball that a zone lets through
// bounces back into the arena. The backstop reaches far outwards so that a
// ball caught beyond a shrinking screen edge is pushed back in.
inline constexpr float kBarOffsetPoints = 6;
inline constexpr float kBarMostWorld = 0.2f;
inline constexpr Vec2 kBackstopSize{40, 14};
inline constexpr const char* kBackstopTag = "backstop";
inline constexpr const char* kZoneTag = "goal";

// The screens a match plays at. The paddles and bars stand at pixel distances
// from the edges while the camera always shows 10 units of height, so:
// - up to 3200 pixels high, a paddle (110 px in) still stands in front of its
//   zone (0.6 units in for the ball's centre), by 0.09 units at the limit;
// - from 240 pixels high, a bar (6 px in) stays behind the zone's catch line
//   by 0.15 units, so a ball passing a paddle is always caught;
// - from 480 pixels wide and an aspect of 0.4 (a 21:9 phone upright), the
//   paddles' faces stay over 1.8 units apart and the zones far from the
//   resting ball;
// - up to an aspect of 4, the background and the wall bands (80 units wide)
//   cover the screen.
inline constexpr ScreenRange kSupportedScreen{480, 240, 12800, 3200, 0.4, 4.0};

// Missed-ball bars, centred on the screen edges.
inline constexpr float kMissedBarOffsetPoints = 0;
inline constexpr float kMissedBarWidth = 0.6f;

// Drawing: world sizes and sorting orders.
inline constexpr float kArenaHeight = 2 * kWallFace;
inline constexpr Vec2 kBackgroundSize{80, 12};
inline constexpr float kLineWidth = 0.05f;
inline constexpr float kCentreRingSize = 2.6f;
inline constexpr Vec2 kWallBandSize{80, 1.2f};
inline constexpr float kGuideHalfWidth = 40;  // wider than half of any screen
inline constexpr int kOrderBackground = -100;
inline constexpr int kOrderGuideHalf = -90;
inline constexpr int kOrderLines = -50;
inline constexpr int kOrderPaddle = 0;
inline constexpr int kOrderBall = 5;
inline constexpr int kOrderMissedBar = 10;
inline constexpr int kOrderWallBand = 20;

// Colours. The paddles and the background are painted from the shared data at
// set-up; these are only what shows before.
inline constexpr Colour kBackgroundColour{0.05f, 0.06f, 0.09f, 1};
inline constexpr Colour kPaddleColour{0.9f, 0.9f, 0.92f, 1};
inline constexpr Colour kBallColour{1, 1, 1, 1};
inline constexpr Colour kLineColour{1, 1, 1, 0.12f};
inline constexpr Colour kRingColour{1, 1, 1, 0.07f};
inline constexpr Colour kBarColour{1, 1, 1, 0.28f};
inline constexpr Colour kWallBandColour{0, 0, 0, 0.35f};
inline constexpr Colour kWallEdgeColour{1, 1, 1, 0.5f};
inline constexpr Colour kMissedBarColour{1, 1, 1, 0.85f};
inline constexpr Colour kLabelColour{1, 1, 1, 0.92f};
inline constexpr Colour kPopColour{1, 1, 1, 0.55f};
inline constexpr Colour kLoseMarkColour{1, 0.32f, 0.36f, 0.92f};
inline constexpr Colour kDrawMarkColour{1, 1, 1, 0.92f};
inline constexpr Colour kLifeColour{1, 0.3f, 0.4f, 1};
inline constexpr Colour kLostLifeColour{1, 1, 1, 0.55f};
inline constexpr Colour kGuideLineColour{1, 1, 1, 0.22f};
inline constexpr Colour kGuideTextColour{1, 1, 1, 0.22f};
// Two-person halves take their paddle's colour at these strengths.
inline constexpr float kGuideHalfAlpha = 0.08f;
// Their words keep at least this contrast on the arena while shown, and fade
// over kGuideFadeSeconds once that side's paddle has moved.
inline constexpr float kGuideContrast = 4.6f;
inline constexpr float kGuideFadeSeconds = 0.6f;
inline constexpr Colour kPillColour{0, 0, 0, 0.4f};
inline constexpr Colour kResultBandColour{0, 0, 0, 0.55f};
inline constexpr Colour kIrisColour{0, 0, 0, 1};

// User interface, in reference pixels of the 1280 x 720 canvas, which never
// gets less than half a point per reference pixel: the smallest text, 24, is
// 12 points on every screen, upright phones included. The top wall's face
// lies 32 reference pixels below the top edge on a landscape screen, more on
// an upright one; the labels and icons stand a fixed gap inside the faces.
inline constexpr float kLeastPoints = 0.5f;
// Height over width of the arena a phone held upright plays, between bars.
inline constexpr float kUprightArenaShape = 0.75f;
inline constexpr float kHudGap = 48;  // to the centres of the time, the scores and the hearts
// To the centres of the two-person guide's side names and "DRAG HERE" hints,
// above the bottom wall's face.
inline constexpr float kGuideNameGap = 72;
inline constexpr float kGuideHintGap = 36;
inline constexpr Vec2 kTimePillSize{130, 48};
inline constexpr float kTimeFont = 40;
inline constexpr Vec2 kScoreSize{200, 90};
inline constexpr float kScoreFont = 64;
inline constexpr Vec2 kPopSize{360, 320};  // a side's big score over its half, upright too
inline constexpr float kPopFont = 220;     // two figures within an upright half, 12 points clear
inline constexpr float kMarkSize = 240;
inline constexpr Vec2 kEqualsSize{200, 140};
// The result marks stand above the centre, the result in words below them.
inline constexpr float kMarkRise = 90;
// Narrower than an upright 375-point phone: 750 reference pixels at half a point each.
inline constexpr Vec2 kResultBandSize{720, 170};
inline constexpr float kResultBandDrop = 130;
inline constexpr float kResultFont = 76;
inline constexpr float kResultScoreFont = 40;
inline constexpr Vec2 kResultWordsAt{0, 28};  // within the band
inline constexpr Vec2 kResultWordsSize{700, 100};
inline constexpr Vec2 kResultScoreAt{0, -48};
inline constexpr Vec2 kResultScoreSize{700, 56};
inline constexpr float kLifeSize = 38;
inline constexpr float kLifeSpacing = 52;
inline constexpr float kGuideFont = 24;
inline constexpr Vec2 kGuideAreaSize{560, 300};  // each half's up and down regions, at most
inline constexpr float kGuideAreaMargin =
    50;  // kept clear around each half's regions, the pause button between them
inline constexpr float kGuideHintFont = 30;
// The first match's hint on how to move a paddle: over the side's half, below
// the big score and above the two-person guide's words.
inline constexpr float kMoveHintSeconds = 4;
inline constexpr float kMoveHintFont = 34;
inline constexpr Vec2 kMoveHintSize{360, 50};  // within a half of an upright phone
inline constexpr float kMoveHintGap = 138;     // above the bottom wall's face
inline constexpr Colour kMoveHintColour{1, 1, 1, 0.85f};
inline constexpr Vec2 kGuideNameSize{300, 40};
inline constexpr Vec2 kGuideHintSize{300, 48};
inline constexpr Vec2 kGuideDividerSize{3, 640};
inline constexpr float kIrisSize = 2600;  // covers any screen from 4:3 to 21:9
// The pause button, at the bottom's centre: between the two halves' words and
// away from the paddles, the scores and the clock. 92 reference pixels are 46
// points on the smallest canvas.
inline constexpr Vec2 kPauseButtonSize{92, 92};
inline constexpr float kPauseButtonGap = 58;  // its centre above the bottom wall's face
inline constexpr Vec2 kPauseBarSize{12, 38};
inline constexpr float kPauseBarApart = 22;  // between the two bars' centres
inline constexpr Colour kPauseBarColour{1, 1, 1, 0.85f};
// The pause card: a shade over the held match, a panel with "PAUSED" and its
// two buttons, narrower than an upright phone's 780 reference pixels.
inline constexpr Colour kPauseShadeColour{0, 0, 0, 0.6f};
inline constexpr Vec2 kPausePanelSize{600, 340};
inline constexpr Colour kPausePanelColour{0.08f, 0.09f, 0.13f, 1};  // opaque: no ball through it
inline constexpr Vec2 kPauseTitleAt{0, 90};
inline constexpr Vec2 kPauseTitleSize{560, 100};
inline constexpr float kPauseTitleFont = 72;
inline constexpr Vec2 kPauseChoiceSize{250, 104};
inline constexpr float kPauseChoiceApart = 280;  // between the two buttons' centres
inline constexpr float kPauseChoiceY = -62;
inline constexpr float kPauseChoiceFont = 40;
inline constexpr Colour kPauseChoiceColour{1, 1, 1, 0.14f};
inline constexpr Colour kPauseFocusColour{1, 1, 1, 0.9f};
inline constexpr Vec2 kPauseCountSize{400, 300};
inline constexpr float kPauseCountFont = 220;
inline constexpr float kPauseCountSeconds = 0.8f;  // each of 3, 2, 1

// Animation lengths in seconds.
inline constexpr float kScoreBumpSeconds = 0.35f;
inline constexpr float kScorePopSeconds = 0.9f;
inline constexpr float kMissedFlashSeconds = 0.6f;
inline constexpr float kMarkPopSeconds = 0.35f;
inline constexpr float kResultFadeSeconds = 0.25f;
inline constexpr float kIrisCloseSeconds = 0.5f;

// Sound clips.
inline constexpr const char* kPaddleClip = "paddle";
inline constexpr const char* kWallClip = "wall";
inline constexpr const char* kMissClip = "miss";
inline constexpr const char* kLastLifeClip = "lastlife";

}  // namespace rally::tuning
