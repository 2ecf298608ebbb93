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
    } else if (lobby->CanPlayAgain()) {
        // Back from a match of this room: its result, and the way to another.
        Open(host_);
        result_ = true;
    }
}

void OnlineEntry::Open(bool host) {
    host_ = host;
    result_ = askedAgain_ = false;
    panel->SetShown(true);
    share->SetShown(false);
    if (again) again->SetShown(false);
    status->SetText(kWaiting);
}

void OnlineEntry::OnFrame() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby || !panel->shown()) return;
    if (result_) {
        ShowResult(*lobby);
        return;
    }
    std::string text = kWaiting;
    const std::string code = lobby->code();
    switch (lobby->phase()) {
        case NetLobby::Phase::Closed:
            text = lobby->message();
            break;
        case NetLobby::Phase::Idle:
        case NetLobby::Phase::Connecting:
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
    // The run's own shared data: the copy a later menu load brings is gone.
    if (const GameData* data = GameData::registered(engine())) s.choices = OnlineChoices(*data);
    lobby->Host(s);
    Open(true);
}

void OnlineEntry::ShowResult(NetLobby& lobby) {
    std::string text;
    const bool can = lobby.CanPlayAgain();
    if (!can) {
        text = lobby.message();  // the other player left
    } else if (askedAgain_) {
        text = kWaiting;
    } else if (const GameData* data = GameData::registered(engine())) {
        text = data->lastresult;
    }
    if (status->text() != text) status->SetText(text);
    const bool offer = can && !askedAgain_;
    if (again && again->shown() != offer) again->SetShown(offer);
}

void OnlineEntry::JoinPressed() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby) return;
    Open(false);
    // Cancelled: back to the menu, no room under way.
    if (!lobby->AskCode()) panel->SetShown(false);
}

void OnlineEntry::AgainPressed() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby || !result_ || !lobby->CanPlayAgain()) return;
    lobby->PlayAgain();
    askedAgain_ = true;
}

void OnlineEntry::SharePressed() {
    if (NetLobby* lobby = engine().net().lobby()) lobby->Share();
}

void OnlineEntry::BackPressed() {
    if (NetLobby* lobby = engine().net().lobby()) lobby->Leave();
    result_ = askedAgain_ = false;
    panel->SetShown(false);
}

}  // namespace rally
