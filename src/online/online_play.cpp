/*
 * Connects the engine's network play to the game's scenes, menu data and input. A start puts the
 * phone's own menu choices aside, applies the received ones and loads a match scene; an early end
 * loads the menu, and the over handler puts the saved choices back. SetUpOnlineMatch gives a match
 * the start's seed and arena size, while LocalIntent and MatchStateHash are what the engine's
 * sampler and hasher call.
 */
#include "online/online_play.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "arena/scaler.h"
#include "common/game.h"
#include "common/palette.h"
#include "common/rules.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "match/game_manager.h"
#include "paddles/player_movement.h"
#include "zones/multiplayer_score_system.h"

namespace rally {

namespace {

// A received byte can hold any value up to 255, so one at or past the table's size N becomes 0
// before it is used as an index.
template <size_t N>
int Index(std::uint8_t v) {
    return v < N ? v : 0;
}

// FNV-1a over the bytes of what is fed.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Float(float f) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        U64(bits);
    }
    void U64(std::uint64_t v) { Bytes(&v, sizeof v); }
    void Text(const std::string& s) {
        // The length goes in first so that "ab" then "c" and "a" then "bc" feed different bytes.
        U64(s.size());
        Bytes(s.data(), s.size());
    }
};

constexpr const char* kHashedLabels[] = {"Time", "Player 1 Score", "Player 2 Score"};

}  // namespace

std::array<std::uint8_t, 8> OnlineChoices(const GameData& gd) {
    auto byte = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    // ApplyOnlineChoices reads bytes 0 to 5 back by position, so the two orders must stay the
    // same; it doesn't read the last two.
    return {static_cast<std::uint8_t>(gd.gamemodetimer ? 1 : 0),
            byte(gd.paddleselector),
            byte(gd.exceptcolor),
            byte(gd.backgroundselector),
            byte(gd.timerseconds),
            byte(gd.knockoutlives),
            0,
            0};
}

void ApplyOnlineChoices(const std::array<std::uint8_t, 8>& c, GameData& gd) {
    gd.gamemodetimer = c[0] == 1;
    gd.paddleselector = Index<kPaddleColours.size()>(c[1]);
    gd.exceptcolor = Index<kPaddleColours.size()>(c[2]);
    gd.backgroundselector = Index<kArenaColours.size()>(c[3]);
    gd.paddle1color = kPaddleColours[static_cast<size_t>(gd.paddleselector)];
    gd.paddle2color = kPaddleColours[static_cast<size_t>(gd.exceptcolor)];
    gd.backgroundcolor = kArenaColours[static_cast<size_t>(gd.backgroundselector)];
    // The host's match length on both phones; anything else reads as the default.
    gd.timerseconds = rules::kTimerSeconds;
    gd.SetTimerSeconds(c[4]);
    gd.knockoutlives = rules::kLives;
    gd.SetKnockoutLives(c[5]);
    gd.colorchange = false;
    gd.isstart = false;
}

MenuChoices MenuChoices::Of(const GameData& gd) {
    return {gd.gamemodetimer, gd.paddleselector, gd.exceptcolor,     gd.backgroundselector,
            gd.paddle1color,  gd.paddle2color,   gd.backgroundcolor, gd.timerseconds,
            gd.knockoutlives, gd.colorchange};
}

void MenuChoices::Restore(GameData& gd) const {
    gd.gamemodetimer = gamemodetimer;
    gd.paddleselector = paddleselector;
    gd.exceptcolor = exceptcolor;
    gd.backgroundselector = backgroundselector;
    gd.paddle1color = paddle1color;
    gd.paddle2color = paddle2color;
    gd.backgroundcolor = backgroundcolor;
    gd.timerseconds = timerseconds;
    gd.knockoutlives = knockoutlives;
    gd.colorchange = colorchange;
}

const char* OnlineWords(NetNotice n) {
    switch (n) {
        case NetNotice::Waiting:
            return "waiting for the other player";
        case NetNotice::PartnerHeld:
            return "the other player paused the game";
        case NetNotice::Held:
            return "paused";
        case NetNotice::Lost:
            return "connection lost";
        case NetNotice::Desync:
            return "the two games went out of step";
        case NetNotice::Left:
            return "the other player left";
        case NetNotice::OtherVersion:
            return "the other player runs another version";
        case NetNotice::None:
            break;
    }
    return "";
}

