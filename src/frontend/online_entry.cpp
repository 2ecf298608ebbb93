/*
 * Runs the online panel as a machine of steps. Show enters a step and sets which parts are
 * visible, the pressed handlers check the step and call the lobby, and OnFrame reads the lobby
 * back each frame to update the status line and the share and play-again controls. The code being
 * typed lives in typed_, while host_ remembers whether this player made the room or joined it. The
 * lobby can be null, and then the panel stays closed.
 */
#include "frontend/online_entry.h"

#include <cctype>

#include "common/game_data.h"
#include "online/online_play.h"

namespace rally {

namespace {
constexpr const char* kWaiting = "waiting for the other player";
constexpr const char* kChoose = "PLAY A FRIEND ON ANOTHER PHONE";
constexpr const char* kTypeCode = "TYPE THE CODE YOUR FRIEND SEES";
}  // namespace

// A link's code goes before a finished match's result when both are there.
void OnlineEntry::OnStart() {
    Show(Step::Closed);
    NetLobby* lobby = engine().net().lobby();
    if (!lobby) return;
    if (const std::string link = lobby->TakeLinkCode(); !link.empty()) {
        lobby->Join(link);
        host_ = false;
        Show(Step::InRoom);
    } else if (lobby->CanPlayAgain()) {
        // Back from a match of this room: its result, and the way to another.
        Show(Step::Result);
    }
}

void OnlineEntry::Show(Step s) {
    step_ = s;
    panel->SetShown(s != Step::Closed);
    choices->SetShown(s == Step::Choosing);
    keypad->SetShown(s == Step::Typing);
    // Share and again start hidden in every step; OnFrame shows them once the lobby's state allows
    // it.
    share->SetShown(false);
    if (again) again->SetShown(false);
    // Cleared on every step change, so a new result offers another match again.
    askedAgain_ = false;
    if (s == Step::Choosing) status->SetText(kChoose);
    if (s == Step::Typing) {
        typed_.clear();
        ShowCode();
        status->SetText(kTypeCode);
    }
    if (s == Step::InRoom) status->SetText(kWaiting);
    engine().AnnounceAtFrameEnd();
}

void OnlineEntry::ShowCode() {
    std::string shown;
    // Three letters typed, ACD, show as "A C D _ _ _".
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        if (i) shown += ' ';
        shown += i < typed_.size() ? typed_[i] : '_';
    }
    code->SetText(shown);
    const bool whole = typed_.size() == kCodeLength;
    codejoin->Get<Control>()->pressable = whole;
    codejoin->Get<Image>()->SetColour(whole ? codeready : codeunfinished);
}

void OnlineEntry::Take(std::string_view text) {
    std::string letters;
    for (char c : text) {
        // The cast matters: toupper is undefined for negative char values, which bytes of pasted
        // non-ASCII text can be.
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (kCodeLetters.find(up) != std::string_view::npos) letters += up;
    }
    if (letters.empty()) return;
    std::string next = typed_ + letters;
    if (next.size() > kCodeLength) {
        // A letter typed on a whole code is one too many; a paste brings a
        // whole code, at its end when it is a link.
        if (letters.size() == 1) return;
        // With ACD typed, pasting HJKMNP makes nine letters, and dropping the first three leaves
        // HJKMNP.
        next = next.substr(next.size() - kCodeLength);
    }
    typed_ = next;
    ShowCode();
}

