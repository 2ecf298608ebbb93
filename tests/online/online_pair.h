#pragma once
// Two whole games (two Engines, each from its real menu) joined by a simulated
// link and playing one online match in lockstep; each side's person is a bot
// that follows the ball with its own seeded errors, through its own engine.
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/game.h"
#include "common/game_data.h"
#include "engine/engine.h"
#include "engine/net/lockstep.h"
#include "engine/net/sim_link.h"
#include "engine/recording.h"
#include "online/online_play.h"
#include "scenes/rough_person.h"
#include "scenes/scenes.h"

namespace rally::testing {

inline constexpr std::uint32_t kTestBuild = 0x7e57b11d;

struct PeerScreen {
    int width = 1280, height = 720;
    float density = 1;
};

// A person who watches the ball: mostly drags to where it is, give or take an
// error that changes now and then; sometimes holds a key; sometimes rests.
class BallBot {
  public:
    explicit BallBot(std::uint64_t seed) : rng_(seed) {}
    Intent Next(Engine& e, int side) {
        if (--hold_ <= 0) {
            hold_ = std::uniform_int_distribution<int>(10, 40)(rng_);
            error_ = std::uniform_real_distribution<float>(-1.6f, 1.6f)(rng_);
            mode_ = std::uniform_int_distribution<int>(0, 9)(rng_);
        }
        SceneObject* ball = e.FindByTag(tags::Ball);
        SceneObject* paddle = e.FindByName(side == 0 ? names::Player1 : names::Player2);
        if (!ball || !paddle) return {};
        const float want = ball->transform().position().y + error_;
        if (mode_ == 0) return {};
        if (mode_ <= 2) {
            const float gap = want - paddle->transform().position().y;
            return Intent::Of(Intent::Kind::Velocity,
                              std::fabs(gap) < 0.2f ? 0 : (gap > 0 ? 9 : -9));
        }
        return Intent::Of(Intent::Kind::Target, want);
    }

