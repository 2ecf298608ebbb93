#pragma once
// The menu's way online, shown only where the backend has a lobby (the
// browser): "HOST" makes a room and shows its code and a way to send the
// link; "JOIN" asks for a code; a page opened by a link joins its room at
// once. Until the match starts a panel says "waiting for the other player",
// with a way back to the menu. Back from a match of the room, the panel shows
// its result and "PLAY AGAIN": once both players press it, the next match
// starts in the same room.
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace rally {

class OnlineEntry : public Behaviour {
  public:
    Ref<SceneObject> gd;     // the shared data: the host's choices travel
    Ref<SceneObject> panel;  // over the menu while a room is under way
    Ref<Label> status;       // the code, the wait, why a room closed
    Ref<SceneObject> share;  // the host's "send the link"
    Ref<SceneObject> again;  // "play again", after a match of the room

    void OnStart() override;  // a link's code joins at once
    void OnFrame() override;  // the panel follows the lobby

    void HostPressed();
    void JoinPressed();
    void SharePressed();
    void AgainPressed();
    void BackPressed();

  private:
    void Open(bool host);
    void ShowResult(NetLobby& lobby);
    bool host_ = false;
    bool result_ = false;      // the panel shows a match's result
    bool askedAgain_ = false;  // and this player asked for another
};

}  // namespace rally
