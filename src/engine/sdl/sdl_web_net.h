#pragma once
// Online play in the browser: the page's transport (web/net.js, `rallyNet`:
// a room on the signalling service, then a WebRTC data channel) as the
// engine's lobby and the lockstep session's link.
#ifdef __EMSCRIPTEN__
#include "engine/engine.h"

namespace rally {

// Gives the engine its lobby for the run's lifetime.
void AttachWebNet(Engine& e);

}  // namespace rally
#endif