void RegisterOnlinePlay(Engine& e) {
    e.net().words = [](NetNotice n) { return std::string(OnlineWords(n)); };
    e.net().sampler = [&e] { return LocalIntent(e); };
    e.net().hasher = [&e] { return MatchStateHash(e); };
    // The host's choices are the match's only: each phone's menu gets its own
    // back when the match is over.
    auto aside = std::make_shared<std::optional<MenuChoices>>();
    // This handler and the over handler hold the same shared optional, so the choices put aside
    // here outlive this function and can be restored there.
    e.net().OnStart([&e, aside](const NetStart& s) {
        GameData* gd = GameData::registered(e);
        if (gd) {
            // A second start before the match is over finds the copy already made; taking another
            // would save the host's choices as this phone's own.
            if (!*aside) *aside = MenuChoices::Of(*gd);
            ApplyOnlineChoices(s.choices, *gd);
        }
        const bool timer = gd ? gd->gamemodetimer : s.choices[0] == 1;
        e.LoadScene(timer ? scenes::TimerMatch : scenes::KnockoutMatch);
    });
    e.net().OnEnd([&e](NetEnd why) {
        // An end whose words are empty leaves the last result as it was, but still loads the menu.
        if (GameData* gd = GameData::registered(e); gd && *OnlineWords(NoticeOf(why)))
            gd->lastresult = OnlineWords(NoticeOf(why));
        e.LoadScene(scenes::Menu);
    });
    e.net().OnOver([&e, aside] {
        if (GameData* gd = GameData::registered(e); gd && *aside) (*aside)->Restore(*gd);
        aside->reset();
    });
}

void SetUpOnlineMatch(Engine& e, Scaler& scaler, Camera& cam, float halfHeight) {
    const NetStart& s = e.net().start();
    // The state hash includes the generator's fingerprint, so peers seeded differently would
    // disagree even with every body in the same place.
    e.random().Seed(s.seed);
    e.ResetStepClock();
    scaler.arenawidth = static_cast<float>(s.arena.width);
    scaler.arenaheight = static_cast<float>(s.arena.height);
    scaler.arenadensity = s.arena.density;
    scaler.arenahalfheight = halfHeight;
    auto& view = cam.object().Add<ArenaView>();
    view.cam = &cam;
    view.arenawidth = scaler.arenawidth;
    view.arenaheight = scaler.arenaheight;
    view.halfheight = halfHeight;
}

// Works from the stored half height, not the camera's current one, so repeated calls don't widen
// the view further each time.
void ArenaView::Fit() {
    const Screen& s = engine().screen();
    const float local =
        static_cast<float>(std::max(s.width(), 1)) / static_cast<float>(std::max(s.height(), 1));
    const float arena = arenawidth / arenaheight;
    // With a host arena twice as wide as high (2.0) on a square screen (1.0), a half height of 5
    // becomes 10, which keeps the full width in view. On a screen wider than the arena the ratio
    // falls below 1 and the max keeps 5.
    cam->SetHalfHeight(halfheight * std::max(1.0f, arena / local));
}

Intent LocalIntent(Engine& e) {
    return PersonIntent(e, rules::kKeySpeed);
}

// Bodies are fed in the order the engine lists its objects, so equal matches give equal hashes
// only if both peers list them in the same order.
std::uint64_t MatchStateHash(Engine& e) {
    Hasher h;
    h.U64(e.random().Fingerprint());
    for (auto& o : e.objects()) {
        if (o->Get<Body>() == nullptr) continue;
        const Body& b = *o->Get<Body>();
        h.Text(o->name());
        const Vec3 p = o->transform().position();
        h.Float(p.x);
        h.Float(p.y);
        h.Float(b.linearVelocity().x);
        h.Float(b.linearVelocity().y);
    }
    // A label the loaded scene doesn't have is passed over and adds nothing to the hash.
    for (const char* name : kHashedLabels)
        if (SceneObject* o = e.FindByName(name))
            if (auto* l = o->Get<Label>()) h.Text(l->text());
    for (auto* gm : e.FindAll<GameManager>()) h.Float(gm->timer);
    for (auto* z : e.FindAll<MultiPlayerScoreSystem>()) h.U64(static_cast<std::uint64_t>(z->i));
    return h.h;
}

}  // namespace rally