  private:
    std::mt19937_64 rng_;
    int hold_ = 0, mode_ = 3;
    float error_ = 0;
};

struct Peer {
    Engine e;
    Recorder recorder;  // after the engine: it lets go of the engine's taps first
    std::unique_ptr<LockstepSession> session;
    std::unique_ptr<BallBot> bot;
    std::unique_ptr<RoughPerson> rough;  // plays in the bot's place when set
    long matchFrame = -1;                // engine frame of the match scene's load
};

// What each phone says to its own player: the hint on how to move, and the
// result in that player's words.
inline bool PhonesOwn(const TraceEvent& ev) {
    const std::string o = ev.str("object");
    const bool hint = o.size() > 10 && o.compare(o.size() - 10, 10, " Move Hint") == 0;
    return hint || (ev.event == "text" && (o == "Result" || o == "Result Score"));
}

// What of a peer's trace the other must match: from the match's load to the
// menu's, frames counted from the load, without the real time, what only
// this screen shows (where things sit on it) and what only this phone's
// player is told.
inline std::vector<std::string> MatchTrace(const Engine& e) {
    std::vector<std::string> out;
    long start = -1;
    for (const TraceEvent& ev : const_cast<Engine&>(e).trace().events()) {
        if (ev.event == "scene") {
            if (start >= 0) {
                out.push_back("scene " + ev.str("name"));
                break;
            }
            if (ev.str("name") == "TimerMatch" || ev.str("name") == "KnockoutMatch")
                start = ev.frame;
        }
        if (start < 0) continue;
        if (ev.event == "resize" || ev.event == "control_rect" || ev.event == "text_rect" ||
            ev.event == "sprite_rect" || ev.event == "focus" || PhonesOwn(ev))
            continue;
        TraceEvent copy = ev;
        copy.t = 0;
        copy.frame -= start;
        out.push_back(copy.ToJsonLine());
    }
    return out;
}

class OnlinePair {
  public:
    // The host (peer 0) chooses `timer` mode; its screen is the match's arena.
    // With `record` set, peer i writes its recording to `record` + i.
    // With `realInput`, each phone's intent comes from its own input through
    // the game's sampler, as on a phone, and the bots rest. Bit i of `rough`
    // puts a rough person in peer i's bot's place.
    OnlinePair(LinkProfile link, std::uint64_t seed, bool timer, PeerScreen host = {},
               PeerScreen guest = {844, 390, 3}, const std::string& record = "",
               bool realInput = false, unsigned rough = 0)
        : net(link, seed) {
        for (int i = 0; i < 2; ++i) {
            Peer& p = peer[i];
            p.bot = std::make_unique<BallBot>(seed * 2 + static_cast<std::uint64_t>(i));
            if (rough & (1u << i))
                p.rough = std::make_unique<RoughPerson>(seed * 2 + static_cast<std::uint64_t>(i));
            p.e.random().Seed(seed + 100 + static_cast<std::uint64_t>(i));
            p.e.store().OpenInMemory({});
            RegisterScenes(p.e);
            const PeerScreen& s = i == 0 ? host : guest;
            p.e.screen().RequestSize(s.width, s.height);
            p.e.screen().RequestDensity(s.density);
            if (!record.empty()) {
                RecordingHeader h;
                h.version = "test";
                h.seed = seed + 100 + static_cast<std::uint64_t>(i);
                h.width = s.width;
                h.height = s.height;
                h.density = s.density;
                h.scene = scenes::Menu;
                std::string err;
                if (!p.recorder.Open(record + std::to_string(i), h, err))
                    throw std::runtime_error(err);
                p.recorder.Attach(p.e);
            }
            OpenFirstScene(p.e, scenes::Menu);
            p.e.RunFrame(1.0 / 60);
        }
        // The two menus differ in every choice that travels. A recording takes
        // down only what comes in, so a recorded pair keeps the menus it drew
        // and the host's start carries its choices all the same.
        const std::array<std::uint8_t, 8> hostChoices{
            timer ? std::uint8_t{1} : std::uint8_t{0}, 1, 3, 5, 30, 3, 0, 0};
        const std::array<std::uint8_t, 8> guestChoices{
            timer ? std::uint8_t{0} : std::uint8_t{1}, 2, 0, 2, 120, 7, 0, 0};
        if (record.empty()) {
            ApplyOnlineChoices(hostChoices, *GameData::registered(peer[0].e));
            ApplyOnlineChoices(guestChoices, *GameData::registered(peer[1].e));
        }
        for (int i = 0; i < 2; ++i)
            menuChoices[i] = OnlineChoices(*GameData::registered(peer[i].e));
        for (int i = 0; i < 2; ++i) {
            LockstepOptions o;
            o.build = kTestBuild;
            o.host = i == 0;
            if (o.host) {
                o.start.seed = seed * 7919 + 1;
                o.start.arena = {host.width, host.height, host.density};
                o.start.choices = hostChoices;
            }
            Peer& p = peer[i];
            options[i] = o;
            if (realInput)
                sample[i] = p.e.net().sampler;
            else
                sample[i] = [&p, i] {
                    return p.rough ? RoughIntent(*p.rough, p.e) : p.bot->Next(p.e, i);
                };
            p.session = std::make_unique<LockstepSession>(p.e, net.end(i), o, sample[i],
                                                          [&p] { return MatchStateHash(p.e); });
        }
    }

    // Both asked for another match: each starts the next one's session on the
    // same link, as a page does; the host's start has a new seed.
    void Rematch() {
        for (int i = 0; i < 2; ++i) {
            LockstepOptions o = peer[i].session->options();
            ++o.match;
            o.start.seed += 1;
            Peer& p = peer[i];
            p.session = std::make_unique<LockstepSession>(p.e, net.end(i), o, sample[i],
                                                          [&p] { return MatchStateHash(p.e); });
        }
    }

    // One tick on both phones, of 1/60 s unless `seconds` says another
    // display rate.
    void Tick(double seconds = 1.0 / 60) {
        net.Advance(seconds);
        for (int i = 0; i < 2; ++i)
            if (!gone[i]) peer[i].session->Tick(seconds);
        ++ticks;
    }
    void RunSeconds(double s) {
        for (long n = std::lround(s * 60); n > 0; --n) Tick();
    }
    bool BothEnded() const {
        return peer[0].session->state() == LockstepSession::State::Ended &&
               peer[1].session->state() == LockstepSession::State::Ended;
    }
    // Runs until both sessions have ended and both games show the menu again.
    bool RunToMenu(double maxSeconds) {
        for (long n = std::lround(maxSeconds * 60); n > 0; --n) {
            Tick();
            if (BothEnded() && peer[0].e.activeScene() == scenes::Menu &&
                peer[1].e.activeScene() == scenes::Menu)
                return true;
        }
        return false;
    }
    LockstepSession& session(int i) { return *peer[i].session; }

    SimNetwork net;
    Peer peer[2];
    long ticks = 0;
    bool gone[2] = {false, false};               // a page closed: its phone ticks no more
    std::array<std::uint8_t, 8> menuChoices[2];  // each menu's own, before the match
    LockstepOptions options[2];
    std::function<Intent()> sample[2];
};

}  // namespace rally::testing
