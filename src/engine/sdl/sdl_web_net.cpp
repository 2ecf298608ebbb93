#ifdef __EMSCRIPTEN__
#include "engine/sdl/sdl_web_net.h"

#include <emscripten.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/net/lockstep.h"

namespace rally {
namespace {

EM_JS(int, rally_net_ready, (), { return typeof rallyNet == "object" ? 1 : 0; });
EM_JS(void, rally_net_host, (), { rallyNet.host(); });
EM_JS(void, rally_net_join, (const char* code), { rallyNet.join(UTF8ToString(code)); });
EM_JS(int, rally_net_send, (const unsigned char* bytes, int length),
      { return rallyNet.send(HEAPU8.subarray(bytes, bytes + length)) ? 1 : 0; });
// The next packet into `out`: its length, -1 when none is waiting, -2 for
// one longer than `capacity` (dropped).
EM_JS(int, rally_net_receive, (unsigned char* out, int capacity), {
    var p = rallyNet.receive();
    if (!p) return -1;
    if (p.length > capacity) return -2;
    HEAPU8.set(p, out);
    return p.length;
});
EM_JS(int, rally_net_state, (), { return rallyNet.stateCode(); });
EM_JS(void, rally_net_leave, (), { rallyNet.leave(); });
// One of the transport's strings into `out`: 0 code, 1 link, 2 message,
// 3 the link's code, 4 the build, 5 why it closed; its length, -1 when it
// does not fit.
EM_JS(int, rally_net_text, (int which, char* out, int capacity), {
    var n = rallyNet;
    var s = which == 0   ? n.code()
            : which == 1 ? n.link()
            : which == 2 ? n.message()
            : which == 3 ? n.linkCode()
            : which == 4 ? n.build()
                         : n.reason();
    s = String(s || "");
    if (lengthBytesUTF8(s) + 1 > capacity) return -1;
    stringToUTF8(s, out, capacity);
    return lengthBytesUTF8(s);
});
EM_JS(void, rally_net_share, (), {
    var link = rallyNet.link();
    if (!link) return;
    if (navigator.share) {
        navigator.share({title : "Rally", text : "Play Rally with me", url : link})
            .catch(function(){});
    } else if (navigator.clipboard) {
        navigator.clipboard.writeText(link).catch(function(){});
    }
});
// The match's own words while it stands still ("waiting for the other
// player"...), over the canvas: the page's, so the game's frames and trace
// never see them. "" takes them away.
EM_JS(void, rally_net_overlay, (const char* text), {
    var t = UTF8ToString(text);
    var el = document.getElementById("rally-net-status");
    if (!el) {
        if (!t) return;
        el = document.createElement("div");
        el.id = "rally-net-status";
        el.setAttribute("role", "status");
        el.style.cssText = "position:fixed;left:50%;top:50%;transform:translate(-50%,-50%);" +
                           "padding:12px 20px;border-radius:12px;background:rgba(8,10,18,.85);" +
                           "color:#f2f4fa;font:600 18px sans-serif;pointer-events:none;" +
                           "z-index:10;text-align:center;max-width:80vw";
        document.body.appendChild(el);
    }
    el.textContent = t;
    el.style.display = t ? "block" : "none";
});

std::string Text(int which) {
    char buf[512];
    return rally_net_text(which, buf, sizeof buf) >= 0 ? std::string(buf) : std::string();
}

// A build's name as the session's 32-bit build id.
std::uint32_t BuildId(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

class WebNet : public NetLobby, public NetDriver, public Link {
  public:
    explicit WebNet(Engine& e) : e_(e) {}

    void Host(const NetStart& start) override {
        if (!rally_net_ready()) return;
        LetGoOfEndedSession();
        host_ = asked_ = true;
        start_ = start;
        start_.seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
        rally_net_host();
    }
    void Join(const std::string& code) override {
        if (!rally_net_ready()) return;
        LetGoOfEndedSession();
        host_ = false;
        asked_ = true;
        rally_net_join(code.c_str());
    }
    void Share() override {
        if (rally_net_ready()) rally_net_share();
    }
    void Leave() override {
        asked_ = false;
        if (session_) session_->Leave();
        if (rally_net_ready()) rally_net_leave();
    }
    bool CanPlayAgain() const override {
        return session_ && session_->state() == LockstepSession::State::Ended &&
               session_->ended() == NetEnd::None && !e_.net().active() && LinkOpen();
    }
    void PlayAgain() override {
        if (CanPlayAgain()) session_->WantAgain();
    }
    static bool LinkOpen() {
        return rally_net_ready() && (rally_net_state() == 2 || rally_net_state() == 3);
    }
    Phase phase() const override {
        switch (rally_net_ready() ? rally_net_state() : 0) {
            case 1:
                return Phase::Connecting;
            case 2:
            case 3:
                return Phase::Connected;
            case 4:
                return Phase::Closed;
        }
        return Phase::Idle;
    }
    std::string code() const override { return rally_net_ready() ? Text(0) : ""; }
    std::string TakeLinkCode() override {
        if (!rally_net_ready() || linkTaken_) return "";
        linkTaken_ = true;
        return Text(3);
    }
    std::string message() const override { return rally_net_ready() ? Text(2) : ""; }

    void Step(double realSeconds, bool held) override {
        const double now = emscripten_get_now() / 1000;
        if (held) realSeconds = last_ > 0 ? now - last_ : 0;
        last_ = now;
        Poll();
        if (!session_) {
            if (!held) e_.RunFrame(realSeconds);
            return;
        }
        session_->SetHeld(held);
        session_->Tick(realSeconds);
        // The phone's Back button leaves the match; the partner is told. (It
        // never reaches the shared match itself: the controllers ignore it online.)
        if (session_->inMatch() && e_.input().backPressed()) Leave();
        // In a match, what stands it still; after one, the menu says why it ended.
        const std::string shown = session_->inMatch() ? session_->status() : "";
        if (shown != overlay_) {
            overlay_ = shown;
            rally_net_overlay(shown.c_str());
        }
        // Back at the menu after the match: the display runs the frames again
        // (the session's). After a match that came to its end the room stays,
        // for another match once both players ask for it; after any other end
        // the link is let go once nothing more is owed or the partner has gone.
        if (session_->state() != LockstepSession::State::Ended || e_.net().active()) return;
        if (session_->ended() == NetEnd::None && LinkOpen()) {
            if (session_->readyAgain()) StartAgain();
            return;
        }
        if (session_->settled() || !LinkOpen()) {
            if (LinkOpen()) rally_net_leave();
            session_.reset();
            asked_ = false;
        }
    }

    // The next match of the room: the same sides, the host's choices, a new seed.
    void StartAgain() {
        LockstepOptions o = session_->options();
        ++o.match;
        if (host_) {
            o.start = start_;
            o.start.seed = std::random_device{}() * 0x100000001ull ^ std::random_device{}();
        }
        session_ =
            std::make_unique<LockstepSession>(e_, *this, o, e_.net().sampler, e_.net().hasher);
    }

    // A new room: a session that ended and still owed its partner the last
    // intents gives up on them (its link is about to be replaced).
    void LetGoOfEndedSession() {
        if (session_ && session_->state() == LockstepSession::State::Ended) session_.reset();
    }

    // A pairing the game asked for starts the session.
    void Poll() {
        if (!asked_ || session_ || !rally_net_ready() || rally_net_state() != 2) return;
        LockstepOptions o;
        o.build = BuildId(Text(4));
        o.host = host_;
        if (host_) o.start = start_;
        session_ =
            std::make_unique<LockstepSession>(e_, *this, o, e_.net().sampler, e_.net().hasher);
    }

    void Send(std::span<const std::uint8_t> packet) override {
        rally_net_send(packet.data(), static_cast<int>(packet.size()));
    }
    // The transport has closed: the partner left (its page closed, it left
    // the room) or the link gave up. Another version is the session's to tell.
    NetEnd closed() const override {
        if (!rally_net_ready() || rally_net_state() != 4) return NetEnd::None;
        const std::string why = Text(5);
        if (why == "version") return NetEnd::None;
        return why == "left" ? NetEnd::Left : NetEnd::Lost;
    }
    bool Receive(std::vector<std::uint8_t>& packet) override {
        // Room for anything the transport passes, so an oversized one is
        // seen (and dropped) by the session.
        packet.resize(1024);
        int n = rally_net_receive(packet.data(), static_cast<int>(packet.size()));
        while (n == -2) n = rally_net_receive(packet.data(), static_cast<int>(packet.size()));
        if (n < 0) return false;
        packet.resize(static_cast<size_t>(n));
        return true;
    }

    Engine& e_;
    std::unique_ptr<LockstepSession> session_;
    NetStart start_;
    bool host_ = false, asked_ = false, linkTaken_ = false;
    double last_ = 0;
    std::string overlay_;
};

}  // namespace

void AttachWebNet(Engine& e) {
    static WebNet* net = nullptr;
    if (!net) net = new WebNet(e);  // lives as long as the page
    e.net().SetLobby(net);
    // Every display frame goes through it: a session, once paired, runs the frames.
    e.net().SetDriver(net);
}

}  // namespace rally
#endif
