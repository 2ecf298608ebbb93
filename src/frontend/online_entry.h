#pragma once
// The menu's way online, shown only where the backend has a lobby (the
// browser): one ONLINE control opens a panel over the menu that offers HOST
// (makes a room, shows its code and a way to send the link) and JOIN (a code
// card: on-screen letter keys, the keyboard and paste); a page opened by a
// link joins its room at once. Until the match starts the panel says
// "waiting for the other player"; BACK, or the back key, leaves the room and
// returns to the menu from every step. Back from a match of the room, the
// panel shows its result and "PLAY AGAIN": once both players press it, the
// next match starts in the same room.
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class OnlineEntry : public Behaviour {
  public:
    // The letters a room's code is made of, as the signalling service draws
    // them (no look-alikes), and its length.
    static constexpr std::string_view kCodeLetters = "ACDEFHJKMNPRTWXY";
    static constexpr std::size_t kCodeLength = 6;

    Ref<SceneObject> gd;        // the shared data: the host's choices travel
    Ref<SceneObject> panel;     // over the menu while online play is under way
    Ref<Label> status;          // what to do, the code, the wait, why a room closed
    Ref<SceneObject> share;     // the host's "send the link"
    Ref<SceneObject> again;     // "play again", after a match of the room
    Ref<SceneObject> choices;   // HOST and JOIN
    Ref<SceneObject> keypad;    // the code card: the keys, DEL and JOIN
    Ref<Label> code;            // the code as typed so far
    Ref<SceneObject> codejoin;  // pressed only once the code is whole, drawn
    Colour codeready{1, 1, 1, 1}, codeunfinished{1, 1, 1, 0.1f};  // in these

    void OnStart() override;  // a link's code joins at once
    void OnFrame() override;  // the panel follows the lobby; typed letters

    void OpenPressed();  // ONLINE
    void HostPressed();
    void JoinPressed();  // opens the code card
    void KeyPressed(char letter);
    void DeletePressed();
    void CodeJoinPressed();
    void SharePressed();
    void AgainPressed();
    void BackPressed();
    // The back key: true when the panel was open (and is now closed).
    bool Back();

    const std::string& typed() const { return typed_; }

  private:
    enum class Step { Closed, Choosing, Typing, InRoom, Result };
    void Show(Step s);
    // Letters typed or pasted, the code's own only: several at once (a
    // paste) that overflow the code leave its last letters, so a pasted
    // link gives its code.
    void Take(std::string_view text);
    void ShowCode();
    void ShowResult(NetLobby& lobby);
    Step step_ = Step::Closed;
    bool host_ = false;
    bool askedAgain_ = false;  // this player asked for another match
    std::string typed_;
};

}  // namespace rally