void OnlineEntry::OnFrame() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby || step_ == Step::Closed) return;
    if (step_ == Step::Typing) {
        const Input& in = engine().input();
        // Letters go in before Return is looked at, so a last letter and Return in the same frame
        // still join.
        if (!in.typed().empty()) Take(in.typed());
        if (in.keyWentDown(Key::Backspace)) DeletePressed();
        if (in.keyWentDown(Key::Return) && typed_.size() == kCodeLength) CodeJoinPressed();
        return;
    }
    if (step_ == Step::Result) return ShowResult(*lobby);
    if (step_ != Step::InRoom) return;
    std::string text = kWaiting;
    const std::string room = lobby->code();
    switch (lobby->phase()) {
        case NetLobby::Phase::Closed:
            text = lobby->message();
            break;
        case NetLobby::Phase::Idle:
        case NetLobby::Phase::Connecting:
            // A host with room HJKMNP reads "ROOM HJKMNP: waiting for the other player"; a guest,
            // or a host whose code is still empty, keeps the plain wait.
            if (host_ && !room.empty()) text = "ROOM " + room + ": " + kWaiting;
            break;
        case NetLobby::Phase::Connected:
            break;
    }
    if (status->text() != text) status->SetText(text);
    const bool canShare = host_ && !room.empty() && lobby->phase() != NetLobby::Phase::Closed;
    // Announced only when the control appears or goes, not on every frame.
    if (share->shown() != canShare) {
        share->SetShown(canShare);
        engine().AnnounceAtFrameEnd();
    }
}

void OnlineEntry::ShowResult(NetLobby& lobby) {
    std::string text;
    const bool can = lobby.CanPlayAgain();
    // Tested before askedAgain_, so if the room ends while this player waits, the lobby's message
    // replaces the wait.
    if (!can) {
        text = lobby.message();  // the other player left
    } else if (askedAgain_) {
        text = kWaiting;
    } else if (const GameData* data = GameData::registered(engine())) {
        text = data->lastresult;
    }
    if (status->text() != text) status->SetText(text);
    const bool offer = can && !askedAgain_;
    if (again && again->shown() != offer) {
        again->SetShown(offer);
        engine().AnnounceAtFrameEnd();
    }
}

void OnlineEntry::AgainPressed() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby || step_ != Step::Result || !lobby->CanPlayAgain()) return;
    lobby->PlayAgain();
    // The step stays Result, since Show would clear this flag; the next ShowResult hides the
    // control and shows the wait.
    askedAgain_ = true;
}

void OnlineEntry::OpenPressed() {
    if (engine().net().lobby()) Show(Step::Choosing);
}

void OnlineEntry::HostPressed() {
    NetLobby* lobby = engine().net().lobby();
    if (!lobby) return;
    NetStart s;
    const Screen& screen = engine().screen();
    // The room is made with the host's screen size and density, along with the host's choices.
    s.arena = {screen.width(), screen.height(), screen.density()};
    // The run's own shared data: the copy a later menu load brings is gone.
    if (const GameData* data = GameData::registered(engine())) s.choices = OnlineChoices(*data);
    lobby->Host(s);
    host_ = true;
    Show(Step::InRoom);
}

void OnlineEntry::JoinPressed() {
    if (engine().net().lobby()) Show(Step::Typing);
}

void OnlineEntry::KeyPressed(char letter) {
    if (step_ == Step::Typing) Take(std::string_view(&letter, 1));
}

void OnlineEntry::DeletePressed() {
    // DEL and Backspace both arrive here, and pop_back on an empty string is undefined.
    if (step_ != Step::Typing || typed_.empty()) return;
    typed_.pop_back();
    ShowCode();
}

void OnlineEntry::CodeJoinPressed() {
    NetLobby* lobby = engine().net().lobby();
    // The length is checked here too, so a partial code never reaches Join whichever way the press
    // came.
    if (!lobby || step_ != Step::Typing || typed_.size() != kCodeLength) return;
    lobby->Join(typed_);
    host_ = false;
    Show(Step::InRoom);
}

void OnlineEntry::SharePressed() {
    if (NetLobby* lobby = engine().net().lobby()) lobby->Share();
}

void OnlineEntry::BackPressed() {
    // Choosing and Typing have not entered a room from this panel, so they close without a Leave.
    if (step_ == Step::InRoom || step_ == Step::Result)
        if (NetLobby* lobby = engine().net().lobby()) lobby->Leave();
    Show(Step::Closed);
}

bool OnlineEntry::Back() {
    // False tells the caller that the key was not used here.
    if (step_ == Step::Closed) return false;
    BackPressed();
    return true;
}

}  // namespace rally
