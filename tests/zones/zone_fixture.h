#pragma once
// A ball flown into a zone by the physics, in either mode's match.
#include "ball/match_fixture.h"
#include "common/rules.h"

namespace rally::testing {

inline constexpr double kPause = rules::kServePause;

// Flies the ball into the zone at `side` and runs until `entered()` or 1 s.
template <class Mode, class P>
void Miss(MatchFixture<Mode>& f, int side, P&& entered) {
    f.e.trace().Clear();
    f.SendIntoZone(side);
    f.run.RunUntil(entered, 1.0);
}

}  // namespace rally::testing
