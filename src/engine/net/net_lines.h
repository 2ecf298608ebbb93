#pragma once
// An online match's lines in a recording (see docs/recording.md):
//   online start SIDE SEED WIDTH HEIGHT DENSITY CHOICES   the match began
//   online end lost|desync|left|version|quit               it ended early
//   online lobby                                           the run could play
//                                                          online (its menu
//                                                          offers it)
//   intent SIDE none|target|velocity THOUSANDTHS          a side's intent from
//                                                          this frame on
// SIDE is 1 (left, the host) or 2; CHOICES the game's eight bytes in hex.
#include <string>

#include "engine/net/net_play.h"

namespace rally {

std::string NetStartLine(const NetStart& s);
std::string NetEndLine(NetEnd why);
std::string NetLobbyLine();
std::string IntentLine(int side, const Intent& in);

// One of the lines above, read back; false when `line` is none of them or is
// malformed.
struct NetLine {
    enum class What { Start, End, Intent, Lobby } what = What::Start;
    NetStart start;
    NetEnd end = NetEnd::None;
    int side = 0;  // 0 or 1
    Intent intent;
};
bool ParseNetLine(const std::string& line, NetLine& out);

}  // namespace rally
