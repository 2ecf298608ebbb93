#pragma once
// The engine's side of an online match: which side this peer plays, the arena
// both peers simulate, and the two intents the current frame runs with. A
// lockstep session (net/lockstep.h) or a replay fills it in; the game reads it.
//
// An intent is what a person asks of their paddle, in world units, so that
// phones of different sizes agree: a height to go to (a drag) or a speed (keys,
// a pad). Values are whole thousandths, the same bits on both peers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace rally {

struct Intent {
    enum class Kind : std::uint8_t { None = 0, Target = 1, Velocity = 2 };
    Kind kind = Kind::None;
    std::int16_t milli = 0;  // thousandths of a world unit (Target) or of one a second

    float value() const { return static_cast<float>(milli) / 1000.0f; }
    // Rounded to the nearest thousandth and held in what 16 bits carry.
    static Intent Of(Kind k, float v);
    bool operator==(const Intent&) const = default;
};

// The screen the arena is laid out for, the same on both peers: each shows it
// fitted to its own screen.
struct ArenaShape {
    int width = 0, height = 0;  // pixels
    float density = 1;          // pixels per point
    bool set() const { return width > 0 && height > 0; }
    bool operator==(const ArenaShape&) const = default;
};

// What the host sends when the match starts; both peers start from it.
struct NetStart {
    int side = 0;  // this peer's side: 0 left ("Player 1", the host), 1 right
    std::uint64_t seed = 0;
    ArenaShape arena;
    std::array<std::uint8_t, 8> choices{};  // the game's own (mode, colours...)
    bool operator==(const NetStart&) const = default;
};

// Why an online match ended.
// Quit is this peer leaving; the partner is told Left.
enum class NetEnd : std::uint8_t { None = 0, Lost, Desync, Left, OtherVersion, Quit };
// What the players are told while a match stands still or when it ended
// early. The words are the game's (`NetPlay::words`).
enum class NetNotice : std::uint8_t {
    None = 0,
    Waiting,      // no frame could run for a while
    PartnerHeld,  // the other page is in the background
    Held,         // this one is
    Lost,
    Desync,
    Left,
    OtherVersion
};
// The notice of an early end (None for None and Quit: this peer left).
NetNotice NoticeOf(NetEnd why);
// "lost", "desync", "left", "version": the recording's words.
const char* NetEndWord(NetEnd why);
bool NetEndFromWord(const std::string& w, NetEnd& out);

// What a backend offers for online play: a room to host or to join over its
// transport (the browser's data channel). The menu drives it; the backend
// starts the lockstep session once two pages are paired.
class NetLobby {
  public:
    enum class Phase { Idle, Connecting, Connected, Closed };
    virtual ~NetLobby() = default;
    // Makes a room and, once paired, starts a match from `start` (the seed is
    // the lobby's to draw).
    virtual void Host(const NetStart& start) = 0;
    virtual void Join(const std::string& code) = 0;
    // Sends the room's link (the Web Share API, or the clipboard).
    virtual void Share() = 0;
    virtual void Leave() = 0;
    // A match of this room came to its end and the partner is still there:
    // another may be played in the same room, with the same sides, once both
    // players ask for it.
    virtual bool CanPlayAgain() const = 0;
    virtual void PlayAgain() = 0;
    virtual Phase phase() const = 0;
    virtual std::string code() const = 0;
    // The code of the link the page was opened with, once ("" none).
    virtual std::string TakeLinkCode() = 0;
    // Why the room closed, for the player ("" none).
    virtual std::string message() const = 0;

    // A lobby that never pairs: a replay's, so that a run recorded where
    // online play was offered builds the same menu.
    static NetLobby& StandIn();
};

// Runs the frames in the backend's place (the browser's, which may play
// online): during an online match the frames it runs are the match's, not
// the display's.
class NetDriver {
  public:
    virtual ~NetDriver() = default;
    // `held`: the page is veiled; `realSeconds` is 0 then (the driver keeps time).
    virtual void Step(double realSeconds, bool held) = 0;
};

class NetPlay {
  public:
    bool active() const { return active_; }
    int localSide() const { return start_.side; }
    const NetStart& start() const { return start_; }
    const ArenaShape& arena() const { return start_.arena; }
    // This frame's intent of side 0 (left) or 1 (right).
    const Intent& intent(int side) const { return intents_[side == 1 ? 1 : 0]; }
    void SetIntent(int side, Intent i) { intents_[side == 1 ? 1 : 0] = i; }
    // A line for the players while the match stands still or has ended ("" none).
    const std::string& status() const { return status_; }
    NetNotice notice() const { return notice_; }
    // Tells the players `n`, in the game's words.
    void Tell(NetNotice n) {
        notice_ = n;
        status_ = words && n != NetNotice::None ? words(n) : std::string();
    }
    // The game's words for each notice.
    std::function<std::string(NetNotice)> words;

    // The game's part: set up the match of a start, and leave it at an end.
    void OnStart(std::function<void(const NetStart&)> f) { onStart_ = std::move(f); }
    void OnEnd(std::function<void(NetEnd)> f) { onEnd_ = std::move(f); }
    // And once the match is over, however it ended (after OnEnd's, if any).
    void OnOver(std::function<void()> f) { onOver_ = std::move(f); }
    // What a recording takes down of them.
    struct Tap {
        virtual ~Tap() = default;
        virtual void OnNetStart(const NetStart& s) = 0;
        virtual void OnNetEnd(NetEnd why) = 0;
    };
    void SetTap(Tap* t) { tap_ = t; }

    // The backend's lobby and driver, when it plays online (the browser's).
    NetLobby* lobby() const { return lobby_; }
    void SetLobby(NetLobby* l) { lobby_ = l; }
    NetDriver* driver() const { return driver_; }
    void SetDriver(NetDriver* d) { driver_ = d; }
    // The game's: this phone's intent now, and the hash of its match's state.
    std::function<Intent()> sampler;
    std::function<std::uint64_t()> hasher;

    // Begins a match (before the frame that loads it); ends it early, for `why`.
    void Start(const NetStart& s);
    void End(NetEnd why);
    // The match came to its end (the game is back at its menu): no message.
    void Complete();

  private:
    bool active_ = false;
    NetStart start_;
    std::array<Intent, 2> intents_{};
    std::string status_;
    NetNotice notice_ = NetNotice::None;
    std::function<void(const NetStart&)> onStart_;
    std::function<void(NetEnd)> onEnd_;
    std::function<void()> onOver_;
    Tap* tap_ = nullptr;
    NetLobby* lobby_ = nullptr;
    NetDriver* driver_ = nullptr;
};

}  // namespace rally
