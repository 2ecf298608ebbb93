/*
 * Ties the menu's online panel to the lobby: the button handlers ask the lobby to host, join,
 * share or leave, and OnFrame then redraws the panel from the lobby's phase, code and message. The
 * two sides share one panel, and host_ tells them apart.
 */
#include "frontend/online_entry.h"

#include "common/game_data.h"
#include "online/online_play.h"

namespace rally {

namespace {
constexpr const char* kWaiting = "waiting for the other player";
}  // namespace

void OnlineEntry::OnStart() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby) return;
    if (const std::string code = lobby->TakeLinkCode(); !code.empty()) {
        lobby->Join(code);
        Open(false);
    }
}

void OnlineEntry::Open(bool host) {
    host_ = host;
    panel->SetShown(true);
    // Hidden until OnFrame finds a code to share.
    share->SetShown(false);
    status->SetText(kWaiting);
}

void OnlineEntry::OnFrame() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby || !panel->shown()) return;
    std::string text = kWaiting;
    const std::string code = lobby->code();
    switch (lobby->phase()) {
        case NetLobby::Phase::Closed:
            // The panel stays up with the reason until the player goes back.
            text = lobby->message();
            break;
        case NetLobby::Phase::Idle:
        case NetLobby::Phase::Connecting:
            // With code ABCD the host reads "ROOM ABCD: waiting for the other player"; a joining
            // player keeps the plain wait.
            if (host_ && !code.empty()) text = "ROOM " + code + ": " + kWaiting;
            break;
        case NetLobby::Phase::Connected:
            break;
    }
    if (status->text() != text) status->SetText(text);
    const bool canShare = host_ && !code.empty() && lobby->phase() != NetLobby::Phase::Closed;
    if (share->shown() != canShare) share->SetShown(canShare);
}

void OnlineEntry::HostPressed() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby) return;
    NetStart s;
    const Screen& screen = engine().screen();
    s.arena = {screen.width(), screen.height(), screen.density()};
    // Without shared data the room is still made, with the choices NetStart starts with.
    if (gd)
        if (auto* data = gd->Get<GameData>()) s.choices = OnlineChoices(*data);
    lobby->Host(s);
    Open(true);
}

void OnlineEntry::JoinPressed() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby) return;
    Open(false);
    lobby->AskCode();
}

void OnlineEntry::SharePressed() {
    if (NetLobby* lobby = engine().net().lobby()) lobby->Share();
}

void OnlineEntry::BackPressed() {
    if (NetLobby* lobby = engine().net().lobby()) lobby->Leave();
    panel->SetShown(false);
}

}  // namespace rally
